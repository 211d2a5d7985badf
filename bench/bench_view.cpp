// The image view's renderers on a 6000 by 4000 24-bit picture in a 1920 by 1080 client: the
// fast renderer at the fit zoom, 100 % and 300 %, a filtered repaint at the fit zoom, 50 % and
// 300 % beside the cost of reading the whole picture once, and a drag of 100 steps.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "bench/qt_bench_main.h"
#include "platform/bitmap.h"
#include "resample/resample.h"
#include "resample/resample_core.h"
#include "view/image_view.h"
#include "view/view_pixels.h"

namespace {

constexpr int kClientW = 1920, kClientH = 1080;

struct Scene {
  QWidget host;
  std::unique_ptr<VOviroZuZadi> view;
  TBitmap target;
  std::vector<uint8_t*> rows;

  Scene() {
    view = std::make_unique<VOviroZuZadi>(&host);
    view->SetBounds(0, 0, kClientW + 4, kClientH + 4);  // the sunken edge takes two pixels a side
    TBitmap& b = *view->GetBitmap();
    b.SetSize(6000, 4000);
    for (int y = 0; y < b.Height(); ++y) {
      uint8_t* row = b.ScanLine(y);
      for (int x = 0; x < 3 * b.Width(); ++x) row[x] = static_cast<uint8_t>(x * 7 + y * 13);
    }
    view->Update();
    target.SetPixelFormat(pf24bit);
    target.SetSize(kClientW, kClientH);
    rows = IERowTable(target);
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_MemcpyClientBuffer(benchmark::State& state) {
  const size_t bytes = size_t{kClientW} * kClientH * 3;
  std::vector<uint8_t> a(bytes, 1), b(bytes);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// state.range(0): zoom in percent, 0 for the fit zoom.
void BM_FastRender(benchmark::State& state) {
  Scene& s = TheScene();
  s.view->SetZoomFilter(rfNone);
  s.view->SetZoom(state.range(0) == 0 ? s.view->GetFitZoom() : static_cast<double>(state.range(0)));
  s.view->SetViewOrigin(1000, 1000);
  const TRect whole{0, 0, kClientW, kClientH};
  for (auto _ : state) {
    s.view->FastRender(s.target, s.rows.data(), whole);
    benchmark::ClobberMemory();
  }
  state.counters["zoom"] = s.view->Zoom();
}

// What any filter at the fit zoom must at least do: read every byte of the picture once, on
// both threads.
void BM_ReadWholePictureFloor(benchmark::State& state) {
  Scene& s = TheScene();
  const TBitmap& b = *s.view->GetBitmap();
  const size_t rowBytes = size_t(b.Width()) * 3;
  for (auto _ : state) {
    uint64_t sums[2] = {0, 0};
    auto part = [&](int from, int to, uint64_t& sum) {
      uint64_t acc = 0;
      for (int y = from; y < to; ++y) {
        const uint8_t* r = b.ScanLine(y);
        for (size_t x = 0; x + 8 <= rowBytes; x += 8) {
          uint64_t w;
          std::memcpy(&w, r + x, 8);
          acc ^= w;
        }
      }
      sum = acc;
    };
    std::thread other(part, b.Height() / 2, b.Height(), std::ref(sums[1]));
    part(0, b.Height() / 2, sums[0]);
    other.join();
    benchmark::DoNotOptimize(sums[0] + sums[1]);
  }
}

// state.range(0): zoom in percent, 0 for the fit zoom.
void BM_FilteredRepaintHermite(benchmark::State& state) {
  Scene& s = TheScene();
  s.view->SetZoom(state.range(0) == 0 ? s.view->GetFitZoom() : static_cast<double>(state.range(0)));
  s.view->SetViewOrigin(1000, 1000);
  s.view->SetDelayZoomFilter(false);
  s.view->SetZoomFilter(rfHermite);
  const TRect whole{0, 0, kClientW, kClientH};
  for (auto _ : state) {
    s.view->Update();  // stale: the next render resamples
    s.view->RenderBuffer(whole);
    benchmark::ClobberMemory();
  }
  s.view->SetZoomFilter(rfNone);
  state.counters["threads"] = ResampleThreadCount();
  state.counters["zoom"] = s.view->Zoom();
}

// The filtered repaint at the fit zoom with the resize held to one instruction set
// (state.range(0): 0 plain loops, 1 SSE4.1, 2 AVX2, 3 AVX-512; lowered to what the machine has).
void BM_FilteredRepaintHermiteAtFitByLevel(benchmark::State& state) {
  SetResampleSimdLevel(static_cast<int>(state.range(0)));
  state.counters["level"] = ResampleSimdLevel();
  Scene& s = TheScene();
  s.view->SetZoom(s.view->GetFitZoom());
  s.view->SetDelayZoomFilter(false);
  s.view->SetZoomFilter(rfHermite);
  const TRect whole{0, 0, kClientW, kClientH};
  for (auto _ : state) {
    s.view->Update();
    s.view->RenderBuffer(whole);
    benchmark::ClobberMemory();
  }
  s.view->SetZoomFilter(rfNone);
  SetResampleSimdLevel(99);
}

void BM_DragHundredSteps(benchmark::State& state) {
  Scene& s = TheScene();
  s.view->SetZoomFilter(rfNone);
  s.view->SetZoom(100);
  const TRect whole{0, 0, kClientW, kClientH};
  for (auto _ : state) {
    s.view->SetViewOrigin(0, 0);
    for (int i = 1; i <= 100; ++i) {
      s.view->SetViewOrigin(16 * i, 16 * i);
      s.view->RenderBuffer(whole);
    }
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BM_MemcpyClientBuffer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FastRender)->Arg(0)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadWholePictureFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilteredRepaintHermite)->Arg(0)->Arg(50)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilteredRepaintHermiteAtFitByLevel)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragHundredSteps)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
