// The codec behind the I/O component: loaders, savers, parameter reads, content detection.
#include <gtest/gtest.h>

#include "codecs/bmp/bmp_install.h"
#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "io/image_io.h"
#include "platform/bitmap.h"
#include "platform/stream.h"
#include "tests/codec_bmp/bmp_test_util.h"
#include "tests/common/stub_view.h"
#include "tests/common/test_util.h"
#include "viewbase/ie_view.h"

namespace {

// SetUp saves whatever BMP codec is installed and installs this one; TearDown puts the saved one
// back, so other tests keep the previous codec.
class BmpIO : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = IEBuiltinCodec(ftBMP);
    IEInstallBMPCodec();
  }
  void TearDown() override { IEInstallBuiltinCodec(ftBMP, saved_); }

 private:
  TIEBuiltinCodec saved_;
};

}  // namespace

TEST_F(BmpIO, LoadsByNameAndByStream) {
  const std::string path = TestDataPath("bmpsuite/g/pal8nonsquare.bmp");
  ZIzaraRuDO io;
  io.LoadFromFile(path);
  ASSERT_FALSE(io.Aborting());
  EXPECT_EQ(io.Params().FileType, ftBMP);
  EXPECT_EQ(io.IEBitmap()->Width(), 127);
  EXPECT_EQ(io.IEBitmap()->Height(), 32);
  // The expected resolutions differ, 72 by 36, so swapping X and Y would fail here.
  EXPECT_EQ(io.Params().DpiX, 72);
  EXPECT_EQ(io.Params().DpiY, 36);
  const TIERGB corner = io.IEBitmap()->GetPixelRGB(5, 5);

  // The same file, read from a memory stream rewound to its start, must be recognized and decode
  // to the same pixel at (5, 5).
  TMemoryStream ms;
  ms.LoadFromFile(path);
  ms.SetPosition(0);
  EXPECT_EQ(io.FindStreamFormat(ms), ftBMP);
  ZIzaraRuDO io2;
  io2.LoadFromStream(ms);
  ASSERT_FALSE(io2.Aborting());
  EXPECT_EQ(io2.IEBitmap()->GetPixelRGB(5, 5), corner);
}

TEST_F(BmpIO, FileLoadsPassTheResolutionToTheViewStreamLoadsDoNot) {
  TStubView view;
  ZIzaraRuDO io;
  io.SetAttachedDovavOd(&view);
  io.LoadFromFileBMP(TestDataPath("bmpsuite/g/pal8nonsquare.bmp"));
  ASSERT_FALSE(io.Aborting());
  EXPECT_EQ(view.DpiX(), 72);
  EXPECT_EQ(view.DpiY(), 36);
  TMemoryStream ms;
  ms.LoadFromFile(TestDataPath("bmpsuite/g/pal1.bmp"));
  ms.SetPosition(0);
  // Set to 96 by 96 beforehand so the check below shows that the stream load left the view's
  // resolution untouched.
  view.SetDpi(96, 96);
  io.LoadFromStreamBMP(ms);
  ASSERT_FALSE(io.Aborting());
  EXPECT_EQ(view.DpiX(), 96);
  EXPECT_EQ(view.GetBitmap()->Width(), 127);
}

TEST_F(BmpIO, SavesAndReloads) {
  const std::string dir = MakeTempDir("bmp-io");
  ZIzaraRuDO io;
  io.LoadFromFile(TestDataPath("bmpsuite/g/rgb24.bmp"));
  ASSERT_FALSE(io.Aborting());
  // Compression 1 with one 8-bit sample gives an 8-bit run-length file, which ParamsFromFile must
  // then report with the same settings.
  io.Params().BmpCompression = 1;
  io.Params().BitsPerSample = 8;
  io.Params().SamplesPerPixel = 1;
  io.SaveToFile(dir + "/out.rle");
  ASSERT_FALSE(io.Aborting());
  ZIzaraRuDO back;
  back.ParamsFromFile(dir + "/out.rle");
  EXPECT_EQ(back.Params().FileType, ftBMP);
  EXPECT_EQ(back.Params().BmpCompression, 1);
  EXPECT_EQ(back.Params().BitsPerSample, 8);
  EXPECT_EQ(back.Params().Width, 127);
  back.LoadFromFile(dir + "/out.rle");
  ASSERT_FALSE(back.Aborting());
  EXPECT_EQ(back.IEBitmap()->Height(), 64);

  TMemoryStream ms;
  // Back at three 8-bit samples the stream save is 24-bit, so every seventh pixel of row 10 must
  // come back equal.
  io.Params().BitsPerSample = 8;
  io.Params().SamplesPerPixel = 3;
  io.SaveToStreamBMP(ms);
  ASSERT_FALSE(io.Aborting());
  ms.SetPosition(0);
  back.LoadFromStream(ms);
  ASSERT_FALSE(back.Aborting());
  for (int x = 0; x < 127; x += 7) EXPECT_EQ(back.IEBitmap()->GetPixelRGB(x, 10), io.IEBitmap()->GetPixelRGB(x, 10));
}

TEST_F(BmpIO, BadFilesSetAbortingThroughTheComponent) {
  // Each bad file must set the abort flag without throwing; shortfile.bmp is left out of the file
  // type check.
  for (const char* name : {"badbitcount.bmp", "reallybig.bmp", "shortfile.bmp", "rletopdown.bmp"}) {
    ZIzaraRuDO io;
    EXPECT_NO_THROW(io.LoadFromFile(TestDataPath(std::string("bmpsuite/b/") + name)));
    EXPECT_TRUE(io.Aborting()) << name;
    io.ParamsFromFile(TestDataPath(std::string("bmpsuite/b/") + name));
    if (std::string(name) != "shortfile.bmp") {
      EXPECT_EQ(io.Params().FileType, ftUnknown) << name;
    }
  }
}
