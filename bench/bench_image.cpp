// Image container: single-pass format conversions against a memcpy of the same rows, and
// mapped-file storage of an image larger than the memory we allow ourselves.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "image/ie_bitmap.h"

namespace {

constexpr int kW = 4000, kH = 3000;

void FillPhoto(TIEBitmap& b) {
  for (int y = 0; y < b.Height(); ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < b.Width(); ++x) {
      row[3 * x] = static_cast<uint8_t>((x * 255) / kW + ((x * y) & 15));
      row[3 * x + 1] = static_cast<uint8_t>((y * 255) / kH);
      row[3 * x + 2] = static_cast<uint8_t>(((x + y) * 128) / (kW + kH) + ((x ^ y) & 31));
    }
  }
}

// Baseline: copy every source row into a destination of the same size.
void BM_MemcpyRows24(benchmark::State& state) {
  TIEBitmap src, dst;
  src.Allocate(kW, kH, ibf24RGB);
  dst.Allocate(kW, kH, ibf24RGB);
  FillPhoto(src);
  for (auto _ : state) {
    for (int y = 0; y < kH; ++y) std::memcpy(dst.ScanLine(y), src.ScanLine(y), static_cast<size_t>(src.RowLen()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kW} * kH * 3);
}
BENCHMARK(BM_MemcpyRows24)->Unit(benchmark::kMillisecond);

// The same copy into a freshly allocated bitmap, as every conversion must write one: the
// first touch of new pages costs more than the copy itself.
void BM_MemcpyRows24FreshDest(benchmark::State& state) {
  TIEBitmap src;
  src.Allocate(kW, kH, ibf24RGB);
  FillPhoto(src);
  for (auto _ : state) {
    TIEBitmap dst;
    dst.Allocate(kW, kH, ibf24RGB);
    for (int y = 0; y < kH; ++y) std::memcpy(dst.ScanLine(y), src.ScanLine(y), static_cast<size_t>(src.RowLen()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kW} * kH * 3);
}
BENCHMARK(BM_MemcpyRows24FreshDest)->Unit(benchmark::kMillisecond);

void Convert(benchmark::State& state, TIEBitmapFormat from, TIEBitmapFormat to) {
  TIEBitmap src;
  src.Allocate(kW, kH, ibf24RGB);
  FillPhoto(src);
  if (from != ibf24RGB) src.SetPixelFormat(from);
  for (auto _ : state) {
    state.PauseTiming();
    TIEBitmap b;
    b.Assign(&src);
    state.ResumeTiming();
    b.SetPixelFormat(to);
    benchmark::DoNotOptimize(b.ScanLine(0));
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kW} * kH);
}

BENCHMARK_CAPTURE(Convert, rgb24_to_gray8, ibf24RGB, ibf8Gray)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Convert, rgb24_to_1bit_dither, ibf24RGB, ibf1Bit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Convert, gray8_to_rgb24, ibf8Gray, ibf24RGB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Convert, rgb24_to_palette, ibf24RGB, ibf8Palette)->Unit(benchmark::kMillisecond)->Iterations(1);

long PeakRssKb() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

long CurrentRssKb() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// 25000 x 20000 x 3 = 1.5 GB through one mapped row at a time. Runs first (registration
// order) so that the peak resident figure is this benchmark's own.
void BM_MappedFileWriteRead(benchmark::State& state) {
  const int w = 25000, h = 20000;
  const long rss_before = CurrentRssKb();
  long rss_peak_during = 0;
  for (auto _ : state) {
    TIEBitmap b;
    b.SetMappingThreshold(1 << 20);
    b.Allocate(w, h, ibf24RGB);
    if (b.Storage() != ibsMappedFile) {
      state.SkipWithError("mapped storage was not selected");
      return;
    }
    for (int y = 0; y < h; ++y) std::memset(b.ScanLine(y), y & 255, static_cast<size_t>(w) * 3);
    uint64_t sum = 0;
    for (int y = 0; y < h; ++y) sum += b.ScanLine(y)[w * 3 - 1];
    benchmark::DoNotOptimize(sum);
    rss_peak_during = std::max(rss_peak_during, CurrentRssKb());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{w} * h * 3 * 2);
  state.counters["rss_before_MB"] = static_cast<double>(rss_before) / 1024.0;
  state.counters["rss_after_MB"] = static_cast<double>(rss_peak_during) / 1024.0;
  state.counters["peak_rss_MB"] = static_cast<double>(PeakRssKb()) / 1024.0;
}
BENCHMARK(BM_MappedFileWriteRead)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
