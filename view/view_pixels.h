// Drawing primitives on 24-bit rows (blue, green, red) with a clip rectangle: what the view's
// renderers need of a device context, done directly on its back buffer.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/canvas.h"
#include "platform/color.h"
#include "platform/types.h"

class TBitmap;

struct TIEPixelTarget {
  uint8_t* const* rows = nullptr;  // top-down
  int width = 0;
  int height = 0;
  TRect clip;  // drawing is limited to it (and to the target)
};

// Row table of a 24-bit bitmap (rebuilt by the caller whenever the bitmap is resized).
std::vector<uint8_t*> IERowTable(TBitmap& bitmap);
// A target over a whole 24-bit bitmap through its row table.
TIEPixelTarget IEPixelTarget(std::vector<uint8_t*>& rows, const TBitmap& bitmap);

struct TIEBGR {
  uint8_t b = 0, g = 0, r = 0;
};
// Resolves system colours.
TIEBGR IEColorToBGR(TColor c);

// r intersected with the target's clip and extent.
TRect IEClipped(const TIEPixelTarget& t, const TRect& r);
void IEFillSolid(const TIEPixelTarget& t, const TRect& r, TIEBGR c);
// Brush styles: solid, clear (nothing) and the six hatches (lines in the colour, gaps kept),
// aligned to the target's origin.
void IEFillBrush(const TIEPixelTarget& t, const TRect& r, TIEBGR c, TBrushStyle style);
// A line from (x1, y1) toward (x2, y2), the end point left out.
void IEDrawLine(const TIEPixelTarget& t, int x1, int y1, int x2, int y2, TIEBGR c);
// Inverts the pixels of a horizontal line x1..x2-1 at y, or a vertical line y1..y2-1 at x.
void IEInvertHLine(const TIEPixelTarget& t, int x1, int x2, int y);
void IEInvertVLine(const TIEPixelTarget& t, int x, int y1, int y2);
