// The magic wand's region growing on a 24-bit bitmap: the pixels whose blue, green and red
// each differ from a reference by at most a tolerance, the region connected to a seed, its
// growth by one pixel, its outer contour as a polygon, and its transfer into a mask.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/types.h"

class TBitmap;
class TIEMask;

// One byte per pixel of a W by H bitmap, row after row; non-zero where the region is.
struct TIEWandRegion {
  int W = 0, H = 0;
  std::vector<uint8_t> cells;
  bool At(int x, int y) const { return x >= 0 && y >= 0 && x < W && y < H && cells[static_cast<size_t>(y) * W + x]; }
};

// Pixels matching the pixel at (x, y): the 4-connected region around it, or with global every
// match of the bitmap. Empty (W = 0) when the bitmap is not 24-bit or (x, y) lies outside it.
TIEWandRegion IEWandRegion(const TBitmap& bitmap, int x, int y, int tolerance, bool global);
// Grows the region by one pixel in every direction (the eight neighbours), inside the bitmap.
void IEWandDilate(TIEWandRegion& region);
// The outer boundary of the region part connected to its top-left-most pixel, as polygon
// vertices on the pixel-corner lattice (0..W, 0..H), one vertex where the direction changes.
// Filled even-odd with exclusive right and bottom edges it gives that part with its holes.
std::vector<TPoint> IEWandContour(const TIEWandRegion& region);
// Sets the region's pixels in a 1-bit mask of the same size (the box grows with them).
void IEWandToMask(const TIEWandRegion& region, TIEMask& mask);
