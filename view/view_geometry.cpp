/*
 * Computes the image view's zoom, placement and scrolling from the plain numbers in a TIEGeometry.
 * SetZoomValue sets zoom, zf and izf. IEPlace fills the zoomed and visible sizes and the image
 * offset. IEComputeVisibleRects then reads those, together with the origin, to derive the source
 * rectangle. The coordinate mappings and IEMaxViewOrigin read imageLeft/imageTop and srcX/srcY, so
 * their results follow the last IEPlace and IEComputeVisibleRects.
 */
#include "view/view_geometry.h"

#include <climits>
#include <cmath>

double IEFitZoom(int outerW, int outerH, int mx, int my, int W, int H) {
  if (W <= 0 || H <= 0) return 100;
  // Zoom in percent is the room in pixels over one percent of the bitmap: an outer width of 820,
  // margin 10 and W = 400 give 800 / 4 = 200.
  const double zx = (outerW - 2 * mx) / (W / 100.0);
  const double zy = (outerH - 2 * my) / (H / 100.0);
  return zx < zy ? zx : zy;
}

double IEAutoZoom(int W, int H, int aw, int ah, bool stretch, bool shrink, double fitZoom) {
  if (W == 0 || H == 0 || aw == 0 || ah == 0) return 100;
  double result;
  // The side with the larger bitmap-to-room ratio limits. For example, 800 by 600 in 400 by 400
  // gives 2 > 1.5, so the width decides, and as 400 < 800 shrink picks fitZoom.
  if (static_cast<double>(W) / aw > static_cast<double>(H) / ah)
    result = aw >= W ? (stretch ? fitZoom : 100) : (shrink ? fitZoom : 100);
  else
    result = ah >= H ? (stretch ? fitZoom : 100) : (shrink ? fitZoom : 100);
  return std::isfinite(result) ? result : 100;
}

TPoint IEMaxViewOrigin(const TIEGeometry& g, int clientW, int clientH, int outerW, int outerH) {
  // The extent adds half a bitmap pixel before truncating: W = 100 at zf 2 gives 201.
  const int extentW = IETrunc((g.W + 0.5) * g.zf);
  const int extentH = IETrunc((g.H + 0.5) * g.zf);
  if (extentW < 1 || extentH < 1) return TPoint{0, 0};
  int maxX = extentW - clientW;
  int maxY = extentH - clientH;
  // The range is dropped when the client position at the range end still maps to bitmap pixel 0,
  // since scrolling would not move a whole pixel.
  if (maxX < 0 || IEClientToBitmapX(g, maxX) == 0) maxX = 0;
  if (maxY < 0 || IEClientToBitmapY(g, maxY) == 0) maxY = 0;
  // No scrolling when the whole extent fits in the outer size.
  if (extentW <= outerW && extentH <= outerH) maxX = maxY = 0;
  return TPoint{maxX, maxY};
}

void IEPlace(TIEGeometry& g, int clientW, int clientH, bool center) {
  g.zoomedW = IERoundEven(g.W * g.zf);
  g.zoomedH = IERoundEven(g.H * g.zf);
  g.imageLeft = g.imageTop = 0;
  g.visibleW = g.zoomedW < clientW ? g.zoomedW : clientW;
  g.visibleH = g.zoomedH < clientH ? g.zoomedH : clientH;
  if (center) {
    // The difference is positive here, so the unsigned shift halves it: client 500 and visible 300
    // give an offset of 100.
    if (g.visibleW < clientW) g.imageLeft = static_cast<int>(static_cast<unsigned>(clientW - g.visibleW) >> 1);
    if (g.visibleH < clientH) g.imageTop = static_cast<int>(static_cast<unsigned>(clientH - g.visibleH) >> 1);
  }
}

namespace {

// One axis of the visible rectangle: size is W or H, zoomed/origin/visible of that axis.
void VisibleAxis(int size, int zoomed, int origin, int visible, double zoom, double zf, int& src, int& srcLen,
                 int& dest) {
  if (zoomed == 0) {
    src = srcLen = dest = 0;
    return;
  }
  // r is bitmap pixels per zoomed pixel. For W = 100 at zoom 300 with origin 10 and visible 250: r
  // = 1/3, src = 3, srcLen = 83.
  const double r = static_cast<double>(size) / zoomed;
  src = IERoundEven(origin * r);
  srcLen = IERoundEven(visible * r);
  // Rounding can reach one pixel past the bitmap; this takes it back.
  if (size < src + srcLen) --srcLen;
  if (zoom > 100) {
    dest = IETrunc(srcLen * zf);
    // When zoomed in and truncation leaves dest short of visible (83 * 3 = 249 < 250), one more
    // source pixel is taken if the bitmap has it (dest becomes 252). That paints the partly
    // visible edge pixel, and dest may then exceed visible.
    if (dest < visible && size >= src + srcLen + 1) {
      ++srcLen;
      dest = IETrunc(srcLen * zf);
    }
  } else {
    // At 100 or below, the visible size is used as is.
    dest = visible;
  }
}

}  // namespace

void IEComputeVisibleRects(TIEGeometry& g) {
  VisibleAxis(g.W, g.zoomedW, g.originX, g.visibleW, g.zoom, g.zf, g.srcX, g.srcW, g.destW);
  VisibleAxis(g.H, g.zoomedH, g.originY, g.visibleH, g.zoom, g.zf, g.srcY, g.srcH, g.destH);
}

// Truncates toward zero, so client points up to one zoomed pixel left of imageLeft still map to
// column srcX.
int IEClientToBitmapX(const TIEGeometry& g, int x) { return IETrunc((x - g.imageLeft) * g.izf + g.srcX); }
int IEClientToBitmapY(const TIEGeometry& g, int y) { return IETrunc((y - g.imageTop) * g.izf + g.srcY); }

int IEBitmapToClientX(const TIEGeometry& g, int bx) {
  // The inner rounding gives the origin in whole bitmap pixels. For example, origin 30 at zoom 300
  // gives -10, and bx = 20 then maps to (10) * 3 = 30 plus imageLeft.
  return IERoundEven((IERoundEven(-g.originX * g.izf) + bx) * g.zf + g.imageLeft);
}
int IEBitmapToClientY(const TIEGeometry& g, int by) {
  return IERoundEven((IERoundEven(-g.originY * g.izf) + by) * g.zf + g.imageTop);
}

int IEOriginKeepingCentre(int origin, int clientSize, int imageOffset, double izf, double newZf) {
  const int h = static_cast<int>(static_cast<unsigned>(clientSize) >> 1);
  // b is the bitmap coordinate under the client centre. With origin 100, client 400, offset 0 and
  // izf 0.5: h = 200, b = 150, and at newZf 4 the result is 600 - 200 = 400.
  const int b = IERoundEven((static_cast<double>(origin) + h - imageOffset) * izf);
  return IETrunc(b * newZf - h);
}

namespace {
constexpr double kZoomSteps[] = {2, 5, 10, 25, 33, 50, 75, 100};
}

double IEZoomInTarget(double zoom) {
  // From 100 upward, steps are whole hundreds.
  if (zoom >= 100) return zoom + 100;
  // Below 100 the first listed step above the zoom is taken: 40 gives 50.
  for (double s : kZoomSteps)
    if (s > zoom) return s;
  return 100;
}

double IEZoomOutTarget(double zoom) {
  // At 200 or more one hundred is taken off, so 150 drops into the table and gives 100.
  if (zoom >= 200) return zoom - 100;
  double result = 2;
  // The last step below the zoom, with 2 when none is below: 100 gives 75, and 2 stays 2.
  for (double s : kZoomSteps)
    if (s < zoom) result = s;
  return result;
}
