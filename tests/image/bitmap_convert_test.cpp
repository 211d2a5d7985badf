/*
 * Tests TIEBitmap pixel-format conversion and exchange with the toolkit TBitmap. MakeSource fills
 * a bitmap of any format with deterministic bytes. Expected recomputes each destination pixel from
 * the source's colour or raw samples, using integer grey weights and the kD threshold table.
 * Actual reads the converted pixel back in the same encoding, so the main test compares them pixel
 * by pixel. The other tests pin exact grey weights, the dither pattern, the quantizer's tolerance,
 * conversion in toolkit storage, Assign, and the unpacking of 15-, 16- and 4-bit toolkit bitmaps.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "image/ie_bitmap.h"
#include "platform/bitmap.h"

namespace {

// Dither thresholds indexed [x & 7][y & 7], column first, with values in 0..63. They match the
// 6-bit grey level that Expected and the mid-grey test compare against them.
constexpr uint8_t kD[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},   {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};

// Each of these formats is used both as a source and as a destination.
const TIEBitmapFormat kFormats[] = {ibf1Bit, ibf8Palette, ibf8Gray, ibf16Gray, ibf24RGB};

// A source image of the given format with varied, deterministic content.
void MakeSource(TIEBitmap& b, TIEBitmapFormat f, int w, int h) {
  b.Allocate(w, h, f);
  // Palette sources get 256 different entries, so index bytes map to varied colours. Other formats
  // keep whatever palette Allocate leaves.
  if (f == ibf8Palette)
    for (int i = 0; i < 256; ++i) b.Palette()[i] = TIERGB{uint8_t(i * 7), uint8_t(i * 13), uint8_t(255 - i)};
  for (int y = 0; y < h; ++y) {
    uint8_t* row = b.ScanLine(y);
    // Every byte up to RowLen is written, row padding included. The (i * i) % 17 term breaks the
    // linear pattern. For example, y = 1 and i = 2 give 131 + 58 + 4 = 193.
    for (int i = 0; i < b.RowLen(); ++i) row[i] = static_cast<uint8_t>((y * 131 + i * 29 + (i * i) % 17) & 255);
  }
}

// The colour (r, g, b) of source pixel (x, y) as the conversion table reads it.
void SourceColor(TIEBitmap& b, int x, int y, int& r, int& g, int& bl) {
  const TIERGB c = b.GetPixelRGB(x, y);
  r = c.r;
  g = c.g;
  bl = c.b;
}

// Expected destination pixel, straight from the conversion table; for 1-bit: 0 or 1; for
// 16-bit the sample; for 24-bit 0xRRGGBB; for palette the palette colour 0xRRGGBB.
uint32_t Expected(TIEBitmap& src, TIEBitmapFormat to, int x, int y) {
  const TIEBitmapFormat from = src.PixelFormat();
  const uint8_t* s = src.ScanLine(y);
  int r, g, b;
  SourceColor(src, x, y, r, g, b);
  switch (to) {
    case ibf1Bit: {
      int v;
      // 16-bit samples are little-endian, so the high byte is at 2x + 1. Shifting right by 10
      // keeps the top 6 bits, the same 0..63 range as 8-bit grey shifted right by 2.
      if (from == ibf8Gray) v = s[x] >> 2;
      else if (from == ibf16Gray) v = (s[2 * x] | (s[2 * x + 1] << 8)) >> 10;
      else v = (21 * r + 71 * g + 8 * b) / 400;
      return v > kD[x & 7][y & 7] ? 1 : 0;
    }
    case ibf8Gray:
      // A 1-bit source reads back through GetPixelRGB, so any nonzero red means the bit is set.
      if (from == ibf1Bit) return r ? 255 : 0;
      if (from == ibf16Gray) return s[2 * x + 1];
      // Integer weights of 21, 71 and 8 percent, truncated. White gives 25500 / 100 = 255.
      return (21 * r + 71 * g + 8 * b) / 100;
    case ibf16Gray:
      if (from == ibf1Bit) return r ? 65535 : 0;
      if (from == ibf8Gray) return s[x] << 8;
      // The weights sum to 256000, so white gives 255 * 256 = 65280, not 65535.
      return (54272 * r + 182528 * g + 19200 * b) / 1000;
    case ibf24RGB:
    case ibf8Palette:
      // Palette destinations are compared by colour rather than by index, because the test does
      // not fix the palette layout after conversion.
      return (r << 16) | (g << 8) | b;
    default: return 0;
  }
}

// Decodes a destination pixel into the same encoding that Expected returns.
uint32_t Actual(TIEBitmap& d, int x, int y) {
  const uint8_t* row = d.ScanLine(y);
  switch (d.PixelFormat()) {
    // Bits are packed most significant first, so bit 7 of byte 0 is pixel 0.
    case ibf1Bit: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case ibf8Gray: return row[x];
    case ibf16Gray: return row[2 * x] | (row[2 * x + 1] << 8);
    default: {
      const TIERGB c = d.GetPixelRGB(x, y);
      return (c.r << 16) | (c.g << 8) | c.b;
    }
  }
}

}  // namespace

// Every format pair on every storage kind, checked pixel by pixel against the table
// (24-bit to palette goes through the quantizer and is checked separately).
TEST(IEBitmapConvert, EveryFormatPairOnEveryStorage) {
  // dst is converted in place on the storage kind under test. src always stays in memory and
  // serves as the reference.
  for (TIEBitmapStorage s : {ibsMemory, ibsMappedFile}) {
    for (TIEBitmapFormat from : kFormats) {
      for (TIEBitmapFormat to : kFormats) {
        // 24-bit to palette is skipped here because it goes through the quantizer, whose output
        // the table cannot predict.
        if (from == to || (from == ibf24RGB && to == ibf8Palette)) continue;
        TIEBitmap src, dst;
        src.SetStorage(ibsMemory);
        MakeSource(src, from, 19, 11);
        dst.SetStorage(s);
        // A threshold of 1 byte forces mapped-file storage even for 19 x 11 pixels.
        if (s == ibsMappedFile) dst.SetMappingThreshold(1);
        // MakeSource is deterministic, so dst starts identical to src before conversion.
        MakeSource(dst, from, 19, 11);
        dst.SetPixelFormat(to);
        ASSERT_EQ(dst.PixelFormat(), to);
        ASSERT_EQ(dst.Storage(), s);
        int bad = 0;
        // Mismatches are counted, giving one failure message per format pair instead of one per
        // pixel.
        for (int y = 0; y < 11; ++y)
          for (int x = 0; x < 19; ++x)
            if (Expected(src, to, x, y) != Actual(dst, x, y)) ++bad;
        EXPECT_EQ(bad, 0) << "from " << int(from) << " to " << int(to) << " storage " << int(s);
      }
    }
  }
}

// memcpy copies the struct's three bytes in scanline order. The conversion weighs the third byte
// as red and the first as blue, so {0,0,255} gives 255 * 21 / 100 = 53 and {255,0,0} gives 255 * 8
// / 100 = 20.
TEST(IEBitmapConvert, GreyWeightsOfPrimaries) {
  const struct {
    TIERGB c;
    int grey;
  } cases[] = {{{255, 255, 255}, 255}, {{0, 0, 255}, 53}, {{0, 255, 0}, 181}, {{255, 0, 0}, 20}};
  for (const auto& c : cases) {
    TIEBitmap b;
    b.Allocate(1, 1, ibf24RGB);
    std::memcpy(b.ScanLine(0), &c.c, 3);
    b.SetPixelFormat(ibf8Gray);
    EXPECT_EQ(b.ScanLine(0)[0], c.grey);
  }
}

// Grey 128 becomes the level 128 >> 2 = 32, and a pixel turns white where 32 > kD, i.e. where kD <
// 32. Each of the four 8 x 8 blocks of a 16 x 16 image has 32 such cells, giving 128 in total.
TEST(IEBitmapConvert, MidGreyDithersToHalfOfEveryBlock) {
  TIEBitmap b;
  b.Allocate(16, 16, ibf8Gray);
  b.Fill(128);
  b.SetPixelFormat(ibf1Bit);
  int white = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool w = (b.ScanLine(y)[x >> 3] >> (7 - (x & 7))) & 1;
      EXPECT_EQ(w, kD[x & 7][y & 7] < 32) << x << "," << y;
      white += w;
    }
  EXPECT_EQ(white, 128);
}

TEST(IEBitmapConvert, TwentyFourBitToPaletteUsesTheQuantizer) {
  TIEBitmap b;
  b.Allocate(40, 30, ibf24RGB);
  const TIERGB colours[4] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {40, 80, 120}};
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) std::memcpy(b.ScanLine(y) + 3 * x, &colours[(x / 10 + y) % 4], 3);
  TIEBitmap ref;
  // The copy is taken before conversion, so it keeps the exact 24-bit colours.
  ref.Assign(&b);
  b.SetPixelFormat(ibf8Palette);
  ASSERT_EQ(b.PixelFormat(), ibf8Palette);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const TIERGB want = ref.GetPixelRGB(x, y), got = b.GetPixelRGB(x, y);
      // The sum of per-channel differences may reach 24, which allows quantizer rounding but
      // catches a wrong colour.
      EXPECT_LE(std::abs(want.r - got.r) + std::abs(want.g - got.g) + std::abs(want.b - got.b), 24) << x << "," << y;
    }
}

TEST(IEBitmapConvert, ToolkitStorageConvertsBetweenOneAndTwentyFourBits) {
  TIEBitmap mem, tk;
  mem.SetStorage(ibsMemory);
  tk.SetStorage(ibsTBitmap);
  for (TIEBitmap* b : {&mem, &tk}) MakeSource(*b, ibf24RGB, 21, 9);
  mem.SetPixelFormat(ibf1Bit);
  tk.SetPixelFormat(ibf1Bit);
  ASSERT_EQ(tk.Storage(), ibsTBitmap);
  // Only 3 bytes are compared: 21 one-bit pixels fit in 3 bytes, and any row padding may differ
  // between storage kinds.
  for (int y = 0; y < 9; ++y) EXPECT_EQ(std::memcmp(mem.ScanLine(y), tk.ScanLine(y), 3), 0) << y;
  // The trip through 1 bit loses detail, but both storages must lose it identically. 63 is 21
  // pixels times 3 bytes.
  tk.SetPixelFormat(ibf24RGB);
  mem.SetPixelFormat(ibf24RGB);
  for (int y = 0; y < 9; ++y) EXPECT_EQ(std::memcmp(mem.ScanLine(y), tk.ScanLine(y), 63), 0) << y;
}

TEST(IEBitmapConvert, AssignCopiesPictureAlphaAndPalette) {
  for (TIEBitmapStorage s : {ibsMemory, ibsTBitmap}) {
    TIEBitmap src;
    MakeSource(src, ibf8Palette, 6, 4);
    // Calling AlphaChannel() on src creates its alpha plane. Writing 17 puts a non-default value
    // there for Assign to carry over.
    src.AlphaChannel()->ScanLine(2)[3] = 17;
    TIEBitmap dst;
    dst.SetStorage(s);
    dst.Assign(&src);
    EXPECT_EQ(dst.PixelFormat(), ibf8Palette);
    EXPECT_EQ(std::memcmp(dst.ScanLine(3), src.ScanLine(3), 6), 0);
    EXPECT_EQ(dst.Palette()[200], src.Palette()[200]);
    ASSERT_TRUE(dst.HasAlphaChannel());
    EXPECT_EQ(dst.AlphaChannel()->ScanLine(2)[3], 17);
    if (s == ibsTBitmap) {
      // For toolkit storage, the toolkit's own palette must hold the copied colours as well.
      EXPECT_EQ(dst.VclBitmap()->PaletteEntry(200).peRed, src.Palette()[200].r);
    }
  }
  TIEBitmap sixteen, tk;
  MakeSource(sixteen, ibf16Gray, 5, 2);
  tk.SetStorage(ibsTBitmap);
  tk.Assign(&sixteen);
  // Toolkit storage has no 16-bit grey, so Assign reduces it to 8 bits.
  EXPECT_EQ(tk.PixelFormat(), ibf8Gray);
  // The kept byte is the high byte of the little-endian sample: pixel 4's high byte sits at offset
  // 2 * 4 + 1 = 9.
  EXPECT_EQ(tk.ScanLine(1)[4], sixteen.ScanLine(1)[9]);
}

TEST(IEBitmapConvert, ToolkitBitmapRoundTrips) {
  for (TIEBitmapFormat f : kFormats) {
    TIEBitmap b, back;
    MakeSource(b, f, 13, 5);
    TBitmap tb;
    b.CopyToTBitmap(tb);
    EXPECT_EQ(tb.Width(), 13);
    back.CopyFromTBitmap(tb);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 13; ++x) {
        // The images are compared by colour rather than by raw bytes, so a depth change through
        // the toolkit does not matter, only a changed colour does.
        const TIERGB a = b.GetPixelRGB(x, y), c = back.GetPixelRGB(x, y);
        ASSERT_TRUE(a == c) << int(f) << " at " << x << "," << y;
      }
  }
}

TEST(IEBitmapConvert, FromToolkitHighColourFormulas) {
  TBitmap t15, t16;
  t15.SetPixelFormat(pf15bit);
  t15.SetSize(1, 1);
  // In 15-bit, each 5-bit channel is widened by shifting left 3 bits, so 31 becomes 248.
  t15.ScanLine(0)[0] = 0x1F;  // v = 0x7C1F: red 31, green 0, blue 31
  t15.ScanLine(0)[1] = 0x7C;
  TIEBitmap b;
  b.CopyFromTBitmap(t15);
  EXPECT_EQ(b.GetPixelRGB(0, 0), (TIERGB{248, 0, 248}));
  t16.SetPixelFormat(pf16bit);
  t16.SetSize(1, 1);
  // In 16-bit, green has 6 bits and is shifted left 2, so 63 becomes 252.
  t16.ScanLine(0)[0] = 0xE0;  // v = 0x07E0: green 63
  t16.ScanLine(0)[1] = 0x07;
  b.CopyFromTBitmap(t16);
  EXPECT_EQ(b.GetPixelRGB(0, 0), (TIERGB{0, 252, 0}));
  TBitmap t4;
  t4.SetPixelFormat(pf4bit);
  t4.SetSize(2, 1);
  // The high nibble holds the left pixel. The result stays indexed, as 8-bit palette, keeping
  // index 9.
  t4.ScanLine(0)[0] = 0x9C;  // left pixel 9 (red), right 12 (blue)
  b.CopyFromTBitmap(t4);
  EXPECT_EQ(b.PixelFormat(), ibf8Palette);
  EXPECT_EQ(b.ScanLine(0)[0], 9);
  EXPECT_EQ(b.GetPixelRGB(1, 0), (TIERGB{255, 0, 0}));
}
