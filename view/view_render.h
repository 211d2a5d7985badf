// The image view's pixel renderers on 24-bit rows: the fast nearest-pixel renderer with
// 14-bit fixed-point steps, and the one-to-one blit of a 24-bit picture.
#pragma once
#include "view/view_pixels.h"

class TBitmap;
class TIEMask;

struct TIENearestJob {
  int L = 0, T = 0, DW = 0, DH = 0;  // destination rectangle in the target
  int SX = 0, SY = 0, SW = 0, SH = 0;  // source rectangle in the bitmap
  // A target row that maps to the same source row as the row above is copied from it
  // (only valid over a solid background).
  bool rowReuse = false;
  // 8-bit alpha of the bitmap (its size) to blend over the target; null: opaque.
  const TIEMask* alpha = nullptr;
};

// Draws the source rectangle of a 24-bit or 1-bit bitmap onto the job's rectangle, nearest
// pixel, inside the target's clip. Source indices are kept inside the bitmap.
void IERenderNearest(const TIEPixelTarget& target, const TBitmap& source, const TIENearestJob& job);

// Copies a 24-bit picture one to one with its top-left corner at (x, y), inside the clip.
void IEBlit24(const TIEPixelTarget& target, const TBitmap& picture, int x, int y);

// Blends a 24-bit picture over the target at (x, y) through alpha24, a 24-bit picture of the
// same size whose first channel is the opacity (the form the resamplers produce).
void IEBlendBlit24(const TIEPixelTarget& target, const TBitmap& picture, const TBitmap& alpha24, int x, int y);
