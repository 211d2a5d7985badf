// The live preview: the pane chosen per file, the single-image preview with its information,
// the busy flag, unreadable files, the preview switch, the zoom list and the big preview.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

#include <cstring>

#include "image/ie_bitmap.h"
#include "platform/bitmap.h"
#include "platform/screen.h"
#include "tests/common/test_util.h"
#include "tests/dialogs_open/dialog_driver.h"
#include "view/image_view.h"

namespace {

// Each test starts in a fresh folder holding a 400 x 300 24-bit BMP.
struct Preview : ::testing::Test {
  void SetUp() override {
    InstallCodecsOnce();
    dir = QString::fromStdString(MakeTempDir("open_preview"));
    bmp = QDir(dir).filePath("ramp.bmp");
    WriteBmp24(bmp.toStdString(), 400, 300);
    d.SetInitialDir(dir.toStdString());
  }
  QString Label(QDialog& w, const char* name) { return w.findChild<QLabel*>(name)->text(); }
  QString dir, bmp;
  TOpenDovavOdDialog d;
};

}  // namespace

TEST(PreviewPane, ChosenByExtensionAndFrameCount) {
  // AVI is recognised by extension regardless of case, and the path does not exist, so no file is
  // read.
  EXPECT_EQ(PreviewPaneFor("/nowhere/clip.avi"), TIEPreviewPane::Thumbnails);
  EXPECT_EQ(PreviewPaneFor("/nowhere/CLIP.AVI"), TIEPreviewPane::Thumbnails);
  EXPECT_EQ(PreviewPaneFor("/nowhere/photo.jpg"), TIEPreviewPane::Single);
  // An existing single-frame BMP also gets the single view.
  EXPECT_EQ(PreviewPaneFor(TestDataPath("bmpsuite/g/rgb24.bmp")), TIEPreviewPane::Single);
  // Without a GIF reader a GIF is never played as frames.
  EXPECT_EQ(PreviewPaneFor("/nowhere/anim.gif"), TIEPreviewPane::Single);
}

TEST_F(Preview, SelectedPictureIsPreviewedWithItsInformation) {
  int selections = 0;
  bool busyDuringEvent = true;
  // The handler counts events and records the busy flag inside the event, for the checks after
  // Execute.
  d.OnSelectionChange = [&](void* sender) {
    ++selections;
    EXPECT_EQ(sender, &d);
    busyDuringEvent = d.Busy();
  };
  WhileShown(d, [&](TIEFileChooser& c, QDialog& w) {
    c.SelectPath(bmp);
    VOviroZuZadi& v = d.PreviewView();
    EXPECT_TRUE(v.Visible());
    // The preview bitmap has the full size, not a reduced one.
    EXPECT_EQ(v.GetBitmap()->Width(), 400);
    EXPECT_EQ(v.GetBitmap()->Height(), 300);
    EXPECT_EQ(Label(w, "PicLabel1"), "400 x 300 pixel");
    EXPECT_EQ(Label(w, "PicLabel2"), "16777216 Colors (24 bit)");
    EXPECT_EQ(Label(w, "PicLabel3"), "72 x 72 dpi");
    EXPECT_EQ(Label(w, "InfoLabel1").toStdString(), d.PreviewIO().Params().FormatDescription());
    EXPECT_TRUE(Label(w, "InfoLabel1").startsWith("Windows Bitmap (BMP)"));
    // The memory is 400*300*3 = 360000 bytes = 351 Kb after truncation. The file adds only its
    // header, so it also reads 351 Kb.
    EXPECT_EQ(Label(w, "InfoLabel2"), "File: 351 Kb   Mem: 351 Kb");
    EXPECT_EQ(d.SelectedFileSize(), QFileInfo(bmp).size());
    EXPECT_EQ(d.FrameCount(), 1);
    EXPECT_TRUE(w.findChild<QToolButton*>("PreviewButton")->isEnabled());
    EXPECT_FALSE(w.findChild<QToolButton*>("PlayButton")->isEnabled());
    auto* combo = w.findChild<QComboBox*>("ZoomCombo");
    EXPECT_TRUE(combo->isEnabled());
    auto* bar = w.findChild<QProgressBar*>("ProgressBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    // The progress bar lives on the preview view and is hidden once loading is done.
    EXPECT_EQ(bar->parentWidget(), v.Widget());
    EXPECT_EQ(ScreenCursor(), crDefault);
    // "Fit" shows the whole picture; a value zooms to it.
    EXPECT_DOUBLE_EQ(v.Zoom(), v.GetFitZoom());
    EXPECT_LT(v.Zoom(), 100);
    // In this list, index 8 zooms to 200 and index 0 returns to "Fit".
    combo->setCurrentIndex(8);
    EXPECT_DOUBLE_EQ(v.Zoom(), 200);
    combo->setCurrentIndex(0);
    EXPECT_DOUBLE_EQ(v.Zoom(), v.GetFitZoom());
  });
  EXPECT_FALSE(d.Execute());
  // One selection gives exactly one event.
  EXPECT_EQ(selections, 1);
  EXPECT_TRUE(busyDuringEvent);  // the event fires before the flag is cleared
  EXPECT_FALSE(d.Busy());
}

TEST_F(Preview, UnreadableAndMissingFilesLeaveThePanesEmpty) {
  // The name ends in .bmp, but the content is plain text.
  const QString text = QDir(dir).filePath("notes.bmp");
  {
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is no picture at all");
  }
  WhileShown(d, [&](TIEFileChooser& c, QDialog& w) {
    c.SelectPath(bmp);
    ASSERT_FALSE(Label(w, "PicLabel1").isEmpty());
    // A missing path empties all five labels and disables preview and zoom.
    c.SelectPath(QDir(dir).filePath("missing.bmp"));
    for (const char* name : {"InfoLabel1", "InfoLabel2", "PicLabel1", "PicLabel2", "PicLabel3"})
      EXPECT_TRUE(Label(w, name).isEmpty()) << name;
    EXPECT_FALSE(w.findChild<QToolButton*>("PreviewButton")->isEnabled());
    EXPECT_FALSE(w.findChild<QComboBox*>("ZoomCombo")->isEnabled());
    EXPECT_TRUE(d.PreviewView().IsEmpty());

    // The good file is selected first, so the clearing by the text file starts from filled panes.
    c.SelectPath(bmp);
    c.SelectPath(text);
    EXPECT_TRUE(Label(w, "PicLabel1").isEmpty());
    EXPECT_FALSE(w.findChild<QToolButton*>("PreviewButton")->isEnabled());
    EXPECT_TRUE(d.PreviewView().IsEmpty());
  });
  EXPECT_FALSE(d.Execute());
}

TEST_F(Preview, UncheckedPreviewReadsOnlyTheParameters) {
  const QString small = QDir(dir).filePath("small.bmp");
  WriteBmp24(small.toStdString(), 33, 10);
  WhileShown(d, [&](TIEFileChooser& c, QDialog& w) {
    c.SelectPath(bmp);
    auto* check = w.findChild<QCheckBox*>("PreviewCheck");
    // Unchecking empties the view and labels, resets zoom to 100, and disables preview and zoom.
    check->click();
    EXPECT_FALSE(check->isChecked());
    EXPECT_TRUE(Label(w, "PicLabel1").isEmpty());
    EXPECT_TRUE(d.PreviewView().IsEmpty());
    EXPECT_DOUBLE_EQ(d.PreviewView().Zoom(), 100);
    EXPECT_FALSE(w.findChild<QToolButton*>("PreviewButton")->isEnabled());
    EXPECT_FALSE(w.findChild<QComboBox*>("ZoomCombo")->isEnabled());

    // With preview off, the parameters are still read, so the labels fill but no bitmap loads. 33
    // pixels take 100 bytes per row, so 10 rows are 1000 bytes, under 1024 and so shown in bytes,
    // while the file with its header reaches 1 Kb.
    c.SelectPath(small);
    EXPECT_EQ(Label(w, "PicLabel1"), "33 x 10 pixel");
    EXPECT_EQ(Label(w, "InfoLabel2"), "File: 1 Kb   Mem: 1000 bytes");
    EXPECT_TRUE(d.PreviewView().IsEmpty());

    check->click();  // back on: the selection is previewed again
    EXPECT_EQ(d.PreviewView().GetBitmap()->Width(), 33);
  });
  EXPECT_FALSE(d.Execute());
}

TEST_F(Preview, BigPreviewShowsTheSameImageInItsOwnWindow) {
  QString title;
  int bitmapWidth = 0, formWidth = 0;
  WhileShown(d, [&](TIEFileChooser& c, QDialog& w) {
    c.SelectPath(bmp);
    // The zero timer is queued before the click and runs inside the modal loop the click enters.
    // It reads the form and then rejects it, which lets the click return.
    QTimer::singleShot(0, [&] {
      auto* form = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (form == nullptr || form->objectName() != "PreviewForm") return;
      title = form->windowTitle();
      formWidth = form->width();
      if (auto* view = form->findChild<QWidget*>("DovavOdView")) bitmapWidth = view->width();
      form->reject();
    });
    w.findChild<QToolButton*>("PreviewButton")->click();
  });
  EXPECT_FALSE(d.Execute());
  // The title is ": " followed by the full path.
  EXPECT_EQ(title, ": " + bmp);
  // The form and its view are as wide as the 400-pixel picture.
  EXPECT_EQ(formWidth, 400);
  EXPECT_EQ(bitmapWidth, 400);
}

TEST_F(Preview, LargeJpegDecodesReducedButReportsItsFullSize) {
  const std::string jpeg = QDir(dir).filePath("photo.jpg").toStdString();
  {
    ZIzaraRuDO writer;
    writer.IEBitmap()->Allocate(1600, 1200, ibf24RGB);
    // Each row is filled with the grey value y & 0xFF.
    for (int y = 0; y < 1200; ++y) std::memset(writer.IEBitmap()->ScanLine(y), y & 0xFF, 1600 * 3);
    writer.SaveToFileJPEG(jpeg);
    // Aborting after the save is taken to mean no JPEG writer, and the test is skipped.
    if (writer.Aborting()) GTEST_SKIP() << "no JPEG writer in this build";
  }
  WhileShown(d, [&](TIEFileChooser& c, QDialog& w) {
    c.SelectPath(QString::fromStdString(jpeg));
    EXPECT_EQ(d.PreviewIO().Params().JpegScale, ioJpegScaleAuto);
    // 1600/8 = 200 and 1200/8 = 150 give the size of the decoded bitmap.
    EXPECT_EQ(d.PreviewView().GetBitmap()->Width(), 200);  // 1/8 still covers 133 x 139
    EXPECT_EQ(d.PreviewView().GetBitmap()->Height(), 150);
    // The labels still report the size stored in the file.
    EXPECT_EQ(Label(w, "PicLabel1"), "1600 x 1200 pixel");
    EXPECT_TRUE(Label(w, "InfoLabel1").startsWith("JPEG Bitmap (JPG)"));
  });
  EXPECT_FALSE(d.Execute());
}
