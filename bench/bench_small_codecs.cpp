// PCX, TGA and P6 decoding and encoding of a 4000 x 3000 photograph-like image, next to the
// floor they are measured against: allocating the bitmap and copying the pixel rows in.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "codecs/pcx/pcx_codec.h"
#include "codecs/pxm/pxm_codec.h"
#include "codecs/tga/tga_codec.h"
#include "image/ie_bitmap.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/stream.h"

#include "bench/synthetic_photo.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// Smooth gradients with a little grain, so run-length coding finds some runs but not many.
TIEBitmap& Photo() { return SyntheticPhotoBitmap(kWidth, kHeight, TGrain::Faint); }

// The kinds index the files array in Encoded, so they must stay 0..3 and in this order.
enum TKind { kPcxRle, kTgaRle, kTgaRaw, kP6 };

void Encode(TKind kind, TStream& out) {
  TIOParamsVals params(nullptr);
  TProgressRec progress;
  // Every format is written as three 8-bit samples per pixel.
  params.BitsPerSample = 8;
  params.SamplesPerPixel = 3;
  switch (kind) {
    case kPcxRle: WritePCX(out, Photo(), params, progress); break;
    case kTgaRle:
    case kTgaRaw:
      // The two TGA kinds differ only in this flag.
      params.TgaCompressed = kind == kTgaRle;
      WriteTGA(out, Photo(), params, nullptr, progress);
      break;
    case kP6: WritePXM(out, Photo(), params, progress); break;
  }
}

const std::vector<uint8_t>& Encoded(TKind kind) {
  // Each format is encoded once, on first use. An empty vector means it has not been encoded yet.
  static std::vector<uint8_t> files[4];
  std::vector<uint8_t>& f = files[kind];
  if (f.empty()) {
    TMemoryStream s;
    Encode(kind, s);
    f.assign(s.Memory(), s.Memory() + s.Size());
  }
  return f;
}

void BM_RowCopyBaseline(benchmark::State& state) {
  const std::vector<uint8_t>& src = Encoded(kTgaRaw);  // rows of blue, green, red after an 18-byte header
  const size_t row = static_cast<size_t>(kWidth) * 3;
  for (auto _ : state) {
    TIEBitmap bmp;
    bmp.Allocate(kWidth, kHeight, ibf24RGB);
    // Each row is copied whole with memcpy, 12,000 bytes with no per-pixel work, into a newly
    // allocated bitmap. This is the floor the decoders are compared against.
    for (int y = 0; y < kHeight; ++y) std::memcpy(bmp.ScanLine(y), src.data() + 19 + row * y, row);
    benchmark::DoNotOptimize(bmp.ScanLine(kHeight - 1));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 3);
}

void Decode(benchmark::State& state, TKind kind) {
  const std::vector<uint8_t>& file = Encoded(kind);
  for (auto _ : state) {
    TMemoryViewStream s(file.data(), file.size());
    TIEBitmap bmp;
    TIOParamsVals params(nullptr);
    bool aborting = false;
    TProgressRec progress;
    progress.Aborting = &aborting;
    switch (kind) {
      // The PCX reader is also given the total file size.
      case kPcxRle: ReadPCX(s, bmp, params, false, progress, static_cast<int64_t>(file.size())); break;
      case kTgaRle:
      case kTgaRaw: ReadTGA(s, bmp, params, true, nullptr, false, progress); break;
      case kP6: ReadPXM(s, bmp, params, false, progress); break;
    }
    if (aborting) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(bmp.ScanLine(kHeight - 1));
  }
  // Bytes are counted as decoded pixel data, 36,000,000 per iteration, rather than file bytes, so
  // the throughputs of all formats can be compared.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 3);
  // file_MB shows how much each format compresses this image.
  state.counters["file_MB"] = static_cast<double>(file.size()) / 1e6;
}

void EncodeBench(benchmark::State& state, TKind kind) {
  // Calling Photo first builds the synthetic image before timing starts.
  Photo();
  for (auto _ : state) {
    TMemoryStream s;
    Encode(kind, s);
    benchmark::DoNotOptimize(s.Memory());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 3);
}

}  // namespace

// The copy floor is registered first, so its result appears above the decoders it bounds.
BENCHMARK(BM_RowCopyBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, TgaRaw, kTgaRaw)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, P6, kP6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, TgaRle, kTgaRle)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, PcxRle24, kPcxRle)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EncodeBench, TgaRaw, kTgaRaw)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EncodeBench, TgaRle, kTgaRle)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EncodeBench, P6, kP6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EncodeBench, PcxRle24, kPcxRle)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
