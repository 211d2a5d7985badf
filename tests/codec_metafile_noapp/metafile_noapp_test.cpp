// Without a GUI application object fonts cannot be made: a metafile with text must not end
// the process, but report what it left out. This binary deliberately makes no application.
#include <gtest/gtest.h>

#include <string>

#include "platform/gui_app.h"
#include "tests/codec_metafile/metafile_test_util.h"

TEST(MetafileWithoutApplication, TextIsReportedNotFatalAndTheRestIsDrawn) {
  ASSERT_FALSE(GuiApplicationExists());
  TWmfWriter w;
  w.Placeable(0, 0, 100, 100, 96);
  w.CreateBrush(0, kRedRef, 0).Select(0).Rectangle(0, 0, 50, 100);
  w.CreateFont(-20, "DejaVu Sans").Select(1).TextOut(60, 40, "Hello");
  const auto p = Play(w.Bytes(), 101, 101);
  EXPECT_TRUE(p->Aborting);
  EXPECT_NE(p->Reason.find("QGuiApplication"), std::string::npos) << p->Reason;
  ASSERT_TRUE(p->Bitmap.HasStorage());
  EXPECT_EQ(Rgb(p->Bitmap, 25, 50), kRed);
  EXPECT_EQ(CountColor(p->Bitmap, kWhite, 55, 0, 100, 100), 45 * 100);
}

// Everything but text works without one: fills, hatches, pattern brushes, clip paths.
TEST(MetafileWithoutApplication, APictureWithoutTextLoadsCleanly) {
  TWmfWriter w;
  w.Placeable(0, 0, 100, 100, 96);
  w.CreateBrush(0, kBlueRef, 0).Select(0).Ellipse(10, 10, 90, 90);
  w.CreateBrush(2, kRedRef, 4).Select(1).Rectangle(0, 0, 30, 30);  // a cross hatch
  TBytes body = {5, 0, 0, 0};
  const TBytes dib = Dib24(2, 2, {kRed, kGreen, kGreen, kRed});
  body.insert(body.end(), dib.begin(), dib.end());
  w.Raw(0x0142, body).Select(2).Rectangle(70, 70, 100, 100);
  const auto p = Play(w.Bytes(4), 101, 101);
  EXPECT_FALSE(p->Aborting) << p->Reason;
  EXPECT_EQ(Rgb(p->Bitmap, 50, 50), kBlue);
  EXPECT_GT(CountColor(p->Bitmap, kRed, 0, 0, 30, 30), 50);
  EXPECT_GT(CountColor(p->Bitmap, kGreen, 71, 71, 100, 100), 200);

  TEmfWriter e(2540, 2540);
  e.CreateBrush(1, 0, kRedRef, 0).Select(1);
  e.Rec(59, {}).Rec(42, {20, 20, 80, 80}).Rec(60, {}).Rec(67, {5}).Rectangle(0, 0, 100, 100);  // clip to an ellipse
  const auto q = Play(e.Bytes(), 100, 100);
  EXPECT_FALSE(q->Aborting) << q->Reason;
  EXPECT_EQ(Rgb(q->Bitmap, 50, 50), kRed);
  EXPECT_EQ(Rgb(q->Bitmap, 22, 22), kWhite);
}
