// Reading: start-of-image search, scaling, resolution, kept markers, colour spaces,
// parameter-only reads and storage kinds.
#include <gtest/gtest.h>

#include "codecs/jpeg/jpeg_codec.h"
#include "platform/stream.h"
#include "platform/system_info.h"
#include "tests/codec_jpeg/jpeg_test_util.h"

namespace {

struct TJunkCase {
  size_t junk;
  bool found;
};

// Each case puts that many 0x11 bytes in front of a valid file.
class JpegJunk : public ::testing::TestWithParam<TJunkCase> {};

TEST_P(JpegJunk, StartOfImageIsSearchedWithinOneHundredBytes) {
  const TJunkCase c = GetParam();
  const std::string bytes = std::string(c.junk, '\x11') + EncodePattern(24, 16);
  TMemoryViewStream s(bytes.data(), bytes.size());
  s.Seek(0, soBeginning);
  // FindJPEGStart returns the offset of the start of image, or -1 if none is found, and leaves the
  // stream position as it was.
  EXPECT_EQ(FindJPEGStart(s), c.found ? static_cast<int64_t>(c.junk) : -1);
  EXPECT_EQ(s.Position(), 0);

  TJpegRun run;
  DecodeJpeg(bytes, run);
  EXPECT_EQ(run.aborting, !c.found);
  // When no start is found, the decode aborts before any bitmap is allocated.
  EXPECT_EQ(run.bitmap.Width(), c.found ? 24 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, JpegJunk,
                         ::testing::Values(TJunkCase{0, true}, TJunkCase{50, true}, TJunkCase{99, true},
                                           TJunkCase{100, false}));

TEST(JpegRead, StartSearchBeginsAtTheStreamPositionAndNeedsAllThreeBytes) {
  const std::string jpeg = EncodePattern(8, 8);
  // FF D8 without a following FF is not a start of image.
  const std::string bytes = std::string("abc\xFF\xD8\x00", 6) + jpeg;
  TMemoryViewStream s(bytes.data(), bytes.size());
  s.Seek(2, soBeginning);
  // The search starts at position 2 but returns an offset counted from the stream's start. It
  // skips the FF D8 at offset 3 because the byte after it is 00, not FF.
  EXPECT_EQ(FindJPEGStart(s), 6);
  EXPECT_EQ(s.Position(), 2);
  // Two bytes can never hold the three-byte start sequence.
  TMemoryViewStream tiny("\xFF\xD8", 2);
  EXPECT_EQ(FindJPEGStart(tiny), -1);
}

struct TScaleCase {
  int w, h;
  TIEJpegScale scale;
  int wantW, wantH;
  int denom;
};

class JpegScale : public ::testing::TestWithParam<TScaleCase> {};

TEST_P(JpegScale, DenominatorAndOutputSize) {
  const TScaleCase c = GetParam();
  const std::string bytes = EncodePattern(c.w, c.h);
  // The output size rounds up. For example, 100 / 8 gives 12.5, which becomes 13, and 75 / 8 gives
  // 9.375, which becomes 10.
  const int outW = (c.w + c.denom - 1) / c.denom, outH = (c.h + c.denom - 1) / c.denom;
  for (bool paramsOnly : {true, false}) {
    TJpegRun run;
    DecodeJpeg(bytes, run, paramsOnly, [&](TIOParamsVals& p) {
      p.JpegScale = c.scale;
      p.Width = c.wantW;
      p.Height = c.wantH;
    });
    EXPECT_FALSE(run.aborting);
    // In auto mode the decoder picks the largest of 8, 4, 2 and 1 that keeps both output sides at
    // least the wanted size, and a wanted size of 0 forces 1. For example, 800x600 with a wanted
    // 100x100 rejects 8 (100x75) and takes 4 (200x150). An explicit scale ignores the wanted size.
    EXPECT_EQ(run.params->JpegScaleUsed, c.denom) << c.w << "x" << c.h;
    EXPECT_EQ(run.params->Width, outW);
    EXPECT_EQ(run.params->Height, outH);
    // The scaled size goes to Width and Height, while the file's own size stays in the
    // JpegOriginal fields.
    EXPECT_EQ(run.params->JpegOriginalWidth, c.w);
    EXPECT_EQ(run.params->JpegOriginalHeight, c.h);
    // A parameters-only read computes the same sizes but leaves the bitmap empty.
    EXPECT_EQ(run.bitmap.Width(), paramsOnly ? 0 : outW);
    EXPECT_EQ(run.bitmap.Height(), paramsOnly ? 0 : outH);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JpegScale,
    ::testing::Values(TScaleCase{1600, 1200, ioJpegScaleAuto, 100, 100, 8}, TScaleCase{800, 600, ioJpegScaleAuto, 100, 100, 4},
                      TScaleCase{120, 90, ioJpegScaleAuto, 100, 100, 1}, TScaleCase{400, 300, ioJpegScaleAuto, 200, 150, 2},
                      TScaleCase{400, 300, ioJpegScaleAuto, 0, 0, 1}, TScaleCase{400, 300, ioJpegScaleAuto, 100, 0, 1},
                      TScaleCase{100, 75, ioJpegScaleFull, 10, 10, 1}, TScaleCase{100, 75, ioJpegScaleHalf, 0, 0, 2},
                      TScaleCase{100, 75, ioJpegScaleQuarter, 0, 0, 4}, TScaleCase{100, 75, ioJpegScaleEighth, 0, 0, 8}));

TEST(JpegRead, ScaledDecodeMatchesTheFullImageRoughly) {
  TIEBitmap src;
  FillPattern(src, 256, 128);
  const std::string bytes = EncodeJpeg(src, [](TIOParamsVals& p) { p.JpegQuality = 95; });
  TJpegRun run;
  DecodeJpeg(bytes, run, false, [](TIOParamsVals& p) { p.JpegScale = ioJpegScaleEighth; });
  ASSERT_FALSE(run.aborting);
  ASSERT_EQ(run.bitmap.Width(), 32);
  // Each output pixel is the mean of an 8 x 8 block of a smooth pattern.
  const TIERGB got = run.bitmap.GetPixelRGB(20, 10);
  const TIERGB want = src.GetPixelRGB(20 * 8 + 4, 10 * 8 + 4);
  EXPECT_NEAR(got.b, want.b, 6);
  EXPECT_NEAR(got.g, want.g, 6);
  EXPECT_NEAR(got.r, want.r, 6);
}

struct TDensityCase {
  uint8_t unit;
  int x, y;
  int dpiX, dpiY;
};

class JpegDensity : public ::testing::TestWithParam<TDensityCase> {};

TEST_P(JpegDensity, JfifDensityBecomesDpi) {
  const TDensityCase c = GetParam();
  std::string bytes = EncodePattern(16, 16);
  // In a JFIF file the identifier is at offset 6, after SOI, APP0 and the length. The unit byte
  // follows it at 13, then the X and Y densities at 14 to 17, high byte first.
  ASSERT_EQ(bytes.compare(6, 5, std::string("JFIF\0", 5)), 0);
  bytes[13] = static_cast<char>(c.unit);
  bytes[14] = static_cast<char>(c.x >> 8);
  bytes[15] = static_cast<char>(c.x & 0xFF);
  bytes[16] = static_cast<char>(c.y >> 8);
  bytes[17] = static_cast<char>(c.y & 0xFF);
  TJpegRun run;
  DecodeJpeg(bytes, run, true);
  EXPECT_FALSE(run.aborting);
  // -1: the library default (unit 0 densities are an aspect ratio, not a resolution).
  EXPECT_EQ(run.params->DpiX, c.dpiX < 0 ? DefaultDpiX : c.dpiX);
  EXPECT_EQ(run.params->DpiY, c.dpiY < 0 ? DefaultDpiY : c.dpiY);
  EXPECT_EQ(run.params->JpegDensityUnit, c.unit);
}

// Unit 2 is dots per centimetre. The value is multiplied by 2.54 and truncated, so 118 becomes 299
// and 50 becomes 127. A unit of 1 with zero densities also falls back to the default.
INSTANTIATE_TEST_SUITE_P(Cases, JpegDensity,
                         ::testing::Values(TDensityCase{0, 1, 1, -1, -1}, TDensityCase{1, 300, 150, 300, 150},
                                           TDensityCase{2, 118, 118, 299, 299}, TDensityCase{2, 100, 50, 254, 127},
                                           TDensityCase{0, 2, 3, -1, -1}, TDensityCase{0, 6000, 6000, -1, -1},
                                           TDensityCase{1, 0, 0, -1, -1}));

TEST(JpegRead, MarkersKeepFileOrderLessTheLeadingApp0) {
  const std::string jpeg = EncodePattern(16, 16);
  // AfterLeadingApp0 gives the offset just past the first APP0 segment. The extra segments are
  // inserted there, so they come after it.
  const size_t at = AfterLeadingApp0(jpeg);
  ASSERT_GT(at, 2u);
  const std::string extra = Segment(0xE1, "Exif\0\0first") + Segment(0xE0, "second app0") + Segment(0xFE, "a comment") +
                            Segment(0xED, "Photoshop 3.0");
  const std::string bytes = jpeg.substr(0, at) + extra + jpeg.substr(at);
  for (bool paramsOnly : {true, false}) {
    TJpegRun run;
    DecodeJpeg(bytes, run, paramsOnly);
    ASSERT_FALSE(run.aborting);
    const TIEMarkerList& m = run.params->JpegMarkers;
    // Only the leading APP0 is left out. A second APP0 later in the file is kept in its place, and
    // each of these reads keeps the same four segments.
    ASSERT_EQ(m.Count(), 4);
    EXPECT_EQ(m.MarkerCode(0), 0xE1);
    EXPECT_EQ(m.MarkerCode(1), 0xE0);
    EXPECT_EQ(m.MarkerCode(2), 0xFE);
    EXPECT_EQ(m.MarkerCode(3), 0xED);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(const_cast<TIEMarkerList&>(m).MarkerData(2)), m.MarkerLength(2)),
              "a comment");
  }
  // Without a leading APP0 nothing is left out.
  const std::string noJfif = jpeg.substr(0, 2) + Segment(0xFE, "c") + jpeg.substr(at);
  TJpegRun run;
  DecodeJpeg(noJfif, run);
  ASSERT_FALSE(run.aborting);
  ASSERT_EQ(run.params->JpegMarkers.Count(), 1);
  EXPECT_EQ(run.params->JpegMarkers.MarkerCode(0), 0xFE);
  // Without any density information the resolution is the library default (EXIF may set it).
  EXPECT_EQ(run.params->DpiX, DefaultDpiX);
  EXPECT_EQ(run.params->JpegDensityUnit, 0);
}

struct TSpaceCase {
  TIEJpegColorSpace written;
  int samples;
  int tolerance;
};

class JpegColorSpaces : public ::testing::TestWithParam<TSpaceCase> {};

TEST_P(JpegColorSpaces, ReadBackAsBlueGreenRedRows) {
  const TSpaceCase c = GetParam();
  TIEBitmap src;
  FillPattern(src, 48, 32);
  const std::string bytes = EncodeJpeg(src, [&](TIOParamsVals& p) {
    p.JpegColorSpace = c.written;
    p.JpegQuality = 100;
  });
  TJpegRun run;
  // The colour space is preset to a wrong value, so the test fails unless the reader writes in the
  // file's own colour space.
  run.params->JpegColorSpace = c.written == ioJpegRGB ? ioJpegYCbCr : ioJpegRGB;  // must be overwritten
  DecodeJpeg(bytes, run);
  ASSERT_FALSE(run.aborting);
  EXPECT_EQ(run.params->JpegColorSpace, c.written);
  EXPECT_EQ(run.params->SamplesPerPixel, c.samples);
  EXPECT_EQ(run.params->BitsPerSample, 8);
  // Every colour space, CMYK and YCbCrK included, is decoded into 24-bit rows.
  ASSERT_EQ(run.bitmap.PixelFormat(), ibf24RGB);
  if (c.written == ioJpegGrayScale) {
    for (int y = 0; y < 32; y += 7)
      for (int x = 0; x < 48; x += 5) {
        const TIERGB p = run.bitmap.GetPixelRGB(x, y);
        // Greyscale is compared only for equal channels, because the pattern itself is coloured.
        EXPECT_TRUE(p.r == p.g && p.g == p.b) << x << "," << y;
      }
  } else {
    EXPECT_LE(MaxDifference(run.bitmap, src), c.tolerance);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, JpegColorSpaces,
                         ::testing::Values(TSpaceCase{ioJpegYCbCr, 3, 8}, TSpaceCase{ioJpegRGB, 3, 4},
                                           TSpaceCase{ioJpegGrayScale, 1, 0}, TSpaceCase{ioJpegCMYK, 4, 6},
                                           TSpaceCase{ioJpegYCbCrK, 4, 8}));

TEST(JpegRead, ParamsOnlyReadsTheHeaderAndLeavesTheBitmap) {
  const std::string bytes = EncodePattern(40, 30, [](TIOParamsVals& p) { p.JpegProgressive = true; });
  TJpegRun run;
  run.bitmap.Allocate(3, 2, ibf24RGB);
  run.bitmap.ScanLine(1)[4] = 77;
  // A parameters-only read must reset the warning count left from an earlier run, and must not
  // touch the bitmap's marked byte.
  run.params->JpegWarningTotal = 9;
  DecodeJpeg(bytes, run, true);
  EXPECT_FALSE(run.aborting);
  EXPECT_EQ(run.params->Width, 40);
  EXPECT_EQ(run.params->Height, 30);
  EXPECT_TRUE(run.params->JpegProgressive);
  EXPECT_EQ(run.params->JpegWarningTotal, 0);
  EXPECT_EQ(run.params->DpiX, 72);
  ASSERT_EQ(run.bitmap.Width(), 3);
  EXPECT_EQ(run.bitmap.ScanLine(1)[4], 77);
}

TEST(JpegRead, MappedFileStorageGetsTheSameRowsAsMemory) {
  const std::string bytes = EncodePattern(300, 200);
  TJpegRun mem, mapped;
  mem.bitmap.SetStorage(ibsMemory);
  mapped.bitmap.SetStorage(ibsMappedFile);
  // The threshold of 1024 bytes is far below the 180,000 bytes of a 300x200 RGB image, so the rows
  // really are stored in a mapped file.
  mapped.bitmap.SetMappingThreshold(1024);
  DecodeJpeg(bytes, mem);
  DecodeJpeg(bytes, mapped);
  ASSERT_FALSE(mem.aborting);
  ASSERT_FALSE(mapped.aborting);
  ASSERT_EQ(mapped.bitmap.Storage(), ibsMappedFile);
  EXPECT_EQ(MaxDifference(mem.bitmap, mapped.bitmap), 0);
}

TEST(JpegRead, DctMethodsAllDecodeCloseToEachOther) {
  const std::string bytes = EncodePattern(64, 48, [](TIOParamsVals& p) { p.JpegQuality = 90; });
  TJpegRun islow;
  DecodeJpeg(bytes, islow);
  for (TIEJpegDCTMethod m : {ioJpegIFAST, ioJpegFLOAT}) {
    TJpegRun other;
    DecodeJpeg(bytes, other, false, [&](TIOParamsVals& p) { p.JpegDCTMethod = m; });
    ASSERT_FALSE(other.aborting);
    // The fast integer and floating-point DCTs may differ from the slow integer DCT by a few
    // levels, but by no more than 6.
    EXPECT_LE(MaxDifference(islow.bitmap, other.bitmap), 6) << int(m);
  }
}

TEST(JpegRead, ProgressReachesOneHundredOnePerRow) {
  const std::string bytes = EncodePattern(20, 50);
  TJpegRun run;
  std::vector<int> seen;
  run.progress.fOnProgress = [&](void*, int per) { seen.push_back(per); };
  DecodeJpeg(bytes, run);
  // There is one callback per row, and the percentage is the row count times 100 divided by the
  // height. With 50 rows the first report is 2 and the last is 100.
  ASSERT_EQ(seen.size(), 50u);
  EXPECT_EQ(seen.front(), 2);
  EXPECT_EQ(seen.back(), 100);
}

}  // namespace
