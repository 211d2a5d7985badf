// Drawing of selections on 24-bit rows: the two-colour dashed outline along polygon edges,
// the resize grips, the inverted rubber-band line and the mask drawn inverted over the image.
#pragma once
#include <vector>

#include "view/view_pixels.h"
#include "view/view_render.h"

class TIEMask;

// The line from (x1, y1) toward (x2, y2), end point left out, in dashes of three pixels of
// each colour: pixel n of the line gets c1 when (counter + n) mod 6 is below 3, else c2.
// counter advances by the line's length, so dashes run on across consecutive lines.
void IEDrawDashedLine(const TIEPixelTarget& t, int x1, int y1, int x2, int y2, TIEBGR c1, TIEBGR c2, int& counter);
// Inverts the pixels of the line from (x1, y1) toward (x2, y2), end point left out.
void IEInvertLine(const TIEPixelTarget& t, int x1, int y1, int x2, int y2);
// Dashed polygons in client coordinates; an entry whose X is the separator starts the next
// polygon. Each polygon is closed back to its first point, the last one only when closeLast.
void IEDrawDashedPolygons(const TIEPixelTarget& t, const std::vector<TPoint>& points, int separatorX, bool closeLast,
                          TIEBGR c1, TIEBGR c2, int& counter);

struct TIEGripStyle {
  int size = 5;  // half the side of a grip square
  TIEBGR pen;
  TIEBGR brush;
  TBrushStyle brushStyle = bsSolid;
};
// A grip square of side 2 * size centred on (x, y): a one-pixel frame in the pen colour around
// a fill in the brush.
void IEDrawGrip(const TIEPixelTarget& t, int x, int y, const TIEGripStyle& style);

// Inverts the destination pixels whose source pixel is set in the 1-bit mask, with the nearest
// mapping of the fast renderer (14-bit fixed-point steps) for the job's rectangles.
void IEInvertMaskNearest(const TIEPixelTarget& t, const TIEMask& mask, const TIENearestJob& job);
