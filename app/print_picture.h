// The picture as it goes to paper: transparent pixels composed over white, since paper
// is white and the printing path draws colour only.
#pragma once

class TBitmap;
class TIEMask;

// A 24-bit copy of the picture composed over white through the 8-bit mask (of the
// picture's size); 1-bit and 24-bit pictures are read. False when the sizes differ.
bool ComposeOverWhite(const TBitmap& picture, const TIEMask& alpha, TBitmap& out);
