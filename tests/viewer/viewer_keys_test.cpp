// Zoom, pan and fullscreen through real key, wheel and mouse events on the main window.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>
#include <cmath>

#include "tests/viewer/viewer_fixture.h"
#include "view/view_geometry.h"

namespace {

// Each test starts from a 2000 x 1500 picture in the fixture's 640 x 480 window, so the picture
// overflows the view and opens fitted below 100 %.
struct ViewerKeys : ViewerWindow {
  void SetUp() override {
    ViewerWindow::SetUp();
    ASSERT_TRUE(w.OpenPictureFile(MakePicture("big.png", 2000, 1500)));
    // The zoom right after opening is kept as the fitted zoom for this window size; tests that
    // press F or the fit button without resizing compare against it.
    fit = v().Zoom();
  }
  VOviroZuZadi& v() { return w.Image(); }
  // True only when all three automatic sizing flags are on; the zoom cases expect F and Ctrl+0 to
  // turn them on and every other key to leave them off.
  bool Fitting() { return v().AutoFit() && v().AutoStretch() && v().AutoShrink(); }
  // The bitmap point (fractional) under a client point.
  QPointF BitmapAt(QPoint p) {
    // Zoom is a percentage, so 50 gives a scale of 0.5.
    const double f = v().Zoom() / 100;
    // Adds the scroll origin to the client point, removes the picture's offset in the view and
    // divides by the scale; at zoom 50, origin (100, 0), point (150, 120) and offset (0, 0) this
    // gives bitmap (500, 240).
    return QPointF((v().ViewOriginX() + p.x() - v().ImageLeft()) / f, (v().ViewOriginY() + p.y() - v().ImageTop()) / f);
  }
  double fit = 0;
};

}  // namespace

TEST_F(ViewerKeys, OpenedPictureIsFittedAndEveryZoomKeyDoesWhatItSays) {
  EXPECT_LT(fit, 100);
  EXPECT_DOUBLE_EQ(fit, v().GetFitZoom());
  EXPECT_TRUE(Fitting());
  struct Case {
    const char* what;
    int key;
    Qt::KeyboardModifiers mods;
    double (*expected)(double before, double fit);
    bool fitting;
  };
  // The cases run in this order on one window, each starting from the zoom the previous key left,
  // so "1" and "Ctrl+1" set 100 before a fit key and "+ again" steps from 100.
  const Case cases[] = {
      {"+", Qt::Key_Plus, Qt::NoModifier, [](double z, double) { return IEZoomInTarget(z); }, false},
      {"=", Qt::Key_Equal, Qt::NoModifier, [](double z, double) { return IEZoomInTarget(z); }, false},
      {"-", Qt::Key_Minus, Qt::NoModifier, [](double z, double) { return IEZoomOutTarget(z); }, false},
      {"Ctrl+=", Qt::Key_Equal, Qt::ControlModifier, [](double z, double) { return IEZoomInTarget(z); }, false},
      {"Ctrl+-", Qt::Key_Minus, Qt::ControlModifier, [](double z, double) { return IEZoomOutTarget(z); }, false},
      {"keypad +", Qt::Key_Plus, Qt::KeypadModifier, [](double z, double) { return IEZoomInTarget(z); }, false},
      {"keypad -", Qt::Key_Minus, Qt::KeypadModifier, [](double z, double) { return IEZoomOutTarget(z); }, false},
      {"1", Qt::Key_1, Qt::NoModifier, [](double, double) { return 100.0; }, false},
      {"F", Qt::Key_F, Qt::NoModifier, [](double, double f) { return f; }, true},
      {"Ctrl+1", Qt::Key_1, Qt::ControlModifier, [](double, double) { return 100.0; }, false},
      {"+ again", Qt::Key_Plus, Qt::NoModifier, [](double z, double) { return IEZoomInTarget(z); }, false},
      {"Ctrl+0", Qt::Key_0, Qt::ControlModifier, [](double, double f) { return f; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double before = v().Zoom();
    Key(c.key, c.mods);
    // The expected zoom comes from the zoom before the key, so each plus or minus must move
    // exactly one step of IEZoomInTarget or IEZoomOutTarget.
    EXPECT_DOUBLE_EQ(v().Zoom(), c.expected(before, fit));
    EXPECT_EQ(Fitting(), c.fitting);
  }
}

// A manual zoom stays at 100 % through a resize, while fitting recomputes the zoom for each new
// window size.
TEST_F(ViewerKeys, ManualZoomStaysWhenTheWindowResizesAndFitFollowsIt) {
  Key(Qt::Key_1);
  w.resize(800, 600);
  QApplication::processEvents();
  EXPECT_DOUBLE_EQ(v().Zoom(), 100);
  Key(Qt::Key_F);
  const double fit800 = v().Zoom();
  EXPECT_GT(fit800, fit);  // a larger window fits a larger picture
  w.resize(500, 400);
  QApplication::processEvents();
  EXPECT_LT(v().Zoom(), fit800);
  // Still fitted after the shrink, so the zoom equals the fitted zoom of the 500 x 400 window.
  EXPECT_DOUBLE_EQ(v().Zoom(), v().GetFitZoom());
}

TEST_F(ViewerKeys, WheelZoomsAboutThePointerWithAndWithoutCtrl) {
  Key(Qt::Key_1);  // start zoomed in so the anchor can be checked away from the centre
  // Both wheel directions are tried with and without Ctrl, each step starting from the zoom the
  // last one left.
  for (const Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
    for (const int delta : {120, -120}) {
      SCOPED_TRACE(testing::Message() << "mods " << mods.toInt() << " delta " << delta);
      const QPoint at(150, 120);
      const QPointF under = BitmapAt(at);
      const double before = v().Zoom();
      Wheel(at, delta, mods);
      // The expected zoom uses the view's own wheel settings, so the check holds whichever
      // direction those settings give a positive delta.
      const int d = IEWheelDirection(delta, v().WheelParams());
      EXPECT_DOUBLE_EQ(v().Zoom(), IEWheelZoomTarget(d, v().WheelParams(), before));
      EXPECT_NE(v().Zoom(), before);
      EXPECT_FALSE(Fitting());
      const QPointF now = BitmapAt(at);
      // One client pixel covers 100 / Zoom bitmap pixels, 0.5 at 200 %, so the point under the
      // pointer may drift that much plus 0.01 for rounding.
      EXPECT_NEAR(now.x(), under.x(), 100.0 / v().Zoom() + 0.01);
      EXPECT_NEAR(now.y(), under.y(), 100.0 / v().Zoom() + 0.01);
    }
  }
}

// Three deltas of 40 add up to 120: the first two change nothing, and only the third completes a
// step and zooms in.
TEST_F(ViewerKeys, TouchpadDeltasAddUpToWholeSteps) {
  const double before = v().Zoom();
  Wheel(QPoint(100, 100), 40);
  Wheel(QPoint(100, 100), 40);
  EXPECT_DOUBLE_EQ(v().Zoom(), before);
  Wheel(QPoint(100, 100), 40);
  EXPECT_GT(v().Zoom(), before);
}

TEST_F(ViewerKeys, ArrowsHomeAndEndScrollAPictureLargerThanTheWindow) {
  Key(Qt::Key_1);
  Key(Qt::Key_Home);
  EXPECT_EQ(v().ViewOriginX(), 0);
  EXPECT_EQ(v().ViewOriginY(), 0);
  Key(Qt::Key_Right);
  const int stepX = v().ViewOriginX();
  EXPECT_GT(stepX, 0);
  Key(Qt::Key_Down);
  const int stepY = v().ViewOriginY();
  EXPECT_GT(stepY, 0);
  // One Left after one Right returns to 0, so steps in both directions have the same size.
  Key(Qt::Key_Left);
  EXPECT_EQ(v().ViewOriginX(), 0);
  Key(Qt::Key_Up);
  EXPECT_EQ(v().ViewOriginY(), 0);
  Key(Qt::Key_End);
  // End moves both origins to the largest the view allows, which is positive at 100 % for this
  // picture.
  const TPoint max = v().GetMaxViewOrigin();
  EXPECT_GT(max.X, 0);
  EXPECT_EQ(v().ViewOriginX(), max.X);
  EXPECT_EQ(v().ViewOriginY(), max.Y);
  // A fitted picture has nowhere to go.
  Key(Qt::Key_F);
  // Fitted, the largest origin is 0, so an arrow leaves the origin at 0.
  Key(Qt::Key_Right);
  EXPECT_EQ(v().ViewOriginX(), 0);
}

TEST_F(ViewerKeys, LeftDragPansAtActualSizeWithTheHandCursor) {
  Key(Qt::Key_1);
  EXPECT_EQ(v().Cursor(), crHand);
  const int x0 = v().ViewOriginX(), y0 = v().ViewOriginY();
  // Points are offset by the contents rectangle's top-left corner so they land at the intended
  // client coordinates.
  const QPoint origin = View()->contentsRect().topLeft();
  const QPoint from = origin + QPoint(300, 200), to = origin + QPoint(220, 150);
  QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, from);
  // The move reports LeftButton as held, as a real move during a press does; the pointer goes 80
  // left and 50 up, so the origin grows by 80 and 50.
  QMouseEvent move(QEvent::MouseMove, QPointF(to), View()->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(View(), &move);
  QApplication::processEvents();
  // The picture follows the pointer while the button is down.
  EXPECT_EQ(v().ViewOriginX(), x0 + 80);
  EXPECT_EQ(v().ViewOriginY(), y0 + 50);
  QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, to);
  EXPECT_EQ(v().ViewOriginX(), x0 + 80);
  EXPECT_EQ(v().ViewOriginY(), y0 + 50);
  EXPECT_DOUBLE_EQ(v().Zoom(), 100);  // a drag is not a click: no zoom
  // Fitted, there is nothing to drag and the view's own cursor is back.
  Key(Qt::Key_F);
  EXPECT_NE(v().Cursor(), crHand);
}

TEST_F(ViewerKeys, F11EntersFullscreenWithThePictureAloneAndEscLeaves) {
  EXPECT_FALSE(w.isFullScreen());
  // F11 sets the fullscreen state and hides the menu bar, the status bar and the panel named
  // SpeedPanel.
  Key(Qt::Key_F11);
  EXPECT_TRUE(w.windowState() & Qt::WindowFullScreen);
  EXPECT_FALSE(w.menuBar()->isVisible());
  EXPECT_FALSE(w.statusBar()->isVisible());
  EXPECT_FALSE(w.findChild<QWidget*>("SpeedPanel")->isVisible());
  Key(Qt::Key_Escape);
  EXPECT_FALSE(w.windowState() & Qt::WindowFullScreen);
  EXPECT_TRUE(w.menuBar()->isVisible());
  EXPECT_TRUE(w.statusBar()->isVisible());
  // Esc outside fullscreen does nothing to the window.
  Key(Qt::Key_Escape);
  EXPECT_FALSE(w.windowState() & Qt::WindowFullScreen);
  Key(Qt::Key_F11);
  Key(Qt::Key_F11);
  EXPECT_FALSE(w.windowState() & Qt::WindowFullScreen);
}

TEST_F(ViewerKeys, ViewMenuAndToolButtonsOfferTheCommandsWithTheirKeys) {
  auto* menu = w.findChild<QMenu*>("View1");
  ASSERT_NE(menu, nullptr);
  const struct {
    const char* action;
    const char* key;
  } items[] = {{"ZoomIn1", "+"},         {"ZoomOut1", "-"},          {"ActualSize1", "1"},
               {"FitToWindow1", "F"},    {"FullScreen1", "F11"},     {"NextPicture1", "PgDown"},
               {"PreviousPicture1", "PgUp"}, {"RotateLeft1", "Ctrl+L"}, {"RotateRight1", "Ctrl+R"}};
  for (const auto& it : items) {
    SCOPED_TRACE(it.action);
    auto* a = w.findChild<QAction*>(it.action);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(menu->actions().contains(a));
    // QKeySequence::toString gives the portable text, such as "PgDown" for Page Down.
    EXPECT_EQ(a->shortcut().toString(), it.key);
  }
  for (const char* name : {"ZoomInBtn", "ZoomOutBtn", "ActualSizeBtn", "FitToWindowBtn"}) {
    auto* b = w.findChild<QToolButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    // Only checks that the tooltip holds a parenthesis, where the key is written.
    EXPECT_TRUE(b->toolTip().contains('(')) << "the tip names the key";
  }
  // The buttons act like the keys.
  w.findChild<QToolButton*>("ActualSizeBtn")->click();
  EXPECT_DOUBLE_EQ(v().Zoom(), 100);
  w.findChild<QToolButton*>("ZoomOutBtn")->click();
  // Zooming out from 100 lands one step down, on IEZoomOutTarget(100).
  EXPECT_DOUBLE_EQ(v().Zoom(), IEZoomOutTarget(100));
  w.findChild<QToolButton*>("FitToWindowBtn")->click();
  // The window size is unchanged since SetUp, so the fit button gives back the zoom recorded
  // there.
  EXPECT_DOUBLE_EQ(v().Zoom(), fit);
}

TEST_F(ViewerKeys, ToolButtonsNeverTakeTheFocusSoSpaceDoesNotReopenADialog) {
  for (QToolButton* b : w.findChildren<QToolButton*>()) {
    if (b->parentWidget() == nullptr || b->parentWidget()->objectName() != "SpeedPanel") continue;
    EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << b->objectName().toStdString();
  }
  // After a real click on a panel button the keyboard focus must stay in the view, so keys such as
  // Space still reach it.
  QTest::mouseClick(w.findChild<QToolButton*>("ZoomInBtn"), Qt::LeftButton);
  EXPECT_TRUE(View()->hasFocus());
}

TEST_F(ViewerKeys, StatusBarFollowsTheZoom) {
  auto* info = w.findChild<QLabel*>("StatusInfo");
  ASSERT_NE(info, nullptr);
  Key(Qt::Key_1);
  EXPECT_TRUE(info->text().contains("100 %")) << info->text().toStdString();
  Key(Qt::Key_Plus);
  // QString::arg formats a double with the 'g' format by default, so a whole target such as 150
  // appears as "150 %".
  EXPECT_TRUE(info->text().contains(QString("%1 %").arg(IEZoomInTarget(100)))) << info->text().toStdString();
}
