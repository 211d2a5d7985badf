// The view base: defaults, the subscriber list, resolution, mouse events and the
// interface that attached components use.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "tests/view_base/test_view.h"
#include "tests/view_base/view_interface_user.h"

namespace {

// One callback as seen by the recorder.
struct Notice {
  int who;
  TIEView* view;
  bool destroying;
  int remaining;  // subscribers still listed while the callback runs
};

struct Recorder {
  std::vector<Notice> notices;
};

// Passed as the callback's data. A removeOnCall of 0 or more names a handle the callback
// unsubscribes when it runs, possibly its own.
struct Subscriber {
  Recorder* recorder;
  int who;
  int64_t removeOnCall = kIENoSubscription;  // unsubscribed from inside the callback
};

// Logs the subscriber count at the moment of the call, before any removal this callback performs.
void Record(void* data, TIEView* view, bool Destroying) {
  auto* s = static_cast<Subscriber*>(data);
  s->recorder->notices.push_back({s->who, view, Destroying, view->SubscriberCount()});
  if (s->removeOnCall >= 0) view->Unsubscribe(s->removeOnCall);
}

// A custom control that is not a view, for the negative case of ProbeIsView.
class TProbePlainControl : public TCustomControl {};

}  // namespace

TEST(ViewBase, PublishedDefaults) {
  TTestView v;
  EXPECT_EQ(v.Background(), clBtnFace);
  // Pins the stored number too, not only the symbolic colour.
  EXPECT_EQ(v.Background(), -16777201);
  EXPECT_EQ(v.BorderStyle(), bsSingle);
  EXPECT_TRUE(v.Ctl3D());
  EXPECT_TRUE(v.ParentCtl3D());
  EXPECT_FALSE(v.OnMouseEnter);
  EXPECT_FALSE(v.OnMouseLeave);
  EXPECT_EQ(v.SubscriberCount(), 0);
  EXPECT_EQ(v.GetBitmap(), nullptr);
  EXPECT_EQ(v.DpiX(), 96);
  EXPECT_EQ(v.DpiY(), 96);
}

TEST(ViewBase, BackgroundIsWrittenThroughTheVirtualSetter) {
  TTestView v;
  // Called through a base reference, so the count proves the virtual override ran.
  TIEView& base = v;
  base.SetBackground(clNavy);
  EXPECT_EQ(v.backgroundSets, 1);
  EXPECT_EQ(v.Background(), clNavy);
}

TEST(ViewBase, DestructionTellsEverySubscriberInOrderAndEmptiesTheList) {
  Recorder rec;
  Subscriber first{&rec, 1}, second{&rec, 2};
  TIEView* address = nullptr;
  {
    TTestView v;
    address = &v;
    v.Subscribe(&Record, &first);
    v.Subscribe(&Record, &second);
    EXPECT_EQ(v.SubscriberCount(), 2);
  }
  ASSERT_EQ(rec.notices.size(), 2u);
  EXPECT_EQ(rec.notices[0].who, 1);
  EXPECT_EQ(rec.notices[1].who, 2);
  for (const Notice& n : rec.notices) {
    EXPECT_TRUE(n.destroying);
    EXPECT_EQ(n.view, address);
  }
  // Each record leaves the list as it is served, so the last sees it empty.
  EXPECT_EQ(rec.notices[0].remaining, 1);
  EXPECT_EQ(rec.notices[1].remaining, 0);
}

// Unsubscribing itself during destruction produces no second notice.
TEST(ViewBase, SubscriberMayUnsubscribeItselfWhileTheViewIsDestroyed) {
  Recorder rec;
  Subscriber only{&rec, 1};
  {
    TTestView v;
    only.removeOnCall = v.Subscribe(&Record, &only);
  }
  ASSERT_EQ(rec.notices.size(), 1u);
  EXPECT_TRUE(rec.notices[0].destroying);
}

TEST(ViewBase, BitmapReplacedReachesSubscribersInOrderWithoutDestroying) {
  Recorder rec;
  Subscriber a{&rec, 1}, b{&rec, 2}, c{&rec, 3};
  TTestView v;
  v.Subscribe(&Record, &a);
  const int64_t hb = v.Subscribe(&Record, &b);
  v.Subscribe(&Record, &c);
  v.NotifyBitmapReplaced();
  ASSERT_EQ(rec.notices.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rec.notices[i].who, i + 1);
    EXPECT_FALSE(rec.notices[i].destroying);
    EXPECT_EQ(rec.notices[i].view, &v);
  }

  // A callback that removes its own record during the round does not disturb the others.
  rec.notices.clear();
  // b removes itself during the round, yet all three are still called, and two subscribers remain
  // afterwards.
  b.removeOnCall = hb;
  v.NotifyBitmapReplaced();
  ASSERT_EQ(rec.notices.size(), 3u);
  EXPECT_EQ(v.SubscriberCount(), 2);

  // One that removes a later record keeps it from being called.
  rec.notices.clear();
  Subscriber d{&rec, 4};
  // a removes d, the last record, before d's turn. So only 1 and 3 are called, since b left in the
  // previous round.
  a.removeOnCall = v.Subscribe(&Record, &d);
  v.NotifyBitmapReplaced();
  ASSERT_EQ(rec.notices.size(), 2u);
  EXPECT_EQ(rec.notices[0].who, 1);
  EXPECT_EQ(rec.notices[1].who, 3);
  EXPECT_EQ(v.SubscriberCount(), 2);
}

// Handles are positive and distinct. Repeated, negative, sentinel and never-issued handles are all
// ignored.
TEST(ViewBase, UnsubscribeIgnoresRemovedAndNegativeHandles) {
  Recorder rec;
  Subscriber a{&rec, 1}, b{&rec, 2};
  TTestView v;
  const int64_t ha = v.Subscribe(&Record, &a);
  const int64_t hb = v.Subscribe(&Record, &b);
  EXPECT_GT(ha, 0);
  EXPECT_NE(ha, hb);
  v.Unsubscribe(ha);
  EXPECT_EQ(v.SubscriberCount(), 1);

  v.Unsubscribe(ha);
  v.Unsubscribe(-1);
  v.Unsubscribe(kIENoSubscription);
  v.Unsubscribe(hb + 1);  // never handed out
  EXPECT_EQ(v.SubscriberCount(), 1);
  v.NotifyBitmapReplaced();
  ASSERT_EQ(rec.notices.size(), 1u);
  EXPECT_EQ(rec.notices[0].who, 2);
}

TEST(ViewBase, ZeroResolutionLeavesTheStoredValue) {
  TTestView v;
  v.SetDpi(72, 300);
  EXPECT_EQ(v.DpiX(), 72);
  EXPECT_EQ(v.DpiY(), 300);
  // Each axis is applied on its own: a zero X keeps 72 while Y still changes.
  v.SetDpi(0, 150);
  EXPECT_EQ(v.DpiX(), 72);
  EXPECT_EQ(v.DpiY(), 150);
  v.SetDpiY(0);
  EXPECT_EQ(v.DpiY(), 150);
  v.SetDpiX(200);
  EXPECT_EQ(v.DpiX(), 200);
}

TEST(ViewBase, MouseEnterAndLeaveFireAfterTheInheritedHandling) {
  TTestView v;
  v.SetBounds(0, 0, 40, 30);
  std::vector<std::string> log;
  // Without handlers the events are simply not fired.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(v.Widget(), &enter);
  QApplication::sendEvent(v.Widget(), &leave);
  // With no handlers, the mouse tracking still runs and ends outside.
  EXPECT_FALSE(v.MouseInControl());

  v.OnMouseEnter = [&](TIEView* sender) {
    EXPECT_EQ(sender, &v);
    log.push_back(sender->MouseInControl() ? "enter:inside" : "enter:outside");
  };
  v.OnMouseLeave = [&](TIEView* sender) {
    EXPECT_EQ(sender, &v);
    log.push_back(sender->MouseInControl() ? "leave:inside" : "leave:outside");
  };
  QApplication::sendEvent(v.Widget(), &enter);
  QApplication::sendEvent(v.Widget(), &leave);
  // Each handler sees MouseInControl already updated, so it runs after the inherited enter or
  // leave handling.
  EXPECT_EQ(log, (std::vector<std::string>{"enter:inside", "leave:outside"}));
}

TEST(ViewBase, AttachedComponentWorksThroughTheInterfaceAlone) {
  TAttachedProbe probe;
  auto v = std::make_unique<TTestView>();
  EXPECT_TRUE(ProbeIsView(v.get()));
  TProbePlainControl plain;
  EXPECT_FALSE(ProbeIsView(&plain));
  ProbeAttach(probe, v.get());
  EXPECT_EQ(v->SubscriberCount(), 1);
  // The zero X resolution keeps the default 96, while Y becomes 150.
  EXPECT_TRUE(ProbeDeliverImage(probe, 0, 150));
  EXPECT_EQ(v->DpiX(), 96);
  EXPECT_EQ(v->DpiY(), 150);
  ASSERT_TRUE(v->HasAlphaChannel());
  EXPECT_EQ(v->AlphaChannel()->Width(), 4);
  v->NotifyBitmapReplaced();
  EXPECT_EQ(probe.replaced, 1);

  // A second delivery replaces (and frees) the first mask.
  EXPECT_TRUE(ProbeDeliverImage(probe, 72, 72));
  EXPECT_EQ(v->DpiX(), 72);

  // The view's destruction notifies the probe, which clears its view. ProbeDetach then has nothing
  // to unsubscribe.
  v.reset();
  EXPECT_EQ(probe.destroyed, 1);
  EXPECT_EQ(probe.view, nullptr);
  ProbeDetach(probe);  // no view left to touch

  TAttachedProbe detached;
  auto w = std::make_unique<TTestView>();
  ProbeAttach(detached, w.get());
  // Detaching removes the subscription, so the later destruction sends the probe no notice.
  ProbeDetach(detached);
  EXPECT_EQ(w->SubscriberCount(), 0);
  w.reset();
  EXPECT_EQ(detached.destroyed, 0);
}
