// JPEG decode (full and 1/8 scale) and encode (quality 90) of a 6000 x 4000 photo-like image,
// next to libjpeg called directly and to djpeg as a whole process on the same file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "codecs/jpeg/jpeg_codec.h"
#include "image/ie_bitmap.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/stream.h"

namespace {

// At 6000 x 4000 there are 24 million pixels, and the bitmap holds 72,000,000 bytes.
constexpr int kW = 6000, kH = 4000;

// Gradients, a few hard edges and per-pixel noise, so the file is about as dense as a photo.
void FillPhotoLike(TIEBitmap& b) {
  b.Allocate(kW, kH, ibf24RGB);
  uint32_t seed = 12345;
  for (int y = 0; y < kH; ++y) {
    uint8_t* p = b.ScanLine(y);
    for (int x = 0; x < kW; ++x, p += 3) {
      // This is a linear congruential step; unsigned arithmetic wraps modulo 2^32, so the sequence
      // is the same on every run.
      seed = seed * 1664525u + 1013904223u;
      // The top five bits give 0..31, and subtracting 16 gives noise in -16..15.
      const int noise = static_cast<int>((seed >> 24) & 31) - 16;
      // This makes a checkerboard of 300 x 200 cells. For example, x = 350 and y = 50 give 1 + 0,
      // which is odd, so 40 is added.
      const int edge = ((x / 300 + y / 200) & 1) ? 40 : 0;
      const double wave = 50 * std::sin(x * 0.01) * std::cos(y * 0.013);
      // Red ramps from 60 at x = 0 to 179 at x = 5999 (5999 * 120 / 6000 = 119), before the edge
      // and noise are added and the result is clamped.
      p[0] = static_cast<uint8_t>(std::clamp(60 + x * 120 / kW + edge + noise, 0, 255));
      p[1] = static_cast<uint8_t>(std::clamp(static_cast<int>(100 + wave) + noise, 0, 255));
      // Blue falls from 200 at the top to 51 on the last row (3999 * 150 / 4000 = 149), plus half
      // the edge step.
      p[2] = static_cast<uint8_t>(std::clamp(200 - y * 150 / kH + edge / 2 + noise, 0, 255));
    }
  }
}

// The fixture encodes the picture once. The bytes are kept in memory for the in-process decoders,
// and the same bytes are written to path for djpeg.
struct TFixture {
  TIEBitmap source;
  std::string jpeg;
  std::string path;
  TFixture() {
    FillPhotoLike(source);
    TIOParamsVals params(nullptr);
    params.JpegQuality = 90;
    bool aborting = false;
    TProgressRec rec;
    rec.Aborting = &aborting;
    TMemoryStream ms;
    WriteJPEG(ms, source, params, rec);
    // The encoded bytes are copied out of the memory stream before it is destroyed at the end of
    // the constructor.
    jpeg.assign(reinterpret_cast<const char*>(ms.Memory()), static_cast<size_t>(ms.Size()));
    path = "/tmp/zx_bench_jpeg_6000x4000.jpg";
    ms.SaveToFile(path);
  }
};

TFixture& Fixture() {
  // Construction happens in the first benchmark's call, before its timed loop, so encoding the
  // fixture is never timed.
  static TFixture f;
  return f;
}

void ReadOurs(benchmark::State& state, TIEJpegScale scale) {
  TFixture& f = Fixture();
  for (auto _ : state) {
    TMemoryViewStream s(f.jpeg.data(), f.jpeg.size());
    TIEBitmap b;
    TIOParamsVals params(nullptr);
    params.JpegScale = scale;
    bool aborting = false;
    TProgressRec rec;
    rec.Aborting = &aborting;
    ReadJPEG(s, b, params, false, rec);
    if (aborting) state.SkipWithError("decode failed");
    // Touching the last row keeps the decode from being optimised away and checks that the bitmap
    // has all its rows.
    benchmark::DoNotOptimize(b.ScanLine(b.Height() - 1));
  }
  // The counter is set after the loop, so it records the compressed size and not a per-iteration
  // value.
  state.counters["file_MB"] = static_cast<double>(f.jpeg.size()) / 1e6;
}

// libjpeg straight from memory, the lower bound for any adapter: into one reused row, or
// (freshBuffer) into a newly allocated image-sized buffer, which pays the page faults that
// every real load into new memory pays.
void ReadDirect(benchmark::State& state, unsigned denom, bool freshBuffer = false) {
  TFixture& f = Fixture();
  for (auto _ : state) {
    jpeg_decompress_struct ci;
    jpeg_error_mgr err;
    ci.err = jpeg_std_error(&err);
    jpeg_create_decompress(&ci);
    jpeg_mem_src(&ci, reinterpret_cast<const unsigned char*>(f.jpeg.data()), static_cast<unsigned long>(f.jpeg.size()));
    // libjpeg needs the scale and colour space to be set after jpeg_read_header and before
    // jpeg_start_decompress, which is why these lines come in this order.
    jpeg_read_header(&ci, TRUE);
    ci.scale_num = 1;
    ci.scale_denom = denom;
    // JCS_EXT_BGR is a libjpeg-turbo extension that writes three bytes per pixel, which matches
    // rowBytes.
    ci.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&ci);
    const size_t rowBytes = static_cast<size_t>(ci.output_width) * 3;
    // This allocates either one row or the whole image. At full scale a row is 18,000 bytes, and
    // the fresh buffer is 4000 rows, which is 72,000,000 bytes.
    unsigned char* image = static_cast<unsigned char*>(std::calloc(freshBuffer ? ci.output_height : 1, rowBytes));
    while (ci.output_scanline < ci.output_height) {
      // With the fresh buffer, each scanline goes to its own offset; otherwise every scanline
      // overwrites row 0.
      JSAMPROW rows[1] = {image + (freshBuffer ? ci.output_scanline * rowBytes : 0)};
      jpeg_read_scanlines(&ci, rows, 1);
    }
    jpeg_finish_decompress(&ci);
    jpeg_destroy_decompress(&ci);
    benchmark::DoNotOptimize(image);
    std::free(image);
  }
}

void Djpeg(benchmark::State& state, const char* scale) {
  TFixture& f = Fixture();
  // Output goes to /dev/null, so the process still writes its output but no file is kept.
  const std::string cmd = std::string("djpeg -scale ") + scale + " -outfile /dev/null " + f.path;
  // The tool is looked up once, before timing. If it is absent, the benchmark is skipped instead
  // of failing each iteration.
  if (std::system("command -v djpeg >/dev/null 2>&1") != 0) {
    state.SkipWithError("djpeg missing (libjpeg-turbo-progs)");
    return;
  }
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("djpeg failed");
}

// These are thin wrappers, because BENCHMARK registers plain functions taking only the state.
void BM_ReadJPEG_Full(benchmark::State& s) { ReadOurs(s, ioJpegScaleFull); }
void BM_ReadJPEG_Eighth(benchmark::State& s) { ReadOurs(s, ioJpegScaleEighth); }
void BM_Libjpeg_Full(benchmark::State& s) { ReadDirect(s, 1); }
void BM_Libjpeg_FullNewBuffer(benchmark::State& s) { ReadDirect(s, 1, true); }
void BM_Libjpeg_Eighth(benchmark::State& s) { ReadDirect(s, 8); }
void BM_Djpeg_Full(benchmark::State& s) { Djpeg(s, "1/1"); }
void BM_Djpeg_Eighth(benchmark::State& s) { Djpeg(s, "1/8"); }

void BM_WriteJPEG_Q90(benchmark::State& state) {
  TFixture& f = Fixture();
  for (auto _ : state) {
    TIOParamsVals params(nullptr);
    params.JpegQuality = 90;
    bool aborting = false;
    TProgressRec rec;
    rec.Aborting = &aborting;
    TMemoryStream ms;
    WriteJPEG(ms, f.source, params, rec);
    benchmark::DoNotOptimize(ms.Size());
  }
}

}  // namespace

// Wall-clock time is used throughout, because djpeg does its work in a child process whose CPU
// time this process does not count.
BENCHMARK(BM_ReadJPEG_Full)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Libjpeg_Full)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Libjpeg_FullNewBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Djpeg_Full)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadJPEG_Eighth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Libjpeg_Eighth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Djpeg_Eighth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteJPEG_Q90)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
