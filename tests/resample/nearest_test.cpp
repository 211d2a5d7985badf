// ResizeNearest in every pixel format.
#include <gtest/gtest.h>

#include "resample/resample.h"
#include "resample_fixtures.h"

namespace {

// Column x of row y as an integer, whatever the format.
int Pixel(TIEBitmap& b, int x, int y) {
  const uint8_t* r = b.ScanLine(y);
  switch (b.PixelFormat()) {
    // 1-bit rows are packed with the leftmost pixel in the top bit: x = 10 reads bit 5 of byte 1.
    case ibf1Bit: return (r[x >> 3] >> (7 - (x & 7))) & 1;
    // 16-bit grey and 24-bit RGB are assembled low byte first, so Pixel and SetPixel round-trip
    // the same integer.
    case ibf16Gray: return r[2 * x] | r[2 * x + 1] << 8;
    case ibf24RGB: return r[3 * x] | r[3 * x + 1] << 8 | r[3 * x + 2] << 16;
    default: return r[x];
  }
}

void SetPixel(TIEBitmap& b, int x, int y, int v) {
  uint8_t* r = b.ScanLine(y);
  switch (b.PixelFormat()) {
    case ibf1Bit:
      // Only the one bit is set or cleared, so the other seven pixels sharing the byte are kept.
      if (v) r[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      else r[x >> 3] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
      break;
    case ibf16Gray: r[2 * x] = uint8_t(v), r[2 * x + 1] = uint8_t(v >> 8); break;
    case ibf24RGB: r[3 * x] = uint8_t(v), r[3 * x + 1] = uint8_t(v >> 8), r[3 * x + 2] = uint8_t(v >> 16); break;
    default: r[x] = uint8_t(v);
  }
}

// A distinct value per pixel within the format's range.
int ValueAt(TIEBitmapFormat f, int x, int y) {
  const int v = x * 37 + y * 101 + 5;
  switch (f) {
    // Since 3x has the parity of x, this is a checkerboard: neighbours in a row or column always
    // differ.
    case ibf1Bit: return (x * 3 + y) % 2;
    case ibf16Gray: return (v * 263) & 0xFFFF;
    case ibf24RGB: return (v * 65599) & 0xFFFFFF;
    default: return v & 255;
  }
}

const TIEBitmapFormat kFormats[] = {ibf1Bit, ibf8Palette, ibf8Gray, ibf16Gray, ibf24RGB};

TEST(ResizeNearest, ThreeColumnsToTwoTakeColumnsZeroAndOne) {
  for (TIEBitmapFormat f : kFormats) {
    TIEBitmap s, d;
    s.Allocate(3, 1, f);
    // For 1 bit, the row 1, 0, 1 makes column 1 differ from columns 0 and 2, so taking the wrong
    // column shows.
    for (int x = 0; x < 3; ++x) SetPixel(s, x, 0, f == ibf1Bit ? x != 1 : ValueAt(f, x, 0));
    d.Allocate(2, 1, f);
    ResizeNearest(s, d);
    EXPECT_EQ(Pixel(d, 0, 0), Pixel(s, 0, 0)) << int(f);
    EXPECT_EQ(Pixel(d, 1, 0), Pixel(s, 1, 0)) << int(f);
  }
}

TEST(ResizeNearest, EveryFormatFollowsTheTruncatedRatios) {
  struct Size {
    int sw, sh, dw, dh;
  };
  for (TIEBitmapFormat f : kFormats)
    for (const Size& z : {Size{17, 5, 9, 11}, Size{9, 11, 40, 3}, Size{33, 2, 33, 2}}) {
      TIEBitmap s, d;
      s.Allocate(z.sw, z.sh, f);
      for (int y = 0; y < z.sh; ++y)
        for (int x = 0; x < z.sw; ++x) SetPixel(s, x, y, ValueAt(f, x, y));
      d.Allocate(z.dw, z.dh, f);
      ResizeNearest(s, d);
      for (int y = 0; y < z.dh; ++y)
        for (int x = 0; x < z.dw; ++x) {
          // Source coordinates are the ratio times the index, truncated. For example, 17 -> 9 at x
          // = 8 gives int(15.11) = 15.
          const int sx = int(double(z.sw) / z.dw * x), sy = int(double(z.sh) / z.dh * y);
          ASSERT_EQ(Pixel(d, x, y), ValueAt(f, sx, sy)) << int(f) << " at " << x << "," << y;
        }
    }
}

TEST(ResizeNearest, DestinationTakesTheSourceFormatAndPalette) {
  TIEBitmap s, d;
  s.Allocate(4, 4, ibf8Palette);
  for (int i = 0; i < 256; ++i) s.Palette()[i] = CreateRGB(uint8_t(i), uint8_t(255 - i), 7);
  for (int y = 0; y < 4; ++y) std::fill_n(s.ScanLine(y), 4, uint8_t(y * 10));
  d.Allocate(2, 8, ibf24RGB);
  ResizeNearest(s, d);
  // The destination was allocated as 24-bit, but the resize replaces its format and palette with
  // the source's while keeping its 2 x 8 size.
  ASSERT_EQ(d.PixelFormat(), ibf8Palette);
  EXPECT_EQ(d.Width(), 2);
  EXPECT_EQ(d.Height(), 8);
  EXPECT_EQ(d.Palette()[200], CreateRGB(200, 55, 7));
  // Row 7 reads source row int(4 / 8 x 7) = 3, whose value is 30.
  EXPECT_EQ(d.ScanLine(7)[1], 30);
}

TEST(ResizeNearest, MappedStorageOnBothSides) {
  TIEBitmap s, d;
  // A threshold of 0 makes Allocate choose mapped-file storage, which is confirmed for the
  // destination below.
  s.SetMappingThreshold(0);
  d.SetMappingThreshold(0);
  s.Allocate(50, 30, ibf24RGB);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 50; ++x) SetPixel(s, x, y, ValueAt(ibf24RGB, x, y));
  d.Allocate(21, 70, ibf24RGB);
  ASSERT_EQ(d.Storage(), ibsMappedFile);
  ResizeNearest(s, d);
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 21; ++x)
      ASSERT_EQ(Pixel(d, x, y), ValueAt(ibf24RGB, int(50.0 / 21 * x), int(30.0 / 70 * y)));
}

TEST(ResizeNearest, BadInputWritesNothing) {
  TIEBitmap empty, d;
  d.Allocate(3, 3, ibf8Gray);
  d.Fill(9);
  ResizeNearest(empty, d);
  EXPECT_EQ(d.ScanLine(2)[2], 9);
  // A bitmap resized onto itself is left unchanged.
  ResizeNearest(d, d);
  EXPECT_EQ(d.ScanLine(0)[0], 9);
  TIEBitmap s, zero;
  s.Allocate(3, 3, ibf8Gray);
  zero.Allocate(0, 5, ibf8Gray);
  ResizeNearest(s, zero);
  // A zero-width destination is left without storage instead of being written.
  EXPECT_FALSE(zero.HasStorage());
}

}  // namespace
