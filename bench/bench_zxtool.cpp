// zxtool as a whole process against the reference command-line tools on the same 6000 x 4000
// picture: `dump` of a JPEG against djpeg, `convert` to JPEG at quality 90 against cjpeg, and
// the peak memory of `dump` on an opaque PNG. Each run is a fresh process (posix_spawn),
// timed by wall clock; its CPU seconds and peak RSS come from wait4 as counters.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/synthetic_photo.h"

extern char** environ;

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

struct TFiles {
  std::string dir, ppm, jpg, png;
  bool ok = false;
};

// The synthetic photo as a PPM written here, then as JPEG (cjpeg, quality 90) and PNG
// (pnmtopng) made by the reference tools themselves.
const TFiles& Files() {
  static const TFiles files = [] {
    TFiles f;
    char tmpl[] = "/tmp/zx-bench-zxtool-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) return f;
    f.dir = tmpl;
    f.ppm = f.dir + "/big.ppm";
    f.jpg = f.dir + "/big.jpg";
    f.png = f.dir + "/big.png";
    FILE* out = std::fopen(f.ppm.c_str(), "wb");
    if (out == nullptr) return f;
    std::fprintf(out, "P6\n%d %d\n255\n", kWidth, kHeight);
    // One row at a time: a spawned child's peak RSS starts from this process's high-water
    // mark (posix_spawn shares the address space until exec), so this process stays small.
    std::vector<uint8_t> row(static_cast<size_t>(kWidth) * 3);
    bool written = true;
    auto flush = [&] {
      for (size_t i = 0; i < row.size(); i += 3) std::swap(row[i], row[i + 2]);  // to red, green, blue
      written = written && std::fwrite(row.data(), 1, row.size(), out) == row.size();
    };
    FillSyntheticPhoto(kWidth, kHeight, TGrain::Strong, [&](int y) {
      if (y > 0) flush();  // the row filled before
      return row.data();
    });
    flush();
    std::fclose(out);
    f.ok = written && std::system(("cjpeg -quality 90 -outfile " + f.jpg + " " + f.ppm).c_str()) == 0 &&
           std::system(("pnmtopng " + f.ppm + " > " + f.png + " 2>/dev/null").c_str()) == 0;
    return f;
  }();
  return files;
}

// Runs argv with stdout and stderr closed to /dev/null; false when it did not exit with 0.
bool RunProcess(const std::vector<std::string>& args, rusage& usage) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  if (::wait4(pid, &status, 0, &usage) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Measure(benchmark::State& state, const std::vector<std::string>& args) {
  if (!Files().ok) {
    state.SkipWithError("could not make the picture files (cjpeg, pnmtopng)");
    return;
  }
  double cpu = 0, rss = 0;
  for (auto _ : state) {
    rusage u{};
    if (!RunProcess(args, u)) {
      state.SkipWithError(("failed: " + args[0]).c_str());
      return;
    }
    cpu += u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    rss = std::max(rss, u.ru_maxrss / 1024.0);
  }
  state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  state.counters["peak_rss_MB"] = rss;
}

const std::string kOut = "/tmp/zx-bench-zxtool-out";

void BM_ZxtoolDumpJpeg(benchmark::State& s) { Measure(s, {ZXTOOL_PATH, "dump", Files().jpg, kOut + ".pam"}); }
void BM_DjpegJpeg(benchmark::State& s) { Measure(s, {"djpeg", "-outfile", kOut + ".ppm", Files().jpg}); }
void BM_ZxtoolConvertJpegQ90(benchmark::State& s) {
  Measure(s, {ZXTOOL_PATH, "convert", "--set", "JpegQuality=90", Files().ppm, kOut + ".jpg"});
}
void BM_CjpegQ90(benchmark::State& s) { Measure(s, {"cjpeg", "-quality", "90", "-outfile", kOut + ".jpg", Files().ppm}); }
void BM_ZxtoolDumpOpaquePng(benchmark::State& s) { Measure(s, {ZXTOOL_PATH, "dump", Files().png, kOut + ".pam"}); }
void BM_PngtopamOpaquePng(benchmark::State& s) { Measure(s, {"sh", "-c", "pngtopam " + Files().png + " > " + kOut + ".ppm"}); }

}  // namespace

// Pairs side by side, so that the ratio is read off one run on the same machine load.
BENCHMARK(BM_ZxtoolDumpJpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(3);
BENCHMARK(BM_DjpegJpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(3);
BENCHMARK(BM_ZxtoolConvertJpegQ90)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(3);
BENCHMARK(BM_CjpegQ90)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(3);
BENCHMARK(BM_ZxtoolDumpOpaquePng)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PngtopamOpaquePng)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
