// The reader's parameters, transformations and background handling on files built for each case.
#include <gtest/gtest.h>

#include <string>

#include "codecs/png/png_codec.h"
#include "platform/stream.h"
#include "platform/system_info.h"
#include "tests/codec_png/png_test_util.h"
#include "tests/common/test_util.h"

namespace {

// Each int is cast to char, so every value is stored as one byte.
std::string Bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s += static_cast<char>(b);
  return s;
}

TEST(PngRead, SixteenBitRgbKeepsItsDepthInTheParameters) {
  TPngSpec s;
  s.Width = 2;
  s.BitDepth = 16;
  // Each pixel is three 16-bit samples, high byte first.
  s.Rows = {Bytes({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xFF, 0xFF, 0x00, 0x01, 0x80, 0x00})};
  auto d = DecodePng(MakePng(s));
  ASSERT_FALSE(d->Aborting);
  EXPECT_EQ(d->Bitmap.PixelFormat(), ibf24RGB);
  EXPECT_EQ(d->Params.BitsPerSample, 16);
  EXPECT_EQ(d->Params.SamplesPerPixel, 3);
  // 16-bit samples round to the nearest 8-bit value, stored blue, green, red.
  EXPECT_EQ(Bytes({d->Pixel(0, 0)[0], d->Pixel(0, 0)[1], d->Pixel(0, 0)[2]}), Bytes({0x9A, 0x56, 0x12}));
  // The second pixel is 0xFFFF, 0x0001, 0x8000: 65535 / 257 = 255, 1 / 257 rounds to 0, and 32768
  // / 257 = 127.5 rounds to 128 (0x80); the bytes are stored blue first.
  EXPECT_EQ(Bytes({d->Pixel(1, 0)[0], d->Pixel(1, 0)[1], d->Pixel(1, 0)[2]}), Bytes({0x80, 0x00, 0xFF}));
  // An opaque file gets no alpha plane at all.
  EXPECT_EQ(d->Alpha.Mask(), nullptr);
}

// 16-bit samples, alpha above all, reduce to the nearest 8-bit value, v / 257 rounded (the
// high byte alone is off by one for many values).
TEST(PngRead, SixteenBitAlphaRoundsToEightBits) {
  TPngSpec s;
  s.Width = 3;
  s.BitDepth = 16;
  s.ColorType = 6;
  // Each pixel is four 16-bit samples: red, green, blue and alpha.
  s.Rows = {Bytes({0x12, 0xFF, 0, 0, 0, 0, 0xC8, 0x00,  //
                   0, 0, 0, 0, 0, 0, 0x00, 0xC8,        //
                   0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0x7F})};
  auto d = DecodePng(MakePng(s));
  ASSERT_FALSE(d->Aborting) << d->Reason;
  EXPECT_EQ(d->Pixel(0, 0)[2], 19);  // 0x12FF: 18.9 (high byte 18)
  EXPECT_EQ(d->AlphaAt(0, 0), 199);  // 0xC800: 199.2 (high byte 200)
  EXPECT_EQ(d->AlphaAt(1, 0), 1);    // 0x00C8: 0.78 (high byte 0)
  EXPECT_EQ(d->AlphaAt(2, 0), 255);  // 0xFF7F: 254.5
  EXPECT_EQ(d->Pixel(2, 0)[2], 255);
}

TEST(PngRead, PaletteTransparencyGoesToTheMask) {
  TPngSpec s;
  s.Width = 3;
  s.ColorType = 3;
  // The palette has three entries but tRNS has only two values; the entry without a value stays
  // opaque.
  s.Palette = {10, 20, 30, 40, 50, 60, 70, 80, 90};
  s.PaletteAlpha = {0, 128};
  s.Rows = {Bytes({0, 1, 2})};
  auto d = DecodePng(MakePng(s));
  ASSERT_FALSE(d->Aborting);
  EXPECT_EQ(d->AlphaAt(0, 0), 0);
  EXPECT_EQ(d->AlphaAt(1, 0), 128);
  EXPECT_EQ(d->AlphaAt(2, 0), 255);
  // Byte 2 is red, and palette entry 1 is 40, 50, 60.
  EXPECT_EQ(d->Pixel(1, 0)[2], 40);
  EXPECT_FALSE(d->Alpha.Mask()->AllMaximum());
  // The whole palette is passed on to the parameters.
  ASSERT_EQ(d->Params.ColorMapCount, 3);
  EXPECT_EQ(d->Params.ColorMap[2].r, 70);
  EXPECT_EQ(d->Params.ColorMap[2].b, 90);
}

// A 1-bit palette of two colours is a colour picture; only black then white stays bilevel.
TEST(PngRead, OneBitPaletteKeepsItsColours) {
  // Pixel indices as read from the two row bytes, most significant bit first: 10110000 and then
  // 01.
  const int want[10] = {1, 0, 1, 1, 0, 0, 0, 0, 0, 1};
  for (bool blackWhite : {false, true}) {
    SCOPED_TRACE(blackWhite);
    TPngSpec s;
    s.Width = 10;
    s.ColorType = 3;
    s.BitDepth = 1;
    s.Palette = blackWhite ? std::vector<uint8_t>{0, 0, 0, 255, 255, 255}
                           : std::vector<uint8_t>{255, 0, 0, 0, 0, 255};  // red, blue
    s.Rows = {Bytes({0b10110000, 0b01000000})};
    auto d = DecodePng(MakePng(s));
    ASSERT_FALSE(d->Aborting);
    EXPECT_EQ(d->Params.ColorMapCount, 2);
    EXPECT_EQ(d->Params.BitsPerSample, 1);
    if (blackWhite) {
      // Only the black-then-white palette keeps one bit per pixel; the red and blue one expands to
      // 24-bit colour.
      ASSERT_EQ(d->Bitmap.PixelFormat(), ibf1Bit);
      for (int x = 0; x < 10; ++x) EXPECT_EQ(d->Bit(x, 0), want[x]) << x;
    } else {
      ASSERT_EQ(d->Bitmap.PixelFormat(), ibf24RGB);
      for (int x = 0; x < 10; ++x) {
        const uint8_t* p = d->Pixel(x, 0);
        // p[2], p[1], p[0] reorder the stored blue, green, red into red, green, blue; index 1 is
        // blue.
        EXPECT_EQ((std::vector<int>{p[2], p[1], p[0]}), want[x] ? (std::vector<int>{0, 0, 255}) : (std::vector<int>{255, 0, 0})) << x;
      }
      EXPECT_EQ(d->Alpha.Mask(), nullptr);
    }
  }
}

TEST(PngRead, GreyWithAlphaGivesColourAndMask) {
  TPngSpec s;
  s.Width = 2;
  s.ColorType = 4;
  // Two pixels of grey and alpha: grey 100 with alpha 7, and grey 200 fully opaque.
  s.Rows = {Bytes({100, 7, 200, 255})};
  auto d = DecodePng(MakePng(s));
  ASSERT_FALSE(d->Aborting);
  EXPECT_EQ(d->Bitmap.PixelFormat(), ibf24RGB);
  // SamplesPerPixel reports the file's two samples, though the bitmap holds three per pixel.
  EXPECT_EQ(d->Params.SamplesPerPixel, 2);
  EXPECT_EQ(Bytes({d->Pixel(0, 0)[0], d->Pixel(0, 0)[1], d->Pixel(0, 0)[2]}), Bytes({100, 100, 100}));
  EXPECT_EQ(d->AlphaAt(0, 0), 7);
  EXPECT_EQ(d->AlphaAt(1, 0), 255);
}

TEST(PngRead, ResolutionFromPhys) {
  struct Case {
    int x, y, unit;
    int dpix, dpiy;
  };
  // With unit 1, pHYs counts pixels per metre: 3780 * 0.0254 = 96.01, 11811 * 0.0254 = 299.99 and
  // 2835 * 0.0254 = 72.01, which round to 96, 300 and 72. Unit 0 gives only an aspect ratio and
  // zero gives nothing, so both keep the defaults.
  const Case cases[] = {
      {3780, 3780, 1, 96, 96},
      {11811, 2835, 1, 300, 72},
      {3780, 3780, 0, DefaultDpiX, DefaultDpiY},  // aspect ratio only
      {0, 0, 1, DefaultDpiX, DefaultDpiY},
  };
  for (const Case& c : cases) {
    TPngSpec s;
    s.Rows = {Bytes({1, 2, 3})};
    s.PhysX = c.x;
    s.PhysY = c.y;
    s.PhysUnit = c.unit;
    // The flags ask for no composing and for parameters only.
    auto d = DecodePng(MakePng(s), false, true);
    EXPECT_EQ(d->Params.DpiX, c.dpix) << c.x;
    EXPECT_EQ(d->Params.DpiY, c.dpiy) << c.y;
  }
  TPngSpec none;
  none.Rows = {Bytes({1, 2, 3})};
  // A spec with no pHYs values set writes no pHYs chunk.
  auto d = DecodePng(MakePng(none), false, true);
  EXPECT_EQ(d->Params.DpiX, DefaultDpiX);
}

TEST(PngRead, ParametersOnlyAllocatesNothing) {
  // Composing and parameters only: the header is read, and no bitmap or mask is made.
  auto d = DecodePng(ReadFileBytes(TestDataPath("pngsuite/basn6a08.png")), true, true);
  ASSERT_FALSE(d->Aborting);
  EXPECT_EQ(d->Params.Width, 32);
  EXPECT_EQ(d->Params.Height, 32);
  EXPECT_EQ(d->Params.SamplesPerPixel, 4);
  EXPECT_FALSE(d->Bitmap.HasStorage());
  EXPECT_EQ(d->Alpha.Mask(), nullptr);
}

// Composing (parameter reads) takes PngBackground from bKGD, converted to 8 bits whatever the
// file's depth.
TEST(PngRead, ComposingTakesTheBackgroundFromBkgd) {
  struct Case {
    const char* file;
    TIERGB want;
  };
  const Case cases[] = {
      {"ftbrn2c08.png", CreateRGB(255, 0, 0)},      // 8-bit colour
      {"ftbgn2c16.png", CreateRGB(0, 255, 0)},      // 16-bit colour
      {"ftbwn0g16.png", CreateRGB(255, 255, 255)},  // 16-bit grey
      {"ftbyn3p08.png", CreateRGB(255, 255, 0)},    // palette index
      {"ftbgn3p08.png", CreateRGB(170, 170, 170)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Every file here has a bKGD, so the passed background 1, 2, 3 must be replaced in each case.
    auto d = DecodePng(ReadFileBytes(TestDataPath(std::string("pngsuite/") + c.file)), true, true, CreateRGB(1, 2, 3));
    ASSERT_FALSE(d->Aborting);
    EXPECT_EQ(d->Params.PngBackground, c.want);
  }
  TPngSpec grey4;
  grey4.ColorType = 0;
  grey4.BitDepth = 4;
  grey4.BkgdGrey = 5;
  grey4.Rows = {Bytes({0})};
  // A 4-bit grey of 5 scales by 255 / 15 to 85.
  EXPECT_EQ(DecodePng(MakePng(grey4), true, true)->Params.PngBackground, CreateRGB(85, 85, 85));
  // Without bKGD the background stays.
  auto d = DecodePng(ReadFileBytes(TestDataPath("pngsuite/basn6a08.png")), true, true, CreateRGB(1, 2, 3));
  EXPECT_EQ(d->Params.PngBackground, CreateRGB(1, 2, 3));
}

// A full read without a mask slot blends on the background: the file's bKGD, else PngBackground.
TEST(PngRead, ComposingBlendsOnTheBackground) {
  TPngSpec s;
  s.Width = 3;
  s.ColorType = 6;
  s.Rows = {Bytes({200, 100, 0, 255, 200, 100, 0, 0, 200, 100, 0, 128})};
  // Composing passes no mask slot, so the alpha is blended into the pixels and no mask is made.
  auto d = DecodePng(MakePng(s), true, false, CreateRGB(0, 50, 250));
  ASSERT_FALSE(d->Aborting);
  EXPECT_EQ(d->Alpha.Mask(), nullptr);
  // The opaque pixel keeps its colour, the transparent one takes the background, and alpha 128
  // mixes about half and half: 200 * 128 / 255 = 100, 100 * 0.5 + 50 * 0.5 = 75, 250 * 0.5 = 125.
  const int want[3][3] = {{200, 100, 0}, {0, 50, 250}, {100, 75, 125}};  // r, g, b
  for (int x = 0; x < 3; ++x) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(d->Pixel(x, 0)[2 - c], want[x][c], 1) << x << "," << c;
  }
  // A bKGD in the file takes precedence over the background passed in.
  s.BkgdRed = 255;
  s.BkgdGreen = 255;
  s.BkgdBlue = 255;
  auto e = DecodePng(MakePng(s), true, false, CreateRGB(0, 50, 250));
  EXPECT_EQ(e->Params.PngBackground, CreateRGB(255, 255, 255));
  // The transparent pixel turns white; byte 0 is blue.
  EXPECT_EQ(e->Pixel(1, 0)[0], 255);
  // 200 * 128 / 255 + 255 * 127 / 255 = 100.4 + 127 = 227.4.
  EXPECT_NEAR(e->Pixel(2, 0)[2], 227, 1);
}

TEST(PngRead, SixteenBitCompositionUsesTheBackground) {
  TPngSpec s;
  s.ColorType = 6;
  s.BitDepth = 16;
  // A single 16-bit RGBA pixel takes eight bytes, here with alpha 0.
  s.Rows = {Bytes({0, 0, 0, 0, 0, 0, 0, 0})};  // fully transparent
  auto d = DecodePng(MakePng(s), true, false, CreateRGB(255, 128, 1));
  ASSERT_FALSE(d->Aborting);
  // The background 255, 128, 1 comes out stored blue first.
  EXPECT_EQ(Bytes({d->Pixel(0, 0)[0], d->Pixel(0, 0)[1], d->Pixel(0, 0)[2]}), Bytes({1, 128, 255}));
}

TEST(PngRead, ProgressCountsRowsOfEveryPass) {
  std::vector<int> seen;
  TIEBitmap bitmap;
  TIOParamsVals params(nullptr);
  TIEAlphaSlot slot;
  bool aborting = false;
  TProgressRec rec;
  rec.Aborting = &aborting;
  rec.fOnProgress = [&](void*, int per) { seen.push_back(per); };
  const std::string bytes = ReadFileBytes(TestDataPath("pngsuite/ibasn2c08.png"));
  TMemoryViewStream ms(bytes.data(), bytes.size());
  ReadPNG(ms, bitmap, params, false, &slot, false, rec);
  // ibasn2c08 has 32 rows and is interlaced; each of the 7 passes reports all 32 rows, 224 calls
  // in all.
  ASSERT_EQ(seen.size(), 7u * 32u);
  EXPECT_EQ(seen[31], 14);  // trunc(32 * 100 / 224)
  EXPECT_EQ(seen.back(), 100);
  // Stream position: right after the file.
  EXPECT_EQ(ms.Position(), static_cast<int64_t>(bytes.size()));
}

TEST(PngRead, AHandlerThatAbortsStopsTheRead) {
  TIEBitmap bitmap;
  TIOParamsVals params(nullptr);
  TIEAlphaSlot slot;
  bool aborting = false;
  int calls = 0;
  TProgressRec rec;
  rec.Aborting = &aborting;
  rec.fOnProgress = [&](void*, int) {
    // The fifth report raises the flag, and the read must make no further call after it.
    if (++calls == 5) aborting = true;
  };
  const std::string bytes = ReadFileBytes(TestDataPath("pngsuite/basn2c08.png"));
  TMemoryViewStream ms(bytes.data(), bytes.size());
  ReadPNG(ms, bitmap, params, false, &slot, false, rec);
  EXPECT_EQ(calls, 5);
  // Storage made before the stop is kept.
  EXPECT_TRUE(bitmap.HasStorage());
}

TEST(PngProbe, AnswersOnTheSignatureAndRestoresThePosition) {
  const std::string png = ReadFileBytes(TestDataPath("pngsuite/basn0g01.png"));
  // Each case is placed after two bytes and the stream is positioned there, so the probe must read
  // from the current position and restore it rather than rewind to zero. The cases are a full
  // file, the 8-byte signature alone, 7 bytes of it, the signature with its last byte changed, and
  // nothing.
  const std::string cases[] = {png, png.substr(0, 8), png.substr(0, 7), "\x89PNG\r\n\x1a\x0b", ""};
  const bool want[] = {true, true, false, false, false};
  for (size_t i = 0; i < 5; ++i) {
    const std::string data = "xy" + cases[i];
    TMemoryViewStream ms(data.data(), data.size());
    ms.Seek(2, soBeginning);
    EXPECT_EQ(IsPNG(ms), want[i]) << i;
    EXPECT_EQ(ms.Position(), 2) << i;
  }
}

}  // namespace
