/*
 * Builds small test images in the plain TRefImage form, copies them into and out of the library's
 * containers (TBitmap, TIEBitmap, TIEMask), and checks results. The generators produce
 * interleaved, row-major samples. The To* functions copy those samples row by row into each
 * container's scan lines. The From* functions read scan lines back into a new TRefImage, so a test
 * can send an image through a resize and compare. FromBitmap reports problems as non-fatal gtest
 * failures, so it has to run inside a test.
 */
#include "resample_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

// std::mt19937 is deterministic, so the same seed always gives the same pixels. Only the low 8
// bits of each 32-bit draw are kept.
TRefImage RandomImage(int w, int h, int channels, uint32_t seed) {
  TRefImage img{w, h, channels, std::vector<uint8_t>(size_t(w) * h * channels)};
  std::mt19937 rng(seed);
  for (uint8_t& v : img.px) v = static_cast<uint8_t>(rng() & 255);
  return img;
}

// Width is the number of values and height is 1. Each value is cast to uint8_t, so values outside
// 0..255 wrap (256 becomes 0).
TRefImage RowImage(std::initializer_list<int> values) {
  TRefImage img{static_cast<int>(values.size()), 1, 1, {}};
  for (int v : values) img.px.push_back(static_cast<uint8_t>(v));
  return img;
}

TRefImage SymmetricImage(int w, int h, int channels, uint32_t seed, int border) {
  TRefImage img = RandomImage(w, h, channels, seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < channels; ++c) {
        // mx and my are the distances to the nearest left/right and top/bottom edge. For example,
        // with w = 5, x = 4 gives mx = 0, so column 4 copies column 0.
        const int mx = std::min(x, w - 1 - x), my = std::min(y, h - 1 - y);
        // (mx, my) never comes after (x, y) in this scan order, so the copied pixel already holds
        // its final value and the mirror is exact. Pixels in the band get a per-channel constant
        // instead.
        img.at(x, y, c) = (mx < border || my < border) ? uint8_t(90 + c) : img.at(mx, my, c);
      }
  return img;
}

TRefImage ConstantImage(int w, int h, int channels, uint8_t value) {
  return TRefImage{w, h, channels, std::vector<uint8_t>(size_t(w) * h * channels, value)};
}

// Three-channel images go into a 24-bit bitmap with rows copied as they are. Every other channel
// count is read as channel 0 and packed one bit per pixel.
void ToBitmap(const TRefImage& img, TBitmap& bmp) {
  if (img.c == 3) {
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(img.w, img.h);
    for (int y = 0; y < img.h; ++y) std::copy_n(&img.px[size_t(y) * img.w * 3], img.w * 3, bmp.ScanLine(y));
    return;
  }
  bmp.SetMonochrome(true);
  bmp.SetSize(img.w, img.h);
  for (int y = 0; y < img.h; ++y) {
    uint8_t* r = bmp.ScanLine(y);
    // The whole RowLen is zeroed first, so zero samples and padding bits stay 0. Each nonzero
    // sample then sets its bit, most significant bit first: x = 10 sets 0x20 in byte 1.
    std::fill_n(r, bmp.RowLen(), 0);
    for (int x = 0; x < img.w; ++x)
      if (img.at(x, y, 0)) r[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
  }
}

void ToIEBitmap(const TRefImage& img, TIEBitmap& bmp, TIEBitmapStorage storage) {
  bmp.SetStorage(storage);
  if (storage == ibsMappedFile) bmp.SetMappingThreshold(0);
  // Only three channels give ibf24RGB; any other count is allocated as ibf8Gray.
  bmp.Allocate(img.w, img.h, img.c == 3 ? ibf24RGB : ibf8Gray);
  for (int y = 0; y < img.h; ++y) std::copy_n(&img.px[size_t(y) * img.w * img.c], img.w * img.c, bmp.ScanLine(y));
}

void ToMask(const TRefImage& img, TIEMask& mask) {
  // Each row copies only w bytes, one per pixel, into an 8-bit mask.
  mask.AllocateBits(img.w, img.h, 8);
  for (int y = 0; y < img.h; ++y) std::copy_n(&img.px[size_t(y) * img.w], img.w, mask.ScanLine(y));
}

void FilledBitmap(TBitmap& bmp, int w, int h, uint8_t value) {
  bmp.SetPixelFormat(pf24bit);
  bmp.SetSize(w, h);
  for (int y = 0; y < h; ++y) std::fill_n(bmp.ScanLine(y), size_t(w) * 3, value);
}

TRefImage FromBitmap(TBitmap& bmp, bool grey) {
  // If the format is not 24-bit this records a failure but still reads three bytes per pixel. In
  // grey mode each pixel must have equal bytes, and the first is kept.
  EXPECT_EQ(bmp.PixelFormat(), pf24bit);
  TRefImage img{bmp.Width(), bmp.Height(), grey ? 1 : 3, {}};
  for (int y = 0; y < img.h; ++y) {
    const uint8_t* r = bmp.ScanLine(y);
    for (int x = 0; x < img.w; ++x) {
      if (grey) {
        EXPECT_TRUE(r[3 * x] == r[3 * x + 1] && r[3 * x] == r[3 * x + 2]) << "pixel " << x << "," << y;
        img.px.push_back(r[3 * x]);
      } else {
        img.px.insert(img.px.end(), r + 3 * x, r + 3 * x + 3);
      }
    }
  }
  return img;
}

TRefImage FromIEBitmap(TIEBitmap& bmp) {
  // ibf24RGB gives 3 bytes per pixel; any other format is read as 1 byte per pixel.
  const int c = bmp.PixelFormat() == ibf24RGB ? 3 : 1;
  TRefImage img{bmp.Width(), bmp.Height(), c, {}};
  for (int y = 0; y < img.h; ++y) {
    const uint8_t* r = bmp.ScanLine(y);
    img.px.insert(img.px.end(), r, r + size_t(img.w) * c);
  }
  return img;
}

TRefImage FromMask(TIEMask& mask) {
  TRefImage img{mask.Width(), mask.Height(), 1, {}};
  for (int y = 0; y < img.h; ++y) img.px.insert(img.px.end(), mask.ScanLine(y), mask.ScanLine(y) + img.w);
  return img;
}

TRefImage Expand(const TRefImage& grey) {
  TRefImage img{grey.w, grey.h, 3, {}};
  for (uint8_t v : grey.px) img.px.insert(img.px.end(), {v, v, v});
  return img;
}

// Each sample is compared with its left-right partner and its top-bottom partner, and the first
// mismatch returns false. An empty image counts as mirrored.
bool Mirrored(const TRefImage& img) {
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x)
      for (int c = 0; c < img.c; ++c)
        if (img.at(x, y, c) != img.at(img.w - 1 - x, y, c) || img.at(x, y, c) != img.at(x, img.h - 1 - y, c))
          return false;
  return true;
}

bool Constant(const TRefImage& img, uint8_t value) {
  // std::all_of over no elements is true, so an empty image is constant for every value.
  return std::all_of(img.px.begin(), img.px.end(), [&](uint8_t v) { return v == value; });
}
