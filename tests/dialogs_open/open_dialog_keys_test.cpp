// The open dialog at the keyboard: the focus starts in "File name", Enter in "Look in" only
// changes the folder, a full path typed as the name is opened, long names show whole, and
// the information pane empties when the folder changes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "tests/common/test_util.h"
#include "tests/dialogs_open/dialog_driver.h"

namespace {

// Each test gets a fresh folder holding a 40 by 30 ramp.bmp and a subfolder whose name contains a
// space, and the dialog starts in that folder.
struct OpenDialogKeys : ::testing::Test {
  void SetUp() override {
    InstallCodecsOnce();
    dir = QString::fromStdString(MakeTempDir("open_keys"));
    sub = QDir(dir).filePath("sub folder");
    QDir().mkpath(sub);
    bmp = QDir(dir).filePath("ramp.bmp");
    WriteBmp24(bmp.toStdString(), 40, 30);
    d.SetInitialDir(dir.toStdString());
  }
  QString dir, sub, bmp;
  TOpenDovavOdDialog d;
};

void PressEnter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }

}  // namespace

// The window is activated and events are processed before the focused widget's object name is
// read, so the dialog's own initial focus has been applied.
TEST_F(OpenDialogKeys, FocusStartsInTheFileName) {
  QString focused;
  WhileShown(d, [&](TIEFileChooser&, QDialog& window) {
    window.activateWindow();
    QApplication::processEvents();
    if (QWidget* f = window.focusWidget()) focused = f->objectName();
  });
  d.Execute();
  EXPECT_EQ(focused, "FileNameEdit");
}

// OnCanClose counts confirmations and must stay at zero even though a file name is filled in.
// Execute answers false because WhileShown rejects the still-open dialog.
TEST_F(OpenDialogKeys, EnterInLookInOnlyChangesTheFolder) {
  int accepted = 0;
  d.OnCanClose = [&](void*, bool&) { ++accepted; };
  QString folder;
  bool stillOpen = false;
  WhileShown(d, [&](TIEFileChooser& c, QDialog& window) {
    c.SelectPath(bmp);  // a name is in the file-name line
    auto* lookin = c.findChild<QLineEdit*>("LookInEdit");
    lookin->setText(sub);
    PressEnter(lookin);
    folder = c.Folder();
    // The same window must still be shown after Enter, so Enter did not close it.
    stillOpen = window.isVisible() && d.Handle() == &window;
  });
  EXPECT_FALSE(d.Execute());
  EXPECT_EQ(folder, QFileInfo(sub).absoluteFilePath());
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(accepted, 0);
}

TEST_F(OpenDialogKeys, AFullPathTypedAsTheNameIsOpenedOnce) {
  int asked = 0;
  d.OnCanClose = [&](void*, bool&) { ++asked; };
  d.SetInitialDir(sub.toStdString());
  WhileShown(d, [&](TIEFileChooser& c, QDialog&) {
    auto* name = c.findChild<QLineEdit*>("FileNameEdit");
    name->setText(bmp);
    PressEnter(name);
  });
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(d.FileName(), bmp.toStdString());
  EXPECT_EQ(asked, 1);  // Enter is not also taken by the default button

  // A typed path wins over an entry still selected in the list.
  const QString other = QDir(sub).filePath("other.bmp");
  WriteBmp24(other.toStdString(), 4, 4);
  // other.bmp is selected in the list first and the path is typed second; CurrentPath and the
  // chosen file must follow the typed text.
  WhileShown(d, [&](TIEFileChooser& c, QDialog&) {
    c.SelectPath(other);
    c.SetFileNameText(bmp);
    EXPECT_EQ(c.CurrentPath(), bmp);
    c.Confirm();
  });
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(d.FileName(), bmp.toStdString());
}

TEST_F(OpenDialogKeys, LongNamesShowWhole) {
  const QString longName = "a picture with a really quite long file name for the list.bmp";
  WriteBmp24(QDir(dir).filePath(longName).toStdString(), 4, 4);
  WriteBmp24(QDir(dir).filePath("b.bmp").toStdString(), 4, 4);
  int shown = -1, needed = 0;
  bool uniform = true;
  WhileShown(d, [&](TIEFileChooser& c, QDialog&) {
    auto* list = c.findChild<QListWidget*>("FileList");
    // Uniform item sizes would give every entry one width, so they must be off before the long
    // entry's rectangle is compared with its text's advance.
    uniform = list->uniformItemSizes();
    // Processing events lets the list lay out its items before their rectangles are read.
    QApplication::processEvents();
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text() == longName) {
        shown = list->visualItemRect(list->item(i)).width();
        needed = list->fontMetrics().horizontalAdvance(longName);
      }
  });
  d.Execute();
  EXPECT_FALSE(uniform);
  EXPECT_GE(shown, needed);
}

TEST_F(OpenDialogKeys, TheInformationPaneEmptiesWhenTheFolderChanges) {
  QString before, after, sizeAfter;
  WhileShown(d, [&](TIEFileChooser& c, QDialog& window) {
    c.SelectPath(bmp);
    before = window.findChild<QLabel*>("PicLabel1")->text();
    // The labels are read right after SetFolder, with no event processing in between, so the pane
    // must clear at once.
    c.SetFolder(sub);
    after = window.findChild<QLabel*>("PicLabel1")->text() + window.findChild<QLabel*>("InfoLabel1")->text();
  });
  d.Execute();
  EXPECT_EQ(before, "40 x 30 pixel");
  EXPECT_TRUE(after.isEmpty()) << after.toStdString();
  // SelectedFileSize is asked after Execute and must be 0, since the folder change left no file
  // selected.
  EXPECT_EQ(d.SelectedFileSize(), 0);
}
