// The open dialog run as a user runs it: layout of the panes, notifications, OK, Cancel,
// refusal, type and folder changes, options and the properties' defaults.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "dialogs/word_table.h"
#include "tests/common/test_util.h"
#include "tests/dialogs_open/dialog_driver.h"
#include "view/image_view.h"

namespace {

// Two ramps, 40 by 30 and 8 by 8, are written in a fresh folder. The initial folder is left unset,
// so tests that browse there set it themselves.
struct OpenDialog : ::testing::Test {
  void SetUp() override {
    InstallCodecsOnce();
    dir = QString::fromStdString(MakeTempDir("open_dialog"));
    bmp = QDir(dir).filePath("ramp.bmp");
    WriteBmp24(bmp.toStdString(), 40, 30);
    other = QDir(dir).filePath("other.bmp");
    WriteBmp24(other.toStdString(), 8, 8);
  }
  QString dir, bmp, other;
  TOpenDovavOdDialog d;
};

// findChild searches all descendants by object name and answers nullptr when none matches.
template <typename T>
T* Child(QWidget& w, const char* name) {
  return w.findChild<T*>(name);
}

}  // namespace

TEST_F(OpenDialog, PublishedDefaults) {
  EXPECT_EQ(d.DefaultExt(), "");
  EXPECT_EQ(d.FileName(), "");
  EXPECT_EQ(d.FilterIndex(), 1);
  EXPECT_EQ(d.InitialDir(), "");
  EXPECT_EQ(d.Options(), OF(ofHideReadOnly));
  EXPECT_EQ(d.Title(), "");
  EXPECT_FALSE(d.AlwaysAnimate());
  EXPECT_EQ(d.PreviewBorderStyle(), iepsDefault);
  EXPECT_FALSE(d.AutoAdjustDPI());
  EXPECT_FALSE(d.FilteredAdjustDPI());
  EXPECT_EQ(d.ZoomFilter(), rfFastLinear);
  EXPECT_EQ(d.MsgLanguage(), msSystem);
  EXPECT_TRUE(d.Ctl3D());
  EXPECT_EQ(d.HelpContext(), 0);
  EXPECT_TRUE(d.ShowPlacesBar());
  EXPECT_TRUE(d.ExtendedDialog());
  EXPECT_EQ(d.Handle(), nullptr);
  EXPECT_EQ(d.CaptionPrefix(), "");
  // SetInitialDir drops a trailing slash but keeps a bare root, whether / or a drive root such as
  // C:\\.
  d.SetInitialDir("/tmp/pictures/");
  EXPECT_EQ(d.InitialDir(), "/tmp/pictures");
  d.SetInitialDir("/");
  EXPECT_EQ(d.InitialDir(), "/");
  d.SetInitialDir("C:\\");
  EXPECT_EQ(d.InitialDir(), "C:\\");
}

// Before any Execute, the preview view and its picture panel already exist at fixed bounds, and
// the panel has no parent window.
TEST_F(OpenDialog, ChildrenByNameAndBoundsBeforeTheFirstRun) {
  VOviroZuZadi& v = d.PreviewView();
  EXPECT_EQ(v.Widget()->objectName(), "DovavOdView");
  EXPECT_EQ(v.Left(), 6);
  EXPECT_EQ(v.Top(), 36);
  EXPECT_EQ(v.Width(), 133);
  EXPECT_EQ(v.Height(), 139);
  EXPECT_EQ(v.Background(), clWhite);
  EXPECT_EQ(v.BackgroundStyle(), iebsSolid);
  EXPECT_EQ(v.BorderStyle(), bsSingle);
  EXPECT_TRUE(v.Center());
  EXPECT_FALSE(v.DelayZoomFilter());
  EXPECT_EQ(v.MouseInteract(), IEMI(miScroll));
  // The preview I/O object must be attached to this same view.
  EXPECT_EQ(d.PreviewIO().AttachedDovavOd(), &v);
  QWidget* picture = v.Widget()->parentWidget();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->objectName(), "PicturePanel");
  EXPECT_EQ(picture->parentWidget(), nullptr);
  auto* combo = Child<QComboBox>(*picture, "ZoomCombo");
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->geometry(), QRect(6, 5, 50, 21));
  EXPECT_EQ(combo->toolTip(), "Zoom");
  auto* preview = Child<QToolButton>(*picture, "PreviewButton");
  auto* play = Child<QToolButton>(*picture, "PlayButton");
  ASSERT_TRUE(preview && play);
  EXPECT_EQ(preview->geometry(), QRect(60, 5, 23, 22));
  EXPECT_EQ(play->geometry(), QRect(85, 5, 23, 22));
  EXPECT_FALSE(preview->isEnabled());
  EXPECT_FALSE(play->isEnabled());
  EXPECT_TRUE(play->isCheckable());
  // The tool tips come from the word table: entry 0 for preview and entry 87 for play, in the
  // system language.
  EXPECT_EQ(preview->toolTip().toStdString(), GetWord(0, msSystem));
  EXPECT_EQ(play->toolTip().toStdString(), GetWord(87, msSystem));
  EXPECT_EQ(Child<QLabel>(*picture, "PicLabel1")->geometry(), QRect(6, 180, 157, 23));
  EXPECT_EQ(Child<QLabel>(*picture, "PicLabel2")->geometry(), QRect(6, 203, 157, 23));
  EXPECT_EQ(Child<QLabel>(*picture, "PicLabel3")->geometry(), QRect(6, 226, 157, 23));
}

// Everything is checked from inside the modal loop. The static rect marks the chooser's area; the
// picture pane fills the width to its right and the info pane everything below it.
TEST_F(OpenDialog, ShowLaysOutThePanesAroundTheChooser) {
  int shows = 0;
  d.OnShow = [&](void* sender) {
    ++shows;
    EXPECT_EQ(sender, &d);
  };
  bool checked = false;
  WhileShown(d, [&](TIEFileChooser& c, QDialog& w) {
    checked = true;
    EXPECT_EQ(std::string(d.TemplateName()), "IDD_IETEMPLATE");
    TRect st;
    d.GetStaticRect(st);
    EXPECT_EQ(st.Left, c.x());
    EXPECT_EQ(st.Bottom, c.y() + c.height());
    auto* picture = Child<QFrame>(w, "PicturePanel");
    auto* info = Child<QFrame>(w, "InfoPanel");
    ASSERT_TRUE(picture && info);
    EXPECT_EQ(picture->geometry(), QRect(st.Right, st.Top, w.width() - st.Right, st.Bottom - st.Top));
    EXPECT_EQ(info->geometry(), QRect(st.Left, st.Bottom, w.width() - st.Left, w.height() - st.Bottom));
    auto* combo = Child<QComboBox>(w, "ZoomCombo");
    // The eleven zoom entries carry their percentage as item data: item 4 shows 100% with data
    // 100, the last holds 400, and Fit starts selected.
    ASSERT_EQ(combo->count(), 11);
    EXPECT_EQ(combo->currentText(), "Fit");
    EXPECT_EQ(combo->itemText(4), "100%");
    EXPECT_EQ(combo->itemData(4).toInt(), 100);
    EXPECT_EQ(combo->itemData(10).toInt(), 400);
    auto* check = Child<QCheckBox>(w, "PreviewCheck");
    EXPECT_TRUE(check->isVisibleTo(&w));
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(check->text().toStdString(), GetWord(0, d.MsgLanguage()));
    EXPECT_EQ(check->geometry(), QRect(195, 24, 80, 23));
    EXPECT_EQ(Child<QLabel>(w, "InfoLabel1")->pos(), QPoint(6, 6));
    EXPECT_EQ(Child<QLabel>(w, "InfoLabel2")->pos(), QPoint(6, 29));
    EXPECT_TRUE(Child<QToolButton>(w, "PlayButton")->isVisibleTo(&w));
    EXPECT_EQ(w.windowTitle(), "Open");
  });
  // Execute answers false because WhileShown rejects the dialog. OnShow must have fired exactly
  // once, and Handle is cleared after the window closes.
  EXPECT_FALSE(d.Execute());
  EXPECT_TRUE(checked);
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(d.Handle(), nullptr);
  // The panes leave the window with it.
  EXPECT_EQ(d.PreviewView().Widget()->parentWidget()->parentWidget(), nullptr);
}

// A first run is confirmed with the Open button and a second is cancelled. OnClose fires for both,
// while FileName keeps the first answer.
TEST_F(OpenDialog, OkAnswersTheChosenFileAndCancelKeepsTheOldOne) {
  int closes = 0, folders = 0;
  d.OnClose = [&](void*) { ++closes; };
  d.OnFolderChange = [&](void*) { ++folders; };
  d.SetInitialDir(dir.toStdString());
  WhileShown(d, [&](TIEFileChooser& c, QDialog&) {
    EXPECT_EQ(c.Folder(), QFileInfo(dir).absoluteFilePath());
    c.SelectPath(bmp);
    EXPECT_EQ(d.FileName(), bmp.toStdString());  // asks the dialog while it is open
    c.findChild<QPushButton*>("OpenButton")->click();
  });
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(d.FileName(), bmp.toStdString());
  ASSERT_EQ(d.Files().size(), 1u);
  EXPECT_EQ(d.Files()[0], bmp.toStdString());
  EXPECT_EQ(closes, 1);
  EXPECT_GE(folders, 1);
  // The chosen .bmp differs from the effective default extension .tif, which sets
  // ofExtensionDifferent.
  EXPECT_EQ(d.EffectiveDefaultExt(), ".tif");
  EXPECT_TRUE(d.Options() & OF(ofExtensionDifferent));

  WhileShown(d, [&](TIEFileChooser& c, QDialog&) {
    c.SelectPath(other);
    c.findChild<QPushButton*>("CancelButton")->click();
  });
  EXPECT_FALSE(d.Execute());
  EXPECT_EQ(d.FileName(), bmp.toStdString());
  EXPECT_EQ(closes, 2);
}

// The first OnCanClose sets can to false, so the first Confirm leaves the same window shown with
// Files emptied. The second call answers true and closes it, so asked ends at 2.
TEST_F(OpenDialog, CanCloseRefusalKeepsTheDialogOpen) {
  int asked = 0;
  d.OnCanClose = [&](void* sender, bool& can) {
    EXPECT_EQ(sender, &d);
    EXPECT_TRUE(can);
    ASSERT_EQ(d.Files().size(), 1u);
    can = ++asked > 1;
  };
  d.SetInitialDir(dir.toStdString());
  bool stayedOpen = false;
  WhileShown(d, [&](TIEFileChooser& c, QDialog& w) {
    c.SelectPath(bmp);
    c.Confirm();
    stayedOpen = d.Handle() == &w && w.isVisible() && d.Files().empty();
    c.Confirm();
  });
  EXPECT_TRUE(d.Execute());
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(asked, 2);
}

// The type list is 0-based while FilterIndex is 1-based: choosing item 4 gives FilterIndex 5,
// which is reported once through OnTypeChange and kept after OK.
TEST_F(OpenDialog, TypeChangeFollowsTheTypeListAndIsKeptAfterOk) {
  std::vector<int> seen;
  d.OnTypeChange = [&](void*) { seen.push_back(d.FilterIndex()); };
  d.SetInitialDir(dir.toStdString());
  WhileShown(d, [&](TIEFileChooser& c, QDialog& w) {
    auto* types = Child<QComboBox>(w, "FileTypeCombo");
    EXPECT_EQ(types->itemText(0), "All graphics");
    types->setCurrentIndex(4);  // Windows Bitmap without GIF
    EXPECT_EQ(c.FilterPattern(), "*.bmp;*.dib;*.rle");
    EXPECT_EQ(c.DefaultExt(), ".bmp");
    c.SelectPath(bmp);
    c.Confirm();
  });
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(seen, std::vector<int>{5});
  EXPECT_EQ(d.FilterIndex(), 5);
  // The .bmp file matches this type's default extension .bmp, so ofExtensionDifferent stays clear.
  EXPECT_FALSE(d.Options() & OF(ofExtensionDifferent));
}

// With multi-select, the quoted names are split, resolved against the current folder and kept in
// typed order, and FileName answers the first.
TEST_F(OpenDialog, MultiSelectCollectsEveryName) {
  d.SetOptions(OF(ofHideReadOnly) | OF(ofAllowMultiSelect));
  d.SetInitialDir(dir.toStdString());
  WhileShown(d, [&](TIEFileChooser& c, QDialog& w) {
    Child<QLineEdit>(w, "FileNameEdit")->setText("\"ramp.bmp\" \"other.bmp\"");
    c.Confirm();
  });
  ASSERT_TRUE(d.Execute());
  ASSERT_EQ(d.Files().size(), 2u);
  EXPECT_EQ(d.Files()[0], bmp.toStdString());
  EXPECT_EQ(d.Files()[1], other.toStdString());
  EXPECT_EQ(d.FileName(), bmp.toStdString());
}

// ofReadOnly shows the read-only box already checked, and clearing it while shown must clear the
// option after OK. AlwaysAnimate hides the play button, and the title replaces Open.
TEST_F(OpenDialog, PlacesBarReadOnlyBoxAndAlwaysAnimateFollowTheProperties) {
  d.SetShowPlacesBar(false);
  d.SetOptions(OF(ofReadOnly));
  d.SetAlwaysAnimate(true);
  d.SetTitle("Pick one");
  d.SetInitialDir(dir.toStdString());
  WhileShown(d, [&](TIEFileChooser& c, QDialog& w) {
    EXPECT_FALSE(Child<QWidget>(w, "PlacesBar")->isVisibleTo(&w));
    auto* ro = Child<QCheckBox>(w, "ReadOnlyCheck");
    EXPECT_TRUE(ro->isVisibleTo(&w));
    EXPECT_TRUE(ro->isChecked());
    ro->setChecked(false);
    EXPECT_FALSE(Child<QToolButton>(w, "PlayButton")->isVisibleTo(&w));
    EXPECT_EQ(w.windowTitle(), "Pick one");
    c.SelectPath(bmp);
    c.Confirm();
  });
  ASSERT_TRUE(d.Execute());
  EXPECT_FALSE(d.Options() & OF(ofReadOnly));
}

// Without the extended dialog no info pane is created at all, and the picture labels and zoom list
// stay hidden.
TEST_F(OpenDialog, WithoutExtendedDialogTheInformationPaneStaysOut) {
  d.SetExtendedDialog(false);
  WhileShown(d, [&](TIEFileChooser&, QDialog& w) {
    EXPECT_EQ(Child<QWidget>(w, "InfoPanel"), nullptr);
    EXPECT_FALSE(Child<QLabel>(w, "PicLabel1")->isVisibleTo(&w));
    EXPECT_FALSE(Child<QLabel>(w, "PicLabel3")->isVisibleTo(&w));
    EXPECT_FALSE(Child<QComboBox>(w, "ZoomCombo")->isVisibleTo(&w));
  });
  EXPECT_FALSE(d.Execute());
}

// The preview view follows these setters without a run. The cropped styles drop the border, and
// the default style brings back a solid background with a single border.
TEST_F(OpenDialog, BorderStyleAndZoomFilterActOnThePreviewView) {
  d.SetPreviewBorderStyle(iepsCropped);
  EXPECT_EQ(d.PreviewView().BackgroundStyle(), iebsCropped);
  EXPECT_EQ(d.PreviewView().BorderStyle(), bsNone);
  d.SetPreviewBorderStyle(iepsCropShadow);
  EXPECT_EQ(d.PreviewView().BackgroundStyle(), iebsCropShadow);
  EXPECT_EQ(d.PreviewView().BorderStyle(), bsNone);
  d.SetPreviewBorderStyle(iepsDefault);
  EXPECT_EQ(d.PreviewView().BackgroundStyle(), iebsSolid);
  EXPECT_EQ(d.PreviewView().BorderStyle(), bsSingle);
  d.SetZoomFilter(rfBell);
  EXPECT_EQ(d.PreviewView().ZoomFilter(), rfBell);
  EXPECT_EQ(d.ZoomFilter(), rfBell);
}
