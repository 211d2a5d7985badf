// Writing: round trips per container, colour space, precision and progression, 1-bit images,
// the option text and its parsing, and the effect of the rate.
#include <gtest/gtest.h>

#include <clocale>

#include "codecs/jpeg2000/jpeg2000_options.h"
#include "tests/codec_jpeg2000/j2k_test_util.h"

namespace {

// Weights of 21, 71 and 8 percent, scaled to maxval and truncated: pure red (255, 0, 0) at 8 bits
// gives 21 * 255 * 255 / 25500 = 53.
int GreyOf(const int rgb[3], int maxval) {
  return static_cast<int>(int64_t{21 * rgb[0] + 71 * rgb[1] + 8 * rgb[2]} * maxval / (100 * 255));
}

struct TRoundTrip {
  TIEJ2kFormat format;
  TIEJ2kColorSpace space;
  int bits;
  TIEJ2kProgression progression;
};

TEST(J2kWrite, LosslessRoundTripsKeepEverySample) {
  // The cases cover both containers, RGB, YCbCr and grey, 4 to 16 bits and both progressions, each
  // one over the same 67 x 45 pattern.
  const TRoundTrip cases[] = {
      {ioJ2kFormatJP2, ioJ2kRGB, 8, ioJ2kLRCP},       {ioJ2kFormatJ2K, ioJ2kRGB, 8, ioJ2kRLCP},
      {ioJ2kFormatJP2, ioJ2kYCbCr, 8, ioJ2kLRCP},     {ioJ2kFormatJ2K, ioJ2kGrayScale, 8, ioJ2kLRCP},
      {ioJ2kFormatJP2, ioJ2kGrayScale, 12, ioJ2kRLCP}, {ioJ2kFormatJ2K, ioJ2kRGB, 16, ioJ2kLRCP},
      {ioJ2kFormatJP2, ioJ2kRGB, 4, ioJ2kLRCP},
  };
  TIEBitmap source;
  FillPattern(source, 67, 45);
  for (const TRoundTrip& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << int(c.format) << " space " << int(c.space) << " bits " << c.bits);
    TJ2kRun write;
    write.params->J2kColorSpace = c.space;
    write.params->BitsPerSample = c.bits;
    write.params->J2kProgression = c.progression;
    const std::string bytes = EncodeJ2k(write, source, c.format);
    ASSERT_FALSE(write.aborting);
    const bool grey = c.space == ioJ2kGrayScale;
    TOpjInfo info;
    // OpenJPEG reads the writer's output independently, so component count and precision are
    // checked outside the codec's own reader.
    ASSERT_TRUE(OpjInfo(bytes, info));
    EXPECT_EQ(info.numcomps, grey ? 1 : 3);
    EXPECT_EQ(info.prec, c.bits);
    if (c.format == ioJ2kFormatJP2) {
      // For JP2 files grey is expected as GRAY, and both the RGB and the YCbCr cases are expected
      // as sRGB.
      EXPECT_EQ(info.space, grey ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
    }
    TJ2kRun read;
    DecodeJ2k(bytes, read);
    ASSERT_FALSE(read.aborting);
    EXPECT_EQ(read.params->BitsPerSample, c.bits);
    const int maxval = (1 << c.bits) - 1;
    int wrong = 0;
    for (int y = 0; y < 45; ++y)
      for (int x = 0; x < 67; ++x) {
        int in[3], out[3];
        PixelRGB(source, x, y, in);
        PixelRGB(read.bitmap, x, y, out);
        for (int i = 0; i < 3; ++i) {
          // Stored as trunc(v / 255 * maxval), read back as trunc(s / maxval * 255).
          const int stored = grey ? GreyOf(in, maxval) : in[i] * maxval / 255;
          // For 4 bits, an input of 200 is stored as 200 * 15 / 255 = 11 and read back as 11 * 255
          // / 15 = 187.
          wrong += out[i] != stored * 255 / maxval;
        }
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(J2kWrite, BilevelImagesGiveOneComponentOfPrecisionOne) {
  TIEBitmap bits;
  bits.Allocate(37, 11, ibf1Bit);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < (37 + 7) / 8; ++x) bits.ScanLine(y)[x] = static_cast<uint8_t>(0x5A ^ (y * 29 + x * 3));
  for (TIEJ2kFormat format : {ioJ2kFormatJP2, ioJ2kFormatJ2K}) {
    TJ2kRun write;
    write.params->J2kColorSpace = ioJ2kYCbCr;  // overridden for 1-bit images
    write.params->BitsPerSample = 8;
    const std::string bytes = EncodeJ2k(write, bits, format);
    ASSERT_FALSE(write.aborting);
    // The writer rewrites the caller's params to what it actually stored, which is 1 bit of grey.
    EXPECT_EQ(write.params->BitsPerSample, 1);
    EXPECT_EQ(write.params->J2kColorSpace, ioJ2kGrayScale);
    TOpjInfo info;
    ASSERT_TRUE(OpjInfo(bytes, info));
    EXPECT_EQ(info.numcomps, 1);
    EXPECT_EQ(info.prec, 1);
    TJ2kRun read;
    DecodeJ2k(bytes, read);
    ASSERT_FALSE(read.aborting);
    ASSERT_EQ(read.bitmap.PixelFormat(), ibf1Bit);
    int wrong = 0;
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 37; ++x) {
        // Only the 37 real pixels are compared, bit by bit, so the padding bits of byte 4 may
        // differ.
        const int mask = 0x80 >> (x & 7);
        wrong += (bits.ScanLine(y)[x >> 3] & mask) != (read.bitmap.ScanLine(y)[x >> 3] & mask);
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(J2kWrite, OptionTextHasTheRateWithADecimalPoint) {
  struct TCase {
    double rate;
    TIEJ2kProgression prg;
    const char* text;
  };
  // The rate always has a digit after the point: 1.0 is written rather than 1, and 0.00001 rather
  // than an exponent.
  const TCase cases[] = {{0.5, ioJ2kLRCP, "rate=0.5 prg=lrcp"}, {1.0, ioJ2kLRCP, "rate=1.0 prg=lrcp"},
                         {0.1, ioJ2kRLCP, "rate=0.1 prg=rlcp"}, {0.00001, ioJ2kLRCP, "rate=0.00001 prg=lrcp"},
                         {2.0, ioJ2kRLCP, "rate=2.0 prg=rlcp"},  {0.0, ioJ2kLRCP, "rate=0.0 prg=lrcp"}};
  for (const TCase& c : cases) EXPECT_EQ(J2kOptionText(c.rate, c.prg), c.text);
  // A decimal-comma locale must not leak into the text.
  const std::string old = std::setlocale(LC_ALL, nullptr);
  // If neither decimal-comma locale exists, the check runs under the saved locale and only the
  // message tells the two cases apart.
  const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr || std::setlocale(LC_ALL, "fr_FR.UTF-8") != nullptr;
  const std::string text = J2kOptionText(0.25, ioJ2kLRCP);
  // The locale is restored before the assertion, so a failure cannot leave the process in the
  // changed locale.
  std::setlocale(LC_ALL, old.c_str());
  EXPECT_EQ(text, "rate=0.25 prg=lrcp") << (comma ? "under a decimal-comma locale" : "no decimal-comma locale installed");
}

TEST(J2kWrite, OptionParsingGivesEncoderSettings) {
  struct TCase {
    const char* text;
    bool ok;
    double ratio;
    TIEJ2kProgression prg;
  };
  // Rates below 1 give the ratio 1 / rate (0.5 gives 2, 0.1 gives 10); rates of 1 or more, 0 and
  // negative rates give ratio 0, and a comma decimal, an unknown progression or an unknown key are
  // rejected.
  const TCase cases[] = {
      {"rate=0.5 prg=lrcp", true, 2.0, ioJ2kLRCP}, {"rate=0.1 prg=rlcp", true, 10.0, ioJ2kRLCP},
      {"rate=1.0 prg=lrcp", true, 0.0, ioJ2kLRCP}, {"rate=4.0 prg=lrcp", true, 0.0, ioJ2kLRCP},
      {"rate=0.0 prg=rlcp", true, 0.0, ioJ2kRLCP}, {"rate=-3.0 prg=lrcp", true, 0.0, ioJ2kLRCP},
      {"rate=0,5 prg=lrcp", false, 0, ioJ2kLRCP},  {"rate=0.5 prg=cprl", false, 0, ioJ2kLRCP},
      {"mode=real", false, 0, ioJ2kLRCP},
  };
  for (const TCase& c : cases) {
    TJ2kEncodeOptions o;
    EXPECT_EQ(ParseJ2kOptions(c.text, o), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_DOUBLE_EQ(o.Ratio, c.ratio) << c.text;
    EXPECT_EQ(o.Progression, c.prg) << c.text;
  }
}

// The progression order byte of the COD marker (0 LRCP, 1 RLCP).
int CodProgression(const std::string& bytes) {
  // The loop finds the first FF 52 (COD) marker; byte 5 lies after the marker, its two length
  // bytes and Scod, and i + 6 < size keeps that index inside the string.
  for (size_t i = 0; i + 6 < bytes.size(); ++i)
    if (static_cast<uint8_t>(bytes[i]) == 0xFF && static_cast<uint8_t>(bytes[i + 1]) == 0x52) return bytes[i + 5];
  return -1;
}

TEST(J2kWrite, RateAndProgressionReachTheCodeStream) {
  TIEBitmap source;
  FillPattern(source, 128, 96);
  // XOR noise defeats prediction, so the lossless size stays close to the raw size.
  for (int y = 0; y < 96; ++y)  // noise, so lossless output is large
    for (int x = 0; x < 128 * 3; ++x) source.ScanLine(y)[x] ^= static_cast<uint8_t>((x * 7919 + y * 104729) >> 3);
  // The raw size is 128 * 96 * 3 = 36864 bytes.
  const int64_t raw = 128 * 96 * 3;
  TJ2kRun lossless;
  const std::string full = EncodeJ2k(lossless, source, ioJ2kFormatJ2K);
  TJ2kRun lossy;
  lossy.params->J2kRate = 0.1;
  lossy.params->J2kProgression = ioJ2kRLCP;
  const std::string small = EncodeJ2k(lossy, source, ioJ2kFormatJ2K);
  ASSERT_FALSE(lossless.aborting);
  ASSERT_FALSE(lossy.aborting);
  EXPECT_GT(static_cast<int64_t>(full.size()), raw / 3);
  // Rate 0.1 allows at most 36864 / 10 = 3686 bytes of data, plus 512 bytes for headers.
  EXPECT_LE(static_cast<int64_t>(small.size()), raw / 10 + 512);  // the ratio plus headers
  EXPECT_EQ(CodProgression(full), 0);
  EXPECT_EQ(CodProgression(small), 1);
  // A code stream starts with SOC (FF 4F) followed directly by SIZ (FF 51).
  EXPECT_EQ(full.substr(0, 4), std::string("\xFF\x4F\xFF\x51", 4));
  TJ2kRun jp2;
  // Bytes 4..11 of a JP2 file are the signature box's type and its fixed contents; bytes 0..3 hold
  // the box length.
  EXPECT_EQ(EncodeJ2k(jp2, source, ioJ2kFormatJP2).substr(4, 8), std::string("jP  \r\n\x87\n", 8));
}

TEST(J2kWrite, TinyImagesAndRefusedFormats) {
  // Sides 1 to 3 must still encode as JP2 and read back at the same width.
  for (int side : {1, 2, 3}) {
    TIEBitmap tiny;
    FillPattern(tiny, side, side);
    TJ2kRun run;
    const std::string bytes = EncodeJ2k(run, tiny, ioJ2kFormatJP2);
    ASSERT_FALSE(run.aborting) << side;
    TJ2kRun read;
    DecodeJ2k(bytes, read);
    EXPECT_FALSE(read.aborting);
    EXPECT_EQ(read.bitmap.Width(), side);
  }
  TIEBitmap grey;
  // An 8-bit grey bitmap is refused: the write sets the abort flag and produces no bytes.
  grey.Allocate(4, 4, ibf8Gray);
  TJ2kRun run;
  const std::string none = EncodeJ2k(run, grey, ioJ2kFormatJ2K);
  EXPECT_TRUE(run.aborting);
  EXPECT_TRUE(none.empty());
}

}  // namespace
