/*
 * Paints the image view's background into a 24-bit pixel target through the fill, brush and line
 * helpers of view_pixels, one branch of DrawBackground per TIEBackgroundStyle. The hatch,
 * chessboard and diagonal styles draw over the whole width by height area. The two framed styles
 * fill with the button face colour and then draw a frame just outside the image rectangle. The
 * crop shadow's grey ramp is built once and shared by CropShadow and IECropShadowGrey.
 */
#include "view/view_background.h"

#include <cmath>

#include "platform/screen.h"
#include "view/view_geometry.h"

namespace {

// Number of shadow rings, one pixel each, outside the image's right and bottom edges.
constexpr int kShadowWidth = 6;

const int* ShadowGreys() {
  // Built on first use and kept in a function-local static array, so each later call returns the
  // same table.
  static const int* greys = [] {
    static int g[kShadowWidth];
    // Grey k is 255 * e^(k/6 - 1), rising from 94 at k = 0 to 216 at k = 5, so the ring next to
    // the image is darkest.
    for (int k = 0; k < kShadowWidth; ++k) g[k] = IERoundEven(255 * std::exp(k / 6.0) / std::exp(1.0));
    return g;
  }();
  return greys;
}

// Bitwise inverse of all 32 bits of the colour value.
TColor Complement(TColor c) { return static_cast<TColor>(~static_cast<uint32_t>(c)); }

void Chessboard(const TIEPixelTarget& t, int size, TBrushStyle brush, int width, int height, TColor colour) {
  // A zero or negative square would never advance.
  if (size < 1) size = 1;
  // Square (row + col) even takes the complement and odd the colour itself, so the top-left square
  // is the complement.
  const TIEBGR colours[2] = {IEColorToBGR(Complement(colour)), IEColorToBGR(colour)};
  for (int y = 0, row = 0; y < height; y += size, ++row) {
    // Skips whole rows of squares outside the clip before any square is filled.
    if (y + size <= t.clip.Top || y >= t.clip.Bottom) continue;
    for (int x = 0, col = 0; x < width; x += size, ++col) {
      if (x + size <= t.clip.Left || x >= t.clip.Right) continue;
      // With a hatch brush, IEFillBrush sets only the hatch pixels, so the rest of each square
      // keeps what was there.
      IEFillBrush(t, TRect{x, y, x + size, y + size}, colours[(row + col) & 1], brush);
    }
  }
}

void SunkenEdge(const TIEPixelTarget& t, TRect r) {
  // Outer ring shadow/highlight, inner ring dark shadow/light, as a sunken 3-D edge.
  const TColor topLeft[2] = {clBtnShadow, cl3DDkShadow};
  // Each top-left stroke stops one pixel short of the far end, so the bottom-right strokes own
  // both of those corners.
  const TColor bottomRight[2] = {clBtnHighlight, cl3DLight};
  // Each ring shrinks the rectangle by one pixel on every side, and the loop stops early once it
  // has no area left.
  for (int ring = 0; ring < 2 && r.Width() > 0 && r.Height() > 0; ++ring) {
    const TIEBGR tl = IEColorToBGR(topLeft[ring]), br = IEColorToBGR(bottomRight[ring]);
    IEFillSolid(t, TRect{r.Left, r.Top, r.Right - 1, r.Top + 1}, tl);
    IEFillSolid(t, TRect{r.Left, r.Top, r.Left + 1, r.Bottom - 1}, tl);
    IEFillSolid(t, TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom}, br);
    IEFillSolid(t, TRect{r.Right - 1, r.Top, r.Right, r.Bottom}, br);
    r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
  }
}

void CropShadow(const TIEPixelTarget& t, int left, int top, int right, int bottom) {
  const int* g = ShadowGreys();
  // Ring k is an L: column right + k from top + 6 down to bottom + k, then row bottom + k from
  // left + 6 to right + k. The rings do not overlap, so every shadow pixel takes exactly one grey.
  for (int k = 0; k < kShadowWidth; ++k) {
    const auto v = static_cast<uint8_t>(g[k]);
    const TIEBGR c{v, v, v};
    IEFillSolid(t, TRect{right + k, top + kShadowWidth, right + k + 1, bottom + k}, c);  // to bottom + k - 1
    IEFillSolid(t, TRect{left + kShadowWidth, bottom + k, right + k + 1, bottom + k + 1}, c);  // to right + k
  }
}

}  // namespace

// Out-of-range k gives 0 rather than reading past the table.
int IECropShadowGrey(int k) { return k >= 0 && k < kShadowWidth ? ShadowGreys()[k] : 0; }

TPoint IEBackgroundMargins(TIEBackgroundStyle style) {
  if (style == iebsCropped) return TPoint{GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE)};
  if (style == iebsCropShadow) return TPoint{5, 5};
  return TPoint{0, 0};
}

void DrawBackground(const TIEPixelTarget& target, TIEBackgroundStyle style, int squareSize, TBrushStyle squareBrush,
                    int left, int top, int right, int bottom, int width, int height, TColor colour) {
  const TRect area{0, 0, width, height};
  // The frame is drawn only when the image rectangle is at least 2 pixels on each side.
  const bool framed = right - left >= 2 && bottom - top >= 2;
  switch (style) {
    case iebsSolid: IEFillSolid(target, area, IEColorToBGR(colour)); break;
    case iebsHorizontal:
    case iebsVertical:
    case iebsFDiagonal:
    case iebsBDiagonal:
    case iebsCross:
    case iebsDiagCross:
      // The background styles list the hatches in the brush styles' order.
      IEFillBrush(target, area, IEColorToBGR(colour), static_cast<TBrushStyle>(bsHorizontal + (style - iebsHorizontal)));
      break;
    case iebsChessboard: Chessboard(target, squareSize, squareBrush, width, height, colour); break;
    case iebsDiagonals: {
      IEFillSolid(target, area, IEColorToBGR(colour));
      const TIEBGR c = IEColorToBGR(Complement(colour));
      // IEDrawLine leaves out each line's end point, so the pixels at (width, height) and (0,
      // height) are not set.
      IEDrawLine(target, 0, 0, width, height, c);
      IEDrawLine(target, width, 0, 0, height, c);
      break;
    }
    case iebsCropped:
      // The whole area is filled first so that the frame is painted over the face colour.
      IEFillSolid(target, area, IEColorToBGR(clBtnFace));
      if (framed) {
        const int ex = GetSystemMetrics(SM_CXEDGE), ey = GetSystemMetrics(SM_CYEDGE);
        // The rectangle is pushed out by the system edge size, so the two rings fall just outside
        // the image.
        SunkenEdge(target, TRect{left - ex, top - ey, right + ex, bottom + ey});
      }
      break;
    case iebsCropShadow:
      IEFillSolid(target, area, IEColorToBGR(clBtnFace));
      if (framed) CropShadow(target, left, top, right, bottom);
      break;
  }
}
