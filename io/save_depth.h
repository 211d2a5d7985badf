// Saving a colour picture whose parameters still describe a palette or bilevel file (a GIF,
// an 8-bit PNG, BMP, PCX or TGA, or a coloured 1-bit file, loaded and saved again).
#pragma once
#include <cstdint>

#include "io/file_types.h"

class TIEBitmap;
class TIOParamsVals;

// For the duration of one save: SamplesPerPixel 1 means "palette" to the palette writers,
// but "grey" to the portable bitmap writer, and BitsPerSample 1 means black and white to every
// writer. A picture with colour keeps it: the portable bitmap writer gets 3 samples of 8
// bits, the others 8-bit palettes. The parameters are put back afterwards.
class TIESaveDepthGuard {
 public:
  TIESaveDepthGuard(TIEFileType type, TIEBitmap& bitmap, TIOParamsVals& params);
  ~TIESaveDepthGuard();
  TIESaveDepthGuard(const TIESaveDepthGuard&) = delete;
  TIESaveDepthGuard& operator=(const TIESaveDepthGuard&) = delete;

 private:
  TIOParamsVals& params_;
  int32_t bits_;
  int32_t samples_;
};

// True when some pixel of an ibf24RGB bitmap is not grey (other formats hold no colour).
bool IEBitmapHasColour(TIEBitmap& bitmap);
