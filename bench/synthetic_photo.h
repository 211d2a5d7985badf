// The benchmarks' stand-in for a photograph: smooth gradients and broad waves with grain.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "image/ie_bitmap.h"

// Strong grain spreads colours like a photo (-8..7 per pixel); faint grain leaves long runs
// for run-length coders to find (+1 on a quarter of the pixels).
enum class TGrain { Strong, Faint };

// Fills w x h blue, green, red pixels; rowAt(y) answers row y's first byte.
template <typename RowAt>
void FillSyntheticPhoto(int w, int h, TGrain grain, RowAt rowAt) {
  uint32_t seed = 12345;
  for (int y = 0; y < h; ++y) {
    uint8_t* p = rowAt(y);
    const double fy = static_cast<double>(y) / h;
    for (int x = 0; x < w; ++x, p += 3) {
      const double fx = static_cast<double>(x) / w;
      seed = seed * 1664525u + 1013904223u;
      const int g = grain == TGrain::Strong ? static_cast<int>(seed >> 28) - 8 : ((seed >> 30) == 0 ? 1 : 0);
      auto ch = [&](double v) { return static_cast<uint8_t>(std::clamp(static_cast<int>(v) + g, 0, 255)); };
      p[2] = ch(40 + 180 * fx + 30 * std::sin(fy * 7.0));
      p[1] = ch(60 + 120 * fy + 50 * std::sin((fx + fy) * 5.0));
      p[0] = ch(128 + 100 * std::sin(fx * 3.0 + fy * 4.0));
    }
  }
}

// A w x h ibf24RGB synthetic photo held in memory, made on first use (one per grain; every
// caller in a program asks for the same size).
inline TIEBitmap& SyntheticPhotoBitmap(int w, int h, TGrain grain) {
  static std::unique_ptr<TIEBitmap> cache[2];
  std::unique_ptr<TIEBitmap>& b = cache[grain == TGrain::Strong ? 0 : 1];
  if (!b) {
    b = std::make_unique<TIEBitmap>();
    b->SetStorage(ibsMemory);
    b->Allocate(w, h, ibf24RGB);
    FillSyntheticPhoto(w, h, grain, [&](int y) { return b->ScanLine(y); });
  }
  return *b;
}
