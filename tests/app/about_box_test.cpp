// The About box: caption, size, labels, the product link opened through the desktop, Ok.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include "app/about_box.h"
#include "app/main_window.h"
#include "tests/app/url_catcher.h"

// Checks the caption, a fixed size, and that the title bar has neither close nor minimise/maximise
// buttons.
TEST(AboutBox, FormAndLabels) {
  TAboutBox box(nullptr);
  EXPECT_EQ(box.windowTitle(), "About");
  EXPECT_EQ(box.size(), QSize(398, 350));
  EXPECT_FALSE(box.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(box.windowFlags() & Qt::WindowMinMaxButtonsHint);
  // Returns "<missing>" for an absent label, so a wrong name fails with readable text instead of
  // dereferencing null.
  const auto text = [&](const char* name) {
    auto* l = box.findChild<QLabel*>(name);
    return l != nullptr ? l->text() : QString("<missing>");
  };
  EXPECT_EQ(text("ProductName"), "Zentrix");
  EXPECT_EQ(text("Version"), "Version 1.0");
  EXPECT_EQ(text("Copyright"), "A 'Quorvel' Production");
  EXPECT_EQ(text("Build"), "Build 200606190938");
  EXPECT_EQ(text("productLink"), kProductLink);
  auto* comments = box.findChild<QLabel*>("Comments");
  ASSERT_NE(comments, nullptr);
  EXPECT_TRUE(comments->wordWrap());
  EXPECT_TRUE(comments->text().contains("without warranty"));
  auto* picture = box.findChild<QLabel*>("ProgramIcon");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->pixmap().size(), QSize(160, 140));
  auto* link = box.findChild<QLabel*>("productLink");
  EXPECT_TRUE(link->font().underline());
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_TRUE(link->styleSheet().contains("blue"));
  auto* ok = box.findChild<QPushButton*>("cmdOk");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->text(), "Ok");
  EXPECT_TRUE(ok->isDefault());
}

TEST(AboutBox, LinkOpensTheProductPageInTheBrowser) {
  // While the handler is set, https URLs opened through the desktop go to the catcher's Open slot
  // and not to a browser. It is unset before the asserts.
  UrlCatcher catcher;
  QDesktopServices::setUrlHandler("https", &catcher, "Open");
  TAboutBox box(nullptr);
  box.show();
  auto* link = box.findChild<QLabel*>("productLink");
  const QPointF at(5, 5);
  // A press and release at the same point make a click on the link label.
  QMouseEvent press(QEvent::MouseButtonPress, at, link->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, link->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(link, &press);
  QApplication::sendEvent(link, &release);
  QDesktopServices::unsetUrlHandler("https");
  ASSERT_EQ(catcher.urls.size(), 1u);
  EXPECT_EQ(catcher.urls[0], QUrl(kProductLink));
}

TEST(AboutBox, AboutCommandShowsItModallyAndOkClosesIt) {
  TfrmZentrix w;
  QString seenTitle;
  bool modal = false;
  // Fires inside About1Click's modal loop, where the active modal widget is the box. If none is
  // up, it returns and the title check fails instead of crashing.
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr) return;
    seenTitle = box->windowTitle();
    // The box must be modal and parented to the main window, not free-standing.
    modal = box->isModal() && box->parentWidget() == &w;
    box->findChild<QPushButton*>("cmdOk")->click();
  });
  w.About1Click();
  EXPECT_EQ(seenTitle, "About");
  EXPECT_TRUE(modal);
  // No TAboutBox child is left once About1Click returns, so the box was deleted after closing.
  EXPECT_EQ(w.findChild<TAboutBox*>(), nullptr);  // freed afterwards
}
