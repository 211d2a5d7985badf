// TIFF decoding: an A4 page at 300 dpi (2480 x 3508) in G4, G3 two-dimensional and PackBits,
// a 4000 x 3000 RGB page uncompressed and in LZW with Predictor 2 (the application's coder),
// measured against the process time of `tiffcp -c none` on the same file (an upper bound of
// libtiff's decode time). Then a 6000 x 4000 RGB page in JPEG (YCbCr and RGB), Deflate and LZW
// with Predictor 2, written by tiffcp and read by us and by tifftopnm (tiff2rgba for YCbCr,
// which tifftopnm refuses), and G4 coding of the A4 page by us and by `tiffcp -c g4`; those
// peers are timed by their own CPU time, to compare with our CPU column on a shared machine.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "codecs/lzw/lzw_install.h"
#include "codecs/tiff/tiff_codec.h"
#include "image/ie_bitmap.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/stream.h"

namespace {

// A text-like page: lines of word blocks with gaps, margins white.
std::unique_ptr<TIEBitmap> Page() {
  auto b = std::make_unique<TIEBitmap>();
  b->SetStorage(ibsMemory);
  b->Allocate(2480, 3508, ibf1Bit);
  for (int y = 0; y < 3508; ++y) {
    uint8_t* row = b->ScanLine(y);
    for (int x = 0; x < 2480; ++x) {
      const bool inText = x > 200 && x < 2280 && y > 250 && y < 3250 && (y % 50) < 30;
      const bool ink = inText && ((x / 37 + y / 50) % 5 != 0) && ((x * 7 + y * 3) % 11 < 6);
      if (!ink) row[x >> 3] = static_cast<uint8_t>(row[x >> 3] | (0x80 >> (x & 7)));
    }
  }
  return b;
}

std::unique_ptr<TIEBitmap> Rgb(int w = 4000, int h = 3000) {
  auto b = std::make_unique<TIEBitmap>();
  b->SetStorage(ibsMemory);
  b->Allocate(w, h, ibf24RGB);
  for (int y = 0; y < h; ++y) {
    uint8_t* p = b->ScanLine(y);
    for (int x = 0; x < w; ++x, p += 3) {
      p[0] = static_cast<uint8_t>(x / 16 + y);
      p[1] = static_cast<uint8_t>(y / 12);
      p[2] = static_cast<uint8_t>((x + y) / 20);
    }
  }
  return b;
}

std::string Encode(TIEBitmap& bmp, TIETiffCompression c, bool bilevel) {
  TIOParamsVals p(nullptr);
  p.BitsPerSample = bilevel ? 1 : 8;
  p.SamplesPerPixel = bilevel ? 1 : 3;
  p.TiffCompression = c;
  TMemoryStream ms;
  TProgressRec rec;
  WriteTIFF(ms, false, bmp, rec, p);
  return std::string(reinterpret_cast<const char*>(ms.Memory()), static_cast<size_t>(ms.Size()));
}

const std::string& File(int which) {
  static const std::array<std::string, 5> files = [] {
    IEInstallLzwCoders();  // before any parameters record is made: records copy the slots
    auto page = Page();
    auto rgb = Rgb();
    return std::array<std::string, 5>{Encode(*page, ioTiffG4Fax, true), Encode(*page, ioTiffG3Fax2D, true),
                                      Encode(*page, ioTiffPackBits, true), Encode(*rgb, ioTiffUncompressed, false),
                                      Encode(*rgb, ioTiffLZW, false)};
  }();
  return files[static_cast<size_t>(which)];
}

// Reads the page of `file` in process once per iteration.
void DecodeBytes(benchmark::State& state, const std::string& file) {
  for (auto _ : state) {
    TMemoryViewStream s(file.data(), file.size());
    TIEBitmap bmp;
    bmp.SetStorage(ibsMemory);
    TIOParamsVals p(nullptr);
    bool aborting = false;
    TProgressRec rec;
    rec.Aborting = &aborting;
    int pages = 0;
    ReadTIFF(bmp, s, pages, false, true, nullptr, false, rec, &p);
    if (aborting) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(bmp.ScanLine(0));
  }
  state.counters["file_bytes"] = static_cast<double>(file.size());
}

void Decode(benchmark::State& state, int which) { DecodeBytes(state, File(which)); }

void Libtiff(benchmark::State& state, int which) {
  if (std::system("command -v tiffcp >/dev/null 2>&1") != 0) {
    state.SkipWithError("tiffcp missing");
    return;
  }
  const std::string in = "/tmp/zx_bench_tiff_in.tif", out = "/tmp/zx_bench_tiff_out.tif";
  std::ofstream(in, std::ios::binary) << File(which);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(("tiffcp -c none " + in + " " + out).c_str()) != 0) state.SkipWithError("tiffcp failed");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  std::remove(in.c_str());
  std::remove(out.c_str());
}

// Pages written by libtiff (tiffcp from our uncompressed page), read by us in process and by
// tifftopnm as a whole process producing the same pixels; and G4 coding of the A4 page by us
// and by `tiffcp -c g4`.
std::string Scratch(const std::string& name) { return "/tmp/zx_bench_tiff_" + name; }

const std::string& TiffcpFile(const std::string& name) {
  static std::map<std::string, std::string> files;
  auto it = files.find(name);
  if (it != files.end()) return it->second;
  std::string options;
  if (name == "jpeg") options = "-c jpeg:90 -r 16";
  else if (name == "jpegrgb") options = "-c jpeg:r:90 -r 16";
  else if (name == "zip") options = "-c zip:2 -r 16";
  else options = "-c lzw:2 -r 16";
  const std::string plain = Scratch("plain.tif"), out = Scratch(name + ".tif");
  {
    auto big = Rgb(6000, 4000);
    std::ofstream(plain, std::ios::binary) << Encode(*big, ioTiffUncompressed, false);
  }
  std::string bytes;
  if (std::system(("tiffcp " + options + " " + plain + " " + out).c_str()) == 0) {
    std::ifstream f(out, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  std::remove(plain.c_str());
  return files[name] = bytes;
}

void DecodeTiffcp(benchmark::State& state, const std::string& name) {
  const std::string& file = TiffcpFile(name);
  if (file.empty()) {
    state.SkipWithError("tiffcp missing");
    return;
  }
  IEInstallLzwCoders();
  DecodeBytes(state, file);
}

// CPU seconds (user + system) the finished child processes used so far.
double ChildCpu() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Runs a peer command per iteration, timed by its own CPU time (the machine is shared, so
// wall time would measure the neighbours); compare with our benchmarks' CPU column.
void PeerCpu(benchmark::State& state, const std::string& command) {
  for (auto _ : state) {
    const double t0 = ChildCpu();
    if (std::system(command.c_str()) != 0) state.SkipWithError("peer failed");
    state.SetIterationTime(ChildCpu() - t0);
  }
}

void TiffToPnm(benchmark::State& state, const std::string& name) {
  const std::string& file = TiffcpFile(name);
  if (file.empty() || std::system("command -v tifftopnm >/dev/null 2>&1") != 0) {
    state.SkipWithError("tiffcp or tifftopnm missing");
    return;
  }
  // tifftopnm takes no YCbCr pages; libtiff's tiff2rgba reads them.
  const std::string in = Scratch(name + ".tif");
  PeerCpu(state, name == "jpeg" ? "tiff2rgba " + in + " " + Scratch("rgba.tif")
                                : "tifftopnm " + in + " > /dev/null 2>&1");
}

void EncodeG4(benchmark::State& state) {
  auto page = Page();
  for (auto _ : state) benchmark::DoNotOptimize(Encode(*page, ioTiffG4Fax, true));
}

void TiffcpG4(benchmark::State& state) {
  if (std::system("command -v tiffcp >/dev/null 2>&1") != 0) {
    state.SkipWithError("tiffcp missing");
    return;
  }
  const std::string in = Scratch("a4_none.tif"), out = Scratch("a4_g4.tif");
  {
    auto page = Page();
    std::ofstream(in, std::ios::binary) << Encode(*page, ioTiffUncompressed, true);
  }
  PeerCpu(state, "tiffcp -c g4 " + in + " " + out);
  std::remove(in.c_str());
  std::remove(out.c_str());
}

}  // namespace

BENCHMARK_CAPTURE(DecodeTiffcp, RGB_6000x4000_JPEG, std::string("jpeg"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TiffToPnm, RGB_6000x4000_JPEG_tiff2rgba, std::string("jpeg"))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeTiffcp, RGB_6000x4000_JPEG_RGB, std::string("jpegrgb"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TiffToPnm, RGB_6000x4000_JPEG_RGB_tifftopnm, std::string("jpegrgb"))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeTiffcp, RGB_6000x4000_Deflate_Predictor, std::string("zip"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TiffToPnm, RGB_6000x4000_Deflate_Predictor_tifftopnm, std::string("zip"))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeTiffcp, RGB_6000x4000_LZW_Predictor, std::string("lzw"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TiffToPnm, RGB_6000x4000_LZW_Predictor_tifftopnm, std::string("lzw"))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeG4)->Unit(benchmark::kMillisecond);
BENCHMARK(TiffcpG4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, A4_G4, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, A4_G3_2D, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, A4_PackBits, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, RGB_4000x3000_None, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, RGB_4000x3000_LZW_Predictor, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Libtiff, A4_G4_tiffcp, 0)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Libtiff, A4_G3_2D_tiffcp, 1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Libtiff, A4_PackBits_tiffcp, 2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Libtiff, RGB_4000x3000_None_tiffcp, 3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Libtiff, RGB_4000x3000_LZW_Predictor_tiffcp, 4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
