// The image view's geometry as pure functions: zoom, automatic fitting, placement, scroll
// range, the visible source rectangle and the client/bitmap coordinate mappings. The view
// keeps one TIEGeometry and calls these; tests call them without a widget.
#pragma once
#include "platform/rounding.h"
#include "platform/types.h"

struct TIEGeometry {
  int W = 0, H = 0;  // bitmap size
  double zoom = 100;
  double zf = 1;   // zoom / 100
  double izf = 1;  // 100 / zoom
  int originX = 0, originY = 0;
  int imageLeft = 0, imageTop = 0;
  int visibleW = 0, visibleH = 0;
  int zoomedW = 0, zoomedH = 0;
  int srcX = 0, srcY = 0, srcW = 0, srcH = 0;
  int destW = 0, destH = 0;

  void SetZoomValue(double z) {
    zoom = z;
    zf = z / 100;
    izf = 100 / z;
  }
};

// The zoom that fits W by H into an outer size less twice the margins; 100 for an empty bitmap.
double IEFitZoom(int outerW, int outerH, int mx, int my, int W, int H);
// Automatic zoom for the available size: fitZoom when the limiting side may be stretched or
// shrunk, else 100; 100 when any size is 0 or the result is not finite.
double IEAutoZoom(int W, int H, int aw, int ah, bool stretch, bool shrink, double fitZoom);
// The scroll range at the current zoom (client and outer size of the control).
TPoint IEMaxViewOrigin(const TIEGeometry& g, int clientW, int clientH, int outerW, int outerH);
// Zoomed size, visible size and (when centred) the image offset in the client.
void IEPlace(TIEGeometry& g, int clientW, int clientH, bool center);
// Source rectangle and destination size for painting.
void IEComputeVisibleRects(TIEGeometry& g);

int IEClientToBitmapX(const TIEGeometry& g, int x);
int IEClientToBitmapY(const TIEGeometry& g, int y);
int IEBitmapToClientX(const TIEGeometry& g, int bx);
int IEBitmapToClientY(const TIEGeometry& g, int by);

// The origin that keeps the bitmap point at the centre of the client when the zoom factor
// changes to newZf (one axis; clientSize is the client width or height).
int IEOriginKeepingCentre(int origin, int clientSize, int imageOffset, double izf, double newZf);
// v limited to 0..max (max wins over 0 when it is negative, as the view's clamping does).
inline int IEClampOrigin(int v, int max) { return v > max ? max : (v < 0 ? 0 : v); }

// Mouse zoom steps: 2, 5, 10, 25, 33, 50, 75, 100, then hundreds.
double IEZoomInTarget(double zoom);
double IEZoomOutTarget(double zoom);
