// The view's geometry as pure functions: rounding, fitting, scroll range, placement, the
// visible rectangle, coordinate mappings and the zoom steps.
#include <gtest/gtest.h>

#include <cmath>

#include "view/view_geometry.h"

TEST(ViewGeometry, RoundEvenAndTrunc) {
  struct Case {
    double v;
    int even, trunc;
  };
  const Case cases[] = {{0.5, 0, 0},   {1.5, 2, 1},     {2.5, 2, 2},       {-0.5, 0, 0}, {-1.5, -2, -1},
                        {434.67, 435, 434}, {-2.7, -3, -2}, {1e12, INT_MAX, INT_MAX}, {NAN, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(IERoundEven(c.v), c.even) << c.v;
    EXPECT_EQ(IETrunc(c.v), c.trunc) << c.v;
  }
}

TEST(ViewGeometry, FitZoomUsesOuterSizeAndMargins) {
  EXPECT_NEAR(IEFitZoom(504, 326, 0, 0, 4000, 3000), 326.0 / 30, 1e-12);
  EXPECT_NEAR(IEFitZoom(504, 326, 5, 5, 4000, 3000), 316.0 / 30, 1e-12);
  EXPECT_NEAR(IEFitZoom(200, 1000, 0, 0, 100, 100), 200, 1e-12);
  // An empty bitmap has no fit; it must not divide by zero.
  EXPECT_EQ(IEFitZoom(200, 200, 0, 0, 0, 10), 100);
  EXPECT_EQ(IEFitZoom(200, 200, 0, 0, 10, 0), 100);
}

TEST(ViewGeometry, AutoZoomModes) {
  struct Case {
    int W, H, aw, ah;
    bool stretch, shrink;
    double expected;  // -1: the fit zoom
  };
  const double fit = 42.5;
  const Case cases[] = {
      {4000, 3000, 500, 322, true, true, -1},   // larger, fit
      {4000, 3000, 500, 322, false, true, -1},  // larger, shrink allowed
      {4000, 3000, 500, 322, true, false, 100}, // larger, only stretch: stays
      {100, 50, 500, 322, true, false, -1},     // smaller, stretch allowed
      {100, 50, 500, 322, false, true, 100},    // smaller, only shrink: stays
      {1000, 100, 500, 400, false, true, -1},   // width limits and is larger
      {100, 1000, 400, 500, false, true, -1},   // height limits
      {500, 500, 500, 500, false, false, 100},  // equality goes to the height, fits: 100
      {0, 10, 500, 500, true, true, 100},       // empty sizes answer 100
      {10, 10, 0, 500, true, true, 100},
  };
  for (const Case& c : cases) {
    const double z = IEAutoZoom(c.W, c.H, c.aw, c.ah, c.stretch, c.shrink, fit);
    EXPECT_EQ(z, c.expected < 0 ? fit : c.expected) << c.W << "x" << c.H << " in " << c.aw << "x" << c.ah;
  }
  EXPECT_EQ(IEAutoZoom(10, 10, 100, 100, true, true, INFINITY), 100);  // arithmetic failure
}

TEST(ViewGeometry, MaxViewOrigin) {
  TIEGeometry g;
  g.W = 100;
  g.H = 10;
  // Extent Trunc(100.5) = 100 in a 60-pixel client: 40.
  TPoint m = IEMaxViewOrigin(g, 60, 40, 64, 44);
  EXPECT_EQ(m.X, 40);
  EXPECT_EQ(m.Y, 0);
  // An extent that fits the outer size gives no range in either direction.
  g.H = 41;
  m = IEMaxViewOrigin(g, 98, 40, 102, 44);
  EXPECT_EQ(m.X, 0);
  EXPECT_EQ(m.Y, 0);
  // A zoomed-out empty extent.
  g.W = g.H = 1;
  g.SetZoomValue(10);
  m = IEMaxViewOrigin(g, 50, 50, 50, 50);
  EXPECT_EQ(m.X, 0);
  EXPECT_EQ(m.Y, 0);
  // Zoom 300: extent Trunc(200.5 * 3) = 601.
  g.W = 200;
  g.H = 100;
  g.SetZoomValue(300);
  m = IEMaxViewOrigin(g, 100, 100, 104, 104);
  EXPECT_EQ(m.X, 501);
  EXPECT_EQ(m.Y, 301 - 100);
}

TEST(ViewGeometry, PlacementCentresWhatIsSmaller) {
  TIEGeometry g;
  g.W = 4000;
  g.H = 3000;
  g.SetZoomValue(326.0 / 30);
  IEPlace(g, 500, 322, true);
  EXPECT_EQ(g.zoomedW, 435);
  EXPECT_EQ(g.zoomedH, 326);
  EXPECT_EQ(g.visibleW, 435);
  EXPECT_EQ(g.visibleH, 322);
  EXPECT_EQ(g.imageLeft, 32);
  EXPECT_EQ(g.imageTop, 0);
  IEPlace(g, 500, 322, false);
  EXPECT_EQ(g.imageLeft, 0);
}

TEST(ViewGeometry, VisibleRects) {
  struct Case {
    int W, H;
    double zoom;
    int ox, oy, cw, ch;
    int sx, sy, sw, sh, dw, dh;
  };
  const Case cases[] = {
      // 100 %: the client's part of the bitmap.
      {200, 100, 100, 30, 10, 50, 40, 30, 10, 50, 40, 50, 40},
      // 50 %: twice as many source pixels as visible ones.
      {200, 100, 50, 10, 0, 60, 40, 20, 0, 120, 80, 60, 40},
      // 300 %: whole source pixels, one more taken to cover the client.
      {200, 100, 300, 30, 0, 100, 50, 10, 0, 34, 17, 102, 51},
      // 300 % at the right edge: no column beyond the bitmap.
      {40, 40, 300, 20, 20, 100, 100, 7, 7, 33, 33, 99, 99},
  };
  for (const Case& c : cases) {
    TIEGeometry g;
    g.W = c.W;
    g.H = c.H;
    g.SetZoomValue(c.zoom);
    IEPlace(g, c.cw, c.ch, false);
    g.originX = c.ox;
    g.originY = c.oy;
    IEComputeVisibleRects(g);
    EXPECT_EQ(g.srcX, c.sx) << c.zoom;
    EXPECT_EQ(g.srcY, c.sy) << c.zoom;
    EXPECT_EQ(g.srcW, c.sw) << c.zoom;
    EXPECT_EQ(g.srcH, c.sh) << c.zoom;
    EXPECT_EQ(g.destW, c.dw) << c.zoom;
    EXPECT_EQ(g.destH, c.dh) << c.zoom;
    EXPECT_LE(g.srcX + g.srcW, c.W);
    EXPECT_LE(g.srcY + g.srcH, c.H);
  }
  TIEGeometry empty;
  IEComputeVisibleRects(empty);
  EXPECT_EQ(empty.srcW, 0);
  EXPECT_EQ(empty.destW, 0);
}

TEST(ViewGeometry, CoordinateMappingsRoundTrip) {
  TIEGeometry g;
  g.W = 300;
  g.H = 200;
  g.SetZoomValue(400);
  IEPlace(g, 100, 100, false);
  g.originX = 80;  // 20 bitmap pixels
  g.originY = 40;
  IEComputeVisibleRects(g);
  EXPECT_EQ(g.srcX, 20);
  EXPECT_EQ(IEClientToBitmapX(g, 0), 20);
  EXPECT_EQ(IEClientToBitmapX(g, 3), 20);
  EXPECT_EQ(IEClientToBitmapX(g, 4), 21);
  EXPECT_EQ(IEBitmapToClientX(g, 20), 0);
  EXPECT_EQ(IEBitmapToClientX(g, 25), 20);
  EXPECT_EQ(IEBitmapToClientY(g, 10), 0);
  for (int bx = 20; bx < 45; ++bx) EXPECT_EQ(IEClientToBitmapX(g, IEBitmapToClientX(g, bx)), bx);
  // A centred image shifts both mappings by its offset.
  g.SetZoomValue(50);
  IEPlace(g, 400, 400, true);
  g.originX = g.originY = 0;
  IEComputeVisibleRects(g);
  EXPECT_EQ(g.imageLeft, 125);
  EXPECT_EQ(IEClientToBitmapX(g, 125), 0);
  EXPECT_EQ(IEClientToBitmapX(g, 127), 4);
  EXPECT_EQ(IEBitmapToClientX(g, 4), 127);
}

TEST(ViewGeometry, KeepingTheCentre) {
  // At 100 % the client centre (50) is bitmap point 150 with origin 100; at 200 % it stays centred.
  EXPECT_EQ(IEOriginKeepingCentre(100, 100, 0, 1.0, 2.0), 250);
  EXPECT_EQ(IEOriginKeepingCentre(250, 100, 0, 0.5, 1.0), 100);
  // An odd client halves by a shift; the centred image offset is taken out.
  EXPECT_EQ(IEOriginKeepingCentre(0, 101, 20, 1.0, 3.0), 3 * 30 - 50);
}

TEST(ViewGeometry, ZoomSteps) {
  std::vector<double> in;
  for (double z = 1; in.size() < 10;) in.push_back(z = IEZoomInTarget(z));
  EXPECT_EQ(in, (std::vector<double>{2, 5, 10, 25, 33, 50, 75, 100, 200, 300}));
  std::vector<double> out;
  for (double z = 300; out.size() < 10;) out.push_back(z = IEZoomOutTarget(z));
  EXPECT_EQ(out, (std::vector<double>{200, 100, 75, 50, 33, 25, 10, 5, 2, 2}));
  EXPECT_EQ(IEZoomInTarget(10.8), 25);
  EXPECT_EQ(IEZoomOutTarget(150), 100);
  EXPECT_EQ(IEZoomInTarget(150), 250);
}
