// The image view's layout on a real window: automatic zoom, placement, zoom changes keeping
// the centre, origin clamping, scroll bars and their requests.
#include <gtest/gtest.h>

#include <QScrollBar>

#include "view_fixture.h"

namespace {

struct Events {
  std::vector<int> changes;
  void Attach(VOviroZuZadi& v) {
    v.OnViewChange = [this](void*, int change) { changes.push_back(change); };
  }
};

QScrollBar* Bar(VOviroZuZadi& v, const char* name) { return v.Widget()->findChild<QScrollBar*>(name); }

}  // namespace

TEST(ViewLayout, Defaults) {
  ViewHost h(105, 105);
  VOviroZuZadi& v = *h;
  EXPECT_EQ(v.Width(), 105);
  EXPECT_FALSE(v.Center());
  EXPECT_FALSE(v.AutoFit());
  EXPECT_EQ(v.ScrollBars(), ssNone);
  EXPECT_EQ(v.MouseInteract(), 0);
  EXPECT_EQ(v.ZoomFilter(), rfNone);
  EXPECT_TRUE(v.DelayZoomFilter());
  EXPECT_EQ(v.Cursor(), 1785);
  EXPECT_EQ(v.BackgroundStyle(), iebsSolid);
  EXPECT_TRUE(v.DoubleBuffer());
  EXPECT_FALSE(v.EnableAlphaChannel());
  EXPECT_EQ(v.ChessboardSize(), 16);
  EXPECT_EQ(v.ChessboardBrushStyle(), bsSolid);
  EXPECT_FALSE(v.ShowPixelGrid());
  EXPECT_EQ(v.Zoom(), 100);
  EXPECT_EQ(v.GetBitmap()->PixelFormat(), pf24bit);
  EXPECT_EQ(v.DpiX(), ScreenPixelsPerInchX());
  EXPECT_EQ(v.Timer().Interval(), 210);
  EXPECT_FALSE(v.Timer().Enabled());
  for (int c = 1778; c <= 1795; ++c) EXPECT_TRUE(ScreenCursorRegistered(c)) << c;
  // Without a parent window the client counts as 50 by 50.
  VOviroZuZadi orphan;
  EXPECT_EQ(orphan.ClientWidth(), 50);
  EXPECT_EQ(orphan.ClientHeight(), 50);
}

TEST(ViewLayout, AutoFitCentresTheFittedImage) {
  ViewHost h(504, 326);
  VOviroZuZadi& v = *h;
  ASSERT_EQ(v.ClientWidth(), 500);
  ASSERT_EQ(v.ClientHeight(), 322);
  v.GetBitmap()->SetSize(4000, 3000);
  Events ev;
  ev.Attach(v);
  v.SetAutoFit(true);
  v.SetCenter(true);  // Update
  EXPECT_NEAR(v.Zoom(), 326.0 / 30, 1e-9);
  EXPECT_EQ(v.ZoomedWidth(), 435);
  EXPECT_EQ(v.ImageLeft(), 32);
  EXPECT_EQ(v.ImageTop(), 0);
  EXPECT_EQ(v.VisibleHeight(), 322);
  EXPECT_EQ(ev.changes, std::vector<int>{1});
  // The fitted image is a few pixels taller than the client, yet there is nothing to scroll.
  EXPECT_EQ(v.GetMaxViewOrigin().X, 0);
  EXPECT_EQ(v.GetMaxViewOrigin().Y, 0);
  // An automatic mode wins over SetZoom.
  v.SetZoom(300);
  EXPECT_NEAR(v.Zoom(), 326.0 / 30, 1e-9);
}

TEST(ViewLayout, AutomaticModesAndTheirLimits) {
  struct Case {
    bool fit, stretch, shrink;
    int w, h;
    double expected;  // -1: fit zoom
  };
  const Case cases[] = {
      {false, false, true, 50, 40, 100},  // only shrink: a small image stays
      {false, true, false, 800, 600, 100},  // only stretch: a large image stays
      {false, true, false, 50, 40, -1},
      {false, false, true, 800, 600, -1},
      {true, false, false, 1, 1, 100},  // 1 by 1 in an automatic mode
      {true, false, false, 100000, 10, 1},  // a fit below 1 % is raised to 1
  };
  for (const Case& c : cases) {
    ViewHost h(204, 204);
    VOviroZuZadi& v = *h;
    v.GetBitmap()->SetSize(c.w, c.h);
    v.SetAutoFit(c.fit);
    v.SetAutoStretch(c.stretch);
    v.SetAutoShrink(c.shrink);
    v.Update();
    const double expected = c.expected < 0 ? std::min(204.0 / (c.w / 100.0), 204.0 / (c.h / 100.0)) : c.expected;
    EXPECT_NEAR(v.Zoom(), expected, 1e-9) << c.w << "x" << c.h;
  }
}

TEST(ViewLayout, SetZoomIgnoresNonPositiveAndCurrentValues) {
  ViewHost h(204, 204);
  VOviroZuZadi& v = *h;
  v.GetBitmap()->SetSize(400, 400);
  v.Update();
  Events ev;
  ev.Attach(v);
  for (double z : {0.0, -5.0, 100.0}) v.SetZoom(z);
  EXPECT_TRUE(ev.changes.empty());
  EXPECT_EQ(v.Zoom(), 100);
  v.SetZoom(200);
  EXPECT_EQ(v.Zoom(), 200);
  ASSERT_FALSE(ev.changes.empty());
  EXPECT_EQ(ev.changes.back(), 1);
}

TEST(ViewLayout, SetZoomKeepsTheCentre) {
  ViewHost h(204, 204);  // client 200 by 200
  VOviroZuZadi& v = *h;
  v.GetBitmap()->SetSize(1000, 1000);
  v.Update();
  v.SetViewOrigin(300, 100);
  // The client centre shows bitmap point (400, 200); at 200 % it is (800, 400) zoomed.
  v.SetZoom(200);
  EXPECT_EQ(v.ViewOriginX(), 700);
  EXPECT_EQ(v.ViewOriginY(), 300);
  // Zooming out from the far corner: clamped by the old range, then lowered into the new one.
  v.SetZoom(100);
  v.SetViewOrigin(800, 800);
  ASSERT_EQ(v.ViewOriginX(), 800);
  v.SetZoom(50);
  EXPECT_EQ(v.GetMaxViewOrigin().X, 300);  // Trunc(1000.5 * 0.5) - 200
  EXPECT_EQ(v.ViewOriginX(), 300);
  EXPECT_EQ(v.ViewOriginY(), 300);
}

TEST(ViewLayout, OriginClampingAndEvents) {
  ViewHost h(64, 64);  // client 60 by 60
  VOviroZuZadi& v = *h;
  v.GetBitmap()->SetSize(100, 90);
  v.Update();
  ASSERT_EQ(v.GetMaxViewOrigin().X, 40);
  ASSERT_EQ(v.GetMaxViewOrigin().Y, 30);
  Events ev;
  ev.Attach(v);
  struct Case {
    int x, y, ex, ey;
    bool event;
  };
  const Case cases[] = {{10, 5, 10, 5, true},     {10, 5, 10, 5, false},  {500, 500, 40, 30, true},
                        {-7, -9, 0, 0, true},      {-1, -1, 0, 0, false},  {41, 31, 40, 30, true},
                        {40, 30, 40, 30, false}};
  for (const Case& c : cases) {
    ev.changes.clear();
    v.SetViewOrigin(c.x, c.y);
    EXPECT_EQ(v.ViewOriginX(), c.ex) << c.x;
    EXPECT_EQ(v.ViewOriginY(), c.ey) << c.y;
    EXPECT_EQ(ev.changes, c.event ? std::vector<int>{0} : std::vector<int>{}) << c.x;
  }
  v.SetViewOriginX(-3);
  EXPECT_EQ(v.ViewOriginX(), 0);
  v.SetViewOriginY(99);
  EXPECT_EQ(v.ViewOriginY(), 30);
  // A smaller image lowers the origin and tells so.
  ev.changes.clear();
  v.GetBitmap()->SetSize(80, 70);
  v.Update();
  EXPECT_EQ(v.ViewOriginY(), 10);
  EXPECT_EQ(ev.changes, std::vector<int>{0});
}

TEST(ViewLayout, ScrollBarsMirrorTheRange) {
  ViewHost h(204, 204);
  VOviroZuZadi& v = *h;
  v.GetBitmap()->SetSize(1000, 150);
  v.SetScrollBars(ssBoth);
  QScrollBar* hb = Bar(v, "HorzScrollBar");
  ASSERT_NE(hb, nullptr);
  EXPECT_TRUE(v.ScrollBarVisible(sbHorizontal));
  EXPECT_FALSE(v.ScrollBarVisible(sbVertical));
  EXPECT_TRUE(hb->isVisible());
  // The bar took its room from the client; the range followed the new client size.
  const int cw = v.ClientWidth(), ch = v.ClientHeight();
  EXPECT_EQ(cw, 200);
  EXPECT_LT(ch, 200);
  const int maxX = v.GetMaxViewOrigin().X;
  EXPECT_EQ(maxX, 1000 - cw);
  const double scale = (cw + maxX) / 65536.0;
  EXPECT_EQ(v.ScrollMax(sbHorizontal), 65535);
  EXPECT_EQ(v.ScrollPage(sbHorizontal), static_cast<int>(cw / scale));
  v.SetViewOrigin(400, 0);
  EXPECT_EQ(v.ScrollPos(sbHorizontal), static_cast<int>(400 / scale));
  EXPECT_EQ(hb->value(), v.ScrollPos(sbHorizontal));

  // Requests through the bar: a line, a page, the ends.
  struct Case {
    QAbstractSlider::SliderAction action;
    int expected;
  };
  const Case cases[] = {{QAbstractSlider::SliderSingleStepAdd, 401},
                        {QAbstractSlider::SliderSingleStepSub, 400},
                        {QAbstractSlider::SliderPageStepAdd, 400 + cw},
                        {QAbstractSlider::SliderPageStepSub, 400},
                        {QAbstractSlider::SliderToMaximum, maxX},
                        {QAbstractSlider::SliderToMinimum, 0}};
  for (const Case& c : cases) {
    hb->triggerAction(c.action);
    EXPECT_EQ(v.ViewOriginX(), c.expected) << c.action;
    EXPECT_EQ(hb->value(), v.ScrollPos(sbHorizontal)) << c.action;
  }

  // Thumb dragging: followed with tracking, ignored without it until the release.
  const int thumb = 30000;
  hb->setSliderDown(true);
  hb->setSliderPosition(thumb);
  EXPECT_EQ(v.ViewOriginX(), static_cast<int>(thumb * scale));
  hb->setSliderDown(false);
  v.SetViewOrigin(0, 0);
  v.HorzScrollParams().SetThumbTracking(false);
  hb->setSliderDown(true);
  hb->setSliderPosition(thumb);
  EXPECT_EQ(v.ViewOriginX(), 0);
  hb->setSliderDown(false);
  EXPECT_EQ(v.ViewOriginX(), static_cast<int>(thumb * scale));

  // Hidden when no longer allowed; shown disabled on request when not needed.
  v.SetScrollBars(ssVertical);
  EXPECT_FALSE(v.ScrollBarVisible(sbHorizontal));
  EXPECT_EQ(v.ClientHeight(), 200);
  v.SetShowDisabledScrollBars(true);
  v.Update();
  EXPECT_TRUE(v.ScrollBarVisible(sbVertical));
  EXPECT_FALSE(v.ScrollBarEnabled(sbVertical));
}

TEST(ViewLayout, FitToWindowAndZoomAt) {
  ViewHost h(204, 104);
  VOviroZuZadi& v = *h;
  v.FitToWindow();  // empty bitmap: nothing
  EXPECT_EQ(v.Zoom(), 100);
  v.GetBitmap()->SetSize(400, 100);
  v.Update();
  v.FitToWindow();
  EXPECT_EQ(v.Zoom(), 51);  // min(204 / 4, 104 / 1)
  v.SetZoom(100);
  v.ComputeVisibleRects();
  // The bitmap point under (50, 20) comes to the centre at 200 %.
  v.ZoomAt(50, 20, 200);
  EXPECT_EQ(v.Zoom(), 200);
  EXPECT_EQ(v.ViewOriginX(), 100 - 100);
  EXPECT_EQ(v.ViewOriginY(), 0);
  v.ComputeVisibleRects();
  v.ZoomAt(150, 50, 400);
  EXPECT_EQ(v.ViewOriginX(), 75 * 4 - 100);
  EXPECT_EQ(v.ViewOriginY(), 25 * 4 - 50);
}
