// What the port layer gained for the view: timers, the cursor table and screen cursor,
// system metrics, and navigation keys left to the parent unless a control claims them.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>

#include "platform/custom_control.h"
#include "platform/screen.h"
#include "platform/timer.h"

TEST(PortAdditions, TimerTicksWhenEnabledAndFiresOnRequest) {
  TTimer t;
  int ticks = 0;
  t.OnTimer = [&](TTimer* sender) {
    EXPECT_EQ(sender, &t);
    ++ticks;
  };
  // Fire calls OnTimer at once, even before the timer is enabled.
  t.Fire();
  EXPECT_EQ(ticks, 1);
  t.SetInterval(1);
  t.SetEnabled(true);
  // Runs the event loop for up to five seconds until three ticks arrive.
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 5000));
  t.SetEnabled(false);
  const int stopped = ticks;
  // One round of event processing after disabling must deliver no further tick.
  QCoreApplication::processEvents();
  EXPECT_EQ(ticks, stopped);
}

TEST(PortAdditions, ScreenCursorOverridesAndRestores) {
  const uint32_t pixels[4] = {0xFF000000u, 0xFFFFFFFFu, 0u, 0u};
  // Registers id 4242 as a 2x2 pixel cursor with its hotspot at 0,0.
  RegisterScreenCursor(4242, 2, 2, pixels, 0, 0);
  EXPECT_TRUE(ScreenCursorRegistered(4242));
  EXPECT_FALSE(ScreenCursorRegistered(4243));
  ASSERT_EQ(ScreenCursor(), crDefault);
  // A custom id installs an application override cursor. crHourGlass maps to Qt's wait shape, and
  // crDefault removes the override.
  SetScreenCursor(4242);
  EXPECT_EQ(ScreenCursor(), 4242);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  SetScreenCursor(crHourGlass);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  SetScreenCursor(crDefault);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(GetSystemMetrics(SM_CXEDGE), 2);
  EXPECT_EQ(GetSystemMetrics(SM_CYEDGE), 2);
  EXPECT_GT(ScreenPixelsPerInchX(), 0);
}

namespace {

class TKeyProbe : public TCustomControl {
 public:
  bool claim = false;
  std::vector<uint16_t> keys;

 protected:
  // Records every key that reaches KeyDown.
  void KeyDown(uint16_t& Key, TShiftState) override { keys.push_back(Key); }
  bool WantsNavigationKey(uint16_t) override { return claim; }
};

bool Press(TCustomControl& c, int key) {
  QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
  // Sends the event synchronously, so its accepted flag is final when read.
  QCoreApplication::sendEvent(c.Widget(), &e);
  return e.isAccepted();
}

}  // namespace

TEST(PortAdditions, NavigationKeysTravelOnUnlessClaimed) {
  TKeyProbe c;
  EXPECT_FALSE(Press(c, Qt::Key_Left));
  EXPECT_TRUE(Press(c, Qt::Key_A));
  c.claim = true;
  EXPECT_TRUE(Press(c, Qt::Key_Left));
  // KeyDown sees the unclaimed Left as well, even though the event went unaccepted.
  EXPECT_EQ(c.keys, (std::vector<uint16_t>{VK_LEFT, 'A', VK_LEFT}));
}
