// Turning a picture by an EXIF/TIFF orientation code: the stored image is brought to the
// top-left view. One row remapper serves the container, the mask and the toolkit bitmap.
#pragma once
#include <cstdint>

class TIEBitmap;
class TIEMask;

// Codes 5..8 exchange width and height.
inline bool IEOrientationSwapsAxes(int orientation) { return orientation >= 5 && orientation <= 8; }

// The orientation code that undoes a viewing turn: 2 flip horizontal, 3 half turn, 4 flip
// vertical, 6 quarter turn clockwise, 8 quarter turn anticlockwise (each its own meaning).
enum TIEOrientation : uint8_t {
  ieoTopLeft = 1,
  ieoFlipHorizontal = 2,
  ieoRotate180 = 3,
  ieoFlipVertical = 4,
  ieoRotateRight = 6,
  ieoRotateLeft = 8
};

// Fills the oriented image (dstRows, of the swapped size for codes 5..8) from the stored
// w x h image in srcRows; bits per pixel 1, 4, 8, 16, 24 or 32, rows as the formats pack
// them (1 and 4 bits from the high end of each byte). Codes outside 2..8 copy unchanged.
void IEOrientRows(int orientation, int bits, int w, int h, const uint8_t* const* srcRows, uint8_t* const* dstRows);
// Row y of that result alone (for stores whose rows are valid one at a time).
void IEOrientRow(int orientation, int bits, int w, int h, const uint8_t* const* srcRows, int y, uint8_t* dstRow);

// The container and its mask (when it has the container's size) turned in place; 1 and
// unknown codes leave everything unchanged. The palette is kept. Answers false when the
// turned bitmap could not be allocated.
bool IEApplyOrientation(TIEBitmap& bitmap, TIEMask* mask, int orientation);
