// Reading: grey of any precision scaled to 8 bits, RGB, YCbCr with sub-sampled chroma,
// signed samples, 1-bit images, header-only reads and the signature probes.
#include <gtest/gtest.h>

#include "codecs/jpeg2000/jpeg2000_color.h"
#include "platform/stream.h"
#include "platform/system_info.h"
#include "tests/codec_jpeg2000/j2k_test_util.h"

namespace {

// Deterministic pseudo-random sample in 0..maxval: a linear mix of x and y times 7919, reduced
// modulo maxval + 1. For example Wave(1, 0, 255) = 293003 % 256 = 139.
int Wave(int x, int y, int maxval) { return ((x * 37 + y * 101) * 7919) % (maxval + 1); }

struct TGreyCase {
  int prec;
  OPJ_CODEC_FORMAT codec;
};

TEST(J2kRead, GreyOfAnyPrecisionScalesToEightBits) {
  // Precisions below, at and above 8 bits are tried, up to 20, and 12 bits is tried in both
  // containers.
  const TGreyCase cases[] = {{12, OPJ_CODEC_J2K}, {12, OPJ_CODEC_JP2}, {8, OPJ_CODEC_J2K}, {4, OPJ_CODEC_JP2},
                             {16, OPJ_CODEC_J2K}, {2, OPJ_CODEC_J2K}, {20, OPJ_CODEC_J2K}};
  for (const TGreyCase& c : cases) {
    const int maxval = (1 << c.prec) - 1;
    const int w = 29, h = 17;
    // A single unsigned component on the full pixel grid (dx = dy = 1), so sample (x, y) is pixel
    // (x, y).
    TTestComponent g{c.prec, false, 1, 1, [&](int x, int y) { return Wave(x, y, maxval); }};
    const std::string bytes = OpjEncode(w, h, {g}, OPJ_CLRSPC_GRAY, c.codec);
    ASSERT_FALSE(bytes.empty()) << c.prec;
    TJ2kRun run;
    DecodeJ2k(bytes, run);
    // Reason may be null, so an empty string is streamed in its place.
    ASSERT_FALSE(run.aborting) << c.prec << " " << (run.progress.Reason ? run.progress.Reason : "");
    // BitsPerSample reports the stored precision, not the 8 bits per channel of the decoded
    // bitmap.
    EXPECT_EQ(run.params->BitsPerSample, c.prec);
    EXPECT_EQ(run.params->SamplesPerPixel, 1);
    EXPECT_EQ(run.params->Width, w);
    EXPECT_EQ(run.params->Height, h);
    ASSERT_EQ(run.bitmap.PixelFormat(), ibf24RGB);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Expected value is trunc(s * 255 / maxval), computed in 64 bits; for precision 4 a sample
        // of 9 gives 9 * 255 / 15 = 153.
        const int want = static_cast<int>(int64_t{Wave(x, y, maxval)} * 255 / maxval);
        int rgb[3];
        PixelRGB(run.bitmap, x, y, rgb);
        // All three channels must carry the same scaled grey.
        wrong += rgb[0] != want || rgb[1] != want || rgb[2] != want;
      }
    EXPECT_EQ(wrong, 0) << "precision " << c.prec;
  }
}

TEST(J2kRead, TwelveBitSamplesUseTheFullScale) {
  // 4095 is white and 2048 lands on trunc(2048 * 255 / 4095) = 127.
  TTestComponent g{12, false, 1, 1, [](int x, int) { return x == 0 ? 4095 : x == 1 ? 2048 : 0; }};
  TJ2kRun run;
  DecodeJ2k(OpjEncode(3, 1, {g}, OPJ_CLRSPC_GRAY, OPJ_CODEC_J2K), run);
  ASSERT_FALSE(run.aborting);
  int rgb[3];
  PixelRGB(run.bitmap, 0, 0, rgb);
  EXPECT_EQ(rgb[0], 255);
  PixelRGB(run.bitmap, 1, 0, rgb);
  EXPECT_EQ(rgb[0], 127);
  PixelRGB(run.bitmap, 2, 0, rgb);
  EXPECT_EQ(rgb[0], 0);
}

TEST(J2kRead, RgbAndUnnamedThreeComponentStreams) {
  const int w = 31, h = 9;
  std::vector<TTestComponent> comps;
  // Each channel gets its own x slope (3, 4, 5), so swapped channels would be counted as wrong; i
  // is captured by value because the lambdas outlive the loop.
  for (int i = 0; i < 3; ++i) comps.push_back({8, false, 1, 1, [i](int x, int y) { return (x * (i + 3) + y * 11) & 255; }});
  // A raw J2K code stream carries no colour box, so the same pixels are checked with and without
  // the JP2 container's colour information.
  for (OPJ_CODEC_FORMAT codec : {OPJ_CODEC_J2K, OPJ_CODEC_JP2}) {
    TJ2kRun run;
    DecodeJ2k(OpjEncode(w, h, comps, OPJ_CLRSPC_SRGB, codec), run);
    ASSERT_FALSE(run.aborting);
    EXPECT_EQ(run.params->SamplesPerPixel, 3);
    EXPECT_EQ(run.params->BitsPerSample, 8);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int rgb[3];
        PixelRGB(run.bitmap, x, y, rgb);
        // The reader's channel i is compared with component i's own function; the encode is
        // lossless, so an exact match is required.
        for (int i = 0; i < 3; ++i) wrong += rgb[i] != comps[i].value(x, y);
      }
    EXPECT_EQ(wrong, 0) << codec;
  }
}

TEST(J2kRead, YCbCrTablesFollowTheBt601Factors) {
  const TJ2kYCbCrTables& t = J2kYCbCrTables();
  EXPECT_EQ(&t, &J2kYCbCrTables());  // built once
  struct TRow {
    int i, crr, cbb, crg, cbg;
  };
  // CrR = 1.402 d, CbB = 1.772 d, CrG = -0.714136 d, CbG = -0.344136 d with d = i - 128.
  const TRow rows[] = {{128, 0, 0, 0, 0}, {255, 178, 225, -91, -44}, {0, -179, -227, 91, 44}, {138, 14, 18, -7, -3}};
  for (const TRow& r : rows) {
    EXPECT_EQ(t.CrR[r.i], r.crr) << r.i;
    EXPECT_EQ(t.CbB[r.i], r.cbb) << r.i;
    EXPECT_EQ(t.CrG[r.i], r.crg) << r.i;
    EXPECT_EQ(t.CbG[r.i], r.cbg) << r.i;
  }
}

TEST(J2kRead, SubsampledYCbCrTakesTheNearestLowerChromaSample) {
  const int w = 13, h = 7;  // odd sides: the last chroma sample covers one pixel
  auto y_of = [](int x, int y) { return (x * 19 + y * 23) & 255; };
  auto cb_of = [](int x, int y) { return 40 + x * 29 + y * 5; };
  auto cr_of = [](int x, int y) { return 220 - x * 17 - y * 13; };
  // With dx = dy = 2 the chroma components hold ceil(13 / 2) = 7 by ceil(7 / 2) = 4 samples.
  const std::vector<TTestComponent> comps = {{8, false, 1, 1, y_of}, {8, false, 2, 2, cb_of}, {8, false, 2, 2, cr_of}};
  const std::string bytes = OpjEncode(w, h, comps, OPJ_CLRSPC_SYCC, OPJ_CODEC_JP2);
  TOpjInfo info;
  // OpenJPEG itself must label the file SYCC, otherwise the reader's YCbCr path would not be the
  // one under test.
  ASSERT_TRUE(OpjInfo(bytes, info));
  ASSERT_EQ(info.space, OPJ_CLRSPC_SYCC);
  TJ2kRun run;
  DecodeJ2k(bytes, run);
  ASSERT_FALSE(run.aborting) << (run.progress.Reason ? run.progress.Reason : "");
  EXPECT_EQ(run.params->SamplesPerPixel, 3);
  const TJ2kYCbCrTables& t = J2kYCbCrTables();
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t want[3];
      // Pixel (x, y) takes chroma sample (x / 2, y / 2); pixel 12 takes sample 6, the last one,
      // which covers only that pixel.
      J2kYCbCrToRGB(t, y_of(x, y), cb_of(x / 2, y / 2), cr_of(x / 2, y / 2), want[0], want[1], want[2]);
      int rgb[3];
      PixelRGB(run.bitmap, x, y, rgb);
      for (int i = 0; i < 3; ++i) wrong += rgb[i] != want[i];
    }
  EXPECT_EQ(wrong, 0);
  // One pixel worked by hand: Y 100, Cb 200, Cr 60 give R 5, G 100 - 25 + 49 = 124, B 228.
  uint8_t r, g, b;
  J2kYCbCrToRGB(t, 100, 200, 60, r, g, b);
  EXPECT_EQ(r, 5);
  EXPECT_EQ(g, 124);
  EXPECT_EQ(b, 228);
}

TEST(J2kRead, ImageOffsetsMapThroughEachComponentsGrid) {
  // The image starts at (3, 2) on the reference grid; chroma steps of 2 put pixel 0 (grid 3)
  // on chroma sample 1 (grid 2..3).
  const int w = 6, h = 4;
  auto y_of = [](int x, int y) { return x * 10 + y; };
  auto c_of = [](int x, int y) { return 100 + x * 20 + y * 3; };
  const std::vector<TTestComponent> comps = {{8, false, 1, 1, y_of}, {8, false, 2, 1, c_of}, {8, false, 2, 1, c_of}};
  TJ2kRun run;
  // x0 = 3, y0 = 2: the chroma component's grid starts at column ceil(3 / 2) = 2 and holds ceil(9
  // / 2) - 2 = 3 samples.
  DecodeJ2k(OpjEncode(w, h, comps, OPJ_CLRSPC_SRGB, OPJ_CODEC_J2K, 3, 2), run);
  ASSERT_FALSE(run.aborting);
  ASSERT_EQ(run.bitmap.Width(), w);
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int rgb[3];
      PixelRGB(run.bitmap, x, y, rgb);
      // Component-local indices: luma x, chroma floor((3 + x) / 2) - ceil(3 / 2).
      const int cx = (3 + x) / 2 - 2;
      wrong += rgb[0] != y_of(x, y);
      wrong += rgb[1] != (cx < 0 ? 0 : c_of(cx, y));
    }
  EXPECT_EQ(wrong, 0);
}

TEST(J2kRead, SignedSamplesAreShiftedIntoRange) {
  TTestComponent g{8, true, 1, 1, [](int x, int) { return x * 64 - 128; }};  // -128, -64, 0, 64
  TJ2kRun run;
  DecodeJ2k(OpjEncode(4, 1, {g}, OPJ_CLRSPC_GRAY, OPJ_CODEC_J2K), run);
  ASSERT_FALSE(run.aborting);
  // The reader adds 2^(prec - 1) = 128 to each signed sample, so -128 becomes 0 and 64 becomes
  // 192.
  const int want[4] = {0, 64, 128, 192};
  for (int x = 0; x < 4; ++x) {
    int rgb[3];
    PixelRGB(run.bitmap, x, 0, rgb);
    EXPECT_EQ(rgb[0], want[x]) << x;
  }
}

TEST(J2kRead, OneBitGreyBecomesABilevelBitmap) {
  const int w = 21, h = 5;
  auto bit = [](int x, int y) { return (x + y) % 3 == 0 ? 1 : 0; };
  TJ2kRun run;
  DecodeJ2k(OpjEncode(w, h, {{1, false, 1, 1, bit}}, OPJ_CLRSPC_GRAY, OPJ_CODEC_JP2), run);
  ASSERT_FALSE(run.aborting);
  EXPECT_EQ(run.params->BitsPerSample, 1);
  EXPECT_EQ(run.params->SamplesPerPixel, 1);
  // 1-bit grey stays a packed bilevel bitmap and is not expanded to 24-bit RGB.
  ASSERT_EQ(run.bitmap.PixelFormat(), ibf1Bit);
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) wrong += ((run.bitmap.ScanLine(y)[x >> 3] >> (7 - (x & 7))) & 1) != bit(x, y);
  EXPECT_EQ(wrong, 0);
}

TEST(J2kRead, HeaderOnlyReadsFillParamsWithoutPixels) {
  TJ2kRun run;
  const TIERGB entry{};
  // The colour map is set before the read, so the expected count of 0 shows that a header-only
  // read clears it.
  run.params->SetColorMap(&entry, 1);
  DecodeJ2k(OpjEncode(40, 30, {{12, false, 1, 1, [](int, int) { return 7; }}}, OPJ_CLRSPC_GRAY, OPJ_CODEC_JP2), run,
            true);
  ASSERT_FALSE(run.aborting);
  EXPECT_EQ(run.params->Width, 40);
  EXPECT_EQ(run.params->Height, 30);
  EXPECT_EQ(run.params->BitsPerSample, 12);
  EXPECT_EQ(run.params->SamplesPerPixel, 1);
  // OpjEncode sets no resolution, so the reader leaves the default horizontal DPI.
  EXPECT_EQ(run.params->DpiX, DefaultDpiX);
  EXPECT_EQ(run.params->ColorMapCount, 0);
  // paramsOnly allocates no pixels, so the bitmap keeps width 0.
  EXPECT_EQ(run.bitmap.Width(), 0);
}

TEST(J2kRead, ProbesAnswerAndRestoreThePosition) {
  const std::string j2k = OpjEncode(4, 4, {{8, false, 1, 1, [](int, int) { return 1; }}}, OPJ_CLRSPC_GRAY, OPJ_CODEC_J2K);
  const std::string jp2 = OpjEncode(4, 4, {{8, false, 1, 1, [](int, int) { return 1; }}}, OPJ_CLRSPC_GRAY, OPJ_CODEC_JP2);
  struct TCase {
    std::string bytes;
    bool isJp2, isJ2k;
  };
  // Cases are a code stream and a JP2 file after three junk bytes, a JP2 cut to 11 bytes (one
  // short of its 12-byte signature box), and FF 4F FF, one byte short of the SOC and SIZ marker
  // pair.
  const TCase cases[] = {{"xyz" + j2k, false, true}, {"xyz" + jp2, true, false}, {"xyz" + jp2.substr(0, 11), false, false},
                         {"xyz\xFF\x4F\xFF", false, false}};
  for (const TCase& c : cases) {
    TMemoryViewStream s(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
    // Starting at position 3 checks that the probes read relative to the current position and not
    // from byte 0.
    s.SetPosition(3);
    EXPECT_EQ(IsJP2(s), c.isJp2);
    // Each probe must restore the position, so probes can be called one after another on the same
    // stream.
    EXPECT_EQ(s.Position(), 3);
    EXPECT_EQ(IsJ2K(s), c.isJ2k);
    EXPECT_EQ(s.Position(), 3);
  }
  // The reader works from the stream position too.
  const std::string shifted = "xyz" + jp2;
  TMemoryViewStream s(reinterpret_cast<const uint8_t*>(shifted.data()), shifted.size());
  s.SetPosition(3);
  TJ2kRun run;
  ReadJ2000(s, run.bitmap, *run.params, false, run.progress);
  EXPECT_FALSE(run.aborting);
  EXPECT_EQ(run.bitmap.Width(), 4);
}

TEST(J2kRead, ProgressReportsRowsAndAStopLeavesTheRestBlack) {
  const int w = 10, h = 8;
  const std::string bytes = OpjEncode(w, h, {{8, false, 1, 1, [](int, int) { return 200; }}}, OPJ_CLRSPC_GRAY, OPJ_CODEC_J2K);
  TJ2kRun full;
  std::vector<int> seen;
  full.progress.fOnProgress = [&](void*, int per) { seen.push_back(per); };
  DecodeJ2k(bytes, full);
  ASSERT_FALSE(full.aborting);
  // One progress call per row: eight rows give eight calls, ending at 100.
  ASSERT_EQ(seen.size(), static_cast<size_t>(h));
  EXPECT_EQ(seen.front(), 12);  // trunc(1 * 100 / 8)
  EXPECT_EQ(seen.back(), 100);

  TJ2kRun stopped;
  stopped.progress.fOnProgress = [&](void*, int per) {
    // Row 2 reports trunc(2 * 100 / 8) = 25, so the flag is set after two rows are complete.
    if (per >= 25) stopped.aborting = true;  // after the second row
  };
  DecodeJ2k(bytes, stopped);
  ASSERT_TRUE(stopped.aborting);
  // A stopped read still keeps the full-height bitmap rather than one cut to the rows done.
  ASSERT_EQ(stopped.bitmap.Height(), h);
  for (int y = 0; y < h; ++y) {
    int rgb[3];
    PixelRGB(stopped.bitmap, w - 1, y, rgb);
    // Rows 0 and 1 hold the decoded grey 200, and every later row stays 0.
    EXPECT_EQ(rgb[0], y < 2 ? 200 : 0) << y;
  }
}

}  // namespace
