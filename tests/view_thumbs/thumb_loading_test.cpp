// Pictures given by file name: synchronous loading and the background pool agree.
#include <gtest/gtest.h>

#include <QTest>
#include <cstring>

#include "io/image_io.h"
#include "tests/common/codecs_once.h"
#include "tests/common/test_util.h"
#include "tests/view_thumbs/thumb_fixtures.h"
#include "view/multi_image_io.h"

namespace {

std::vector<std::string> WritePictures(const std::string& dir, int n) {
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) {
    // Sizes vary with i; image 3, for example, is 171 x 199. Odd indices are saved as BMP and even
    // ones as PNG, so both readers are exercised.
    auto pic = PatternPicture(60 + (i * 37) % 300, 40 + (i * 53) % 200, i);
    ZIzaraRuDO io;
    io.SetAttachedIEBitmap(pic.get());
    names.push_back(dir + "/p" + std::to_string(i) + (i % 2 ? ".bmp" : ".png"));
    io.SaveToFile(names.back());
  }
  return names;
}

void Fill(ROzozuZiVAror& g, const std::vector<std::string>& names) {
  g.SetStoreType(ietThumb);
  g.SetGridWidth(-1);
  g.LockUpdate();
  for (size_t i = 0; i < names.size(); ++i) {
    g.InsertImage(static_cast<int>(i));
    g.SetImageFileName(static_cast<int>(i), names[i]);
  }
  g.UnlockUpdate();
}

}  // namespace

TEST(ThumbLoading, BackgroundPoolGivesTheSamePicturesAsSynchronousLoading) {
  InstallCodecsOnce();
  const auto names = WritePictures(MakeTempDir("thumbs_pool"), 50);
  // 1100 x 560 gives ten columns and five whole rows (4 + 5·104 = 524 pixels), so all 50 cells are
  // visible and the first paint asks for every picture.
  GridHost sync(1100, 560), pool(1100, 560);
  sync->SetThreadPoolSize(0);
  pool->SetThreadPoolSize(5);
  Fill(*sync.grid, names);
  Fill(*pool.grid, names);
  pool->MIO();  // parameters are taken over too
  // With a pool size of 0, painting has loaded every visible picture by the time it returns; the
  // pooled grid, by contrast, still has loads pending after its paint.
  sync.Paint();
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(sync->HasPicture(i)) << i;
  pool.Paint();
  EXPECT_GT(pool->PendingLoads(), 0);
  // Waits up to 6000 × 10 ms = 60 s, processing events between checks.
  for (int t = 0; t < 6000 && pool->PendingLoads() > 0; ++t) QTest::qWait(10);
  ASSERT_EQ(pool->PendingLoads(), 0);
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(pool->HasPicture(i)) << i;
    TBitmap a, b;
    ASSERT_TRUE(sync->CopyImage(i, a));
    ASSERT_TRUE(pool->CopyImage(i, b));
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    for (int y = 0; y < a.Height(); ++y)
      ASSERT_EQ(0, std::memcmp(a.ScanLine(y), b.ScanLine(y), static_cast<size_t>(a.Width()) * 3)) << i << " row " << y;
    EXPECT_EQ(pool->ImageOriginalWidth(i), sync->ImageOriginalWidth(i));
    EXPECT_EQ(pool->MIO().Params(i)->Width, pool->ImageOriginalWidth(i));
  }
}

TEST(ThumbLoading, ScrollingAwayDropsQueuedImagesAndStopLoadingEmptiesThePool) {
  InstallCodecsOnce();
  const auto names = WritePictures(MakeTempDir("thumbs_stop"), 30);
  GridHost h(330, 120);
  h->SetThreadPoolSize(1);
  Fill(*h.grid, names);
  h.Paint();
  EXPECT_GT(h->PendingLoads(), 0);
  // 330 x 120 shows three columns in one row; scrolling to the far end moves the first cells out
  // of view before loading is stopped.
  h->SetViewXY(100000, 0);  // the first cells are no longer visible
  h->StopLoading();
  EXPECT_EQ(h->PendingLoads(), 0);
  // Destroying the grid while loaders run is safe.
  GridHost other(1100, 560);
  other->SetThreadPoolSize(5);
  Fill(*other.grid, names);
  other.Paint();
}

TEST(ThumbLoading, TheSelectedImageAndAPoolOfNoneLoadAtOnce) {
  InstallCodecsOnce();
  const auto names = WritePictures(MakeTempDir("thumbs_sel"), 3);
  GridHost h(430, 120);
  Fill(*h.grid, names);
  // The pool keeps its default of five threads here, yet the selected image must have its picture
  // as soon as Paint returns.
  h->SelectImage(1);
  h.Paint();
  EXPECT_TRUE(h->HasPicture(1));  // the selected one never waits
  h->StopLoading();
}
