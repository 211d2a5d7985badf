// Decoding a page's strips or tiles into the bitmap.
#pragma once
#include <cstdint>

class TStream;
class TIEBitmap;
class TIEMask;
struct TIFFImageInfo;
struct TProgressRec;

struct TTiffPixelJob {
  TStream& Stream;
  int64_t Base;
  const TIFFImageInfo& Info;
  TIEBitmap& Bitmap;
  TIEMask* Mask;  // 8-bit mask to receive alpha, or null
  TProgressRec& Progress;
};

// Checks the page, allocates the bitmap and decodes it; failures set the aborting flag and
// keep the rows decoded so far.
void DecodeTiffPixels(TTiffPixelJob& job);
// Reason the page cannot be decoded (checked before anything is allocated), or null.
const char* TiffPixelProblem(const TIFFImageInfo& info, int64_t base, int64_t streamSize);
