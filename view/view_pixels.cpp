/*
 * Low-level drawing on 24-bit rows held as a table of row pointers: solid and hatched fills,
 * lines, and inverted lines. IERowTable takes one ScanLine pointer per row, and IEPixelTarget
 * wraps that table with the bitmap size and a clip of the whole bitmap. The target keeps
 * rows.data(), so the vector must stay alive and unchanged while the target is used. Every drawing
 * call first cuts its rectangle to both the clip and the bitmap through IEClipped.
 */
#include "view/view_pixels.h"

#include <algorithm>
#include <cstdlib>

#include "platform/bitmap.h"

namespace {

// 8 by 8 hatch patterns, one byte a row, bit x set where the line passes.
struct THatch {
  uint8_t rows[8];
};

// h sets the top row, v the left column, f the cells with x = y and b those with x + y = 7 (modulo
// 8).
constexpr THatch MakeHatch(bool h, bool v, bool f, bool b) {
  THatch p{};
  for (int y = 0; y < 8; ++y) {
    uint8_t bits = 0;
    for (int x = 0; x < 8; ++x) {
      const bool on = (h && y == 0) || (v && x == 0) || (f && ((x - y) & 7) == 0) || (b && ((x + y) & 7) == 7);
      if (on) bits = static_cast<uint8_t>(bits | (1u << x));
    }
    p.rows[y] = bits;
  }
  return p;
}

// Indexed by TBrushStyle; solid and clear are handled before.
constexpr THatch kHatches[] = {
    THatch{}, THatch{},
    MakeHatch(true, false, false, false),  // bsHorizontal
    MakeHatch(false, true, false, false),  // bsVertical
    MakeHatch(false, false, true, false),  // bsFDiagonal
    MakeHatch(false, false, false, true),  // bsBDiagonal
    MakeHatch(true, true, false, false),   // bsCross
    MakeHatch(false, false, true, true),   // bsDiagCross
};

// Pixels are stored blue, green, red.
inline void Put(uint8_t* p, TIEBGR c) {
  p[0] = c.b;
  p[1] = c.g;
  p[2] = c.r;
}

}  // namespace

std::vector<uint8_t*> IERowTable(TBitmap& bitmap) {
  // A negative height gives an empty table.
  std::vector<uint8_t*> rows(static_cast<size_t>(std::max(bitmap.Height(), 0)));
  for (int y = 0; y < bitmap.Height(); ++y) rows[static_cast<size_t>(y)] = bitmap.ScanLine(y);
  return rows;
}

TIEPixelTarget IEPixelTarget(std::vector<uint8_t*>& rows, const TBitmap& bitmap) {
  return TIEPixelTarget{rows.data(), bitmap.Width(), bitmap.Height(), TRect{0, 0, bitmap.Width(), bitmap.Height()}};
}

TIEBGR IEColorToBGR(TColor c) {
  const TColor rgb = ColorToRGB(c);
  return TIEBGR{GetBValue(rgb), GetGValue(rgb), GetRValue(rgb)};
}

TRect IEClipped(const TIEPixelTarget& t, const TRect& r) {
  TRect c;
  // Intersection of r, the clip and the bitmap; it can come out inverted, which counts as empty.
  c.Left = std::max({r.Left, t.clip.Left, 0});
  c.Top = std::max({r.Top, t.clip.Top, 0});
  c.Right = std::min({r.Right, t.clip.Right, t.width});
  c.Bottom = std::min({r.Bottom, t.clip.Bottom, t.height});
  return c;
}

void IEFillSolid(const TIEPixelTarget& t, const TRect& r, TIEBGR c) {
  const TRect k = IEClipped(t, r);
  if (k.IsEmpty()) return;
  uint8_t* first = t.rows[k.Top] + 3 * k.Left;
  // Only the first row is written pixel by pixel; the others copy it.
  for (int x = 0; x < k.Width(); ++x) Put(first + 3 * x, c);
  const size_t n = static_cast<size_t>(k.Width()) * 3;
  for (int y = k.Top + 1; y < k.Bottom; ++y) std::copy(first, first + n, t.rows[y] + 3 * k.Left);
}

void IEFillBrush(const TIEPixelTarget& t, const TRect& r, TIEBGR c, TBrushStyle style) {
  if (style == bsClear) return;
  // Styles beyond the table are drawn solid.
  if (style == bsSolid || style >= sizeof(kHatches) / sizeof(kHatches[0])) return IEFillSolid(t, r, c);
  const THatch& h = kHatches[style];
  const TRect k = IEClipped(t, r);
  for (int y = k.Top; y < k.Bottom; ++y) {
    // The pattern is tied to target coordinates (y & 7, x & 7), so adjoining fills line up. Rows
    // whose pattern byte is 0 are skipped.
    const uint8_t bits = h.rows[y & 7];
    if (bits == 0) continue;
    uint8_t* row = t.rows[y];
    for (int x = k.Left; x < k.Right; ++x)
      if ((bits >> (x & 7)) & 1) Put(row + 3 * x, c);
  }
}

void IEDrawLine(const TIEPixelTarget& t, int x1, int y1, int x2, int y2, TIEBGR c) {
  // The huge rectangle reduces to the clip cut to the bitmap, so pixels off either are skipped.
  const TRect k = IEClipped(t, TRect{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2});
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  const int steps = std::max(dx, dy);
  // Error-term stepping that moves x, y or both each step. It draws max(dx, dy) pixels and leaves
  // out the end point: (0,0)-(3,1) sets (0,0), (1,0) and (2,1).
  int err = (dx > dy ? dx : -dy) / 2;
  int x = x1, y = y1;
  for (int i = 0; i < steps; ++i) {
    if (x >= k.Left && x < k.Right && y >= k.Top && y < k.Bottom) Put(t.rows[y] + 3 * x, c);
    const int e = err;
    if (e > -dx) {
      err -= dy;
      x += sx;
    }
    if (e < dy) {
      err += dx;
      y += sy;
    }
  }
}

void IEInvertHLine(const TIEPixelTarget& t, int x1, int x2, int y) {
  const TRect k = IEClipped(t, TRect{x1, y, x2, y + 1});
  if (k.IsEmpty()) return;
  uint8_t* row = t.rows[y];
  // Inverts each byte of the clipped span; x2 is exclusive.
  for (int i = 3 * k.Left; i < 3 * k.Right; ++i) row[i] = static_cast<uint8_t>(~row[i]);
}

void IEInvertVLine(const TIEPixelTarget& t, int x, int y1, int y2) {
  const TRect k = IEClipped(t, TRect{x, y1, x + 1, y2});
  // Clipping empties the rectangle when x lies outside, so the raw x is in range below.
  if (k.IsEmpty()) return;
  for (int y = k.Top; y < k.Bottom; ++y) {
    uint8_t* p = t.rows[y] + 3 * x;
    p[0] = static_cast<uint8_t>(~p[0]);
    p[1] = static_cast<uint8_t>(~p[1]);
    p[2] = static_cast<uint8_t>(~p[2]);
  }
}
