// GIF through the I/O component: with and without the LZW coders installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "codecs/gif/gif_install.h"
#include "codecs/lzw/lzw_install.h"
#include "image/ie_bitmap.h"
#include "io/format_registry.h"
#include "io/image_io.h"
#include "platform/stream.h"
#include "tests/codec_gif/gif_test_util.h"
#include "tests/common/test_util.h"

namespace {

// Each test starts with the GIF codec installed and its own temporary directory. guard_ is a
// member, so it lives exactly as long as the test that changes the LZW slots.
class GifIO : public testing::Test {
 protected:
  void SetUp() override {
    IEInstallGIFCodec();
    dir_ = MakeTempDir("gifio");
  }
  // Two frames; the second has a transparent index.
  std::string TwoFrames() {
    // Flags 0x81 give a global table of 2^(1+1) = 4 entries and background index 1. The second
    // frame is 5 x 6 with delay 4 and transparent index 3, which the tests below check.
    TGifBuilder b;
    b.Header("GIF89a", 8, 8, 0x81, 1).Table(PatternTable(4, 9));
    b.Descriptor(0, 0, 8, 8, 0).Pixels(8, 8, 2, PatternIndices(8, 8, 4, 1));
    b.Control(0x01, 4, 3).Descriptor(0, 0, 5, 6, 0).Pixels(5, 6, 2, PatternIndices(5, 6, 4, 2)).Trailer();
    const std::string path = dir_ + "/two.gif";
    SaveFile(path, b.bytes);
    return path;
  }
  TLzwSlotsGuard guard_;
  std::string dir_;
};

TEST_F(GifIO, WithoutTheCodersGifIsNeitherReadNorOffered) {
  // Both coder slots are cleared; the refresh below makes the registry entry see that.
  DefaultGifLzwDecompress = nullptr;
  DefaultGifLzwCompress = nullptr;
  RefreshGIFEntry();
  // The format stays registered even with no coders; only its reader and writer are null.
  const TIEFormatEntry* e = FindFormatByType(ftGIF);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Reader, nullptr);
  EXPECT_EQ(e->Writer, nullptr);
  const std::string path = TwoFrames();
  TIEBitmap target;
  ZIzaraRuDO io;
  io.SetAttachedIEBitmap(&target);
  io.LoadFromFileGIF(path);
  EXPECT_TRUE(io.Aborting());
  // Counting needs no coder.
  EXPECT_EQ(io.ImageCountGIF(path), 2);
}

TEST_F(GifIO, WithTheCodersFilesLoadSaveAndCount) {
  // Installing the coders is enough for the entry to gain a reader and a writer, with no explicit
  // refresh here.
  IEInstallLzwCoders();
  const TIEFormatEntry* e = FindFormatByType(ftGIF);
  ASSERT_NE(e, nullptr);
  EXPECT_NE(e->Reader, nullptr);
  EXPECT_NE(e->Writer, nullptr);
  const std::string path = TwoFrames();
  TIEBitmap target;
  ZIzaraRuDO io;
  io.SetAttachedIEBitmap(&target);
  EXPECT_EQ(io.ImageCountGIF(path), 2);
  io.Params().GifImageIndex = 1;
  // Index 1 loads the second frame, and the call returns the file's frame count, 2.
  EXPECT_EQ(io.LoadFromFileGIF(path), 2);
  ASSERT_FALSE(io.Aborting());
  EXPECT_EQ(target.Width(), 5);
  EXPECT_EQ(io.Params().GifDelay, 4);
  ASSERT_TRUE(target.HasAlphaChannel());
  const auto idx = PatternIndices(5, 6, 4, 2);
  const auto table = PatternTable(4, 9);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 5; ++x) {
      const uint8_t i = idx[static_cast<size_t>(y) * 5 + x];
      EXPECT_EQ(target.GetPixelRGB(x, y), table[i]);
      EXPECT_EQ(target.AlphaChannel()->ScanLine(y)[x], i == 3 ? 0 : 255);
    }

  // Saved by name and read back by content.
  io.Params().BitsPerSample = 8;
  // The format is chosen from the .gif extension; the read below chooses it from the content.
  io.SaveToFile(dir_ + "/saved.gif");
  ASSERT_FALSE(io.Aborting());
  TIEBitmap back;
  ZIzaraRuDO io2;
  io2.SetAttachedIEBitmap(&back);
  TMemoryStream ms;
  ms.LoadFromFile(dir_ + "/saved.gif");
  EXPECT_EQ(io2.FindStreamFormat(ms), ftGIF);
  io2.LoadFromStream(ms);
  ASSERT_FALSE(io2.Aborting());
  ASSERT_EQ(back.Width(), 5);
  // The 256-colour quantizer may move a colour by a step or two; the geometry must be exact.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 5; ++x) {
      const TIERGB a = back.GetPixelRGB(x, y), b = target.GetPixelRGB(x, y);
      // A summed channel difference of at most 6 allows, for example, two steps in each of the
      // three channels.
      EXPECT_LE(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 6) << x << "," << y;
    }
}

}  // namespace
