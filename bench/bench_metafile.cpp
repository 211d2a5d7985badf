// Rendering a 2000-record EMF chart (bars, grid lines, labels) at 2800 x 2100: our zxtool to
// PNG against emf2svg-conv + rsvg-convert to a PNG of the same size, both as whole processes;
// and our player alone, in process.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "codecs/metafile/metafile_codec.h"
#include "image/ie_bitmap.h"
#include "io/builtin_codecs.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/gui_app.h"
#include "platform/stream.h"
#include "tests/codec_metafile/peer_fixtures.h"

namespace {

// The directory is made once through the shell and removed at exit with rm -rf. The callback
// rebuilds the name from the same pid, because it cannot capture d.
const std::string& Dir() {
  static const std::string dir = [] {
    const std::string d = "/tmp/zx-bench-metafile-" + std::to_string(::getpid());
    std::system(("mkdir -p " + d).c_str());
    std::atexit([] { std::system(("rm -rf /tmp/zx-bench-metafile-" + std::to_string(::getpid())).c_str()); });
    return d;
  }();
  return dir;
}

const TBytes& Chart() {
  // The chart is built once, on first use, with 2000 records; later calls return the same bytes.
  static const TBytes bytes = EmfChart(Dir(), 2000);
  return bytes;
}

void Run(benchmark::State& state, const std::string& cmd) {
  // Calling Chart first builds the chart before the timed loop, so its cost never falls into the
  // first iteration.
  Chart();
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError(("failed: " + cmd).c_str());
}

void BM_ZxtoolChartToPng(benchmark::State& state) {
  Run(state, std::string(ZXTOOL_PATH) + " convert " + Dir() + "/chart.emf " + Dir() + "/ours.png 2>/dev/null");
}

void BM_Emf2svgRsvgChartToPng(benchmark::State& state) {
  // The && runs rsvg-convert only when the conversion succeeds, and asks for the same 2799 x 2099
  // size that the in-process check expects.
  Run(state, "emf2svg-conv -i " + Dir() + "/chart.emf -o " + Dir() + "/chart.svg >/dev/null 2>&1 && rsvg-convert -w 2799 -h 2099 -o " +
                 Dir() + "/peer.png " + Dir() + "/chart.svg");
}

void BM_PlayChartInProcess(benchmark::State& state) {
  // Never destroyed: at exit Qt's own globals may already be gone.
  static THeadlessApplication* app = new THeadlessApplication;
  (void)app;
  const TBytes& bytes = Chart();
  for (auto _ : state) {
    TIEBitmap bmp;
    // The storage is kept in memory, so the measured playback does not go through any other
    // storage.
    bmp.SetStorage(ibsMemory);
    TIOParamsVals params(nullptr);
    TMemoryViewStream stream(bytes.data(), bytes.size());
    bool aborting = false;
    TProgressRec rec;
    rec.Aborting = &aborting;
    TIEReadArgs args{stream, bmp, params, false, rec};
    // Width and height are both left at -1, and the result is still expected to be 2799 wide.
    args.MetaWidth = args.MetaHeight = -1;
    // 0xFFFFFF gives a white background.
    args.MetaBackground = 0xFFFFFF;
    ReadMetafile(args);
    // Both an abort and a wrong width count as failure, so a run that silently produces a
    // different image is not timed as a success.
    if (aborting || bmp.Width() != 2799) state.SkipWithError("playback failed");
    benchmark::DoNotOptimize(bmp.ScanLine(1000));
  }
}

}  // namespace

BENCHMARK(BM_ZxtoolChartToPng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Emf2svgRsvgChartToPng)->Unit(benchmark::kMillisecond)->UseRealTime();
// Wall-clock time is used, because two of these benchmarks do their work in child processes.
BENCHMARK(BM_PlayChartInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
