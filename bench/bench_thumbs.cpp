// The thumbnail grid: a 200-frame 640 x 480 MJPEG AVI into a ietThumb grid of 100 x 100 cells
// against FFmpeg's own command decoding the same file (`ffmpeg -i x.avi -f null -`, all
// threads and one); a full repaint of a 1000-image ietThumb grid in a 1920 x 1080 client while
// it scrolls; and the peak memory of 1000 pictures of 24 MP opened by file name.
// The AVI is made by the ffmpeg command (testsrc2, MJPEG quality 3); benchmarks that need it
// are skipped when the command is missing.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/qt_bench_main.h"
#include "codecs/install_codecs.h"
#include "image/ie_bitmap.h"
#include "io/image_io.h"
#include "platform/bitmap.h"
#include "view/multi_image_io.h"
#include "view/thumb_grid.h"

namespace {

const std::string& WorkDir() {
  static const std::string dir = [] {
    std::string d = (std::filesystem::temp_directory_path() / "zx_bench_thumbs").string();
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

// The 200-frame clip; empty when the ffmpeg command is missing.
const std::string& Clip() {
  static const std::string path = [] {
    const std::string p = WorkDir() + "/clip.avi";
    if (std::filesystem::exists(p)) return p;
    const std::string cmd = "ffmpeg -v quiet -y -f lavfi -i testsrc2=size=640x480:rate=25 -frames:v 200 "
                            "-c:v mjpeg -q:v 3 " + p;
    return std::system(cmd.c_str()) == 0 ? p : std::string();
  }();
  return path;
}

// CPU seconds of this process (all threads) or of its finished children.
double CpuSeconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The machine is shared: besides wall time, the CPU time of the whole work (every thread, or
// the ffmpeg child) per iteration, which other load does not inflate.
void ReportCpu(benchmark::State& state, double cpu) {
  state.counters["cpu_ms"] = cpu * 1000.0 / static_cast<double>(state.iterations());
  state.counters["frames/s"] = benchmark::Counter(200.0 * static_cast<double>(state.iterations()) / cpu);
}

struct Grid {
  QWidget host;
  std::unique_ptr<ROzozuZiVAror> grid;
  Grid(int w, int h) {
    grid = std::make_unique<ROzozuZiVAror>(&host);
    grid->SetBorderStyle(bsNone);
    grid->SetBounds(0, 0, w, h);
    grid->SetStoreType(ietThumb);
    grid->SetGridWidth(-1);
    grid->SetScrollBars(ssVertical);
  }
};

void BM_AviIntoThumbGrid(benchmark::State& state) {
  if (Clip().empty()) return state.SkipWithError("no ffmpeg command to make the clip");
  const double before = CpuSeconds(RUSAGE_SELF);
  for (auto _ : state) {
    Grid g(800, 600);
    g.grid->MIO().LoadFromFileAVI(Clip());
    if (g.grid->ImageCount() != 200 || g.grid->MIO().Aborting()) state.SkipWithError("frames missing");
  }
  ReportCpu(state, CpuSeconds(RUSAGE_SELF) - before);
}

void BM_FfmpegNullDecode(benchmark::State& state) {
  if (Clip().empty()) return state.SkipWithError("no ffmpeg command to make the clip");
  const std::string threads = state.range(0) == 0 ? "" : " -threads " + std::to_string(state.range(0));
  const std::string cmd = "ffmpeg -v quiet" + threads + " -i " + Clip() + " -f null -";
  const double before = CpuSeconds(RUSAGE_CHILDREN);
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("ffmpeg failed");
  ReportCpu(state, CpuSeconds(RUSAGE_CHILDREN) - before);
}

void BM_ThumbGridRepaint1000(benchmark::State& state) {
  Grid g(1920, 1080);
  g.grid->LockUpdate();
  for (int i = 0; i < 1000; ++i) {
    TIEBitmap pic;
    pic.SetStorage(ibsMemory);
    pic.Allocate(160 + i % 7, 120, ibf24RGB);
    for (int y = 0; y < pic.Height(); ++y) {
      uint8_t* row = pic.ScanLine(y);
      for (int x = 0; x < 3 * pic.Width(); ++x) row[x] = static_cast<uint8_t>(x * 3 + y * 5 + i);
    }
    g.grid->InsertImage(i);
    g.grid->SetImage(i, &pic);
  }
  g.grid->UnlockUpdate();
  TBitmap target;
  const int maxY = g.grid->ContentHeight() - g.grid->ClientHeight();
  // Warm: every cell's 1:1 copy exists once it has been seen.
  for (int y = 0; y <= maxY; y += 500) {
    g.grid->SetViewXY(0, y);
    g.grid->RenderTo(target);
  }
  int y = 0;
  for (auto _ : state) {
    y = (y + 37) % (maxY + 1);
    g.grid->SetViewXY(0, y);
    g.grid->RenderTo(target);
    benchmark::DoNotOptimize(target.ScanLine(0));
  }
}

// Writes the 24-megapixel JPEG in a child process, so its encoding leaves no mark on our peak.
bool MakeBigJpeg(const std::string& path) {
  if (std::filesystem::exists(path)) return true;
  const pid_t pid = fork();
  if (pid == 0) {
    IEInstallCodecs();
    TIEBitmap pic;
    pic.Allocate(6000, 4000, ibf24RGB);
    for (int y = 0; y < pic.Height(); ++y) {
      uint8_t* row = pic.ScanLine(y);
      for (int x = 0; x < pic.Width(); ++x) {
        row[3 * x] = static_cast<uint8_t>(x / 24);
        row[3 * x + 1] = static_cast<uint8_t>(y / 16);
        row[3 * x + 2] = static_cast<uint8_t>((x ^ y) & 255);
      }
    }
    ZIzaraRuDO io;
    io.SetAttachedIEBitmap(&pic);
    io.SaveToFile(path);
    _exit(io.Aborting() ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_PeakMemory1000BigJpegs(benchmark::State& state) {
  const std::string big = WorkDir() + "/big.jpg";
  if (!MakeBigJpeg(big)) return state.SkipWithError("cannot write the 24 MP JPEG");
  const std::string links = WorkDir() + "/links";
  std::filesystem::create_directories(links);
  for (int i = 0; i < 1000; ++i) {
    const std::string l = links + "/p" + std::to_string(i) + ".jpg";
    if (!std::filesystem::exists(l)) std::filesystem::create_symlink(big, l);
  }
  IEInstallCodecs();
  long loaded = 0;
  for (auto _ : state) {
    Grid g(1920, 1080);
    g.grid->LockUpdate();
    for (int i = 0; i < 1000; ++i) {
      g.grid->InsertImage(i);
      g.grid->SetImageFileName(i, links + "/p" + std::to_string(i) + ".jpg");
    }
    g.grid->UnlockUpdate();
    TBitmap target;
    // Scroll page by page through the whole grid, letting the visible cells load.
    const int maxY = g.grid->ContentHeight() - g.grid->ClientHeight();
    for (int y = 0;; y += g.grid->ClientHeight()) {
      g.grid->SetViewXY(0, std::min(y, maxY));
      g.grid->RenderTo(target);
      while (g.grid->PendingLoads() > 0) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
      if (y >= maxY) break;
    }
    for (int i = 0; i < 1000; ++i) loaded += g.grid->HasPicture(i);
  }
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  state.counters["peak_MB"] = static_cast<double>(u.ru_maxrss) / 1024.0;
  state.counters["loaded"] = static_cast<double>(loaded);
}

}  // namespace

BENCHMARK(BM_AviIntoThumbGrid)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_FfmpegNullDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ThumbGridRepaint1000)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PeakMemory1000BigJpegs)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
