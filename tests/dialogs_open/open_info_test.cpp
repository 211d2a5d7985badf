// The information texts: size line, colour line, resolution line, file and memory sizes,
// format description.
#include <gtest/gtest.h>

#include "dialogs/open_info.h"
#include "dialogs/word_table.h"
#include "io/image_io.h"

namespace {

// Set fills the fields PreviewInfoText reads. p refers to io's parameters, so edits through p are
// what the function sees.
struct Info : ::testing::Test {
  ZIzaraRuDO io;
  // Declared after io, so it binds only once io is constructed.
  TIOParamsVals& p = io.Params();
  void Set(TIEFileType type, int w, int h, int s, int b) {
    p.FileType = type;
    p.Width = w;
    p.Height = h;
    p.SamplesPerPixel = s;
    p.BitsPerSample = b;
  }
};

}  // namespace

TEST_F(Info, GifOfTwelveFramesAndTwentyFourBits) {
  Set(ftGIF, 640, 480, 3, 8);
  p.DpiX = 72;
  p.DpiY = 96;
  // The arguments are the file size in bytes, the frame count and the language. The file size is
  // 58500 div 1024 = 57 Kb, and memory is 640*480*3 = 921600 bytes = 900 Kb per frame, times 12
  // frames = 10800 Kb.
  const TIEPreviewInfo i = PreviewInfoText(p, 58500, 12, msEnglish);
  EXPECT_EQ(i.PicLabel1, "640 x 480 pixel , 12 frames");
  EXPECT_EQ(i.PicLabel2, "16777216 Colors (24 bit)");
  EXPECT_EQ(i.PicLabel3, "72 x 96 dpi");
  EXPECT_EQ(i.InfoLabel2, "File: 57 Kb   Mem: 10800 Kb");
}

TEST_F(Info, OneFrameFileAndMemoryExample) {
  Set(ftBMP, 640, 480, 3, 8);
  const TIEPreviewInfo i = PreviewInfoText(p, 58500, 1, msEnglish);
  EXPECT_EQ(i.PicLabel1, "640 x 480 pixel");
  EXPECT_EQ(i.InfoLabel2, "File: 57 Kb   Mem: 900 Kb");
  EXPECT_EQ(i.InfoLabel1, p.FormatDescription());
  EXPECT_EQ(i.InfoLabel1.rfind("Windows Bitmap (BMP)", 0), 0u);
}

TEST_F(Info, OneBitPicture) {
  Set(ftBMP, 33, 10, 1, 1);
  const TIEPreviewInfo i = PreviewInfoText(p, 100, 1, msEnglish);
  EXPECT_EQ(i.PicLabel2, "2 Colors (1 bit)");
  // 10 rows of ((33 + 31) div 32) * 4 = 8 bytes.
  EXPECT_EQ(i.InfoLabel2, "File: 100 bytes   Mem: 80 bytes");
  // Here a 1-bit row of 33 pixels takes 8 bytes, giving 80 bytes in all.
  EXPECT_EQ(PictureMemory(33, 10, 1, 1, 1), 80);
  // At 24 bits, 33*3 = 99 bytes per row is padded to 100, so 10 rows give 1000 bytes.
  EXPECT_EQ(PictureMemory(33, 10, 1, 1, 8), 10 * 100);  // every other depth counts 24 bits
}

TEST_F(Info, JpegReportsItsOriginalSizeAndCmykThirtyTwoBits) {
  Set(ftJPEG, 200, 150, 4, 8);
  p.JpegOriginalWidth = 1600;
  p.JpegOriginalHeight = 1200;
  // The size line and memory use the original 1600 x 1200 rather than Width/Height: 1600*1200*3 =
  // 5760000 bytes = 5625 Kb. The file size 300000 div 1024 truncates to 292.
  const TIEPreviewInfo i = PreviewInfoText(p, 300000, 1, msEnglish);
  EXPECT_EQ(i.PicLabel1, "1600 x 1200 pixel");
  EXPECT_EQ(i.PicLabel2, "16777216 Colors (32 bit)");
  EXPECT_EQ(i.InfoLabel2, "File: 292 Kb   Mem: 5625 Kb");
}

TEST(InfoPieces, FileSizeBoundaryAndColourCounts) {
  // At exactly 1024 the text switches from bytes to Kb.
  EXPECT_EQ(ByteSizeText(1024), "1 Kb");
  EXPECT_EQ(ByteSizeText(1023), "1023 bytes");
  EXPECT_EQ(ByteSizeText(0), "0 bytes");
  // Depths up to 24 bits are printed in full; 32 bits and above appear as a power of two. For
  // example, 2*16 gives "2^32" and 3*8 gives "16777216".
  EXPECT_EQ(ColourCountText(3, 16), "2^48");
  EXPECT_EQ(ColourCountText(1, 8), "256");
  EXPECT_EQ(ColourCountText(1, 16), "65536");
  EXPECT_EQ(ColourCountText(3, 8), "16777216");
  EXPECT_EQ(ColourCountText(4, 16), "2^64");
  EXPECT_EQ(ColourCountText(2, 16), "2^32");
}

TEST(InfoPieces, ColourWordFollowsTheLanguage) {
  ZIzaraRuDO io;
  io.Params().FileType = ftBMP;
  // The test requires entry 58 of the word table in German to be the word the colour line uses,
  // and it must differ from the English text.
  const std::string german = GetWord(58, msGerman);
  ASSERT_FALSE(german.empty());
  ASSERT_NE(german, "Colors");
  EXPECT_EQ(PreviewInfoText(io.Params(), 1, 1, msGerman).PicLabel2, "16777216 " + german + " (24 bit)");
}
