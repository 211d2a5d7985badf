// The view's picture: clearing, blanking, assigning, the alpha channel, the update lock and
// the I/O component.
#include <gtest/gtest.h>

#include "image/ie_mask.h"
#include "io/image_io.h"
#include "view_fixture.h"

// Clear fills the existing picture with the background and drops the alpha channel, while Blank
// shrinks the picture to 1 by 1 in that colour; a fresh view and a 1 by 1 picture both count as
// empty.
TEST(ViewPicture, ClearBlankAndIsEmpty) {
  ViewHost h(104, 104);
  VOviroZuZadi& v = *h;
  EXPECT_TRUE(v.IsEmpty());
  FillPattern24(*v.GetBitmap(), 30, 20);
  // The alpha channel is created here so that the check after Clear shows Clear removes it.
  v.AlphaChannel();
  EXPECT_FALSE(v.IsEmpty());
  v.SetBackground(clRed);
  v.Clear();
  EXPECT_FALSE(v.HasAlphaChannel());
  // Pixel (29, 19) is the corner of the 30 by 20 fill, so Clear repaints the whole area in the
  // background colour.
  EXPECT_EQ(PixelAt(*v.GetBitmap(), 29, 19), ColourOf(clRed));
  v.Blank();
  EXPECT_EQ(v.GetBitmap()->Width(), 1);
  EXPECT_EQ(v.GetBitmap()->Height(), 1);
  EXPECT_TRUE(v.IsEmpty());
  EXPECT_EQ(PixelAt(*v.GetBitmap(), 0, 0), ColourOf(clRed));
  // Only pictures small in both directions count as empty.
  v.GetBitmap()->SetSize(1, 5);
  EXPECT_FALSE(v.IsEmpty());
}

// The background setter and ImageChanged each fire OnImageChange once, with the view as sender.
TEST(ViewPicture, BackgroundSetterFiresImageChange) {
  ViewHost h(104, 104);
  VOviroZuZadi& v = *h;
  int changes = 0;
  v.OnImageChange = [&](void* sender) {
    EXPECT_EQ(sender, &v);
    ++changes;
  };
  v.SetBackground(clWhite);
  EXPECT_EQ(v.Background(), clWhite);
  EXPECT_EQ(changes, 1);
  v.ImageChanged();
  EXPECT_EQ(changes, 2);
}

TEST(ViewPicture, AlphaChannelFollowsTheBitmap) {
  ViewHost h(104, 104);
  VOviroZuZadi& v = *h;
  v.GetBitmap()->SetSize(10, 8);
  v.Update();
  EXPECT_FALSE(v.HasAlphaChannel());
  // The first call creates an 8-bit mask the size of the bitmap, fully opaque at 255.
  TIEMask* a = v.AlphaChannel();
  ASSERT_TRUE(v.HasAlphaChannel());
  EXPECT_EQ(a->Width(), 10);
  EXPECT_EQ(a->BitCount(), 8);
  EXPECT_EQ(a->GetPixel(9, 7), 255);
  a->Fill(3);
  v.GetBitmap()->SetSize(12, 9);
  v.Update();
  EXPECT_EQ(v.AlphaChannel()->Width(), 12);
  EXPECT_EQ(v.AlphaChannel()->Height(), 9);
  // The value is 255 and not 3, so after a resize and Update the mask is rebuilt rather than kept.
  EXPECT_EQ(v.AlphaChannel()->GetPixel(0, 0), 255);
  auto* mine = new TIEMask;
  mine->AllocateBits(12, 9, 8);
  // The view keeps the given mask itself: AlphaChannel then returns the same pointer.
  v.SetAlphaChannel(mine);
  EXPECT_EQ(v.AlphaChannel(), mine);
  v.RemoveAlphaChannel();
  EXPECT_FALSE(v.HasAlphaChannel());
}

TEST(ViewPicture, AssignCopiesPictureAlphaBackgroundAndResolution) {
  ViewHost a(104, 104), b(104, 104);
  FillPattern24(*a->GetBitmap(), 20, 10);
  a->Update();
  a->AlphaChannel()->SetPixel(3, 4, 17);
  a->SetBackground(clYellow);
  a->SetDpi(300, 150);
  // b gets its own alpha channel first, so the checks show that Assign replaces it with a's.
  b->AlphaChannel();
  int changes = 0;
  b->OnImageChange = [&](void*) { ++changes; };
  b->Assign(a.view.get());
  EXPECT_EQ(b->GetBitmap()->Width(), 20);
  EXPECT_EQ(PixelAt(*b->GetBitmap(), 7, 3), PixelAt(*a->GetBitmap(), 7, 3));
  ASSERT_TRUE(b->HasAlphaChannel());
  EXPECT_EQ(b->AlphaChannel()->GetPixel(3, 4), 17);
  EXPECT_EQ(b->Background(), clYellow);
  EXPECT_EQ(b->DpiX(), 300);
  EXPECT_EQ(b->DpiY(), 150);
  // Each Assign fires one change event: the count is 1 here and reaches 3 after the two bitmap
  // Assigns.
  EXPECT_EQ(changes, 1);

  // A 1-bit bitmap is copied as it is; an 8-bit one becomes 24-bit.
  TBitmap mono;
  FillPattern1(mono, 9, 9);
  b->Assign(&mono);
  EXPECT_EQ(b->GetBitmap()->PixelFormat(), pf1bit);
  EXPECT_EQ(b->GetBitmap()->PixelRGB(4, 4), mono.PixelRGB(4, 4));
  TBitmap grey;
  grey.SetPixelFormat(pf8bit);
  grey.SetSize(5, 4);
  grey.ScanLine(2)[3] = 200;
  b->Assign(&grey);
  EXPECT_EQ(b->GetBitmap()->PixelFormat(), pf24bit);
  EXPECT_EQ(b->GetBitmap()->Width(), 5);
  EXPECT_EQ(PixelAt(*b->GetBitmap(), 3, 2), Grey(200));
  EXPECT_EQ(changes, 3);
  b->SetBackground(clNavy);
  // Assigning nothing leaves a picture filled with the current background.
  b->Assign(nullptr);
  EXPECT_EQ(PixelAt(*b->GetBitmap(), 0, 0), ColourOf(clNavy));
}

// The lock is a counter: two locks need two unlocks, and further unlocks stay at 0 instead of
// going negative.
TEST(ViewPicture, UpdateLockCounts) {
  ViewHost h(104, 104);
  VOviroZuZadi& v = *h;
  v.LockUpdate();
  v.LockUpdate();
  EXPECT_EQ(v.UnlockUpdateNoRefresh(), 1);
  EXPECT_EQ(v.UnlockUpdate(), 0);
  EXPECT_EQ(v.UnlockUpdate(), 0);
  EXPECT_EQ(v.UnlockUpdateNoRefresh(), 0);
}

// The I/O component is built on first use, bound to the view and its bitmap, and adds one
// subscriber; its progress reports reach the view's OnProgress.
TEST(ViewPicture, ImageIOIsCreatedOnceAndAttached) {
  ViewHost h(104, 104);
  VOviroZuZadi& v = *h;
  int reports = 0;
  v.OnProgress = [&](void*, int) { ++reports; };
  const int before = v.SubscriberCount();
  ZIzaraRuDO& io = v.ImageIO();
  EXPECT_EQ(&v.ImageIO(), &io);
  EXPECT_EQ(io.AttachedDovavOd(), &v);
  EXPECT_EQ(io.AttachedBitmap(), v.GetBitmap());
  EXPECT_EQ(v.SubscriberCount(), before + 1);
  ASSERT_TRUE(static_cast<bool>(io.OnProgress));
  io.OnProgress(&io, 50);
  EXPECT_EQ(reports, 1);
}
