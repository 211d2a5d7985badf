// The Open command through the real dialog: a large picture shrinks to fit, a small one is
// stretched, both centred; Cancel changes nothing; a truncated file shows what was decoded.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QToolButton>

#include "app/main_window.h"
#include "app/program_start.h"
#include "io/image_io.h"
#include "platform/bitmap.h"
#include "tests/common/test_util.h"
#include "tests/dialogs_open/dialog_driver.h"
#include "view/image_view.h"

namespace {

struct OpenCommand : ::testing::Test {
  static void SetUpTestSuite() { InitProcessState(); }
  void SetUp() override {
    dir = QString::fromStdString(MakeTempDir("open_command"));
    w.show();
    QApplication::processEvents();
  }
  // Presses the button through the dialog: select path, then OK (or Cancel).
  void Open(const QString& path, bool confirm, bool viaMenu = false) {
    WhileShown(w.OpenImage(), [&](TIEFileChooser& c, QDialog&) {
      c.SelectPath(path);
      c.findChild<QPushButton*>(confirm ? "OpenButton" : "CancelButton")->click();
    });
    if (viaMenu)
      w.findChild<QAction*>("SaveImage1")->trigger();
    else
      w.findChild<QToolButton*>("OpenBtn")->click();
    QApplication::processEvents();
  }
  // The fit uses the view's outer size, so a fitted side may pass the client by the border.
  void ExpectCentred(VOviroZuZadi& v) {
    if (v.DestWidth() < v.ClientWidth())
      EXPECT_LE(std::abs(2 * v.ImageLeft() + v.DestWidth() - v.ClientWidth()), 1);
    else
      EXPECT_EQ(v.ImageLeft(), 0);
    if (v.DestHeight() < v.ClientHeight())
      EXPECT_LE(std::abs(2 * v.ImageTop() + v.DestHeight() - v.ClientHeight()), 1);
    else
      EXPECT_EQ(v.ImageTop(), 0);
    EXPECT_LE(v.DestWidth() - v.ClientWidth(), 4);
    EXPECT_LE(v.DestHeight() - v.ClientHeight(), 4);
  }
  QString dir;
  TfrmZentrix w;
};

}  // namespace

TEST_F(OpenCommand, LargePictureIsReducedToFitAndCentred) {
  const QString large = QDir(dir).filePath("large.bmp");
  WriteBmp24(large.toStdString(), 2000, 1500);
  Open(large, true);
  VOviroZuZadi& v = w.Image();
  EXPECT_FALSE(v.ImageIO().Aborting());
  EXPECT_EQ(v.GetBitmap()->Width(), 2000);
  EXPECT_EQ(v.GetBitmap()->Height(), 1500);
  EXPECT_LT(v.Zoom(), 100);
  EXPECT_DOUBLE_EQ(v.Zoom(), v.GetFitZoom());
  ExpectCentred(v);
}

TEST_F(OpenCommand, SmallPictureIsEnlargedToFitThroughTheMenuItem) {
  const QString small = QDir(dir).filePath("small.bmp");
  WriteBmp24(small.toStdString(), 40, 20);
  Open(small, true, true);
  VOviroZuZadi& v = w.Image();
  EXPECT_EQ(v.GetBitmap()->Width(), 40);
  EXPECT_GT(v.Zoom(), 100);
  EXPECT_DOUBLE_EQ(v.Zoom(), v.GetFitZoom());
  ExpectCentred(v);
}

TEST_F(OpenCommand, CancelLeavesThePictureUnchanged) {
  const QString first = QDir(dir).filePath("first.bmp");
  const QString second = QDir(dir).filePath("second.bmp");
  WriteBmp24(first.toStdString(), 64, 48);
  WriteBmp24(second.toStdString(), 30, 90);
  Open(first, true);
  VOviroZuZadi& v = w.Image();
  ASSERT_EQ(v.GetBitmap()->Width(), 64);
  const TColor probe = v.GetBitmap()->Canvas().Pixel(63, 0);
  const double zoom = v.Zoom();
  Open(second, false);
  EXPECT_EQ(v.GetBitmap()->Width(), 64);
  EXPECT_EQ(v.GetBitmap()->Height(), 48);
  EXPECT_EQ(v.GetBitmap()->Canvas().Pixel(63, 0), probe);
  EXPECT_DOUBLE_EQ(v.Zoom(), zoom);
}

TEST_F(OpenCommand, TruncatedFileShowsWhatWasDecoded) {
  // The first part of a run-length picture: its rows decode until the data ends.
  QFile whole(QString::fromStdString(TestDataPath("bmpsuite/g/pal8rle.bmp")));
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray bytes = whole.readAll();
  const QString cut = QDir(dir).filePath("cut.bmp");
  {
    QFile f(cut);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.left(bytes.size() * 6 / 10));
  }
  Open(cut, true);
  VOviroZuZadi& v = w.Image();
  EXPECT_TRUE(v.ImageIO().Aborting());
  EXPECT_EQ(v.GetBitmap()->Width(), 127);
  EXPECT_EQ(v.GetBitmap()->Height(), 64);
  EXPECT_DOUBLE_EQ(v.Zoom(), v.GetFitZoom());
  ExpectCentred(v);
}
