// Writing: colour conversions, the parameters of the JPEG group, markers, input formats and
// the writer's failures.
#include <gtest/gtest.h>

#include <algorithm>

#include "codecs/jpeg/jpeg_codec.h"
#include "platform/stream.h"
#include "tests/codec_jpeg/jpeg_test_util.h"

namespace {

TEST(JpegColor, CmykConversionsFollowTheInvertedConvention) {
  struct TCase {
    uint8_t cmyk[4];
    TIERGB rgb;
  };
  // Expected values match each channel times K over 255: 128*200/255 ≈ 100, and K = 0 makes any
  // colour black.
  const TCase cases[] = {{{255, 255, 255, 255}, CreateRGB(255, 255, 255)},
                         {{0, 0, 0, 0}, CreateRGB(0, 0, 0)},
                         {{255, 128, 0, 200}, CreateRGB(200, 100, 0)},
                         {{10, 20, 30, 0}, CreateRGB(0, 0, 0)}};
  for (const TCase& c : cases) {
    const TIERGB got = JpegCMYKToRGB(c.cmyk);
    EXPECT_EQ(got.r, c.rgb.r);
    EXPECT_EQ(got.g, c.rgb.g);
    EXPECT_EQ(got.b, c.rgb.b);
  }
  uint8_t out[4];
  // K takes the largest channel, 200, and the others scale by 255/200: 100*255/200 = 127.5 gives
  // 127.
  JpegRGBToCMYK(CreateRGB(200, 100, 0), out);
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(out[1], 127);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[3], 200);
  JpegRGBToCMYK(CreateRGB(0, 0, 0), out);  // black: the maximum counts as 1
  EXPECT_EQ(out[3], 1);
  // Every colour survives the round trip within rounding.
  int worst = 0;
  // Steps of 5, 7 and 11 sample 52 × 37 × 24 colours instead of the whole cube.
  for (int r = 0; r < 256; r += 5)
    for (int g = 0; g < 256; g += 7)
      for (int b = 0; b < 256; b += 11) {
        JpegRGBToCMYK(CreateRGB(uint8_t(r), uint8_t(g), uint8_t(b)), out);
        const TIERGB back = JpegCMYKToRGB(out);
        worst = std::max({worst, std::abs(back.r - r), std::abs(back.g - g), std::abs(back.b - b)});
      }
  EXPECT_LE(worst, 1);
}

TEST(JpegWrite, CmykFileStoresInvertedSamplesAndReadsBack) {
  TIEBitmap src;
  FillPattern(src, 32, 32);
  const std::string bytes = EncodeJpeg(src, [](TIOParamsVals& p) {
    p.JpegColorSpace = ioJpegCMYK;
    p.JpegQuality = 100;
  });
  // An Adobe APP14 marker with transform 0 (plain CMYK) tells readers the samples' meaning.
  const size_t adobe = FindMarker(bytes, 0xEE);
  ASSERT_NE(adobe, std::string::npos);
  // The identifier starts after the two marker bytes and the two length bytes.
  EXPECT_EQ(bytes.compare(adobe + 4, 5, "Adobe"), 0);
  TJpegRun run;
  DecodeJpeg(bytes, run);
  ASSERT_FALSE(run.aborting);
  EXPECT_EQ(run.params->JpegColorSpace, ioJpegCMYK);
  EXPECT_LE(MaxDifference(run.bitmap, src), 6);
}

TEST(JpegWrite, QualityOptimalHuffmanAndSmoothingChangeTheFile) {
  TIEBitmap src;
  FillPattern(src, 128, 96);
  auto with = [&](const TParamsSetup& s) { return EncodeJpeg(src, s); };
  const std::string q10 = with([](TIOParamsVals& p) { p.JpegQuality = 10; });
  // An empty setup leaves the writer's defaults; the test expects that file to be larger than
  // quality 10 and smaller than quality 95.
  const std::string q50 = with({});
  const std::string q95 = with([](TIOParamsVals& p) { p.JpegQuality = 95; });
  EXPECT_LT(q10.size(), q50.size());
  EXPECT_LT(q50.size(), q95.size());
  const std::string optimal = with([](TIOParamsVals& p) { p.JpegOptimalHuffman = true; });
  EXPECT_LT(optimal.size(), q50.size());
  const std::string smooth = with([](TIOParamsVals& p) { p.JpegSmoothing = 100; });
  EXPECT_NE(smooth, q50);
  for (const std::string* f : {&q10, &q95, &optimal, &smooth}) {
    TJpegRun run;
    DecodeJpeg(*f, run);
    EXPECT_FALSE(run.aborting);
    // None of these setups asks for progressive, so the header read back must say baseline.
    EXPECT_FALSE(run.params->JpegProgressive);
  }
}

TEST(JpegWrite, ProgressiveAndDctMethodsWriteReadableFiles) {
  TIEBitmap src;
  FillPattern(src, 80, 60);
  const std::string base = EncodeJpeg(src, [](TIOParamsVals& p) { p.JpegQuality = 90; });
  for (TIEJpegDCTMethod m : {ioJpegISLOW, ioJpegIFAST, ioJpegFLOAT})
    for (bool progressive : {false, true}) {
      const std::string bytes = EncodeJpeg(src, [&](TIOParamsVals& p) {
        p.JpegQuality = 90;
        p.JpegDCTMethod = m;
        p.JpegProgressive = progressive;
      });
      // 0xC2 is the progressive frame marker, so it must be present exactly when progressive was
      // requested.
      EXPECT_EQ(FindMarker(bytes, 0xC2) != std::string::npos, progressive);
      TJpegRun run;
      DecodeJpeg(bytes, run);
      ASSERT_FALSE(run.aborting);
      EXPECT_EQ(run.params->JpegProgressive, progressive);
      EXPECT_LE(MaxDifference(run.bitmap, src), 10) << int(m) << progressive;
      // Only this combination is compared with base, which was encoded with the default DCT method
      // and no progression.
      if (m == ioJpegISLOW && progressive) {
        TJpegRun baseline;
        DecodeJpeg(base, baseline);
        EXPECT_EQ(MaxDifference(run.bitmap, baseline.bitmap), 0);  // progression is lossless
      }
    }
}

TEST(JpegWrite, DensityIsWrittenInInchesWithLibjpegsDefaultForUnset) {
  struct TCase {
    int dpiX, dpiY;
    int wantX, wantY;
  };
  // Zero or negative densities come back as 1; 70000 comes back as 65535, the largest value the
  // 16-bit field holds.
  for (const TCase c : {TCase{300, 150, 300, 150}, TCase{0, 0, 1, 1}, TCase{-5, 72, 1, 72}, TCase{70000, 96, 65535, 96}}) {
    const std::string bytes = EncodePattern(8, 8, [&](TIOParamsVals& p) {
      p.DpiX = c.dpiX;
      p.DpiY = c.dpiY;
    });
    // Byte 13 is the JFIF units field: SOI 2 + marker 2 + length 2 + identifier 5 + version 2. A
    // value of 1 means dots per inch.
    EXPECT_EQ(bytes[13], 1);
    TJpegRun run;
    // paramsOnly = true reads only the header, which is all the density check needs.
    DecodeJpeg(bytes, run, true);
    EXPECT_EQ(run.params->DpiX, c.wantX);
    EXPECT_EQ(run.params->DpiY, c.wantY);
  }
}

TEST(JpegWrite, MarkersAreWrittenInListOrderAfterTheHeader) {
  const std::string bytes = EncodePattern(16, 8, [](TIOParamsVals& p) {
    p.JpegMarkers.AddMarker(0xFE, "first", 5);
    // The payload contains NUL bytes, so its length is passed explicitly.
    p.JpegMarkers.AddMarker(0xE1, "Exif\0\0x", 7);
    p.JpegMarkers.AddMarker(0xE0, "late app0", 9);
  });
  const size_t com = FindMarker(bytes, 0xFE), app1 = FindMarker(bytes, 0xE1), sof = FindMarker(bytes, 0xC0);
  ASSERT_NE(com, std::string::npos);
  EXPECT_LT(com, app1);
  EXPECT_LT(app1, sof);
  TJpegRun run;
  DecodeJpeg(bytes, run);
  ASSERT_FALSE(run.aborting);
  // Read back: the writer's own JFIF APP0 is the leading one that is left out.
  const TIEMarkerList& m = run.params->JpegMarkers;
  // The APP0 the test adds is kept, and stays last with its 9-byte payload, because only the
  // leading APP0 is dropped.
  ASSERT_EQ(m.Count(), 3);
  EXPECT_EQ(m.MarkerCode(0), 0xFE);
  EXPECT_EQ(m.MarkerCode(1), 0xE1);
  EXPECT_EQ(m.MarkerCode(2), 0xE0);
  EXPECT_EQ(m.MarkerLength(2), 9);
}

TEST(JpegWrite, BilevelAndOtherFormatsAreWrittenFromA24BitCopy) {
  TIEBitmap bw;
  bw.Allocate(16, 16, ibf1Bit);
  // Only byte 0 of each row is set. The checks below expect pixels 0..7 of rows 0..7 to be white
  // and everything else dark.
  for (int y = 0; y < 16; ++y) bw.ScanLine(y)[0] = y < 8 ? 0xFF : 0x00;  // left half white on top
  const std::string bytes = EncodeJpeg(bw, [](TIOParamsVals& p) { p.JpegQuality = 100; });
  EXPECT_EQ(bw.PixelFormat(), ibf1Bit);  // the caller's bitmap is not converted
  TJpegRun run;
  DecodeJpeg(bytes, run);
  ASSERT_FALSE(run.aborting);
  // The thresholds 240 and 15 leave room for JPEG ringing at the edges between the light and dark
  // regions.
  EXPECT_GT(run.bitmap.GetPixelRGB(2, 2).g, 240);
  EXPECT_LT(run.bitmap.GetPixelRGB(13, 2).g, 15);
  EXPECT_LT(run.bitmap.GetPixelRGB(2, 13).g, 15);

  TIEBitmap grey;
  grey.Allocate(8, 8, ibf8Gray);
  for (int y = 0; y < 8; ++y) std::fill_n(grey.ScanLine(y), 8, 200);
  TJpegRun back;
  DecodeJpeg(EncodeJpeg(grey, [](TIOParamsVals& p) { p.JpegQuality = 100; }), back);
  ASSERT_FALSE(back.aborting);
  EXPECT_NEAR(back.bitmap.GetPixelRGB(4, 4).r, 200, 2);
}

// Takes only the first `room` bytes.
class TShortStream : public TMemoryStream {
 public:
  explicit TShortStream(int64_t room) : room_(room) {}
  int64_t Write(const void* buffer, int64_t count) override {
    // Accepts at most room_ minus the current position, so a write past the limit returns fewer
    // bytes than asked; with room 0 it returns 0.
    const int64_t n = std::min(count, room_ - Position());
    return n > 0 ? TMemoryStream::Write(buffer, n) : 0;
  }

 private:
  int64_t room_;
};

TEST(JpegWrite, ShortWritesSetAbortingWithoutRaising) {
  TIEBitmap src;
  FillPattern(src, 400, 400);
  // 400×400 makes the full file larger than 1000 bytes, so limits of 100, half and size - 1 all
  // cut the file short.
  const int64_t size = static_cast<int64_t>(EncodeJpeg(src).size());
  ASSERT_GT(size, 1000);
  for (int64_t room : {int64_t{0}, int64_t{100}, size / 2, size - 1}) {
    TShortStream s(room);
    TJpegRun run;
    // A short write must not throw; it shows up only through the aborting flag.
    EXPECT_NO_THROW(WriteJPEG(s, src, *run.params, run.progress));
    EXPECT_TRUE(run.aborting) << room;
  }
}

TEST(JpegWrite, FatalLibraryErrorsSetAbortingAndRaise) {
  TIEBitmap src;
  FillPattern(src, 16, 16);
  {
    TJpegRun run;
    std::string big(65534, 'x');  // one byte more than a segment can hold
    run.params->JpegMarkers.AddMarker(0xE2, big.data(), static_cast<uint16_t>(big.size()));
    TMemoryStream ms;
    try {
      WriteJPEG(ms, src, *run.params, run.progress);
      ADD_FAILURE() << "no exception";
    } catch (const EIEJpegException& e) {
      // The message is fixed, and aborting is still set even though the exception propagates.
      EXPECT_STREQ(e.what(), "Jpeg corrupted file");
    }
    EXPECT_TRUE(run.aborting);
  }
  {
    // A default-constructed bitmap has no pixels, which the writer must refuse with an exception.
    TIEBitmap empty;
    TJpegRun run;
    TMemoryStream ms;
    EXPECT_THROW(WriteJPEG(ms, empty, *run.params, run.progress), EIEJpegException);
    EXPECT_TRUE(run.aborting);
  }
}

TEST(JpegWrite, UserAbortStopsTheRows) {
  TIEBitmap src;
  FillPattern(src, 64, 200);
  TJpegRun run;
  int calls = 0;
  run.progress.fOnProgress = [&](void*, int) {
    // The tenth progress call sets the flag. Exactly ten calls means the writer checks the flag
    // before reporting again.
    if (++calls == 10) run.aborting = true;
  };
  TMemoryStream ms;
  WriteJPEG(ms, src, *run.params, run.progress);
  EXPECT_EQ(calls, 10);
  EXPECT_TRUE(run.aborting);
}

}  // namespace
