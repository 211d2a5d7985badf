// The Import command of the main window with our source manager and the test source.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "app/main_window.h"
#include "io/image_io.h"
#include "image/ie_bitmap.h"
#include "platform/system_directory.h"
#include "tests/twain/twain_test_env.h"
#include "view/image_view.h"

namespace {

const std::string kSaneConfig = SaneTestConfigDir();

// Picks the row named product (or cancels) in the source-selection dialog once it is up.
void AnswerSelection(const QString& product, bool accept) {
  // The single-shot runs once the event loop turns, which the modal dialog opened by the click
  // does. So it must be scheduled before clicking Import.
  QTimer::singleShot(0, [product, accept] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() != "SelectSourceDialog" || !w->isVisible()) continue;
      auto* list = w->findChild<QListWidget*>("SourceList");
      const auto found = list->findItems(product, Qt::MatchExactly);
      // If the product is not listed, the dialog's current row stays as it was, but the button is
      // still clicked.
      if (!found.isEmpty()) list->setCurrentItem(found.front());
      w->findChild<QPushButton*>(accept ? "OkButton" : "CancelButton")->click();
    }
  });
}

// The Import toolbar button is looked up by its object name.
QToolButton* ImportButton(TfrmZentrix& form) { return form.findChild<QToolButton*>("SpeedButton2"); }

}  // namespace

TEST(ImportCommand, PutsTheChosenSourcesPageInTheView) {
  // The guard feeds the test source a script of one 120 x 80 RGB page at 200 dpi.
  TScriptGuard script("page 120 80 rgb 24 dpi=200\n");
  TfrmZentrix form;
  ASSERT_NE(ImportButton(form), nullptr);
  AnswerSelection("Zentrix Test Source", true);
  ImportButton(form)->click();
  TIEBitmap* picture = form.Image().ImageIO().IEBitmap();
  ASSERT_EQ(picture->Width(), 120);
  EXPECT_EQ(picture->Height(), 80);
  EXPECT_EQ(form.Image().ImageIO().Params().DpiX, 200);
  // Byte 3 * 50 + 2 is the third byte of pixel 50. The script makes red equal x, so it reads 50.
  EXPECT_EQ(picture->ScanLine(10)[3 * 50 + 2], 50);  // red = x
}

TEST(ImportCommand, CancelledLeavesThePictureAndNoSourceSaysSo) {
  TScriptGuard script("page 120 80 rgb 24\n");
  TfrmZentrix form;
  TIEBitmap* picture = form.Image().ImageIO().IEBitmap();
  // The size before the cancelled import, to show it survives.
  const int width = picture->Width(), height = picture->Height();
  AnswerSelection("Zentrix Test Source", false);
  ImportButton(form)->click();
  EXPECT_EQ(picture->Width(), width);
  EXPECT_EQ(picture->Height(), height);

  // Without a source manager the user is told rather than left with nothing.
  SetSystemDirectory((TwainTempDir() / "nothing-here").string());
  TfrmZentrix bare;
  QString shown;
  // Capturing shown by reference works because the click does not return until the message box is
  // closed.
  QTimer::singleShot(0, [&shown] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible()) {
        shown = box->text();
        box->accept();
      }
  });
  ImportButton(bare)->click();
  // Restores the default system directory for the tests that follow.
  SetSystemDirectory("");
  EXPECT_TRUE(shown.contains("No scanner or camera was found")) << shown.toStdString();
}
