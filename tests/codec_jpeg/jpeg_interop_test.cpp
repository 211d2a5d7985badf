// Interoperation with libjpeg-turbo's own tools: files we write decode with djpeg to the
// pixels our reader gives, and files cjpeg writes decode to djpeg's pixels.
#include <gtest/gtest.h>

#include "tests/codec_jpeg/jpeg_test_util.h"
#include "tests/common/test_util.h"

namespace {

// Skips the test, returning from its body through GTEST_SKIP, when either libjpeg-turbo tool is
// not found.
#define REQUIRE_TOOLS()                                                           \
  if (!HaveTool("djpeg") || !HaveTool("cjpeg"))                                   \
  GTEST_SKIP() << "djpeg/cjpeg missing (Debian package libjpeg-turbo-progs)"

// Each case pairs our decoder's scale setting with the djpeg -scale argument that must give the
// same output size. The two fields have to be kept in agreement.
struct TOwnCase {
  const char* name;
  TParamsSetup setup;
  TIEJpegScale scale;
  const char* djpegScale;
};

TEST(JpegInterop, OurFilesDecodeWithDjpegToOurPixels) {
  REQUIRE_TOOLS();
  const std::string dir = MakeTempDir("jpeg_own");
  // The cases cover baseline, quality, progressive, optimised Huffman tables, three colour spaces,
  // the fast integer DCT and every reduced scale.
  const TOwnCase cases[] = {
      {"baseline", {}, ioJpegScaleFull, "1/1"},
      {"quality95", [](TIOParamsVals& p) { p.JpegQuality = 95; }, ioJpegScaleFull, "1/1"},
      {"progressive", [](TIOParamsVals& p) { p.JpegProgressive = true; }, ioJpegScaleFull, "1/1"},
      {"optimal", [](TIOParamsVals& p) { p.JpegOptimalHuffman = true; }, ioJpegScaleFull, "1/1"},
      {"grey", [](TIOParamsVals& p) { p.JpegColorSpace = ioJpegGrayScale; }, ioJpegScaleFull, "1/1"},
      {"rgb", [](TIOParamsVals& p) { p.JpegColorSpace = ioJpegRGB; }, ioJpegScaleFull, "1/1"},
      {"ifast", [](TIOParamsVals& p) { p.JpegDCTMethod = ioJpegIFAST; }, ioJpegScaleFull, "1/1"},
      {"half", {}, ioJpegScaleHalf, "1/2"},
      {"quarter", [](TIOParamsVals& p) { p.JpegProgressive = true; }, ioJpegScaleQuarter, "1/4"},
      {"eighth", {}, ioJpegScaleEighth, "1/8"},
  };
  for (const TOwnCase& c : cases) {
    const std::string jpg = dir + "/" + c.name + ".jpg", pnm = dir + "/" + c.name + ".pnm";
    // The odd size of 123x77 leaves partial blocks at the right and bottom edges, and scaling
    // needs rounding there.
    const std::string bytes = EncodePattern(123, 77, c.setup);
    WriteBytes(jpg, bytes);
    ASSERT_EQ(RunCommand("djpeg -pnm -scale " + std::string(c.djpegScale) + " -outfile " + pnm + " " + jpg), 0) << c.name;
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(ReadPnm(pnm, w, h, rgb)) << c.name;
    TJpegRun run;
    DecodeJpeg(bytes, run, false, [&](TIOParamsVals& p) { p.JpegScale = c.scale; });
    ASSERT_FALSE(run.aborting) << c.name;
    // The tolerance is zero, so any difference from djpeg's default decoding choices shows up as a
    // failure.
    EXPECT_EQ(MaxDifferenceRGB(run.bitmap, w, h, rgb), 0) << c.name;
  }
}

TEST(JpegInterop, CjpegFilesDecodeToDjpegPixels) {
  REQUIRE_TOOLS();
  const std::string dir = MakeTempDir("jpeg_cjpeg");
  TIEBitmap src;
  // The odd size of 101x67 again leaves partial blocks at the edges.
  FillPattern(src, 101, 67);
  const std::string ppm = dir + "/src.ppm";
  WritePpm(ppm, src);
  struct TCase {
    const char* name;
    const char* options;
    TIEJpegColorSpace space;
    bool progressive;
  };
  // The cjpeg options add chroma subsampling of 4x1 at low quality, a restart marker on every MCU
  // row with optimised tables, and arithmetic coding, none of which our writer produces in this
  // suite.
  const TCase cases[] = {{"baseline", "", ioJpegYCbCr, false},
                         {"progressive", "-progressive", ioJpegYCbCr, true},
                         {"grey", "-grayscale", ioJpegGrayScale, false},
                         {"greyprog", "-grayscale -progressive", ioJpegGrayScale, true},
                         {"rgb", "-rgb", ioJpegRGB, false},
                         {"sample411", "-sample 4x1 -quality 30", ioJpegYCbCr, false},
                         {"restart", "-restart 1 -optimize", ioJpegYCbCr, false},
                         {"arithmetic", "-arithmetic", ioJpegYCbCr, false}};
  for (const TCase& c : cases) {
    const std::string jpg = dir + "/" + c.name + ".jpg", pnm = dir + "/" + c.name + ".pnm";
    ASSERT_EQ(RunCommand("cjpeg " + std::string(c.options) + " -outfile " + jpg + " " + ppm), 0) << c.name;
    ASSERT_EQ(RunCommand("djpeg -pnm -outfile " + pnm + " " + jpg), 0) << c.name;
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(ReadPnm(pnm, w, h, rgb)) << c.name;
    TJpegRun run;
    DecodeJpeg(ReadBytes(jpg), run);
    ASSERT_FALSE(run.aborting) << c.name;
    // Besides the pixels, the reader must report what the file actually is: its colour space,
    // progressive flag and samples per pixel.
    EXPECT_EQ(run.params->JpegColorSpace, c.space) << c.name;
    EXPECT_EQ(run.params->JpegProgressive, c.progressive) << c.name;
    EXPECT_EQ(run.params->SamplesPerPixel, c.space == ioJpegGrayScale ? 1 : 3) << c.name;
    EXPECT_EQ(MaxDifferenceRGB(run.bitmap, w, h, rgb), 0) << c.name;
  }
}

}  // namespace
