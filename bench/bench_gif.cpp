// GIF decoding and encoding of a 2000 x 2000 256-colour image: the whole reader and writer
// (the writer including the 256-colour quantizer) and the LZW coders alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "codecs/gif/gif_codec.h"
#include "codecs/lzw/gif_lzw.h"
#include "codecs/lzw/lzw_install.h"
#include "image/ie_bitmap.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/stream.h"

#include "bench/synthetic_photo.h"

namespace {

// Every file here holds one 2000 × 2000 picture, so the items-processed counts are 4 million
// pixels per iteration.
constexpr int kSide = 2000;

// Argument 0: faint grain (long LZW strings); 1: strong grain (short strings, a larger file).
TIEBitmap& Photo(int grain) {
  // One lazily built picture per grain value, kept for the whole process and shared by all
  // benchmarks; grain must be 0 or 1.
  static std::unique_ptr<TIEBitmap> bmp[2];
  if (!bmp[grain]) {
    bmp[grain] = std::make_unique<TIEBitmap>();
    bmp[grain]->SetStorage(ibsMemory);
    bmp[grain]->Allocate(kSide, kSide, ibf24RGB);
    FillSyntheticPhoto(kSide, kSide, grain ? TGrain::Strong : TGrain::Faint,
                       [&](int y) { return bmp[grain]->ScanLine(y); });
  }
  return *bmp[grain];
}

void Write(TStream& out, int grain) {
  TIOParamsVals params(nullptr);
  params.BitsPerSample = 8;
  TProgressRec progress;
  WriteGIF(out, Photo(grain), params, progress);
}

const std::vector<uint8_t>& File(int grain) {
  static std::vector<uint8_t> bytes[2];
  if (bytes[grain].empty()) {
    // Runs before the first file is written or read, because every benchmark reaches File,
    // directly or through Indices, before its loop.
    IEInstallLzwCoders();
    TMemoryStream ms;
    Write(ms, grain);
    bytes[grain].resize(static_cast<size_t>(ms.Size()));
    ms.Seek(0, soBeginning);
    ms.Read(bytes[grain].data(), ms.Size());
  }
  return bytes[grain];
}

// The indices of the written file, for the coder-only runs.
const std::vector<uint8_t>& Indices(int grain) {
  static std::vector<uint8_t> idx[2];
  if (idx[grain].empty()) {
    idx[grain].resize(static_cast<size_t>(kSide) * kSide);
    const auto& f = File(grain);
    TMemoryViewStream s(f.data(), f.size());
    // Skips a fixed 13 + 768 + 8 + 10 bytes to reach the LZW data, with 768 being a 256 × 3 colour
    // table. The offset is only right while WriteGIF's output keeps exactly that layout.
    s.Seek(13 + 768 + 8 + 10, soBeginning);
    // Decoded once; the encode-only benchmark feeds these indices back to GifLzwCompress.
    GifLzwDecompress(s, kSide, kSide, idx[grain].data(), false);
  }
  return idx[grain];
}

void BM_GifDecode(benchmark::State& state) {
  const auto& f = File(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TMemoryViewStream s(f.data(), f.size());
    TIEBitmap bmp;
    bmp.SetStorage(ibsMemory);
    TIOParamsVals params(nullptr);
    TProgressRec progress;
    int count = 0;
    ReadGIF(s, bmp, count, true, nullptr, false, progress, params);
    benchmark::DoNotOptimize(bmp.ScanLine(kSide - 1));
  }
  state.counters["file_MB"] = static_cast<double>(f.size()) / 1e6;
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_GifEncode(benchmark::State& state) {
  const int grain = static_cast<int>(state.range(0));
  // Called outside the timed loop so that the picture is built and the coders installed before
  // timing starts.
  File(grain);
  for (auto _ : state) {
    TMemoryStream ms;
    Write(ms, grain);
    benchmark::DoNotOptimize(ms.Size());
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_GifLzwDecodeOnly(benchmark::State& state) {
  const auto& f = File(static_cast<int>(state.range(0)));
  // Allocated once outside the loop, so only decompression is timed.
  std::vector<uint8_t> out(static_cast<size_t>(kSide) * kSide);
  for (auto _ : state) {
    TMemoryViewStream s(f.data(), f.size());
    s.Seek(13 + 768 + 8 + 10, soBeginning);
    GifLzwDecompress(s, kSide, kSide, out.data(), false);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_GifLzwEncodeOnly(benchmark::State& state) {
  const auto& idx = Indices(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TMemoryStream ms;
    GifLzwCompress(ms, kSide, kSide, 8, idx.data(), false);
    benchmark::DoNotOptimize(ms.Size());
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

}  // namespace

// Argument 0 selects the faint grain and 1 the strong grain, for each of the four benchmarks.
BENCHMARK(BM_GifDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifLzwDecodeOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifLzwEncodeOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
