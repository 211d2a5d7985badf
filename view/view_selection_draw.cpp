/*
 * Draws selection outlines, grips and inverted masks straight into 24-bit rows within the target's
 * clip. Both line functions go through VisitLine, which walks only the part of a line inside the
 * clip and passes each pixel's index along the line. Dashed drawing picks colours from that index
 * plus a caller-held counter, and IEDrawDashedPolygons threads one counter through every edge so
 * dashes run on around corners. IEInvertMaskNearest maps rows and columns with the same 14-bit
 * fixed-point steps as the nearest renderer.
 */
#include "view/view_selection_draw.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "image/ie_mask.h"

namespace {

// Calls visit(x, y, n) for the pixels n = 0 .. steps - 1 of the line that fall inside the
// target's clip. Only the part of the major axis inside the clip is walked, so a line far
// longer than the window (a high zoom) costs no more than the window.
template <class Visit>
int64_t VisitLine(const TIEPixelTarget& t, int x1, int y1, int x2, int y2, Visit&& visit) {
  const int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
  const int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
  if (steps == 0) return 0;
  const TRect k = IEClipped(t, TRect{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2});
  // A line with nothing visible still returns its step count, so dash counters advance as if it
  // were drawn.
  if (k.IsEmpty()) return steps;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const int64_t a0 = xMajor ? x1 : y1, b0 = xMajor ? y1 : x1;
  const int64_t da = xMajor ? dx : dy, db = xMajor ? dy : dx;
  const int64_t sa = da < 0 ? -1 : 1, sb = db < 0 ? -1 : 1, adb = std::llabs(db);
  const int64_t lo = xMajor ? k.Left : k.Top, hi = (xMajor ? k.Right : k.Bottom) - 1;
  // Range of n whose major coordinate falls inside the clip: a rightward line from -100 with clip
  // 0..50 gives first 100, last 149; the minor coordinate is still checked per pixel.
  int64_t first = sa > 0 ? lo - a0 : a0 - hi, last = sa > 0 ? hi - a0 : a0 - lo;
  first = std::max<int64_t>(first, 0);
  // Capping at steps - 1 leaves the end point out.
  last = std::min<int64_t>(last, steps - 1);
  for (int64_t n = first; n <= last; ++n) {
    const int64_t a = a0 + sa * n;
    // Rounds the minor coordinate to nearest: with steps 4 and a minor offset of 1 it moves at n =
    // 2, since (4 + 4) / 8 = 1.
    const int64_t b = b0 + sb * ((2 * n * adb + steps) / (2 * steps));
    const int64_t x = xMajor ? a : b, y = xMajor ? b : a;
    if (x >= k.Left && x < k.Right && y >= k.Top && y < k.Bottom) visit(static_cast<int>(x), static_cast<int>(y), n);
  }
  return steps;
}

inline void Put(uint8_t* p, TIEBGR c) {
  p[0] = c.b;
  p[1] = c.g;
  p[2] = c.r;
}

}  // namespace

void IEDrawDashedLine(const TIEPixelTarget& t, int x1, int y1, int x2, int y2, TIEBGR c1, TIEBGR c2, int& counter) {
  const int start = counter;
  const int64_t steps = VisitLine(t, x1, y1, x2, y2, [&](int x, int y, int64_t n) {
    // The colour comes from the index along the whole line, so the dash pattern does not shift
    // when clipping cuts the line.
    Put(t.rows[y] + 3 * x, (start + n) % 6 < 3 ? c1 : c2);
  });
  // Advances by the full step count, wrapped to 0..5: counter 4 and a 10-step line leave 2.
  counter = static_cast<int>((start + steps) % 6);
}

void IEInvertLine(const TIEPixelTarget& t, int x1, int y1, int x2, int y2) {
  VisitLine(t, x1, y1, x2, y2, [&](int x, int y, int64_t) {
    uint8_t* p = t.rows[y] + 3 * x;
    p[0] = static_cast<uint8_t>(~p[0]);
    p[1] = static_cast<uint8_t>(~p[1]);
    p[2] = static_cast<uint8_t>(~p[2]);
  });
}

void IEDrawDashedPolygons(const TIEPixelTarget& t, const std::vector<TPoint>& points, int separatorX, bool closeLast,
                          TIEBGR c1, TIEBGR c2, int& counter) {
  const size_t n = points.size();
  size_t start = 0;
  while (start < n) {
    size_t end = start;
    while (end < n && points[end].X != separatorX) ++end;
    for (size_t i = start; i + 1 < end; ++i)
      IEDrawDashedLine(t, points[i].X, points[i].Y, points[i + 1].X, points[i + 1].Y, c1, c2, counter);
    // A polygon followed by a separator is always closed; only the final one, ending the list,
    // depends on closeLast. A single point or an empty run between separators draws nothing.
    const bool last = end >= n;
    if (end > start + 1 && (!last || closeLast))
      IEDrawDashedLine(t, points[end - 1].X, points[end - 1].Y, points[start].X, points[start].Y, c1, c2, counter);
    start = end + 1;
  }
}

void IEDrawGrip(const TIEPixelTarget& t, int x, int y, const TIEGripStyle& style) {
  const int s = style.size;
  // Right and bottom are exclusive; a size of 0 or below gives an empty rectangle and nothing is
  // drawn.
  const TRect r{x - s, y - s, x + s, y + s};
  if (r.IsEmpty()) return;
  // Size 5 at (20,20) fills 16..23 on both axes and frames 15 and 24 in the pen.
  IEFillBrush(t, TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, style.brush, style.brushStyle);
  IEFillSolid(t, TRect{r.Left, r.Top, r.Right, r.Top + 1}, style.pen);
  IEFillSolid(t, TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom}, style.pen);
  IEFillSolid(t, TRect{r.Left, r.Top, r.Left + 1, r.Bottom}, style.pen);
  IEFillSolid(t, TRect{r.Right - 1, r.Top, r.Right, r.Bottom}, style.pen);
}

void IEInvertMaskNearest(const TIEPixelTarget& t, const TIEMask& mask, const TIENearestJob& job) {
  if (mask.BitCount() != 1 || mask.IsEmpty() || job.DW <= 0 || job.DH <= 0 || job.SW <= 0 || job.SH <= 0) return;
  const TRect k = IEClipped(t, TRect{job.L, job.T, job.L + job.DW, job.T + job.DH});
  if (k.IsEmpty()) return;
  // Steps in units of 1/16384: 100 source rows over 400 target rows give 4096, so target row T + 5
  // maps to SY + 1.
  const int64_t rs = static_cast<int64_t>(static_cast<double>(job.SH) / job.DH * 16384);
  const int64_t cs = static_cast<int64_t>(static_cast<double>(job.SW) / job.DW * 16384);
  // Source column of every target column, once per call; columns outside the mask get -1.
  std::vector<int> cols(static_cast<size_t>(k.Width()));
  for (int x = k.Left; x < k.Right; ++x) {
    const int64_t sx = ((cs * (x - job.L)) >> 14) + job.SX;
    // Columns are not clamped: those outside the mask become -1 and are skipped.
    cols[static_cast<size_t>(x - k.Left)] = sx >= 0 && sx < mask.Width() ? static_cast<int>(sx) : -1;
  }
  for (int y = k.Top; y < k.Bottom; ++y) {
    const int64_t sy = ((rs * (y - job.T)) >> 14) + job.SY;
    // Rows outside the mask's Y1..Y2 band or past its height are skipped before the row is read.
    if (sy < mask.Y1() || sy > mask.Y2() || sy >= mask.Height()) continue;
    const uint8_t* src = mask.ScanLine(static_cast<int>(sy));
    uint8_t* row = t.rows[y];
    for (int x = k.Left; x < k.Right; ++x) {
      const int sx = cols[static_cast<size_t>(x - k.Left)];
      // Bits run from the high bit: column 0 is 0x80 of byte 0. Inverting again restores the
      // pixel, so a second pass erases the mask.
      if (sx < 0 || !(src[sx >> 3] & (0x80 >> (sx & 7)))) continue;
      uint8_t* p = row + 3 * x;
      p[0] = static_cast<uint8_t>(~p[0]);
      p[1] = static_cast<uint8_t>(~p[1]);
      p[2] = static_cast<uint8_t>(~p[2]);
    }
  }
}
