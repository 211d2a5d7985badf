// Printing a 6000 by 4000 24-bit picture: fitted onto a letter page held in a bitmap at 150 and
// 300 dpi, with gamma correction, into a PDF file at 300 dpi, and the dialog's preview page;
// beside them the cost of copying the picture once into the tiled store.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

#include "bench/synthetic_photo.h"
#include "image/ie_bitmap.h"
#include "image/ie_virtual_bitmap.h"
#include "io/image_io.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/printer.h"
#include "platform/system_info.h"

namespace {

constexpr int kW = 6000, kH = 4000;

ZIzaraRuDO& Picture() {
  static ZIzaraRuDO* io = [] {
    auto* c = new ZIzaraRuDO();
    c->Params().DpiX = c->Params().DpiY = 300;
    TIEBitmap& b = *c->IEBitmap();
    b.Allocate(kW, kH, ibf24RGB);
    FillSyntheticPhoto(kW, kH, TGrain::Strong, [&](int y) { return b.ScanLine(y); });
    return c;
  }();
  return *io;
}

// A letter page held in a bitmap whose canvas claims the page's resolution.
class PageCanvas : public TBitmapCanvas {
 public:
  PageCanvas(TBitmap& b, int dpi) : TBitmapCanvas(b), dpi_(dpi) {}
  int DeviceDpiX() const override { return dpi_; }
  int DeviceDpiY() const override { return dpi_; }

 private:
  int dpi_;
};

// state.range(0): device dpi; state.range(1): gamma in tenths (10: none).
void BM_PrintFitToBitmapPage(benchmark::State& state) {
  ZIzaraRuDO& io = Picture();
  const int dpi = static_cast<int>(state.range(0));
  TBitmap page;
  page.SetPixelFormat(pf24bit);
  page.SetSize(dpi * 17 / 2, dpi * 11);
  PageCanvas canvas(page, dpi);
  for (auto _ : state) {
    io.PrintImage(canvas, 0.5, 0.5, 0.5, 0.5, pvCenter, phCenter, psmFitToPage, 0, 0, state.range(1) / 10.0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kW * kH * 3);
}

void BM_PrintFitToPdf(benchmark::State& state) {
  ZIzaraRuDO& io = Picture();
  const std::string file = LibraryTempDirectory() + "/zx-bench-print-" + std::to_string(::getpid()) + ".pdf";
  TPrinter printer;
  printer.SetOutputFileName(file);
  printer.SetResolution(static_cast<int>(state.range(0)));
  printer.SetPageSizeInches(8.5, 11);
  for (auto _ : state)
    io.PrintImagePage(printer, "bench", 0.5, 0.5, 0.5, 0.5, pvCenter, phCenter, psmFitToPage, 0, 0, 1);
  std::remove(file.c_str());
}

void BM_PrintPreview(benchmark::State& state) {
  ZIzaraRuDO& io = Picture();
  TPrinter printer;
  printer.SetOutputFileName(LibraryTempDirectory() + "/zx-bench-unused.pdf");
  printer.SetResolution(600);
  printer.SetPageSizeInches(8.5, 11);
  TBitmap preview;
  for (auto _ : state) {
    io.DrawPrintPreview(preview, 300, 300, printer, 1, 1, 1, 1, pvCenter, phCenter, psmFitToPage, 0, 0, 1);
    benchmark::ClobberMemory();
  }
}

// What every print must at least do: copy the picture into the tiled store once.
void BM_CopyIntoTiledStoreFloor(benchmark::State& state) {
  TIEBitmap& b = *Picture().IEBitmap();
  for (auto _ : state) {
    TIEVirtualBitmap store;
    store.Allocate(kW, kH, 24);
    store.CopyFromBitmap(b, 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kW * kH * 3);
}

}  // namespace

BENCHMARK(BM_CopyIntoTiledStoreFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintFitToBitmapPage)->Args({150, 10})->Args({300, 10})->Args({300, 20})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintFitToPdf)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintPreview)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  InitDefaultDpi();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
