// PNG on a 12-megapixel photograph-like image: decoding RGB and RGBA files with our reader and
// with libpng's own simplified reader on the same file, and encoding at compression 5 and 9.
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "codecs/png/png_codec.h"
#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "io/builtin_codecs.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/stream.h"

#include "bench/synthetic_photo.h"

namespace {

// 4000 x 3000 gives 12 million pixels.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// Smooth gradients and broad waves with a little grain; the alpha is a soft vignette.
TIEBitmap& Photo() { return SyntheticPhotoBitmap(kWidth, kHeight, TGrain::Strong); }

TIEMask& Vignette() {
  // The mask is built once, on first use, and kept for the whole run.
  static std::unique_ptr<TIEMask> mask = [] {
    auto m = std::make_unique<TIEMask>();
    m->AllocateBits(kWidth, kHeight, 8);
    m->Fill(255);
    for (int y = 0; y < kHeight; ++y) {
      uint8_t* row = m->ScanLine(y);
      for (int x = 0; x < kWidth; ++x) {
        const double dx = (x - kWidth / 2.0) / kWidth, dy = (y - kHeight / 2.0) / kHeight;
        // The alpha is 300 - 1200 * (dx^2 + dy^2), with dx and dy between -0.5 and 0.5. The centre
        // gives 300, clamped to 255; dx = 0.25 and dy = 0 give 225; the middle of any edge, or a
        // corner, gives 0 or less, clamped to 0.
        row[x] = static_cast<uint8_t>(std::clamp(300.0 - 600.0 * (dx * dx + dy * dy) * 2.0, 0.0, 255.0));
      }
    }
    m->SetAllMaximum(false);
    return m;
  }();
  return *mask;
}

// Removes the test files when the program ends.
struct TTempFiles {
  // Slot 0 holds the RGB file and slot 1 the file with alpha; an empty string means that file is
  // not written yet.
  std::string Paths[2];
  ~TTempFiles() {
    for (const std::string& p : Paths) {
      if (!p.empty()) ::unlink(p.c_str());
    }
  }
};

// The test file, written once with our writer (Paeth filter, compression 5).
const std::string& File(bool alpha) {
  // Because this is static, its destructor runs at program exit and unlinks both files.
  static TTempFiles files;
  std::string& path = files.Paths[alpha ? 1 : 0];
  if (path.empty()) {
    char name[] = "/tmp/zx-bench-png-XXXXXX";
    // mkstemp creates a uniquely named file. Its descriptor is closed at once, and the file is
    // reopened by name for writing.
    const int fd = ::mkstemp(name);
    if (fd >= 0) ::close(fd);
    path = name;
    TFileStream out(path, fmCreate);
    TIOParamsVals params(nullptr);
    params.PngFilter = ioPngFilterPaeth;
    bool aborting = false;
    TProgressRec rec;
    rec.Aborting = &aborting;
    // Only the alpha file gets the vignette as its mask; the RGB file is written without one.
    WritePNG(out, Photo(), params, alpha ? &Vignette() : nullptr, rec);
  }
  return path;
}

void OurDecode(benchmark::State& state, bool alpha) {
  const std::string& path = File(alpha);
  for (auto _ : state) {
    // The file is opened inside the loop, as libpng's reader does with
    // png_image_begin_read_from_file.
    TFileStream in(path, fmOpenRead);
    TIEBitmap bitmap;
    bitmap.SetStorage(ibsMemory);
    TIOParamsVals params(nullptr);
    TIEAlphaSlot slot;
    bool aborting = false;
    TProgressRec rec;
    rec.Aborting = &aborting;
    ReadPNG(in, bitmap, params, false, &slot, false, rec);
    if (aborting) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(bitmap.ScanLine(kHeight - 1));
  }
  // Items are counted as pixels, so both readers report pixels per second on the same scale.
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void SimplifiedDecode(benchmark::State& state, bool alpha) {
  const std::string& path = File(alpha);
  // The output buffer is allocated once, outside the loop. It is 48,000,000 bytes for BGRA and
  // 36,000,000 for BGR.
  std::vector<png_byte> buffer(static_cast<size_t>(kWidth) * kHeight * (alpha ? 4 : 3));
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) state.SkipWithError("begin failed");
    // In libpng's simplified API the format is chosen after begin_read and before finish_read. A
    // row stride of 0 lets libpng derive the stride from the width and format.
    image.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    if (png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr) == 0) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void Encode(benchmark::State& state) {
  TIEBitmap& photo = Photo();
  for (auto _ : state) {
    TMemoryStream out;
    TIOParamsVals params(nullptr);
    // range(0) is the compression level, set to 5 or 9 by the registrations.
    params.PngCompression = static_cast<int32_t>(state.range(0));
    params.PngFilter = ioPngFilterPaeth;
    bool aborting = false;
    TProgressRec rec;
    rec.Aborting = &aborting;
    WritePNG(out, photo, params, nullptr, rec);
    // The counter is overwritten each iteration, so it reports the size of the last file.
    state.counters["bytes"] = static_cast<double>(out.Size());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_PngDecodeRGB(benchmark::State& s) { OurDecode(s, false); }
void BM_PngDecodeRGB_LibpngSimplified(benchmark::State& s) { SimplifiedDecode(s, false); }
void BM_PngDecodeRGBA(benchmark::State& s) { OurDecode(s, true); }
void BM_PngDecodeRGBA_LibpngSimplified(benchmark::State& s) { SimplifiedDecode(s, true); }

BENCHMARK(BM_PngDecodeRGB)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_PngDecodeRGB_LibpngSimplified)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_PngDecodeRGBA)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_PngDecodeRGBA_LibpngSimplified)->Unit(benchmark::kMillisecond)->MinTime(3);
// Each level runs exactly two iterations.
BENCHMARK(Encode)->Name("BM_PngEncode")->Arg(5)->Arg(9)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
