// Resize timings: reduce 6000x4000 -> 1500x1000 and enlarge 1500x1000 -> 6000x4000, 24-bit,
// with rfLanczos3, rfHermite, rfTriangle and rfFastLinear, on one and on two threads.
// The Pillow reference runs as a separate program: /usr/bin/python3 bench/pillow_resize.py
#include <benchmark/benchmark.h>

#include <random>

#include "platform/bitmap.h"
#include "resample/resample.h"

namespace {

void RandomBitmap(TBitmap& bmp, int w, int h) {
  bmp.SetPixelFormat(pf24bit);
  bmp.SetSize(w, h);
  std::mt19937 rng(1);
  for (int y = 0; y < h; ++y) {
    uint8_t* r = bmp.ScanLine(y);
    for (int x = 0; x < w * 3; ++x) r[x] = static_cast<uint8_t>(rng() >> 24);
  }
}

// Args: filter, source width, source height, destination width, destination height, threads.
void BM_Resample(benchmark::State& state) {
  const auto filter = static_cast<TResampleFilter>(state.range(0));
  TBitmap src, dst;
  RandomBitmap(src, int(state.range(1)), int(state.range(2)));
  dst.SetPixelFormat(pf24bit);
  dst.SetSize(int(state.range(3)), int(state.range(4)));
  SetResampleThreadCount(int(state.range(5)));
  for (auto _ : state) {
    ResampleColor(src, dst, filter);
    benchmark::DoNotOptimize(dst.ScanLine(0)[0]);
  }
  SetResampleThreadCount(2);
}

void Cases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"filter", "sw", "sh", "dw", "dh", "threads"});
  for (int f : {rfLanczos3, rfHermite, rfTriangle, rfFastLinear})
    for (int threads : {1, 2}) {
      b->Args({f, 6000, 4000, 1500, 1000, threads});
      b->Args({f, 1500, 1000, 6000, 4000, threads});
    }
}

BENCHMARK(BM_Resample)->Apply(Cases)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
