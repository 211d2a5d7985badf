// JPEG 2000 decode and encode of a 2000 x 2000 RGB image, lossless and at rate 0.1, next to
// opj_decompress as a whole process on the same files with the same thread count (OpenJPEG's
// default of one thread unless OPJ_NUM_THREADS says otherwise; opj_decompress -threads 1).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "codecs/jpeg2000/jpeg2000_codec.h"
#include "image/ie_bitmap.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/stream.h"

namespace {

// At 2000 x 2000 there are 4 million pixels.
constexpr int kSide = 2000;

void FillPhotoLike(TIEBitmap& b) {
  b.Allocate(kSide, kSide, ibf24RGB);
  uint32_t seed = 12345;
  for (int y = 0; y < kSide; ++y) {
    uint8_t* p = b.ScanLine(y);
    for (int x = 0; x < kSide; ++x, p += 3) {
      seed = seed * 1664525u + 1013904223u;
      // The noise range is -8..7, half the amplitude of the JPEG benchmark's grain.
      const int noise = static_cast<int>((seed >> 24) & 15) - 8;
      // The checkerboard cells are 150 x 100, so a 2000-pixel side crosses as many cells as the
      // larger JPEG image does.
      const int edge = ((x / 150 + y / 100) & 1) ? 40 : 0;
      const double wave = 50 * std::sin(x * 0.01) * std::cos(y * 0.013);
      p[0] = static_cast<uint8_t>(std::clamp(60 + x * 120 / kSide + edge + noise, 0, 255));
      p[1] = static_cast<uint8_t>(std::clamp(static_cast<int>(100 + wave) + noise, 0, 255));
      p[2] = static_cast<uint8_t>(std::clamp(200 - y * 150 / kSide + edge / 2 + noise, 0, 255));
    }
  }
}

// Encode returns an empty string when the codec sets aborting; WriteOurs treats a size of 0 as
// failure.
std::string Encode(TIEBitmap& source, double rate) {
  TIOParamsVals params(nullptr);
  params.J2kRate = rate;
  bool aborting = false;
  TProgressRec rec;
  rec.Aborting = &aborting;
  TMemoryStream ms;
  // The output is always written in the JP2 container format.
  WriteJ2000(ms, source, params, ioJ2kFormatJP2, rec);
  return aborting ? std::string() : std::string(reinterpret_cast<const char*>(ms.Memory()), static_cast<size_t>(ms.Size()));
}

struct TFixture {
  TIEBitmap source;
  std::string lossless, lossy;
  const char* losslessPath = "/tmp/zx_bench_j2k_lossless.jp2";
  const char* lossyPath = "/tmp/zx_bench_j2k_rate01.jp2";
  TFixture() {
    FillPhotoLike(source);
    // The fixture's lossless file uses a rate of 1.0, and its lossy file uses 0.1.
    lossless = Encode(source, 1.0);
    lossy = Encode(source, 0.1);
    // The encoded bytes are also saved to the fixed paths, so opj_decompress reads exactly the
    // bytes that ReadOurs decodes.
    TMemoryStream a, b;
    a.WriteBuffer(lossless.data(), static_cast<int64_t>(lossless.size()));
    a.SaveToFile(losslessPath);
    b.WriteBuffer(lossy.data(), static_cast<int64_t>(lossy.size()));
    b.SaveToFile(lossyPath);
  }
};

TFixture& Fixture() {
  static TFixture f;
  return f;
}

// The wrappers evaluate Fixture() before this loop starts, so building the fixture is never timed.
void ReadOurs(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    TMemoryViewStream s(bytes.data(), bytes.size());
    TIEBitmap b;
    TIOParamsVals params(nullptr);
    bool aborting = false;
    TProgressRec rec;
    rec.Aborting = &aborting;
    ReadJ2000(s, b, params, false, rec);
    if (aborting) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(b.ScanLine(b.Height() - 1));
  }
  state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
}

void OpjDecompress(benchmark::State& state, const char* path) {
  if (std::system("command -v opj_decompress >/dev/null 2>&1") != 0) {
    state.SkipWithError("opj_decompress missing (libopenjp2-tools)");
    return;
  }
  // Without OPJ_NUM_THREADS the tool gets "-threads 1", which matches OpenJPEG's own default for
  // ReadJ2000.
  const char* threads = std::getenv("OPJ_NUM_THREADS");
  // stderr is discarded, and only stdout comes back through the popen pipe.
  const std::string cmd = std::string("opj_decompress -threads ") + (threads != nullptr ? threads : "1") + " -i " + path +
                          " -o /tmp/zx_bench_j2k_out.ppm 2>/dev/null";
  // Beside the whole process (which also writes a PPM), the tool's own "decode time" line:
  // reading and decoding only, the figure to hold ReadJ2000 against.
  double decodeMs = 0;
  int runs = 0;
  for (auto _ : state) {
    // The child process starts inside the timed loop, so process start-up and writing the PPM are
    // both counted.
    FILE* out = popen(cmd.c_str(), "r");
    if (out == nullptr) {
      state.SkipWithError("opj_decompress did not start");
      break;
    }
    char line[256];
    while (std::fgets(line, sizeof line, out) != nullptr) {
      int ms = 0;
      // Only lines of the form "decode time: 123 ms" match. That line adds 123, and every other
      // line is ignored.
      if (std::sscanf(line, "decode time: %d ms", &ms) == 1) {
        decodeMs += ms;
        ++runs;
      }
    }
    // A nonzero status from pclose means the tool could not be waited on or ended with an error.
    if (pclose(out) != 0) state.SkipWithError("opj_decompress failed");
  }
  // The average is taken over the lines actually found, which can be fewer than the iterations.
  // With none found, no counter is set, which avoids dividing by zero.
  if (runs > 0) state.counters["tool_decode_ms"] = decodeMs / runs;
}

void WriteOurs(benchmark::State& state, double rate) {
  TFixture& f = Fixture();
  size_t bytes = 0;
  for (auto _ : state) {
    // Each iteration times the whole encode, including the copy into a string, and keeps the size
    // of the last file for the counter.
    bytes = Encode(f.source, rate).size();
    if (bytes == 0) state.SkipWithError("encode failed");
  }
  // file_MB reports the size of the last encoded file.
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_ReadJ2000_Lossless(benchmark::State& s) { ReadOurs(s, Fixture().lossless); }
void BM_OpjDecompress_Lossless(benchmark::State& s) { OpjDecompress(s, Fixture().losslessPath); }
void BM_ReadJ2000_Rate01(benchmark::State& s) { ReadOurs(s, Fixture().lossy); }
void BM_OpjDecompress_Rate01(benchmark::State& s) { OpjDecompress(s, Fixture().lossyPath); }
void BM_WriteJ2000_Lossless(benchmark::State& s) { WriteOurs(s, 1.0); }
void BM_WriteJ2000_Rate01(benchmark::State& s) { WriteOurs(s, 0.1); }

}  // namespace

BENCHMARK(BM_ReadJ2000_Lossless)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpjDecompress_Lossless)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadJ2000_Rate01)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpjDecompress_Rate01)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteJ2000_Lossless)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteJ2000_Rate01)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
