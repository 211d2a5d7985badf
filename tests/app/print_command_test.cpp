// The Print command: the tool bar button and the menu item open the compact print dialog of
// the view's I/O component, which previews the view's picture (at start, the blank one).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "app/main_window.h"
#include "app/program_start.h"
#include "io/image_io.h"
#include "platform/bitmap.h"
#include "platform/color.h"
#include "print/print_dialogs.h"
#include "print/print_form.h"
#include "view/image_view.h"

namespace {

struct PrintCommand : ::testing::Test {
  static void SetUpTestSuite() { InitProcessState(); }
  void SetUp() override {
    w.show();
    QApplication::processEvents();
  }
  // Inspects the dialog from inside its modal loop, then cancels it.
  void WhileDialog(std::function<void(TIEPrintForm&)> look) {
    QTimer::singleShot(0, [this, look] {
      auto* form = dynamic_cast<TIEPrintForm*>(QApplication::activeModalWidget());
      if (form == nullptr) return;
      ++opened;
      look(*form);
      form->findChild<QPushButton*>("Button2")->click();
    });
  }
  TfrmZentrix w;
  int opened = 0;
};

}  // namespace

TEST_F(PrintCommand, ButtonAndMenuItemAreEnabled) {
  EXPECT_TRUE(w.findChild<QToolButton*>("SpeedButton1")->isEnabled());
  EXPECT_TRUE(w.findChild<QAction*>("PrintPreview")->isEnabled());
  EXPECT_NE(IEPrintDialogRunner(), nullptr);  // installed at program start
}

TEST_F(PrintCommand, ButtonOpensTheCompactDialogOnTheBlankPicture) {
  ZIzaraRuDO& io = w.Image().ImageIO();
  int events = 0;
  io.OnIOPreview = [&](void* Sender, void*) {
    ++events;
    EXPECT_EQ(Sender, &io);
  };
  const uint32_t blank = static_cast<uint32_t>(ColorToRGB(clBtnFace)) & 0xFFFFFF;
  WhileDialog([&](TIEPrintForm& form) {
    EXPECT_EQ(form.objectName(), "fieprnform2");
    EXPECT_EQ(form.PrintIO(), &io);
    // The blank picture is fitted onto the white page: its colour fills the page's centre.
    const TBitmap& page = *form.DovavOdView1().GetBitmap();
    ASSERT_GT(page.Width(), 20);
    EXPECT_EQ(page.PixelRGB(page.Width() / 2, page.Height() / 2), blank);
    EXPECT_EQ(page.PixelRGB(page.Width() - 2, 1), 0xFFFFFFu);
    EXPECT_EQ(form.PagesPrinted(), 0);
  });
  w.findChild<QToolButton*>("SpeedButton1")->click();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(events, 1);
}

TEST_F(PrintCommand, MenuItemOpensTheSameDialog) {
  WhileDialog([](TIEPrintForm& form) { EXPECT_EQ(form.objectName(), "fieprnform2"); });
  w.findChild<QAction*>("PrintPreview")->trigger();
  EXPECT_EQ(opened, 1);
}
