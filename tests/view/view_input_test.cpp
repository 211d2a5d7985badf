// Mouse, wheel and keys through synthetic toolkit events on a shown view.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include "view_fixture.h"

namespace {

constexpr int kFrame = 2;  // the sunken edge

// Builds a mouse event at client point (x, y), shifted by kFrame into widget coordinates, and
// sends it synchronously, so the view has handled it when the call returns. The held set shows the
// state after the event: a press adds its button and a release removes it. Moves pass the button
// still down through held.
void Mouse(VOviroZuZadi& v, QEvent::Type type, Qt::MouseButton button, int x, int y,
           Qt::MouseButtons held = Qt::NoButton) {
  const QPointF local(x + kFrame, y + kFrame);
  const QPointF global = v.Widget()->mapToGlobal(local);
  if (type == QEvent::MouseButtonPress) held |= button;
  if (type == QEvent::MouseButtonRelease) held &= ~Qt::MouseButtons(button);
  QMouseEvent e(type, local, global, button, held, Qt::NoModifier);
  QApplication::sendEvent(v.Widget(), &e);
}

// A press and a release at one point with no move between them; this counts as a click, while
// PressSuspendsTheFilterWithoutScrolling releases 20 pixels away and gets no zoom step.
void Click(VOviroZuZadi& v, Qt::MouseButton button, int x, int y) {
  Mouse(v, QEvent::MouseButtonPress, button, x, y);
  Mouse(v, QEvent::MouseButtonRelease, button, x, y);
}

// Sends a vertical wheel event of angle delta `delta` (120 per notch) at client point (x, y) and
// reports whether the view accepted it.
bool Wheel(VOviroZuZadi& v, int delta, int x = 10, int y = 10) {
  const QPointF local(x + kFrame, y + kFrame);
  QWheelEvent e(local, v.Widget()->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  // Cleared first so the returned flag reflects only the view's own decision; the waNone case
  // expects false.
  e.setAccepted(false);
  QApplication::sendEvent(v.Widget(), &e);
  return e.isAccepted();
}

// Returns acceptance so the tests can tell which keys the view claims, apart from any effect they
// have.
bool Key(VOviroZuZadi& v, QEvent::Type type, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent e(type, key, mods);
  QApplication::sendEvent(v.Widget(), &e);
  return e.isAccepted();
}

// Reads the cursor through the TCustomControl base, which the Shift test expects to differ from
// v.Cursor() while Shift is held: the one is shown, the other is kept.
TCursor ShownCursor(VOviroZuZadi& v) { return static_cast<TCustomControl&>(v).Cursor(); }

}  // namespace

// From 1 % each left click moves to the next listed step above the current zoom, so ten clicks end
// at 300. Right clicks walk back down and stop at 2, so the tenth leaves the zoom unchanged. At 1
// % the 400 by 400 bitmap covers 4 by 4 pixels, so (2, 2) stays on the image at every step.
TEST(ViewInput, MouseZoomStepsBothWays) {
  ViewHost h(204, 204);
  VOviroZuZadi& v = *h;
  v.GetBitmap()->SetSize(400, 400);
  v.Update();
  v.SetMouseInteract(IEMI(miZoom));
  v.SetZoom(1);
  std::vector<double> seen;
  for (int i = 0; i < 10; ++i) {
    Click(v, Qt::LeftButton, 2, 2);
    seen.push_back(v.Zoom());
  }
  EXPECT_EQ(seen, (std::vector<double>{2, 5, 10, 25, 33, 50, 75, 100, 200, 300}));
  seen.clear();
  for (int i = 0; i < 10; ++i) {
    Click(v, Qt::RightButton, 2, 2);
    seen.push_back(v.Zoom());
  }
  EXPECT_EQ(seen, (std::vector<double>{200, 100, 75, 50, 33, 25, 10, 5, 2, 2}));
}

// The handlers get the proposed zoom by reference, and the view uses whatever they leave. From 100
// the proposal is 200, replaced by 150. From 150 the proposal is 100, and OnZoomOut overwrites it
// with the current zoom, so the zoom stays.
TEST(ViewInput, ZoomEventsMayChangeTheTarget) {
  ViewHost h(204, 204);
  VOviroZuZadi& v = *h;
  v.GetBitmap()->SetSize(400, 400);
  v.Update();
  v.SetMouseInteract(IEMI(miZoom));
  std::vector<double> asked;
  v.OnZoomIn = [&](void* sender, double& z) {
    EXPECT_EQ(sender, &v);
    asked.push_back(z);
    z = 150;
  };
  v.OnZoomOut = [&](void*, double& z) {
    asked.push_back(z);
    z = v.Zoom();  // refuse
  };
  Click(v, Qt::LeftButton, 10, 10);
  EXPECT_EQ(v.Zoom(), 150);
  Click(v, Qt::RightButton, 10, 10);
  EXPECT_EQ(v.Zoom(), 150);
  EXPECT_EQ(asked, (std::vector<double>{200, 100}));
}

TEST(ViewInput, ClicksOutsideTheImageOrWithoutZoomDoNothing) {
  ViewHost h(204, 204);
  VOviroZuZadi& v = *h;
  v.GetBitmap()->SetSize(20, 20);
  v.Update();
  v.SetMouseInteract(IEMI(miZoom));
  Click(v, Qt::LeftButton, 100, 100);  // the press is limited to (20, 20)
  EXPECT_EQ(v.Zoom(), 100);
  Click(v, Qt::LeftButton, 20, 20);  // the image area includes its far edge
  EXPECT_EQ(v.Zoom(), 200);
  // With interaction off, neither button changes the zoom.
  v.SetMouseInteract(0);
  Click(v, Qt::LeftButton, 5, 5);
  Click(v, Qt::RightButton, 5, 5);
  EXPECT_EQ(v.Zoom(), 200);
}

// The origin follows the press point minus the current point, clamped at 0, not a sum of moves.
// Press (100, 100), move to (60, 70): origin (40, 30). At (150, 150) x would be -50 and becomes 0.
// Releasing at (50, 40) gives (50, 60).
TEST(ViewInput, DragScrollsWithTheHand) {
  ViewHost h(204, 204);
  VOviroZuZadi& v = *h;
  v.GetBitmap()->SetSize(1000, 1000);
  v.Update();
  v.SetMouseInteract(IEMI(miScroll));
  v.SetZoomFilter(rfHermite);
  ASSERT_EQ(ScreenCursor(), crDefault);
  Mouse(v, QEvent::MouseButtonPress, Qt::LeftButton, 100, 100);
  EXPECT_TRUE(v.MouseCapture());
  EXPECT_EQ(ScreenCursor(), crHand);
  EXPECT_EQ(v.ZoomFilter(), rfHermite);  // scrolling keeps the filter
  Mouse(v, QEvent::MouseMove, Qt::NoButton, 60, 70, Qt::LeftButton);
  EXPECT_EQ(v.ViewOriginX(), 40);
  EXPECT_EQ(v.ViewOriginY(), 30);
  Mouse(v, QEvent::MouseMove, Qt::NoButton, 150, 150, Qt::LeftButton);  // dragging back past the start
  EXPECT_EQ(v.ViewOriginX(), 0);
  Mouse(v, QEvent::MouseButtonRelease, Qt::LeftButton, 50, 40);
  EXPECT_FALSE(v.MouseCapture());
  EXPECT_EQ(v.ViewOriginX(), 50);
  EXPECT_EQ(v.ViewOriginY(), 60);
  EXPECT_EQ(ScreenCursor(), crDefault);
  // A move without the button does not scroll.
  Mouse(v, QEvent::MouseMove, Qt::NoButton, 0, 0);
  EXPECT_EQ(v.ViewOriginX(), 50);
}

// While the button is down the filter reads rfNone; the release restores rfHermite.
TEST(ViewInput, PressSuspendsTheFilterWithoutScrolling) {
  ViewHost h(204, 204);
  VOviroZuZadi& v = *h;
  v.GetBitmap()->SetSize(300, 300);
  v.Update();
  v.SetMouseInteract(IEMI(miZoom));
  v.SetZoomFilter(rfHermite);
  Mouse(v, QEvent::MouseButtonPress, Qt::LeftButton, 10, 10);
  EXPECT_EQ(v.ZoomFilter(), rfNone);
  Mouse(v, QEvent::MouseButtonRelease, Qt::LeftButton, 30, 10);  // not a click
  EXPECT_EQ(v.ZoomFilter(), rfHermite);
  EXPECT_EQ(v.Zoom(), 100);
}

// The zoom steps match 8 % of the current zoom rounded to a whole number: 8.64 from 108 gives 99,
// and 7.92 from 99 gives 107.
TEST(ViewInput, Wheel) {
  ViewHost h(204, 204);
  VOviroZuZadi& v = *h;
  v.GetBitmap()->SetSize(1000, 1000);
  v.Update();
  EXPECT_TRUE(Wheel(v, -120));  // toward the user: in by 8 %
  EXPECT_EQ(v.Zoom(), 108);
  EXPECT_TRUE(Wheel(v, 120));
  EXPECT_EQ(v.Zoom(), 108 - 9);
  v.WheelParams().SetInvertDirection(true);
  EXPECT_TRUE(Wheel(v, 120));
  EXPECT_EQ(v.Zoom(), 99 + 8);
  v.WheelParams().SetInvertDirection(false);

  v.SetZoom(100);
  v.SetViewOrigin(0, 0);
  v.WheelParams().SetWheelAction(waScroll);
  EXPECT_TRUE(Wheel(v, -120));
  EXPECT_EQ(v.ViewOriginY(), 16);  // 8 % of the 200-pixel client
  // The absolute step then moves 8 pixels back, from 16 to 8.
  v.WheelParams().SetStepKind(skAbsolute);
  EXPECT_TRUE(Wheel(v, 120));
  EXPECT_EQ(v.ViewOriginY(), 8);

  v.WheelParams().SetWheelAction(waNone);
  EXPECT_FALSE(Wheel(v, -120));  // left to the parent
  EXPECT_EQ(v.ViewOriginY(), 8);

  // Zooming at the cursor brings the bitmap point under it to the centre.
  v.WheelParams().SetWheelAction(waZoom);
  v.WheelParams().SetStepKind(skAbsolute);
  v.WheelParams().SetStepValue(100);
  v.WheelParams().SetZoomAtCursor(true);
  v.SetViewOrigin(0, 0);
  v.ComputeVisibleRects();
  EXPECT_TRUE(Wheel(v, -120, 150, 60));
  EXPECT_EQ(v.Zoom(), 200);
  EXPECT_EQ(v.ViewOriginX(), 300 - 100);
  EXPECT_EQ(v.ViewOriginY(), 120 - 100);
}

// Host 104 gives a 100 by 100 client. While Shift is held, crCross3 shows as crCross3Plus and
// crCross2 as crCross2Plus. crHand has no such pair and shows unchanged.
TEST(ViewInput, ShiftSwapsCursorsAndNavigationKeysAreClaimed) {
  ViewHost h(104, 104);
  VOviroZuZadi& v = *h;
  EXPECT_EQ(ShownCursor(v), crCross3);
  Key(v, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_EQ(ShownCursor(v), crCross3Plus);
  Key(v, QEvent::KeyRelease, Qt::Key_Shift);
  EXPECT_EQ(ShownCursor(v), crCross3);
  v.SetCursor(crCross2);
  Key(v, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_EQ(ShownCursor(v), crCross2Plus);
  EXPECT_EQ(v.Cursor(), crCross2);  // the remembered cursor stays
  Key(v, QEvent::KeyRelease, Qt::Key_Shift);
  EXPECT_EQ(ShownCursor(v), crCross2);
  v.SetCursor(crHand);
  Key(v, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_EQ(ShownCursor(v), crHand);

  // The 500 by 500 bitmap leaves room to scroll, so an origin still at (0, 0) shows that the keys
  // were only accepted.
  v.GetBitmap()->SetSize(500, 500);
  v.Update();
  for (int key : {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home, Qt::Key_Left, Qt::Key_Up,
                  Qt::Key_Right, Qt::Key_Down})
    EXPECT_TRUE(Key(v, QEvent::KeyPress, key)) << key;
  EXPECT_EQ(v.ViewOriginX(), 0);  // claimed, not scrolled
  EXPECT_EQ(v.ViewOriginY(), 0);
}
