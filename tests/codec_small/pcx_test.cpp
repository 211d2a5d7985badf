// PCX: writer layouts and run-length coding, reader layouts, bad input.
#include <gtest/gtest.h>

#include "codecs/pcx/pcx_rle.h"
#include "platform/system_info.h"
#include "tests/codec_small/small_util.h"

namespace {

// A 128-byte header; the caller appends the data.
Bytes PcxHeader(int w, int h, int bits, int planes, int bpl, bool rle, int dpix = 72, int dpiy = 72,
                const std::vector<TIERGB>& pal16 = {}) {
  // Offsets used: 0 manufacturer, 1 version, 2 encoding, 3 bits per pixel, 8–11 the maximum x and
  // y (the minimums stay 0), 12–15 dpi, 16–63 the 16-colour palette, 65 planes, 66–67 bytes per
  // line, 68 palette info.
  Bytes b(128, 0);
  b[0] = 10;
  b[1] = 5;
  b[2] = rle ? 1 : 0;
  b[3] = static_cast<uint8_t>(bits);
  // The maxima are width and height minus one, little-endian: w=2 gives 1, 0.
  b[8] = static_cast<uint8_t>(w - 1), b[9] = static_cast<uint8_t>((w - 1) >> 8);
  b[10] = static_cast<uint8_t>(h - 1), b[11] = static_cast<uint8_t>((h - 1) >> 8);
  b[12] = static_cast<uint8_t>(dpix), b[13] = static_cast<uint8_t>(dpix >> 8);
  b[14] = static_cast<uint8_t>(dpiy), b[15] = static_cast<uint8_t>(dpiy >> 8);
  for (size_t i = 0; i < pal16.size() && i < 16; ++i) {
    b[16 + 3 * i] = pal16[i].r;
    b[17 + 3 * i] = pal16[i].g;
    b[18 + 3 * i] = pal16[i].b;
  }
  b[65] = static_cast<uint8_t>(planes);
  b[66] = static_cast<uint8_t>(bpl), b[67] = static_cast<uint8_t>(bpl >> 8);
  b[68] = 1;
  return b;
}

std::vector<TIERGB> Palette16() {
  std::vector<TIERGB> p;
  for (int i = 0; i < 16; ++i) p.push_back(CreateRGB(static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i * 8), static_cast<uint8_t>(i * 3)));
  return p;
}

}  // namespace

TEST(PcxRle, RunsAreCutAt63SingleHighBytesAreEscapedAndOddLinesPadded) {
  struct Case {
    Bytes line;
    Bytes expected;
  } cases[] = {
      {Bytes(70, 9), {192 + 63, 9, 192 + 7, 9}},
      {{200}, {193, 200, 0}},
      {{1, 2}, {1, 2}},
      {{5, 5, 7}, {194, 5, 7, 0}},
      {{192, 191}, {193, 192, 191}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    PcxEncodeLine(c.line.data(), c.line.size(), out);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(PcxWrite, RoundTripsEveryDepthAndCompression) {
  struct Case {
    int bits, samples;
    TIEPcxCompression compression;
    int width;
    // expectBits and expectPlanes are the required values of header bytes 3 and 65; tolerance is
    // passed to CountDifferent for the final comparison.
    int expectBits, expectPlanes, tolerance;
  } cases[] = {
      {8, 3, ioPcxRLE, 37, 8, 3, 0},         {8, 3, ioPcxUncompressed, 101, 8, 3, 0},
      // Palette depths go through the quantizer, which may move a colour by a few levels.
      {8, 1, ioPcxRLE, 30, 8, 1, 8},         {8, 1, ioPcxUncompressed, 31, 8, 1, 8},
      {4, 1, ioPcxRLE, 33, 4, 1, 8},         {4, 1, ioPcxUncompressed, 8, 4, 1, 8},
      {1, 1, ioPcxRLE, 19, 1, 1, 0},         {1, 1, ioPcxUncompressed, 64, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << "x" << c.samples << " rle " << int(c.compression) << " w " << c.width);
    // Two colours for one bit, six otherwise, many for 24-bit: each depth can hold its image.
    auto src = c.bits == 1 ? MakeRgb(c.width, 9, [](int x, int y) { return (x + y) % 3 ? CreateRGB(10, 20, 30) : CreateRGB(250, 240, 100); })
               : c.samples == 3 ? MakeRgb(c.width, 9, Gradient)
                                : MakeRgb(c.width, 9, FewColours);
    TIOParamsVals p(nullptr);
    p.BitsPerSample = c.bits;
    p.SamplesPerPixel = c.samples;
    p.PcxCompression = c.compression;
    p.DpiX = 150;
    p.DpiY = 75;
    bool aborted = true;
    const Bytes file = Encode(ftPCX, *src, p, nullptr, &aborted);
    ASSERT_FALSE(aborted);
    ASSERT_GE(file.size(), 128u);
    EXPECT_EQ(file[2], c.compression == ioPcxRLE ? 1 : 0);
    EXPECT_EQ(file[3], c.expectBits);
    EXPECT_EQ(file[65], c.expectPlanes);
    // Bytes per line must be even for every layout.
    EXPECT_EQ((file[66] | (file[67] << 8)) % 2, 0);
    auto d = Decode(ftPCX, file);
    ASSERT_FALSE(d->aborted) << d->reason;
    EXPECT_EQ(d->params.DpiX, 150);
    EXPECT_EQ(d->params.DpiY, 75);
    if (c.bits == 1) {
      // One bit: the darker colour is 0, the lighter 1, and both are in the header palette.
      ASSERT_EQ(d->bitmap.PixelFormat(), ibf1Bit);
      ASSERT_GE(d->params.ColorMapCount, 2);
      EXPECT_EQ(d->params.ColorMap[0], CreateRGB(10, 20, 30));
      EXPECT_EQ(d->params.ColorMap[1], CreateRGB(250, 240, 100));
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < c.width; ++x)
          EXPECT_EQ(Pixel(d->bitmap, x, y) == CreateRGB(255, 255, 255), (x + y) % 3 == 0) << x << "," << y;
    } else {
      EXPECT_EQ(CountDifferent(d->bitmap, *src, c.tolerance), 0);
    }
  }
}

TEST(PcxWrite, UncompressedLinesAreEvenAndThe256PaletteFollowsAMarker) {
  auto src = MakeRgb(101, 4, Gradient);
  TIOParamsVals p(nullptr);
  p.PcxCompression = ioPcxUncompressed;
  const Bytes f24 = Encode(ftPCX, *src, p);
  // 101 pixels round up to 102 bytes per line, so the file is the header plus 3 planes × 102 bytes
  // × 4 rows.
  EXPECT_EQ(f24[66] | (f24[67] << 8), 102);
  EXPECT_EQ(f24[68], 0);  // palette information 0 for 24-bit
  EXPECT_EQ(f24.size(), 128u + 3 * 102 * 4);

  p.BitsPerSample = 8;
  p.SamplesPerPixel = 1;
  auto few = MakeRgb(101, 4, FewColours);
  const Bytes f8 = Encode(ftPCX, *few, p);
  // One 8-bit plane of 102×4 bytes is followed by a marker byte of 12 and then 768 palette bytes.
  ASSERT_EQ(f8.size(), 128u + 102 * 4 + 1 + 768);
  EXPECT_EQ(f8[128 + 102 * 4], 12);
}

TEST(PcxWrite, AOneBitBitmapGetsABlackAndWhiteHeaderPalette) {
  auto mono = MakeMono(10, 2, [](int x, int) { return x < 5; });
  TIOParamsVals p(nullptr);
  p.BitsPerSample = 1;
  p.SamplesPerPixel = 1;
  const Bytes f = Encode(ftPCX, *mono, p);
  // Header palette bytes 16–21 hold entry 0 as black and entry 1 as white.
  EXPECT_EQ(Bytes(f.begin() + 16, f.begin() + 22), (Bytes{0, 0, 0, 255, 255, 255}));
  auto d = Decode(ftPCX, f);
  EXPECT_EQ(CountDifferent(d->bitmap, *mono), 0);
}

TEST(PcxRead, ZeroDpiGivesTheLibraryDefaultForBoth) {
  // Data is 3 planes × 2 bytes for 1 row; only x is 0, yet both axes must come back as the
  // defaults.
  Bytes f = PcxHeader(2, 1, 8, 3, 2, false, 0, 300);
  f.insert(f.end(), 6, 7);
  auto d = Decode(ftPCX, f);
  EXPECT_FALSE(d->aborted);
  EXPECT_EQ(d->params.DpiX, DefaultDpiX);
  EXPECT_EQ(d->params.DpiY, DefaultDpiY);
}

TEST(PcxRead, RunsCarryAcrossPlaneLinesAndRows) {
  // 24-bit, 2 pixels wide, 2 rows, two bytes per plane line: a run of 7 covers the first row's
  // three plane lines and the first byte of the next row's red line; the next run starts in the
  // green line and ends in the blue one.
  Bytes f = PcxHeader(2, 2, 8, 3, 2, true);
  // 192+7 repeats 0x55 seven times, filling row 0's six plane bytes and row 1's first red byte;
  // 0x11 is the second red byte, and 192+3 repeats 0x22 over both green bytes and the first blue
  // byte.
  for (uint8_t b : {192 + 7, 0x55, 0x11, 192 + 3, 0x22, 0x33}) f.push_back(b);
  auto d = Decode(ftPCX, f);
  ASSERT_FALSE(d->aborted) << d->reason;
  EXPECT_EQ(Pixel(d->bitmap, 0, 0), CreateRGB(0x55, 0x55, 0x55));
  EXPECT_EQ(Pixel(d->bitmap, 1, 0), CreateRGB(0x55, 0x55, 0x55));
  EXPECT_EQ(Pixel(d->bitmap, 0, 1), CreateRGB(0x55, 0x22, 0x22));
  EXPECT_EQ(Pixel(d->bitmap, 1, 1), CreateRGB(0x11, 0x22, 0x33));
}

TEST(PcxRead, FourBitPlanesReadAsOneSixteenColourSample) {
  const auto pal = Palette16();
  Bytes f = PcxHeader(8, 1, 1, 4, 2, false, 72, 72, pal);
  // Pixel x has index x + 8 * (x & 1) restricted to 4 bits: plane k holds bit k of each index.
  const int idx[8] = {0, 9, 2, 11, 4, 13, 6, 15};
  for (int k = 0; k < 4; ++k) {
    uint8_t bits = 0;
    for (int x = 0; x < 8; ++x)
      if ((idx[x] >> k) & 1) bits |= static_cast<uint8_t>(0x80 >> x);
    f.push_back(bits);
    // Bytes per line is 2, so each plane line carries one padding byte.
    f.push_back(0);
  }
  auto d = Decode(ftPCX, f);
  ASSERT_FALSE(d->aborted);
  EXPECT_EQ(d->params.BitsPerSample, 4);
  EXPECT_EQ(d->params.SamplesPerPixel, 1);
  ASSERT_EQ(d->params.ColorMapCount, 16);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(Pixel(d->bitmap, x, 0), pal[idx[x]]) << x;
}

TEST(PcxRead, ThreeBitPlanesIndexTheHeaderPaletteAndUnknownLayoutsStayBlank) {
  const auto pal = Palette16();
  // Three planes of one bit (as ppmtopcx writes eight-colour images), odd bytes per line.
  Bytes f = PcxHeader(4, 1, 1, 3, 1, false, 72, 72, pal);
  // Tracing x=2: bit 5 is set in 0xA0 (plane 0) and in 0x60 (plane 1) but not in 0x10, giving 1 +
  // 2 = 3.
  for (uint8_t b : {0xA0, 0x60, 0x10}) f.push_back(b);  // indices 1, 2, 3, 4
  auto d = Decode(ftPCX, f);
  ASSERT_FALSE(d->aborted);
  EXPECT_EQ(d->params.BitsPerSample, 3);
  // Three bits give 8 colour map entries.
  EXPECT_EQ(d->params.ColorMapCount, 8);
  const int want[4] = {1, 2, 3, 4};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(d->bitmap, x, 0), pal[want[x]]) << x;
  // Two planes of eight bits have no meaning here: the image is allocated and left black.
  Bytes two = PcxHeader(4, 2, 8, 2, 4, false);
  // 2 planes × 4 bytes × 2 rows = 16 data bytes.
  two.insert(two.end(), 16, 0x77);
  auto d2 = Decode(ftPCX, two);
  EXPECT_FALSE(d2->aborted);
  EXPECT_EQ(Pixel(d2->bitmap, 3, 1), CreateRGB(0, 0, 0));
}

TEST(PcxRead, SinglePlaneFourAndTwoBitRowsUseTheHeaderPalette) {
  const auto pal = Palette16();
  Bytes f4 = PcxHeader(3, 1, 4, 1, 2, false, 72, 72, pal);
  // 0x5A holds indices 5 and 10, high nibble first; 0xF0 holds 15, and its low nibble is padding.
  for (uint8_t b : {0x5A, 0xF0}) f4.push_back(b);
  auto d4 = Decode(ftPCX, f4);
  ASSERT_FALSE(d4->aborted);
  EXPECT_EQ(d4->params.ColorMapCount, 16);
  EXPECT_EQ(Pixel(d4->bitmap, 0, 0), pal[5]);
  EXPECT_EQ(Pixel(d4->bitmap, 1, 0), pal[10]);
  EXPECT_EQ(Pixel(d4->bitmap, 2, 0), pal[15]);

  Bytes f2 = PcxHeader(5, 1, 2, 1, 2, false, 72, 72, pal);
  // 0x1B is 00 01 10 11 and 0x80 starts with 10, most significant bits first.
  for (uint8_t b : {0x1B, 0x80}) f2.push_back(b);  // 0,1,2,3 then 2
  auto d2 = Decode(ftPCX, f2);
  ASSERT_FALSE(d2->aborted);
  EXPECT_EQ(d2->params.ColorMapCount, 4);
  const int want[5] = {0, 1, 2, 3, 2};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(Pixel(d2->bitmap, x, 0), pal[want[x]]) << x;
}

TEST(PcxRead, ParamsOnlyFillsParametersWithoutPixels) {
  auto src = MakeRgb(20, 10, FewColours);
  TIOParamsVals p(nullptr);
  p.BitsPerSample = 8;
  p.SamplesPerPixel = 1;
  p.PcxVersion = 3;
  const Bytes f = Encode(ftPCX, *src, p);
  DecodeOptions o;
  o.paramsOnly = true;
  // paramsOnly fills the parameters from the header and leaves the bitmap without storage.
  auto d = Decode(ftPCX, f, o);
  EXPECT_FALSE(d->aborted);
  EXPECT_FALSE(d->bitmap.HasStorage());
  EXPECT_EQ(d->params.Width, 20);
  EXPECT_EQ(d->params.Height, 10);
  EXPECT_EQ(d->params.PcxVersion, 3);
  // An 8-bit single-plane file reports 256 map entries even though no pixels are read.
  EXPECT_EQ(d->params.ColorMapCount, 256);
}

TEST(PcxRead, BadInputAbortsWithoutAllocatingOrKeepsDecodedRows) {
  auto good = MakeRgb(40, 30, Gradient);
  TIOParamsVals p(nullptr);
  const Bytes rle24 = Encode(ftPCX, *good, p);

  struct Case {
    const char* name;
    Bytes data;
    bool allocated;  // a partial image is expected
  };
  std::vector<Case> cases;
  // Each `with` call copies the valid file and changes one byte.
  auto with = [&](size_t at, uint8_t v) { Bytes b = rle24; b[at] = v; return b; };
  cases.push_back({"manufacturer", with(0, 11), false});
  cases.push_back({"bits 9", with(3, 9), false});
  cases.push_back({"encoding 2", with(2, 2), false});
  cases.push_back({"header only", Bytes(rle24.begin(), rle24.begin() + 100), false});
  // 10 bytes per line is less than the 40 pixels of each plane need.
  cases.push_back({"bytes per line short", with(66, 10), false});
  {
    Bytes huge = PcxHeader(60000, 60000, 8, 3, 60000, true);  // 10 GB of pixels from 200 bytes
    // Each 0xC1 byte is a run header with a count of 1.
    huge.insert(huge.end(), 72, 0xC1);
    cases.push_back({"absurd size", huge, false});
  }
  {
    Bytes pal = PcxHeader(4, 4, 8, 1, 4, false);  // 8-bit needs 768 palette bytes after the image
    // 16 bytes cover the 4×4 pixels, but no marker or palette follows.
    pal.insert(pal.end(), 16, 1);
    cases.push_back({"palette before header", pal, false});
  }
  // Cutting the data in half leaves whole rows decoded, so storage is expected to exist.
  cases.push_back({"truncated data", Bytes(rle24.begin(), rle24.begin() + rle24.size() / 2), true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = Decode(ftPCX, c.data);
    EXPECT_TRUE(d->aborted);
    EXPECT_FALSE(d->reason.empty());
    EXPECT_EQ(d->bitmap.HasStorage(), c.allocated);
  }
  // The rows before the cut are decoded.
  auto d = Decode(ftPCX, Bytes(rle24.begin(), rle24.begin() + rle24.size() / 2));
  // Row 0 lies before the cut and must match the source exactly.
  for (int x = 0; x < 40; ++x) EXPECT_EQ(Pixel(d->bitmap, x, 0), Gradient(x, 0));
}
