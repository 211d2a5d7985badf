// The application's two waits: from start to the first painted main window, and from
// confirming a 6000 by 4000 JPEG in the open dialog to the fitted picture painted, beside a
// full-scale decode of the same file.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/main_window.h"
#include "app/program_start.h"
#include "dialogs/file_chooser.h"
#include "dialogs/open_dialog.h"
#include "image/ie_bitmap.h"
#include "io/image_io.h"
#include "platform/bitmap.h"
#include "view/image_view.h"

namespace {

using Clock = std::chrono::steady_clock;

// Path of the test JPEG; main writes it before the benchmarks run and removes it before exit.
std::string g_jpeg;
// Set only when the written file reads back as a 6000-wide JPEG; both JPEG benchmarks skip
// themselves otherwise.
bool g_jpeg_ok = false;

// A photograph-like 6000 x 4000 picture: smooth gradients with fine texture.
void WriteLargeJpeg(const std::string& path) {
  ZIzaraRuDO io;
  TIEBitmap& b = *io.IEBitmap();
  b.Allocate(6000, 4000, ibf24RGB);
  for (int y = 0; y < 4000; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < 6000; ++x) {
      // t adds a 0..15 texture over the x and y gradients; the third channel is a diagonal sine
      // band between 28 and 228.
      const int t = (x * 31 + y * 17) & 15;
      row[3 * x] = static_cast<uint8_t>(x * 255 / 6000 ^ t);
      row[3 * x + 1] = static_cast<uint8_t>(y * 255 / 4000 + t);
      row[3 * x + 2] = static_cast<uint8_t>(128 + 100 * std::sin((x + y) / 300.0));
    }
  }
  io.Params().JpegQuality = 90;
  io.SaveToFileJPEG(path);
  ZIzaraRuDO check;
  check.ParamsFromFile(path);
  // The check reads back only the file's parameters, not its pixels.
  g_jpeg_ok = !io.Aborting() && check.Params().FileType == ftJPEG && check.Params().Width == 6000;
}

// Pumps events until the view has painted once.
void UntilPainted(VOviroZuZadi& v) {
  bool painted = false;
  // OnPaint is set for this wait only and cleared afterwards, so later paints never write to the
  // finished local flag.
  v.OnPaint = [&](void*) { painted = true; };
  v.Widget()->update();
  while (!painted) QApplication::processEvents(QEventLoop::AllEvents);
  v.OnPaint = nullptr;
}

void BM_StartToFirstPaintedWindow(benchmark::State& state) {
  for (auto _ : state) {
    const auto t0 = Clock::now();
    // The window is built and destroyed inside the loop. With manual time, only the span up to its
    // first paint counts, not its destruction.
    TfrmZentrix w;
    w.show();
    UntilPainted(w.Image());
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
  }
}
BENCHMARK(BM_StartToFirstPaintedWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ConfirmJpegToFittedPaint(benchmark::State& state) {
  if (!g_jpeg_ok) return state.SkipWithError("no JPEG codec in this build");
  TfrmZentrix w;
  w.resize(1280, 900);
  w.show();
  UntilPainted(w.Image());
  double loadMs = 0, paintMs = 0;
  for (auto _ : state) {
    Clock::time_point t0;
    // Queued before OpenBtnClick, so it fires from the event processing during that call. It
    // selects the file, then starts the clock and presses Open, which keeps opening the dialog and
    // its preview out of the measured time.
    QTimer::singleShot(0, [&] {
      TIEFileChooser* c = w.OpenImage().Chooser();
      c->SelectPath(QString::fromStdString(g_jpeg));  // the dialog's own preview, not timed
      t0 = Clock::now();
      c->findChild<QPushButton*>("OpenButton")->click();
    });
    w.OpenBtnClick();
    // By the time OpenBtnClick returns, the dialog is closed and the file loaded; the paint that
    // follows is timed separately as paint_ms.
    const auto loaded = Clock::now();
    UntilPainted(w.Image());
    const auto painted = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(painted - t0).count());
    loadMs += std::chrono::duration<double, std::milli>(loaded - t0).count();
    paintMs += std::chrono::duration<double, std::milli>(painted - loaded).count();
    // Every iteration loads the same file; a bitmap that is not 6000 wide ends the run with an
    // error.
    if (w.Image().GetBitmap()->Width() != 6000) return state.SkipWithError("the picture did not load");
  }
  // Where the time goes: closing the dialog and loading, then the first (filtered) paint.
  state.counters["load_ms"] = benchmark::Counter(loadMs, benchmark::Counter::kAvgIterations);
  state.counters["paint_ms"] = benchmark::Counter(paintMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ConfirmJpegToFittedPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_JpegFullScaleDecode(benchmark::State& state) {
  if (!g_jpeg_ok) return state.SkipWithError("no JPEG codec in this build");
  ZIzaraRuDO io;
  for (auto _ : state) {
    // JpegScale is set before each load; this plain decode is the figure that the dialog
    // benchmark's load_ms can be compared with.
    io.Params().JpegScale = ioJpegScaleFull;
    io.LoadFromFile(g_jpeg);
    benchmark::DoNotOptimize(io.IEBitmap()->Width());
  }
}
BENCHMARK(BM_JpegFullScaleDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  // An existing QT_QPA_PLATFORM setting is kept; otherwise the offscreen platform lets the
  // benchmarks run without a display.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const auto t0 = Clock::now();
  QApplication app(argc, argv);
  QApplication::setApplicationName(kApplicationTitle);
  // Qt allows one QApplication per process, so its start-up together with InitProcessState is
  // timed once here and printed rather than run as a benchmark.
  InitProcessState();
  std::printf("process state and application object: %.1f ms\n",
              std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  g_jpeg = QDir::temp().filePath("zentrix_bench_6000x4000.jpg").toStdString();
  WriteLargeJpeg(g_jpeg);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(g_jpeg.c_str());
  return 0;
}
