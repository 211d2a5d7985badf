// The PNG codec through the I/O component: loads by name and by stream, content detection,
// parameter reads, background hand-over, alpha to a stand-alone bitmap, saving.
#include <gtest/gtest.h>

#include <cstring>

#include "codecs/png/png_install.h"
#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "io/image_io.h"
#include "platform/color.h"
#include "platform/stream.h"
#include "tests/codec_png/png_test_util.h"
#include "tests/common/test_util.h"

namespace {

class PngIO : public testing::Test {
 protected:
  // Each test registers the PNG codec first, so the I/O object can find it by name and by content.
  void SetUp() override { IEInstallPNGCodec(); }
};

TEST_F(PngIO, LoadsByNameAndByStreamWithAlphaOnAStandAloneBitmap) {
  const std::string path = TestDataPath("pngsuite/basn6a08.png");
  auto direct = DecodePng(ReadFileBytes(path));
  TIEBitmap target;
  ZIzaraRuDO io;
  io.SetAttachedIEBitmap(&target);
  io.LoadFromFile(path);
  ASSERT_FALSE(io.Aborting());
  EXPECT_EQ(io.Params().FileType, ftPNG);
  ASSERT_EQ(target.Width(), 32);
  ASSERT_TRUE(target.HasAlphaChannel());
  // The alpha plane is indexed row first, while AlphaAt takes x then y; both name pixel (7, 5).
  EXPECT_EQ(target.AlphaChannel()->ScanLine(5)[7], direct->AlphaAt(7, 5));
  // 96 bytes is one row of 32 pixels at 3 bytes each.
  EXPECT_EQ(std::memcmp(target.ScanLine(9), direct->Bitmap.ScanLine(9), 96), 0);

  TMemoryStream ms;
  ms.LoadFromFile(TestDataPath("pngsuite/basn2c08.png"));
  // Detection must leave the stream where it started, or the load that follows would miss the
  // signature.
  EXPECT_EQ(io.FindStreamFormat(ms), ftPNG);
  EXPECT_EQ(ms.Position(), 0);
  io.LoadFromStream(ms);
  ASSERT_FALSE(io.Aborting());
  EXPECT_EQ(io.Params().SamplesPerPixel, 3);
  // A full load leaves the stream at its end.
  EXPECT_EQ(ms.Position(), ms.Size());
}

TEST_F(PngIO, ParameterReadsTakeTheBackgroundFromTheFile) {
  ZIzaraRuDO io;
  io.ParamsFromFile(TestDataPath("pngsuite/ftbrn2c08.png"));
  EXPECT_EQ(io.Params().FileType, ftPNG);
  EXPECT_EQ(io.Params().PngBackground, CreateRGB(255, 0, 0));
  EXPECT_EQ(io.Params().Width, 32);
  // A truncated file fails the parameter read.
  const std::string dir = MakeTempDir("pngio");
  // 20 bytes hold the signature, the IHDR length and type and only the width, so the header cannot
  // be read and the file type falls back to ftUnknown.
  WriteFileBytes(dir + "/cut.png", ReadFileBytes(TestDataPath("pngsuite/basn2c08.png")).substr(0, 20));
  io.ParamsFromFile(dir + "/cut.png");
  EXPECT_EQ(io.Params().FileType, ftUnknown);
}

TEST_F(PngIO, LoadersPassTheBackgroundThroughTheParameters) {
  TIEBitmap target;
  ZIzaraRuDO io;
  io.SetAttachedIEBitmap(&target);
  // The background set on the I/O object reaches the reader as PngBackground; basn2c08 has no bKGD
  // to replace it.
  io.SetBackground(RGBColor(10, 20, 30));
  io.LoadFromFile(TestDataPath("pngsuite/basn2c08.png"));
  EXPECT_EQ(io.Params().PngBackground, CreateRGB(10, 20, 30));
  EXPECT_EQ(io.Background(), RGBColor(10, 20, 30));
}

TEST_F(PngIO, SavesAndLoadsBackWithAlpha) {
  const std::string dir = MakeTempDir("pngio");
  TIEBitmap source;
  ZIzaraRuDO io;
  io.SetAttachedIEBitmap(&source);
  io.LoadFromFile(TestDataPath("pngsuite/basn6a08.png"));
  ASSERT_TRUE(source.HasAlphaChannel());
  // Asks for interlaced output, so the reader's flag can show that the saved file used it.
  io.Params().PngInterlaced = true;
  io.SaveToFile(dir + "/out.png");
  ASSERT_FALSE(io.Aborting());

  TIEBitmap back;
  ZIzaraRuDO reader;
  reader.SetAttachedIEBitmap(&back);
  reader.LoadFromFile(dir + "/out.png");
  ASSERT_FALSE(reader.Aborting());
  EXPECT_TRUE(reader.Params().PngInterlaced);
  ASSERT_TRUE(back.HasAlphaChannel());
  for (int y = 0; y < 32; ++y) {
    ASSERT_EQ(std::memcmp(back.ScanLine(y), source.ScanLine(y), 96), 0) << y;
    // Alpha rows hold one byte per pixel, 32 bytes here.
    ASSERT_EQ(std::memcmp(back.AlphaChannel()->ScanLine(y), source.AlphaChannel()->ScanLine(y), 32), 0) << y;
  }
}

TEST_F(PngIO, ABrokenFileSetsAborting) {
  const std::string dir = MakeTempDir("pngio");
  const std::string bytes = ReadFileBytes(TestDataPath("pngsuite/basn2c08.png"));
  WriteFileBytes(dir + "/half.png", bytes.substr(0, bytes.size() / 2));
  TIEBitmap target;
  ZIzaraRuDO io;
  io.SetAttachedIEBitmap(&target);
  io.LoadFromFile(dir + "/half.png");
  EXPECT_TRUE(io.Aborting());
  // The header was read before the cut, so the bitmap keeps its size.
  EXPECT_EQ(target.Width(), 32);  // the part read is kept
}

}  // namespace
