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

TEST(MetafileWithoutApplication, APictureWithoutTextLoadsCleanly) {
  TWmfWriter w;
  w.Placeable(0, 0, 100, 100, 96);
  w.CreateBrush(0, kBlueRef, 0).Select(0).Ellipse(10, 10, 90, 90);
  const auto p = Play(w.Bytes(), 101, 101);
  EXPECT_FALSE(p->Aborting) << p->Reason;
  EXPECT_EQ(Rgb(p->Bitmap, 50, 50), kBlue);
}
