// Undoing the Orientation tag on the decoded bitmap (and its mask, which must stay aligned).
#pragma once

class TIEBitmap;
class TIEMask;

// Orientation 2..8 to the top-left view; 1 and unknown values leave everything unchanged.
// Answers false when the transformed bitmap could not be allocated.
bool TiffApplyOrientation(TIEBitmap& bitmap, TIEMask* mask, int orientation);
