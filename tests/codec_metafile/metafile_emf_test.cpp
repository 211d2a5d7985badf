// EMF playback: the frame and reference device mapping, objects, stock objects, 16-bit
// polygons, bitmaps and text.
#include <gtest/gtest.h>

#include "tests/codec_metafile/metafile_test_util.h"

namespace {

constexpr uint32_t kNullPen = 0x80000008;
constexpr uint32_t kNullBrush = 0x80000005;

// A 25.4 mm square frame over a 1000 px / 254 mm reference device: logical 0..100 fills it.
// Played at 201 x 101: x doubles, y stays.
TEmfWriter RedFill() {
  TEmfWriter w(2540, 2540);
  w.CreateBrush(1, 0, kRedRef, 0).Select(1).Select(kNullPen);
  return w;
}

TEST(EmfRender, RectangleMapsThroughFrameAndReferenceDevice) {
  TEmfWriter w = RedFill();
  w.Rectangle(10, 20, 30, 40);
  auto p = Play(w.Bytes(), 201, 101);
  ASSERT_FALSE(p->Aborting) << p->Reason;
  EXPECT_EQ(p->Params.FileType, ftEMF);
  EXPECT_EQ(Rgb(p->Bitmap, 40, 30), kRed);
  EXPECT_EQ(Rgb(p->Bitmap, 17, 30), kWhite);
  EXPECT_EQ(Rgb(p->Bitmap, 63, 30), kWhite);
  EXPECT_EQ(Rgb(p->Bitmap, 40, 17), kWhite);
  EXPECT_EQ(Rgb(p->Bitmap, 40, 43), kWhite);
}

TEST(EmfRender, FrameOffsetMovesThePicture) {
  // The frame starts 12.7 mm (logical 50) in: logical 50..150 fills the raster.
  TEmfWriter w(2540, 2540);
  TBytes bytes;
  w.CreateBrush(1, 0, kRedRef, 0).Select(1).Select(kNullPen).Rectangle(50, 50, 100, 100);
  bytes = w.Bytes();
  // Frame left and top (offsets 24 and 28) to 1270, right and bottom to 3810.
  for (auto [off, v] : {std::pair{24, 1270}, {28, 1270}, {32, 3810}, {36, 3810}}) {
    TBytes field;
    Put32(field, static_cast<uint32_t>(v));
    std::copy(field.begin(), field.end(), bytes.begin() + off);
  }
  auto p = Play(bytes, 201, 101);
  ASSERT_FALSE(p->Aborting) << p->Reason;
  EXPECT_EQ(Rgb(p->Bitmap, 50, 25), kRed);
  EXPECT_EQ(Rgb(p->Bitmap, 150, 75), kWhite);
}

TEST(EmfRender, WindowAndViewportExtentsScale) {
  TEmfWriter w = RedFill();
  w.Rec(17, {8}).Rec(9, {200, 200}).Rec(11, {100, 100}).Rectangle(0, 0, 100, 100);  // logical 100 -> 50
  auto p = Play(w.Bytes(), 201, 101);
  ASSERT_FALSE(p->Aborting);
  EXPECT_EQ(Rgb(p->Bitmap, 50, 25), kRed);
  EXPECT_EQ(Rgb(p->Bitmap, 150, 25), kWhite);
  EXPECT_EQ(Rgb(p->Bitmap, 50, 75), kWhite);
}

TEST(EmfRender, StockObjectsAndPens) {
  TEmfWriter w(2540, 2540);
  w.CreatePen(1, 0, 0, kBlueRef).Select(1).Select(kNullBrush).Rectangle(10, 20, 30, 40);
  auto p = Play(w.Bytes(), 201, 101);
  ASSERT_FALSE(p->Aborting);
  EXPECT_EQ(Rgb(p->Bitmap, 20, 30), kBlue);
  EXPECT_EQ(Rgb(p->Bitmap, 40, 30), kWhite);
}

TEST(EmfRender, Polygon16FillModes) {
  for (int mode : {1, 2}) {
    TEmfWriter w = RedFill();
    // A bow-tie-free square drawn twice around: winding counts it twice, alternating cancels.
    w.SetPolyFillMode(mode).Polygon16({10, 10, 90, 10, 90, 90, 10, 90, 10, 10, 90, 10, 90, 90, 10, 90});
    auto p = Play(w.Bytes(), 201, 101);
    ASSERT_FALSE(p->Aborting);
    EXPECT_EQ(Rgb(p->Bitmap, 100, 50), mode == 2 ? kRed : kWhite) << mode;
  }
}

TEST(EmfRender, StretchDiBitsQuadrants) {
  TEmfWriter w(2540, 2540);
  w.StretchDiBits(0, 0, 50, 50, 2, 2, Dib24(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00}));
  auto p = Play(w.Bytes(), 201, 101);
  ASSERT_FALSE(p->Aborting) << p->Reason;
  EXPECT_EQ(Rgb(p->Bitmap, 25, 12), kRed);
  EXPECT_EQ(Rgb(p->Bitmap, 75, 12), kGreen);
  EXPECT_EQ(Rgb(p->Bitmap, 25, 37), kBlue);
  EXPECT_EQ(Rgb(p->Bitmap, 75, 37), kYellow);
}

TEST(EmfRender, WideTextInTheTextColour) {
  TEmfWriter w(2540, 2540);
  w.CreateFont(1, -20, "DejaVu Sans").Select(1).SetTextColor(kRedRef).SetBkMode(1).TextOutW(10, 10, "HHHH");
  auto p = Play(w.Bytes(), 201, 101);
  ASSERT_FALSE(p->Aborting) << p->Reason;
  EXPECT_GT(CountColor(p->Bitmap, kRed, 20, 10, 200, 40), 20);
  EXPECT_EQ(CountColor(p->Bitmap, kRed, 0, 45, 200, 100), 0);
}

TEST(EmfRender, UnknownRecordsAreSkipped) {
  TEmfWriter w = RedFill();
  w.Rec(0x7777, {1, 2, 3}).Rec(70, {0, 0}).Rectangle(10, 20, 30, 40);  // 70: a comment
  auto p = Play(w.Bytes(), 201, 101);
  ASSERT_FALSE(p->Aborting);
  EXPECT_EQ(Rgb(p->Bitmap, 40, 30), kRed);
}

}  // namespace
