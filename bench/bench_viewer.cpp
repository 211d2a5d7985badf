// The main window as a viewer on a 6000 by 4000 picture with a 1920 by 1080 view: a zoom
// key to the painted filtered frame, 100 drag steps at 100 %, and the whole program from
// exec with a JPEG on its command line to the first painted frame beside djpeg of the file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/program_start.h"
#include "bench/synthetic_photo.h"
#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "io/image_io.h"
#include "platform/bitmap.h"
#include "resample/resample_core.h"
#include "view/image_view.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kW = 6000, kH = 4000;
std::string g_jpeg, g_binary;

// The window with its view's client at 1920 x 1080 showing the synthetic photo.
struct Window {
  TfrmZentrix w;
  Window() {
    w.show();
    VOviroZuZadi& v = w.Image();
    w.resize(w.width() + 1920 - v.ClientWidth(), w.height() + 1080 - v.ClientHeight());
    QApplication::processEvents();
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetPixelFormat(pf24bit);
    bmp->SetSize(kW, kH);
    FillSyntheticPhoto(kW, kH, TGrain::Strong, [&](int y) { return bmp->ScanLine(y); });
    std::unique_ptr<TIEMask> none;
    v.SwapPicture(bmp, none);
    w.ZoomToFit();
    QApplication::processEvents();
  }
};

// Pumps events until the view has painted a frame with the filter in force: a paint that
// began with the delay countdown at zero (a countdown reaching zero always asks for one).
void UntilFilteredFrame(VOviroZuZadi& v) {
  bool armed = v.DelayCounter() == 0, done = false;
  v.OnPaint = [&](void*) {
    if (armed) done = true;
    armed = v.DelayCounter() == 0;
  };
  auto tick = v.Timer().OnTimer;
  v.Timer().OnTimer = [&](TTimer* t) {
    tick(t);
    if (v.DelayCounter() == 0) armed = true;
  };
  while (!done) QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
  v.OnPaint = nullptr;
  v.Timer().OnTimer = tick;
}

void BM_ZoomKeyToFilteredFrame(benchmark::State& state) {
  SetResampleSimdLevel(static_cast<int>(state.range(0)));
  Window win;
  VOviroZuZadi& v = win.w.Image();
  int i = 0;
  for (auto _ : state) {
    // Zoom in and out in turn about the fit zoom (between the fit and 100 %).
    const auto t0 = Clock::now();
    QTest::keyClick(v.Widget(), (i++ & 1) ? Qt::Key_Minus : Qt::Key_Plus);
    UntilFilteredFrame(v);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  state.counters["level"] = ResampleSimdLevel();
  state.counters["zoom"] = v.Zoom();
  SetResampleSimdLevel(99);
}
BENCHMARK(BM_ZoomKeyToFilteredFrame)->Arg(2)->Arg(99)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DragHundredStepsAtActualSize(benchmark::State& state) {
  Window win;
  VOviroZuZadi& v = win.w.Image();
  win.w.ZoomActualSize();
  QWidget* view = v.Widget();
  const QPoint start = view->contentsRect().center();
  for (auto _ : state) {
    v.SetViewOrigin(2000, 1500);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, start);
    for (int k = 1; k <= 100; ++k) {
      const QPointF at(start - QPoint(8 * k, 5 * k));
      QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(view, &move);  // each step repaints at once
    }
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, start - QPoint(800, 500));
  }
  state.counters["steps"] = 100;  // time per step: the iteration's time / 100
}
BENCHMARK(BM_DragHundredStepsAtActualSize)->Unit(benchmark::kMillisecond);

// Wall seconds of one run (negative on failure); cpu gets the child's user + system seconds,
// the fairer figure on a machine shared with other work.
double RunProcess(std::vector<std::string> args, bool quitAfterFrame, double& cpu) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.emplace_back("QT_QPA_PLATFORM=offscreen");
  if (quitAfterFrame) env.emplace_back("ZENTRIX_QUIT_AFTER_FIRST_FRAME=1");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  const auto t0 = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  rusage use{};
  wait4(pid, &status, 0, &use);
  cpu = use.ru_utime.tv_sec + use.ru_stime.tv_sec + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
  posix_spawn_file_actions_destroy(&fa);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_ExecZentrixJpegToFirstFrame(benchmark::State& state) {
  double cpu = 0, total = 0;
  for (auto _ : state) {
    const double s = RunProcess({g_binary, g_jpeg}, true, cpu);
    if (s < 0) return state.SkipWithError("zentrix did not run");
    state.SetIterationTime(s);
    total += cpu;
  }
  state.counters["cpu_ms"] = benchmark::Counter(total * 1e3, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ExecZentrixJpegToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ExecDjpeg(benchmark::State& state) {
  double cpu = 0, total = 0;
  for (auto _ : state) {
    const double s = RunProcess({"/usr/bin/djpeg", "-outfile", "/dev/null", g_jpeg}, false, cpu);
    if (s < 0) return state.SkipWithError("djpeg did not run");
    state.SetIterationTime(s);
    total += cpu;
  }
  state.counters["cpu_ms"] = benchmark::Counter(total * 1e3, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ExecDjpeg)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  InitProcessState();
  g_binary = (QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteDir().filePath("../bin/zentrix")).toStdString();
  g_jpeg = QDir::temp().filePath("zentrix_bench_viewer_6000x4000.jpg").toStdString();
  {
    ZIzaraRuDO io;
    TIEBitmap& b = *io.IEBitmap();
    b.Allocate(kW, kH, ibf24RGB);
    FillSyntheticPhoto(kW, kH, TGrain::Strong, [&](int y) { return b.ScanLine(y); });
    io.Params().JpegQuality = 90;
    io.SaveToFileJPEG(g_jpeg);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(g_jpeg.c_str());
  return 0;
}
