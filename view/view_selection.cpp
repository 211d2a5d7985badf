/*
 * Keeps a selection's polygon points in a growable array with a cached bounding box, and supplies
 * the shape rules the mouse modes apply. Every change to the points (AddPoint, Truncate, Offset)
 * ends in ComputeBox, so Box always matches the points; the box and Offset skip separator entries.
 * The free functions clamp into a W by H bitmap and return new shapes. IEResizeByGrip also
 * rewrites the caller's grip index when a drag flips the rectangle, so that index goes on naming
 * the edge under the mouse.
 */
#include "view/view_selection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "view/view_geometry.h"

namespace {

constexpr int kMaxEllipsePoints = 65536;

}  // namespace

void TIESelectionRecord::AddPoint(int x, int y) {
  // A fresh record has capacity 0, so its first point allocates the first block here; the old
  // points are copied over and the old array is released.
  if (count_ == capacity_) {
    // Grown a block at a time: a freehand lasso adds a point on every mouse move.
    const int grown = capacity_ + kIESelPointBlock;
    std::unique_ptr<TPoint[]> bigger(new TPoint[static_cast<size_t>(grown)]);
    std::copy(points_.get(), points_.get() + count_, bigger.get());
    points_ = std::move(bigger);
    capacity_ = grown;
  }
  points_[count_++] = TPoint{x, y};
  ComputeBox();
}

void TIESelectionRecord::Truncate(int n) {
  // An n above Count keeps everything and a negative n empties the record; the array and its
  // capacity are kept for later adds.
  count_ = std::clamp(n, 0, count_);
  ComputeBox();
}

int TIESelectionRecord::LastPolygonStart() const {
  // Walks back to the entry after the last separator: with no separator this gives 0, and for
  // points P0 P1 sep P3 P4 it gives 3.
  int i = count_;
  while (i > 0 && points_[i - 1].X != kIESelSeparator) --i;
  return i;
}

void TIESelectionRecord::Offset(int dx, int dy, int W, int H) {
  for (int i = 0; i < count_; ++i) {
    TPoint& p = points_[i];
    if (p.X == kIESelSeparator) continue;
    // Summed in 64 bits before clamping so a large offset cannot overflow; the bound is W itself,
    // and a negative W or H clamps to 0.
    p.X = static_cast<int>(std::clamp<int64_t>(int64_t{p.X} + dx, 0, std::max(W, 0)));
    p.Y = static_cast<int>(std::clamp<int64_t>(int64_t{p.Y} + dy, 0, std::max(H, 0)));
  }
  ComputeBox();
}

std::optional<TRect> TIESelectionRecord::AsRectangle() const {
  if (count_ != 4) return std::nullopt;
  const TPoint* p = points_.get();
  // Consecutive corners must share a coordinate in the order top-left, top-right, bottom-right,
  // bottom-left; after that, a right-to-left or bottom-to-top winding is refused. Zero width or
  // height still passes.
  if (p[0].Y != p[1].Y || p[1].X != p[2].X || p[2].Y != p[3].Y || p[3].X != p[0].X) return std::nullopt;
  if (p[0].X > p[1].X || p[0].Y > p[3].Y) return std::nullopt;
  return TRect{p[0].X, p[0].Y, p[2].X, p[2].Y};
}

// Without any real point the box stays all zero. Bounds are inclusive of the points: (2,3) and
// (7,1) give Left 2, Top 1, Right 7, Bottom 3.
void TIESelectionRecord::ComputeBox() {
  bool any = false;
  TRect b{};
  for (int i = 0; i < count_; ++i) {
    const TPoint& p = points_[i];
    if (p.X == kIESelSeparator) continue;
    if (!any) {
      b = TRect{p.X, p.Y, p.X, p.Y};
      any = true;
      continue;
    }
    b.Left = std::min(b.Left, p.X);
    b.Top = std::min(b.Top, p.Y);
    b.Right = std::max(b.Right, p.X);
    b.Bottom = std::max(b.Bottom, p.Y);
  }
  box_ = b;
}

std::optional<TRect> IESelectionRectangle(int x1, int y1, int x2, int y2, bool square, int W, int H) {
  if (W <= 0 || H <= 0) return std::nullopt;
  // The height takes the signed horizontal extent: dragging from (10,10) to (4,20) sets y2 to 4, a
  // square up and to the left.
  if (square) y2 = y1 + (x2 - x1);
  x1 = std::clamp(x1, 0, W - 1);
  x2 = std::clamp(x2, 0, W - 1);
  y1 = std::clamp(y1, 0, H - 1);
  y2 = std::clamp(y2, 0, H - 1);
  // One past the larger clamped corner, so equal corners give one pixel: (3,3) to (3,3) becomes
  // {3,3,4,4}.
  return TRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1};
}

std::vector<TPoint> IEEllipsePoints(int cx, int cy, int rx, int ry, int W, int H) {
  const double twoPi = 2 * std::numbers::pi;
  // Capped: at a tiny zoom the radii reach millions, and 65536 chords stay far within a pixel
  // of the curve even then.
  const int n = std::clamp(IETrunc(std::min(rx, ry) * twoPi) / 4, 3, kMaxEllipsePoints);
  std::vector<TPoint> pts;
  pts.reserve(static_cast<size_t>(n));
  // About a quarter of the smaller radius's circumference, at least 3: radii of 10 give a
  // circumference near 62.8, so about 15 points, evenly spaced in angle from (cx + rx, cy).
  for (int k = 0; k < n; ++k) {
    const double a = twoPi * k / n;
    const int x = IETrunc(cx + std::cos(a) * rx), y = IETrunc(cy + std::sin(a) * ry);
    // Parts of the ellipse past the bitmap flatten onto its edges, so neighbouring points may
    // repeat.
    pts.push_back(TPoint{std::clamp(x, 0, std::max(W, 0)), std::clamp(y, 0, std::max(H, 0))});
  }
  return pts;
}

TPoint IESnapPoint(int x, int y, int px, int py) {
  const int dx = std::abs(x - px), dy = std::abs(y - py);
  // More than 30 pixels off the diagonal, the point snaps to the vertical or horizontal; otherwise
  // the smaller offset sets the diagonal's length. From (0,0): mouse (10,50) gives (0,50), mouse
  // (40,50) gives (40,40).
  if (dx + 30 < dy) return TPoint{px, y};
  if (dy < dx - 30) return TPoint{x, py};
  if (dx > dy) return TPoint{px + (x < px ? -dy : dy), y};
  return TPoint{x, py + (y < py ? -dx : dx)};
}

namespace {

// Squared distance from (mx, my) to the segment from a to b, which is horizontal or vertical.
int64_t SegmentDistance2(TPoint a, TPoint b, int mx, int my) {
  // For a horizontal or vertical segment, clamping the mouse into the segment's extent gives its
  // nearest point.
  const int64_t x = std::clamp<int64_t>(mx, std::min(a.X, b.X), std::max(a.X, b.X));
  const int64_t y = std::clamp<int64_t>(my, std::min(a.Y, b.Y), std::max(a.Y, b.Y));
  return (mx - x) * (mx - x) + (my - y) * (my - y);
}

// Grip after a horizontal flip: corners 0 and 1, 2 and 3 swap, the left and right sides 4 and 5
// swap, top and bottom stay.
constexpr int kMirrorH[8] = {1, 0, 3, 2, 5, 4, 6, 7};
// Grip after a vertical flip: corners 0 and 3, 1 and 2 swap, the top and bottom sides 6 and 7
// swap, left and right stay.
constexpr int kMirrorV[8] = {3, 2, 1, 0, 4, 5, 7, 6};

}  // namespace

int IEGripAt(const TRect& r, int mx, int my, int gripSize) {
  const TPoint c[4] = {{r.Left, r.Top}, {r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}};
  for (int i = 0; i < 4; ++i)
    if (std::abs(mx - c[i].X) <= gripSize && std::abs(my - c[i].Y) <= gripSize) return i;
  const TPoint sides[4][2] = {{c[0], c[3]}, {c[1], c[2]}, {c[0], c[1]}, {c[3], c[2]}};
  // Corners were tested first, so they win where sides meet; a side is hit when the squared
  // distance is under 9, whatever gripSize is.
  for (int i = 0; i < 4; ++i)
    if (SegmentDistance2(sides[i][0], sides[i][1], mx, my) < 9) return 4 + i;
  return -1;
}

TRect IEResizeByGrip(const TRect& r, int& grip, int bx, int by, int W, int H, bool keepRatio, const TRect& start) {
  if (grip < 0 || grip > 7) return r;
  const bool left = grip == 0 || grip == 3 || grip == 4, right = grip == 1 || grip == 2 || grip == 5;
  const bool top = grip == 0 || grip == 1 || grip == 6, bottom = grip == 2 || grip == 3 || grip == 7;
  bx = std::clamp(bx, 0, std::max(W, 0));
  by = std::clamp(by, 0, std::max(H, 0));
  TRect n = r;
  if (left) n.Left = bx;
  if (right) n.Right = bx;
  if (top) n.Top = by;
  if (bottom) n.Bottom = by;
  // With start 100 by 50 (ratio 0.5), dragging grip 2 to a width of 80 sets Bottom to Top + 40, or
  // Top - 40 when the mouse is above Top.
  if (keepRatio && start.Width() > 0 && start.Height() > 0) {
    const double ratio = static_cast<double>(start.Height()) / start.Width();
    if (left || right) {
      // The width leads; the moving (or, for a side grip, the bottom) edge follows.
      const int h = static_cast<int>(std::lround(std::abs(n.Right - n.Left) * ratio));
      if (top)
        n.Top = by <= n.Bottom ? n.Bottom - h : n.Bottom + h;
      else if (bottom)
        n.Bottom = by >= n.Top ? n.Top + h : n.Top - h;
      else
        n.Bottom = n.Top + h;
    } else {
      // Top or bottom side grip: the width follows the new height and the left edge stays.
      n.Right = n.Left + static_cast<int>(std::lround(std::abs(n.Bottom - n.Top) / ratio));
    }
    // Edges derived from the ratio can leave the bitmap, so they are clamped again, which can bend
    // the ratio at the border.
    n.Left = std::clamp(n.Left, 0, W);
    n.Right = std::clamp(n.Right, 0, W);
    n.Top = std::clamp(n.Top, 0, H);
    n.Bottom = std::clamp(n.Bottom, 0, H);
  }
  // With both flips a corner grip passes to the diagonally opposite corner.
  if (n.Left > n.Right) {
    std::swap(n.Left, n.Right);
    grip = kMirrorH[grip];
  }
  if (n.Top > n.Bottom) {
    std::swap(n.Top, n.Bottom);
    grip = kMirrorV[grip];
  }
  return n;
}
