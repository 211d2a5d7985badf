// Colour quantization of a 12-megapixel photograph-like image: building the palette with
// NeuQuant (256 colours) and the median cut (16 colours), and mapping every pixel.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "codecs/quantize/quantizer.h"
#include "platform/bitmap.h"

#include "bench/synthetic_photo.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// Smooth gradients and broad waves with a little grain, like a photograph's colour spread.
TBitmap& Photo() {
  static std::unique_ptr<TBitmap> bmp = [] {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(kWidth, kHeight);
    FillSyntheticPhoto(kWidth, kHeight, TGrain::Strong, [&](int y) { return b->ScanLine(y); });
    return b;
  }();
  return *bmp;
}

void BM_BuildPalette(benchmark::State& state) {
  TBitmap& img = Photo();
  const int colors = static_cast<int>(state.range(0));
  TIERGB palette[256];
  for (auto _ : state) {
    TIEQuantizer q(img, colors, palette);
    benchmark::DoNotOptimize(palette);
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}
BENCHMARK(BM_BuildPalette)->Arg(256)->Arg(16)->Unit(benchmark::kMillisecond);

// Every pixel through Index, one call per pixel.
void BM_IndexEveryPixel(benchmark::State& state) {
  TBitmap& img = Photo();
  TIERGB palette[256];
  TIEQuantizer q(img, static_cast<int>(state.range(0)), palette);
  for (auto _ : state) {
    int64_t sum = 0;
    for (int y = 0; y < kHeight; ++y) {
      const uint8_t* p = img.ScanLine(y);
      for (int x = 0; x < kWidth; ++x, p += 3) sum += q.Index(TIERGB{p[0], p[1], p[2]});
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}
BENCHMARK(BM_IndexEveryPixel)->Arg(256)->Arg(16)->Unit(benchmark::kMillisecond);

// Every pixel through IndexRow, a row at a time.
void BM_IndexRows(benchmark::State& state) {
  TBitmap& img = Photo();
  TIERGB palette[256];
  TIEQuantizer q(img, static_cast<int>(state.range(0)), palette);
  std::vector<uint8_t> indices(kWidth);
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) q.IndexRow(img.ScanLine(y), kWidth, indices.data());
    benchmark::DoNotOptimize(indices.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}
BENCHMARK(BM_IndexRows)->Arg(256)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
