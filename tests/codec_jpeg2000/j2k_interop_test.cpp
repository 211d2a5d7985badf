// Interoperation with OpenJPEG's own tools: files opj_compress writes decode to the pixels
// opj_decompress gives, and files we write decode with opj_decompress to our samples.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/codec_jpeg2000/j2k_test_util.h"
#include "tests/common/test_util.h"

namespace {

// Expands to a bare if followed by GTEST_SKIP, so it must be the first statement of a test body;
// the test ends there when either tool is off the PATH.
#define REQUIRE_TOOLS()                                             \
  if (!HaveTool("opj_compress") || !HaveTool("opj_decompress"))    \
  GTEST_SKIP() << "opj_compress/opj_decompress missing (Debian package libopenjp2-tools)"

// A binary PGM or PPM pattern with the given maxval (16-bit samples above 255).
void WritePnmPattern(const std::string& path, int w, int h, int channels, int maxval) {
  std::ofstream out(path, std::ios::binary);
  // Above maxval 255 each sample becomes two bytes, high byte first, as binary PNM requires.
  out << (channels == 3 ? "P6\n" : "P5\n") << w << " " << h << "\n" << maxval << "\n";
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < channels; ++c) {
        // With maxval 255 the multiplier is 255/127 + 1 = 3, so x = 1, y = 0, c = 0 gives 9. The
        // final modulo keeps every value within 0..maxval.
        const int v = ((x * (c + 3) + y * 7) * (maxval / 127 + 1) + (x * y) % 11) % (maxval + 1);
        if (maxval > 255) out.put(static_cast<char>(v >> 8));
        out.put(static_cast<char>(v & 255));
      }
}

// Largest difference between our 8-bit pixels and the tool's samples scaled by 255 / maxval.
int DifferenceToScaled(TIEBitmap& b, const TPnm& p) {
  if (b.Width() != p.w || b.Height() != p.h) return -1;
  int worst = 0;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      int rgb[3];
      PixelRGB(b, x, y, rgb);
      for (int c = 0; c < 3; ++c) {
        // A grey file has one sample per pixel, and that sample is compared with each of the three
        // channels.
        const int s = p.samples[(static_cast<size_t>(y) * p.w + x) * p.channels + (p.channels == 3 ? c : 0)];
        // 64-bit arithmetic before the divide; with maxval 4095, 4095 scales to 255 and 2048 to
        // 127.
        worst = std::max(worst, std::abs(rgb[c] - static_cast<int>(int64_t{s} * 255 / p.maxval)));
      }
    }
  return worst;
}

struct TTheirCase {
  const char* name;
  int channels;
  int maxval;
  const char* ext;
  const char* args;
};

TEST(J2kInterop, ToolFilesDecodeToTheToolsPixels) {
  REQUIRE_TOOLS();
  const std::string dir = MakeTempDir("j2k_theirs");
  // 83×57 is not a multiple of 32, so the tiled case has partial tiles at the right and bottom
  // edges.
  const TTheirCase cases[] = {
      {"rgb_lossless", 3, 255, "jp2", ""},         {"rgb_lossless_cs", 3, 255, "j2k", ""},
      {"rgb_lossy", 3, 255, "jp2", "-r 20"},       {"rgb_lossy_97", 3, 255, "j2k", "-r 12 -I -p RLCP"},
      {"grey_lossless", 1, 255, "j2k", ""},        {"grey12_lossless", 1, 4095, "jp2", ""},
      {"grey12_lossy", 1, 4095, "j2k", "-r 10"},   {"rgb_tiled", 3, 255, "j2k", "-t 32,32 -n 3"},
  };
  for (const TTheirCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string in = dir + "/" + c.name + (c.channels == 3 ? ".ppm" : ".pgm");
    const std::string coded = dir + "/" + c.name + "." + c.ext;
    const std::string back = dir + "/" + c.name + "_back" + (c.channels == 3 ? ".ppm" : ".pgm");
    WritePnmPattern(in, 83, 57, c.channels, c.maxval);
    // args goes to opj_compress unchanged; the paths are spliced in unquoted.
    ASSERT_EQ(RunCommand("opj_compress -i " + in + " -o " + coded + " " + c.args), 0);
    ASSERT_EQ(RunCommand("opj_decompress -i " + coded + " -o " + back), 0);
    TPnm theirs;
    ASSERT_TRUE(ReadPnm(back, theirs));
    TJ2kRun run;
    DecodeJ2k(ReadBytes(coded), run);
    ASSERT_FALSE(run.aborting) << (run.progress.Reason ? run.progress.Reason : "");
    EXPECT_EQ(run.params->BitsPerSample, c.maxval == 255 ? 8 : 12);
    EXPECT_EQ(run.params->SamplesPerPixel, c.channels);
    // Even lossy cases must match exactly, since both decoders read the same code stream.
    EXPECT_EQ(DifferenceToScaled(run.bitmap, theirs), 0);
  }
}

struct TOurCase {
  const char* name;
  TIEJ2kFormat format;
  TIEJ2kColorSpace space;
  int bits;
  double rate;
};

TEST(J2kInterop, OurFilesDecodeWithTheTool) {
  REQUIRE_TOOLS();
  const std::string dir = MakeTempDir("j2k_ours");
  const TOurCase cases[] = {
      {"rgb", ioJ2kFormatJP2, ioJ2kRGB, 8, 1.0},           {"rgb_cs", ioJ2kFormatJ2K, ioJ2kRGB, 8, 1.0},
      {"grey", ioJ2kFormatJP2, ioJ2kGrayScale, 8, 1.0},    {"grey12", ioJ2kFormatJ2K, ioJ2kGrayScale, 12, 1.0},
      {"rgb_rate", ioJ2kFormatJP2, ioJ2kRGB, 8, 0.1},      {"grey_rate", ioJ2kFormatJ2K, ioJ2kGrayScale, 8, 0.2},
  };
  TIEBitmap source;
  FillPattern(source, 91, 64);
  for (const TOurCase& c : cases) {
    SCOPED_TRACE(c.name);
    const bool grey = c.space == ioJ2kGrayScale;
    const std::string coded = dir + "/" + c.name + (c.format == ioJ2kFormatJP2 ? ".jp2" : ".j2k");
    const std::string back = dir + "/" + c.name + (grey ? ".pgm" : ".ppm");
    TJ2kRun run;
    run.params->J2kColorSpace = c.space;
    run.params->BitsPerSample = c.bits;
    run.params->J2kRate = c.rate;
    WriteBytes(coded, EncodeJ2k(run, source, c.format));
    ASSERT_FALSE(run.aborting);
    ASSERT_EQ(RunCommand("opj_decompress -i " + coded + " -o " + back), 0);
    TPnm theirs;
    ASSERT_TRUE(ReadPnm(back, theirs));
    EXPECT_EQ(theirs.w, 91);
    EXPECT_EQ(theirs.h, 64);
    EXPECT_EQ(theirs.channels, grey ? 1 : 3);
    // maxval must be 2^bits - 1: 255 for 8 bits, 4095 for 12.
    EXPECT_EQ(theirs.maxval, (1 << c.bits) - 1);
    int worst = 0;
    int64_t total = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 91; ++x) {
        int rgb[3];
        PixelRGB(source, x, y, rgb);
        for (int ch = 0; ch < theirs.channels; ++ch) {
          // The weights 21, 71 and 8 sum to 100, and 100 × 255 = 25500, so white maps exactly to
          // maxval. Integer division truncates the result.
          const int want = grey ? static_cast<int>(int64_t{21 * rgb[0] + 71 * rgb[1] + 8 * rgb[2]} * theirs.maxval / 25500)
                                : rgb[ch] * theirs.maxval / 255;
          const int d = std::abs(theirs.samples[(static_cast<size_t>(y) * 91 + x) * theirs.channels + ch] - want);
          worst = std::max(worst, d);
          total += d;
        }
      }
    // Only rates of 1.0 or more must be exact; lower rates are lossy and are judged by the mean
    // absolute error.
    if (c.rate >= 1.0) {
      EXPECT_EQ(worst, 0);
    } else {
      EXPECT_LT(static_cast<double>(total) / (91 * 64 * theirs.channels), 6.0);  // a smooth image stays close
    }
  }
}

}  // namespace

namespace {

// The colour box's enumerated space of a JP2 file made by OpenJPEG, rewritten in place.
std::string WithEnumCS(std::string jp2, uint32_t enumcs) {
  const size_t colr = jp2.find("colr");
  // EnumCS occupies bytes colr+7..colr+10, so anything shorter than colr + 11 returns empty, which
  // the caller asserts against.
  if (colr == std::string::npos || colr + 11 > jp2.size()) return {};
  // Written big-endian, high byte first.
  for (int i = 0; i < 4; ++i) jp2[colr + 7 + i] = static_cast<char>(enumcs >> (24 - 8 * i));
  return jp2;
}

}  // namespace

// CMYK, e-sYCC and CIELab (the colour box's default ranges) come out as the RGB that
// OpenJPEG's own decompressor makes of them.
TEST(J2kInterop, CmykESyccAndLabConvertAsOpenJpegDoes) {
  REQUIRE_TOOLS();
  const std::string dir = MakeTempDir("j2k_spaces");
  const struct {
    const char* name;
    uint32_t enumcs;
    int comps;
    // Checked against the largest per-sample difference after scaling to 8 bits.
    int tolerance;  // CIELab: our matrix and curve against the colour engine's, within a few levels
  } cases[] = {{"cmyk", 12, 4, 1}, {"esycc", 24, 3, 1}, {"cielab", 14, 3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TTestComponent> comps(static_cast<size_t>(c.comps));
    for (int i = 0; i < c.comps; ++i)
      comps[static_cast<size_t>(i)].value = [i](int x, int y) { return (x * (5 + 3 * i) + y * (7 - i) + 40 * i) % 256; };
    // Encoded as sRGB, then relabelled, so both decoders interpret identical samples under the new
    // colour space; CMYK gets four components.
    const std::string jp2 = WithEnumCS(OpjEncode(48, 40, comps, OPJ_CLRSPC_SRGB, OPJ_CODEC_JP2), c.enumcs);
    ASSERT_FALSE(jp2.empty());
    const std::string coded = dir + "/" + c.name + ".jp2", back = dir + "/" + c.name + ".ppm";
    WriteBytes(coded, jp2);
    ASSERT_EQ(RunCommand("opj_decompress -i " + coded + " -o " + back), 0);
    TPnm theirs;
    ASSERT_TRUE(ReadPnm(back, theirs));
    ASSERT_EQ(theirs.channels, 3);
    TJ2kRun run;
    DecodeJ2k(jp2, run);
    ASSERT_FALSE(run.aborting) << (run.progress.Reason ? run.progress.Reason : "");
    // Reports the file's component count, 4 for CMYK, even though the bitmap is compared as RGB.
    EXPECT_EQ(run.params->SamplesPerPixel, c.comps);
    const int worst = DifferenceToScaled(run.bitmap, theirs);
    // Catches -1, which signals a size mismatch.
    EXPECT_GE(worst, 0);
    EXPECT_LE(worst, c.tolerance);
  }
}
