// The thumbnail pane of the open dialog: animated GIF, multi-page TIFF and AVI previews,
// their frame counts, Play and the information of the selected frame.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QToolButton>

#include "codecs/lzw/lzw_install.h"
#include "tests/codec_gif/gif_test_util.h"
#include "tests/common/test_util.h"
#include "tests/dialogs_open/dialog_driver.h"
#include "tests/view_thumbs/avi_writer.h"
#include "tests/view_thumbs/thumb_fixtures.h"
#include "view/image_view.h"
#include "view/thumb_grid.h"

namespace {

// The temporary folder gets a three-frame GIF, one three-page TIFF stream under both .tif and
// .tiff, and a five-frame MJPEG AVI, and the dialog opens there.
struct Frames : ::testing::Test {
  void SetUp() override {
    InstallCodecsOnce();
    IEInstallLzwCoders();
    dir = MakeTempDir("open_frames");
    WriteBytes(dir + "/anim.gif", MakeAnimatedGif({{64, 48, 10, 1}, {64, 48, 20, 2}, {64, 48, 30, 3}}));
    const std::string pages = MakeTiffPages({30, 30, 30});
    WriteBytes(dir + "/pages.tif", pages);
    WriteBytes(dir + "/pages.tiff", pages);
    ASSERT_TRUE(WriteTestAvi(dir + "/clip.avi", TTestVideo::Mjpeg, 80, 60, 5, 25));
    d.SetInitialDir(dir);
  }
  // findChild looks up by object name, and the result is dereferenced at once, so the named label
  // must exist.
  static QString Label(QDialog& w, const char* name) { return w.findChild<QLabel*>(name)->text(); }
  static QToolButton* Button(QDialog& w, const char* name) { return w.findChild<QToolButton*>(name); }
  QString Path(const char* name) const { return QString::fromStdString(dir + "/" + name); }
  // Members are destroyed in reverse order, so the dialog is destroyed before guard.
  TLzwSlotsGuard guard;
  std::string dir;
  TOpenDovavOdDialog d;
};

}  // namespace

TEST_F(Frames, AnimatedGifShowsTheGridWithItsFramesAndPlays) {
  WhileShown(d, [&](TIEFileChooser& c, QDialog& w) {
    c.SelectPath(Path("anim.gif"));
    ROzozuZiVAror& g = d.PreviewGrid();
    EXPECT_TRUE(g.Visible());
    EXPECT_FALSE(d.PreviewView().Visible());
    EXPECT_EQ(g.Widget()->objectName(), "DovavOdMView");
    // All three frames are loaded, and the grid selects the first.
    EXPECT_EQ(g.ImageCount(), 3);
    EXPECT_EQ(d.FrameCount(), 3);
    EXPECT_EQ(g.SelectedImage(), 0);
    EXPECT_EQ(Label(w, "PicLabel1"), "64 x 48 pixel , 3 frames");
    // Three frames of 64 x 48 at 24 bits: 3 * 48 * 192 bytes.
    EXPECT_TRUE(Label(w, "InfoLabel2").endsWith("Mem: 27 Kb")) << Label(w, "InfoLabel2").toStdString();
    QToolButton* play = Button(w, "PlayButton");
    ASSERT_TRUE(play->isEnabled());
    // The first click starts playback and disables PreviewButton; the second stops it and enables
    // the button again.
    play->click();
    EXPECT_TRUE(g.Playing());
    EXPECT_FALSE(Button(w, "PreviewButton")->isEnabled());
    EXPECT_EQ(g.PlayTimer().Interval(), 100);
    play->click();
    EXPECT_FALSE(g.Playing());
    EXPECT_TRUE(Button(w, "PreviewButton")->isEnabled());
    // Selecting a frame shows its information.
    g.SelectImage(2);
    // The size line still describes the whole file with its frame count, not just the selected
    // frame.
    EXPECT_EQ(Label(w, "PicLabel1"), "64 x 48 pixel , 3 frames");
  });
  EXPECT_FALSE(d.Execute());
}

TEST_F(Frames, ThreePageTifUsesTheGridButTiffTheSingleView) {
  WhileShown(d, [&](TIEFileChooser& c, QDialog& w) {
    // Both paths hold the same bytes, so the .tif grid versus the .tiff single view is decided by
    // the extension alone.
    c.SelectPath(Path("pages.tif"));
    EXPECT_TRUE(d.PreviewGrid().Visible());
    EXPECT_EQ(d.PreviewGrid().ImageCount(), 3);
    EXPECT_EQ(Label(w, "PicLabel1"), "30 x 8 pixel , 3 frames");
    EXPECT_TRUE(Button(w, "PlayButton")->isEnabled());
    c.SelectPath(Path("pages.tiff"));
    // Leaving the grid empties it, and FrameCount drops to 1.
    EXPECT_FALSE(d.PreviewGrid().Visible());
    EXPECT_EQ(d.PreviewGrid().ImageCount(), 0);
    EXPECT_TRUE(d.PreviewView().Visible());
    EXPECT_EQ(d.FrameCount(), 1);
    EXPECT_EQ(Label(w, "PicLabel1"), "30 x 8 pixel");
    EXPECT_FALSE(Button(w, "PlayButton")->isEnabled());
  });
  EXPECT_FALSE(d.Execute());
}

TEST_F(Frames, AviShowsItsFramesAndTheirInformation) {
  WhileShown(d, [&](TIEFileChooser& c, QDialog& w) {
    c.SelectPath(Path("clip.avi"));
    ROzozuZiVAror& g = d.PreviewGrid();
    ASSERT_EQ(g.ImageCount(), 5);
    EXPECT_EQ(d.FrameCount(), 5);
    EXPECT_EQ(Label(w, "PicLabel1"), "80 x 60 pixel , 5 frames");
    EXPECT_EQ(Label(w, "PicLabel2"), "16777216 Colors (24 bit)");
    EXPECT_EQ(g.ImageDelayTime(4), 40);
    EXPECT_TRUE(Button(w, "PlayButton")->isEnabled());
    EXPECT_FALSE(g.Playing());  // only AlwaysAnimate starts at once
    // Seek(iskRight) moves the selection one frame on, from 0 to 1.
    g.Seek(iskRight);
    EXPECT_EQ(g.SelectedImage(), 1);
  });
  EXPECT_FALSE(d.Execute());
}

TEST_F(Frames, AlwaysAnimatePlaysAtOnceAndClosingStopsIt) {
  // Set before showing: the Play button is then hidden, and selecting a video starts playback with
  // the button checked.
  d.SetAlwaysAnimate(true);
  WhileShown(d, [&](TIEFileChooser& c, QDialog& w) {
    EXPECT_FALSE(Button(w, "PlayButton")->isVisible());
    c.SelectPath(Path("clip.avi"));
    EXPECT_TRUE(d.PreviewGrid().Playing());
    EXPECT_TRUE(Button(w, "PlayButton")->isChecked());
  });
  EXPECT_FALSE(d.Execute());
  // Once the dialog has closed, playback has stopped and the grid holds no images.
  EXPECT_FALSE(d.PreviewGrid().Playing());
  EXPECT_EQ(d.PreviewGrid().ImageCount(), 0);
}
