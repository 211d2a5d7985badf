// DUvezoZuMIO with GIF animations and multi-page TIFF files.
#include <gtest/gtest.h>

#include "codecs/lzw/lzw_install.h"
#include "platform/stream.h"
#include "tests/codec_gif/gif_test_util.h"
#include "tests/common/codecs_once.h"
#include "tests/common/test_util.h"
#include "tests/view_thumbs/thumb_fixtures.h"
#include "view/multi_image_io.h"

namespace {

struct MioFixture : GridHost {
  TLzwSlotsGuard guard;
  MioFixture() : GridHost(400, 150) {
    InstallCodecsOnce();
    IEInstallLzwCoders();
  }
  void LoadGif(const std::string& bytes) {
    TMemoryStream s;
    s.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    s.SetPosition(0);
    grid->MIO().LoadFromStreamGIF(s);
  }
};

}  // namespace

TEST(MultiImageIO, GifFramesWithTheirDelays) {
  MioFixture f;
  std::vector<int> progress;
  f->MIO().OnProgress = [&](void*, int p) { progress.push_back(p); };
  // 0 before any delay: 10 ms; then 20 ms; then 0 keeps 20 ms.
  f.LoadGif(MakeAnimatedGif({{20, 10, 0, 1}, {20, 10, 2, 2}, {20, 10, 0, 3}, {20, 10, 7, 4}}));
  ASSERT_FALSE(f->MIO().Aborting()) << f->MIO().AbortReason();
  ASSERT_EQ(f->ImageCount(), 4);
  EXPECT_EQ(f->ImageDelayTime(0), 10);
  EXPECT_EQ(f->ImageDelayTime(1), 20);
  EXPECT_EQ(f->ImageDelayTime(2), 20);
  EXPECT_EQ(f->ImageDelayTime(3), 70);
  for (int i = 0; i < 4; ++i) {
    TBitmap b;
    ASSERT_TRUE(f->CopyImage(i, b));
    EXPECT_TRUE(SameColor(PixelOf(b, 5, 5), TestGifColor(i + 1))) << i;
    const TIOParamsVals* p = f->MIO().Params(i);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->FileType, ftGIF);
    EXPECT_EQ(p->GifImageIndex, i);
    EXPECT_EQ(p->TiffPageIndex, i);
    EXPECT_TRUE(p->FileName.empty());
  }
  EXPECT_EQ(progress, (std::vector<int>{0, 25, 50, 75}));
  // A zero delay plays at the 10 ms minimum.
  f->SetPlaying(true);
  EXPECT_EQ(f->PlayTimer().Interval(), 10);
  f->SetPlaying(false);
}

TEST(MultiImageIO, OneFrameGifGivesOneImageInsertedAtTheSelection) {
  MioFixture f;
  f->InsertImage(0);
  f->InsertImage(1);
  f->SelectImage(1);
  f.LoadGif(MakeAnimatedGif({{8, 8, 5, 6}}));
  ASSERT_EQ(f->ImageCount(), 3);
  TBitmap b;
  ASSERT_TRUE(f->CopyImage(1, b));
  EXPECT_TRUE(SameColor(PixelOf(b, 1, 1), TestGifColor(6)));
  EXPECT_EQ(f->ImageDelayTime(1), 50);
}

TEST(MultiImageIO, BrokenGifKeepsTheFramesReadSoFar) {
  MioFixture f;
  std::string bytes = MakeAnimatedGif({{30, 30, 1, 1}, {30, 30, 1, 2}, {300, 300, 1, 3}});
  // Cut inside the last frame's image data, far too short for its size: after the two whole
  // frames (without their trailer), the third frame's control block, descriptor and code
  // size, and two bytes.
  const size_t twoFrames = MakeAnimatedGif({{30, 30, 1, 1}, {30, 30, 1, 2}}).size() - 1;
  bytes.resize(twoFrames + 8 + 10 + 1 + 2);
  f.LoadGif(bytes);
  EXPECT_TRUE(f->MIO().Aborting());
  EXPECT_EQ(f->ImageCount(), 2);
  EXPECT_EQ(f->MIO().ParamsCount(), 2);
  // Garbage: nothing at all.
  f->Clear();
  f.LoadGif("GIF89a\x01");
  EXPECT_TRUE(f->MIO().Aborting());
  EXPECT_EQ(f->ImageCount(), 0);
}

TEST(MultiImageIO, TiffPagesEachAHundredMilliseconds) {
  MioFixture f;
  const std::string path = MakeTempDir("mio_tiff") + "/pages.tif";
  WriteBytes(path, MakeTiffPages({10, 20, 30}));
  f->MIO().LoadFromFile(path);
  ASSERT_FALSE(f->MIO().Aborting()) << f->MIO().AbortReason();
  ASSERT_EQ(f->ImageCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(f->ImageDelayTime(i), 100);
    EXPECT_EQ(f->ImageOriginalWidth(i), 10 * (i + 1));
    EXPECT_EQ(f->MIO().Params(i)->FileType, ftTIFF);
    EXPECT_EQ(f->MIO().Params(i)->Width, 10 * (i + 1));
  }
}

TEST(MultiImageIO, UnreadableTiffLeavesNoImage) {
  MioFixture f;
  const std::string dir = MakeTempDir("mio_bad");
  WriteBytes(dir + "/bad.tif", "II*\0\x08\0\0\0\xFF\xFF garbage");
  f->MIO().LoadFromFile(dir + "/bad.tif");
  EXPECT_TRUE(f->MIO().Aborting());
  EXPECT_EQ(f->ImageCount(), 0);
  // Other extensions are not read at all.
  f->MIO().SetAborting(false);
  f->MIO().LoadFromFile(dir + "/bad.png");
  EXPECT_FALSE(f->MIO().Aborting());
  // A missing file is the caller's to handle.
  EXPECT_ANY_THROW(f->MIO().LoadFromFile(dir + "/missing.gif"));
}
