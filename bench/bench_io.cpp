// The I/O component's own cost: LoadFromFile / SaveToFile against calling the BMP codec
// directly on the same bytes (a 4000 x 3000 24-bit image).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "codecs/bmp/bmp_codec.h"
#include "codecs/install_codecs.h"
#include "image/ie_bitmap.h"
#include "io/image_io.h"
#include "platform/stream.h"

namespace {

// The image is 4000 x 3000 at 24 bits per pixel, which is 36,000,000 bytes of pixel data.
constexpr int kW = 4000, kH = 3000;

// The file is built once, on the first call, through a function-local static. Every benchmark
// calls this before its timed loop, so IEInstallCodecs and the first save always happen before
// anything is measured.
const std::string& BmpPath() {
  static const std::string path = [] {
    IEInstallCodecs();
    // The process id in the name keeps two benchmark runs on one machine from writing the same
    // file.
    const std::string p = "/tmp/zx-bench-io-" + std::to_string(::getpid()) + ".bmp";
    ZIzaraRuDO io;
    io.IEBitmap()->Allocate(kW, kH, ibf24RGB);
    for (int y = 0; y < kH; ++y) {
      uint8_t* row = io.IEBitmap()->ScanLine(y);
      // This fills each byte with x * 7 + y, truncated to 8 bits. For example, x = 40 and y = 0
      // give 280, which is stored as 24, so neighbouring bytes differ and the rows are not all
      // alike.
      for (int x = 0; x < kW * 3; ++x) row[x] = static_cast<uint8_t>(x * 7 + y);
    }
    io.SaveToFile(p);
    // The atexit callback cannot capture p, so it rebuilds the same name from getpid, which is the
    // same within this process.
    std::atexit([] { std::remove(("/tmp/zx-bench-io-" + std::to_string(::getpid()) + ".bmp").c_str()); });
    return p;
  }();
  return path;
}

void BM_CodecDirectFromFile(benchmark::State& state) {
  const std::string& path = BmpPath();
  for (auto _ : state) {
    TIEBitmap bmp;
    TIOParamsVals params(nullptr);
    TProgressRec rec;
    bool aborting = false;
    rec.Aborting = &aborting;
    TFileStream fs(path, fmOpenRead);
    // The stream, params and progress record are made fresh inside the loop, so opening the file
    // is timed here just as it is in BM_LoadFromFile.
    ReadBMP(fs, bmp, fs.Size(), false, rec, params);
    benchmark::DoNotOptimize(bmp.ScanLine(0));
  }
}
BENCHMARK(BM_CodecDirectFromFile)->Unit(benchmark::kMillisecond);

void BM_LoadFromFile(benchmark::State& state) {
  const std::string& path = BmpPath();
  for (auto _ : state) {
    ZIzaraRuDO io;
    io.LoadFromFile(path);
    if (io.Aborting()) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(io.IEBitmap()->ScanLine(0));
  }
}
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond);

void BM_CodecDirectToMemory(benchmark::State& state) {
  ZIzaraRuDO src;
  // The picture is loaded once before the loop, so only the encoding into memory is timed.
  src.LoadFromFile(BmpPath());
  for (auto _ : state) {
    TMemoryStream ms;
    TIOParamsVals params(nullptr);
    TProgressRec rec;
    bool aborting = false;
    rec.Aborting = &aborting;
    WriteBMP(ms, *src.IEBitmap(), params, rec);
    benchmark::DoNotOptimize(ms.Memory());
  }
}
BENCHMARK(BM_CodecDirectToMemory)->Unit(benchmark::kMillisecond);

void BM_SaveToStream(benchmark::State& state) {
  ZIzaraRuDO io;
  io.LoadFromFile(BmpPath());
  for (auto _ : state) {
    TMemoryStream ms;
    // Unlike BM_CodecDirectToMemory, each call goes through the component's own save path on the
    // same bitmap.
    io.SaveToStreamBMP(ms);
    benchmark::DoNotOptimize(ms.Memory());
  }
}
BENCHMARK(BM_SaveToStream)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
