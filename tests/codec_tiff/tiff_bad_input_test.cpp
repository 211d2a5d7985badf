// Bad input on the newer paths (BigTIFF, Deflate, JPEG, deep and float samples, separate
// planes): truncated files, lying headers, damaged data and refused codings end with Aborting
// and a reason, keep the rows decoded before the fault, and never crash.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tiff_test_util.h"

namespace {

constexpr int kW = 40, kH = 32;

std::string Rgb8() {
  std::string s(static_cast<size_t>(kW) * kH * 3, '\0');
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>((i * 7) ^ (i / 97));
  return s;
}

std::string Fixture(TempDir& dir, const std::string& args, const std::string& samples) {
  const std::string path = dir.Path("fixture.tif");
  EXPECT_TRUE(LibtiffWrite(path, "w=" + std::to_string(kW) + " h=" + std::to_string(kH) + " " + args, samples));
  return FileBytes(path);
}

TEST(TiffBadInput, TruncatedFilesAbort) {
  if (FixtureTool().empty()) GTEST_SKIP() << "libtiff development files missing";
  TempDir dir;
  const std::string rgb = Rgb8();
  std::string grey16(static_cast<size_t>(kW) * kH * 2, '\0');
  for (size_t i = 0; i < grey16.size(); ++i) grey16[i] = static_cast<char>(i * 13);
  std::string floats(static_cast<size_t>(kW) * kH * 4, '\0');
  for (size_t i = 0; i < floats.size(); i += 4) {
    const float f = static_cast<float>(i % 400) / 400.0f;
    std::memcpy(&floats[i], &f, 4);
  }
  struct Case {
    const char* args;
    std::string samples;
  } cases[] = {
      {"spp=3 bps=8 photo=2 comp=8 pred=2", rgb},
      {"spp=3 bps=8 photo=2 comp=8 big=1", rgb},
      {"spp=3 bps=8 photo=6 comp=7 subs=2,2", rgb},
      {"spp=3 bps=8 photo=2 comp=7 tile=16,16", rgb},
      {"spp=1 bps=16 photo=1 comp=8 pred=2 rps=4", grey16},
      {"spp=1 bps=32 fmt=3 photo=1 comp=8 pred=3", floats},
      {"spp=3 bps=8 photo=2 planar=2 comp=8", rgb},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // libtiff writes the pixel data first and the directory last, so every cut loses the
    // directory or its values (cut pixel data: see the damaged-data test below).
    const std::string whole = Fixture(dir, c.args, c.samples);
    const TiffRead full = ReadTiffBytes(whole);
    ASSERT_FALSE(full.Aborting) << full.Reason;
    for (int percent : {5, 30, 60, 90}) {
      SCOPED_TRACE(percent);
      const std::string cut = whole.substr(0, whole.size() * static_cast<size_t>(percent) / 100);
      const TiffRead r = ReadTiffBytes(cut);
      EXPECT_TRUE(r.Aborting);
      EXPECT_FALSE(r.Reason.empty());
    }
  }
}

TEST(TiffBadInput, LyingHeadersAreRefusedBeforeAllocating) {
  // A BigTIFF header whose offset size is not 8; one whose first directory lies past the end;
  // one whose entry count cannot fit the file.
  const std::string bigBadSize("II+\0\x04\0\0\0\x10\0\0\0\0\0\0\0", 16);
  const std::string bigFarIfd("II+\0\x08\0\0\0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 16);
  std::string bigHugeCount("II+\0\x08\0\0\0\x10\0\0\0\0\0\0\0", 16);
  bigHugeCount += std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x0F", 8) + std::string(64, '\0');
  for (const std::string& file : {bigBadSize, bigFarIfd, bigHugeCount}) {
    const TiffRead r = ReadTiffBytes(file);
    EXPECT_TRUE(r.Aborting);
    EXPECT_FALSE(r.Bitmap->HasStorage());
  }
  // Deflate page declaring 60000 x 60000 RGB in a few bytes: more than any Deflate stream of
  // that size can hold.
  const std::string bomb = OneStripTiff(60000, 60000, 3, 8, 2, std::string(64, 'x'), {}, true, 8);
  const TiffRead r = ReadTiffBytes(bomb);
  EXPECT_TRUE(r.Aborting);
  EXPECT_FALSE(r.Bitmap->HasStorage());
}

TEST(TiffBadInput, RefusedCodingsNameWhatWasRefused) {
  struct Case {
    uint32_t compression, photometric, spp, bps, format, predictor;
    const char* reason;
  } cases[] = {
      {34925, 2, 3, 8, 1, 1, "TIFF: LZMA compression is not supported"},
      {50000, 2, 3, 8, 1, 1, "TIFF: ZSTD compression is not supported"},
      {50001, 2, 3, 8, 1, 1, "TIFF: WebP compression is not supported"},
      {34676, 32845, 3, 8, 1, 1, "TIFF: LogLuv pages are not supported"},
      {8, 1, 1, 8, 1, 3, "TIFF: floating-point predictor on samples that are not 16, 32 or 64-bit floats"},
      {8, 1, 1, 4, 1, 2, "TIFF: horizontal differencing of samples of this depth is not supported"},
      {1, 1, 1, 24, 3, 1, "TIFF: floating-point samples of this depth are not supported"},
      {1, 6, 3, 16, 1, 1, "TIFF: YCbCr pages other than 8-bit contiguous without a predictor are not supported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const std::string file = OneStripTiff(4, 4, c.spp, c.bps, c.photometric, std::string(256, '\0'),
                                          {Short(339, std::vector<uint32_t>(c.spp, c.format)), Short(317, {c.predictor})},
                                          true, c.compression);
    const TiffRead r = ReadTiffBytes(file);
    EXPECT_TRUE(r.Aborting);
    EXPECT_EQ(r.Reason, c.reason);
  }
  // Old-style JPEG strips whose quantisation and Huffman tables sit in tags of their own.
  const TiffRead ojpeg = ReadTiffBytes(OneStripTiff(8, 8, 3, 8, 6, std::string(64, '\0'),
                                                    {Short(512, {1}), Long(519, {8, 8, 8})}, true, 6));
  EXPECT_TRUE(ojpeg.Aborting);
  EXPECT_EQ(ojpeg.Reason, "TIFF: old-style JPEG with tables apart from its strips is not supported");
}

TEST(TiffBadInput, DamagedDeflateAndJpegDataKeepTheRowsBeforeTheDamage) {
  if (FixtureTool().empty()) GTEST_SKIP() << "libtiff development files missing";
  TempDir dir;
  for (const char* args : {"spp=3 bps=8 photo=2 comp=8", "spp=3 bps=8 photo=2 comp=7 quality=100"}) {
    SCOPED_TRACE(args);
    const std::string good = Fixture(dir, args, Rgb8());
    const TiffRead full = ReadTiffBytes(good);
    ASSERT_FALSE(full.Aborting) << full.Reason;
    // libtiff writes the strip from byte 8 up to the directory: its second half becomes an
    // end-of-image marker and zeros, which neither zlib nor libjpeg can take for image data.
    std::string bad = good;
    const size_t ifd = static_cast<uint8_t>(bad[4]) | static_cast<uint8_t>(bad[5]) << 8;
    ASSERT_GT(ifd, 64u);
    const size_t from = 8 + (ifd - 8) / 2;
    bad.replace(from, ifd - from, "\xFF\xD9" + std::string(ifd - from - 2, '\0'));
    const TiffRead r = ReadTiffBytes(bad);
    EXPECT_TRUE(r.Aborting);
    ASSERT_TRUE(r.Bitmap->HasStorage());
    for (int x = 0; x < kW; ++x) {  // the first row decodes as in the good file
      const TIERGB a = r.Pixel(x, 0), b = full.Pixel(x, 0);
      ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << x;
    }
  }
}

}  // namespace
