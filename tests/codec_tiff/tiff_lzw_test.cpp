// LZW pages once the application's coder is installed: written with Predictor 2, sorted
// directory, read back by us and by libtiff with the same pixels.
#include <gtest/gtest.h>

#include "codecs/lzw/tiff_lzw.h"
#include "image/ie_bitmap.h"
#include "io/io_params.h"
#include "tests/codec_tiff/tiff_test_util.h"

namespace {

TEST(TiffLzw, WrittenPagesPassTiffinfoAndReadTheSameInLibtiff) {
  if (!HaveTool("tiffinfo") || !HaveTool("tifftopnm")) GTEST_SKIP() << "libtiff-tools missing";
  // Keeps the LZW coders installed in the default slots until the end of this test.
  LzwSlots slots;
  TempDir dir;
  TIEBitmap bmp;
  bmp.Allocate(173, 61, ibf24RGB);
  // Per-channel ramps plus a product term give the coder both regular runs and irregular values.
  for (int y = 0; y < 61; ++y)
    for (int x = 0; x < 173; ++x) {
      uint8_t* p = bmp.ScanLine(y) + 3 * x;
      p[0] = static_cast<uint8_t>(x * 3);
      p[1] = static_cast<uint8_t>(y * 4 + (x & 7));
      p[2] = static_cast<uint8_t>((x * y) >> 3);
    }
  TIOParamsVals p(nullptr);
  p.TiffCompression = ioTiffLZW;
  p.DpiX = p.DpiY = 150;
  bool aborting = false;
  const std::string bytes = WriteTiffBytes(bmp, p, &aborting);
  ASSERT_FALSE(aborting);
  const std::string file = dir.Path("lzw.tif"), log = dir.Path("info.txt"), ref = dir.Path("lzw.pnm");
  SaveBytes(file, bytes);
  ASSERT_EQ(RunTool("tiffinfo -D '" + file + "' > '" + log + "' 2>&1"), 0);
  const std::string info = FileBytes(log);
  // tiffinfo must name LZW and report horizontal differencing, that is Predictor 2 on the pages
  // our writer makes.
  EXPECT_NE(info.find("LZW"), std::string::npos) << info.substr(0, 400);
  EXPECT_NE(info.find("Predictor: horizontal differencing"), std::string::npos) << info.substr(0, 400);
  EXPECT_EQ(info.find("arning"), std::string::npos) << info.substr(0, 400);
  EXPECT_EQ(info.find("rror"), std::string::npos) << info.substr(0, 400);
  const TiffRead back = ReadTiffBytes(bytes);
  ASSERT_FALSE(back.Aborting) << back.Reason;
  int64_t diff = 0;
  for (int y = 0; y < 61; ++y)
    for (int x = 0; x < 173; ++x) {
      const TIERGB a = bmp.GetPixelRGB(x, y), b = back.Pixel(x, y);
      diff += a.r != b.r || a.g != b.g || a.b != b.b;
    }
  EXPECT_EQ(diff, 0);
  ASSERT_EQ(RunTool("tifftopnm '" + file + "' > '" + ref + "' 2>/dev/null"), 0);
  EXPECT_EQ(CountDifferences(*back.Bitmap, ReadPnm(ref)), 0);
}

TEST(TiffLzw, LibtiffLzwPagesWithAndWithoutPredictorReadExactly) {
  if (!HaveTool("tiffcp")) GTEST_SKIP() << "libtiff-tools missing";
  LzwSlots slots;
  TempDir dir;
  TIEBitmap bmp;
  bmp.Allocate(211, 53, ibf24RGB);
  for (int y = 0; y < 53; ++y)
    for (int x = 0; x < 211; ++x) {
      uint8_t* p = bmp.ScanLine(y) + 3 * x;
      p[0] = static_cast<uint8_t>(x + y);
      p[1] = static_cast<uint8_t>((x / 7) * 9);
      p[2] = static_cast<uint8_t>(y * 5);
    }
  TIOParamsVals p(nullptr);
  // The source is written uncompressed, so the LZW coding read back comes only from tiffcp.
  p.TiffCompression = ioTiffUncompressed;
  bool aborting = false;
  SaveBytes(dir.Path("plain.tif"), WriteTiffBytes(bmp, p, &aborting));
  ASSERT_FALSE(aborting);
  for (const char* mode : {"lzw", "lzw:2"}) {
    SCOPED_TRACE(mode);
    // mode[3] is ':' in "lzw:2" and the terminating zero in "lzw", which gives the two outputs
    // different names.
    const std::string out = dir.Path(std::string("libtiff-") + (mode[3] ? "pred" : "plain") + ".tif");
    // -r 7 splits the 53 rows into 8 strips, so the reader must handle one LZW stream per strip.
    ASSERT_EQ(RunTool(std::string("tiffcp -r 7 -c ") + mode + " '" + dir.Path("plain.tif") + "' '" + out + "'"), 0);
    const TiffRead back = ReadTiffBytes(FileBytes(out));
    ASSERT_FALSE(back.Aborting) << back.Reason;
    // The page must also be reported as LZW in the params, not only decode correctly.
    EXPECT_EQ(back.Params->TiffCompression, ioTiffLZW);
    int64_t diff = 0;
    for (int y = 0; y < 53; ++y)
      for (int x = 0; x < 211; ++x) {
        const TIERGB a = bmp.GetPixelRGB(x, y), b = back.Pixel(x, y);
        diff += a.r != b.r || a.g != b.g || a.b != b.b;
      }
    EXPECT_EQ(diff, 0);
  }
}

}  // namespace
