// BMP decoding and encoding of 4000 x 3000 pictures: 24-bit, 8-bit run-length and 4-bit. The
// 24-bit decode is measured against its floor: reading the same bytes from the stream into
// memory and copying them row by row into the bitmap.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "codecs/bmp/bmp_codec.h"
#include "image/ie_bitmap.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/stream.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// Broad bands of colour with gradients across them: long runs once reduced to a palette.
TIEBitmap& Picture() {
  static std::unique_ptr<TIEBitmap> bmp = [] {
    auto b = std::make_unique<TIEBitmap>();
    b->SetStorage(ibsMemory);
    b->Allocate(kWidth, kHeight, ibf24RGB);
    for (int y = 0; y < kHeight; ++y) {
      uint8_t* p = b->ScanLine(y);
      for (int x = 0; x < kWidth; ++x, p += 3) {
        p[0] = static_cast<uint8_t>((x / 50) * 7 + y / 40);
        p[1] = static_cast<uint8_t>((y / 25) * 3);
        p[2] = static_cast<uint8_t>(((x + y) / 120) * 11);
      }
    }
    return b;
  }();
  return *bmp;
}

TMemoryStream Encode(int bits, int rle) {
  TIOParamsVals params(nullptr);
  params.BitsPerSample = bits == 24 ? 8 : bits;
  params.SamplesPerPixel = bits == 24 ? 3 : 1;
  params.BmpCompression = static_cast<uint8_t>(rle);
  TMemoryStream ms;
  TProgressRec rec;
  WriteBMP(ms, Picture(), params, rec);
  return ms;
}

TMemoryStream& File(int bits, int rle) {
  static TMemoryStream f24 = Encode(24, 0), f8 = Encode(8, 1), f4 = Encode(4, 0), f4r = Encode(4, 1);
  if (bits == 24) return f24;
  if (bits == 8) return f8;
  return rle ? f4r : f4;
}

void DecodeBench(benchmark::State& state, int bits, int rle) {
  TMemoryStream& file = File(bits, rle);
  for (auto _ : state) {
    file.SetPosition(0);
    TIEBitmap bmp;
    bmp.SetStorage(ibsMemory);
    TIOParamsVals params(nullptr);
    bool aborting = false;
    TProgressRec rec;
    rec.Aborting = &aborting;
    ReadBMP(file, bmp, file.Size(), false, rec, params);
    if (aborting) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(bmp.ScanLine(0));
  }
  state.SetBytesProcessed(state.iterations() * file.Size());
  state.counters["file_MB"] = static_cast<double>(file.Size()) / 1e6;
}

void EncodeBench(benchmark::State& state, int bits, int rle) {
  for (auto _ : state) {
    TMemoryStream ms = Encode(bits, rle);
    benchmark::DoNotOptimize(ms.Memory());
  }
}

// The floor for the 24-bit decode: the stream's bytes into memory, then row by row into a
// freshly allocated bitmap, bottom row first as the file stores them.
void BM_Baseline24_ReadAndCopyRows(benchmark::State& state) {
  TMemoryStream& file = File(24, 0);
  const size_t rowLen = ((kWidth * 24 + 31) / 32) * 4;
  for (auto _ : state) {
    file.SetPosition(54);
    std::vector<uint8_t> block(rowLen * kHeight);
    file.Read(block.data(), static_cast<int64_t>(block.size()));
    TIEBitmap bmp;
    bmp.SetStorage(ibsMemory);
    bmp.Allocate(kWidth, kHeight, ibf24RGB);
    for (int y = 0; y < kHeight; ++y) std::memcpy(bmp.ScanLine(kHeight - 1 - y), block.data() + rowLen * y, rowLen);
    benchmark::DoNotOptimize(bmp.ScanLine(0));
  }
  state.SetBytesProcessed(state.iterations() * file.Size());
}

void BM_Decode24(benchmark::State& s) { DecodeBench(s, 24, 0); }
void BM_DecodeRle8(benchmark::State& s) { DecodeBench(s, 8, 1); }
void BM_Decode4(benchmark::State& s) { DecodeBench(s, 4, 0); }
void BM_DecodeRle4(benchmark::State& s) { DecodeBench(s, 4, 1); }
void BM_Encode24(benchmark::State& s) { EncodeBench(s, 24, 0); }
void BM_EncodeRle8(benchmark::State& s) { EncodeBench(s, 8, 1); }
void BM_Encode4(benchmark::State& s) { EncodeBench(s, 4, 0); }
void BM_EncodeRle4(benchmark::State& s) { EncodeBench(s, 4, 1); }

}  // namespace

BENCHMARK(BM_Baseline24_ReadAndCopyRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeRle8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeRle4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeRle8)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Encode4)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EncodeRle4)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
