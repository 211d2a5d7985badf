/*
 * Checks a bitmap for colour and, for one save, raises the sample count or bit depth of the
 * parameters so a coloured picture keeps its colour.
 */
#include "io/save_depth.h"

#include "image/ie_bitmap.h"
#include "io/io_params.h"

bool IEBitmapHasColour(TIEBitmap& bitmap) {
  if (bitmap.PixelFormat() != ibf24RGB || !bitmap.HasStorage()) return false;
  const int w = bitmap.Width();
  for (int y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* p = bitmap.ScanLine(y);
    for (int x = 0; x < w; ++x, p += 3)
      if (p[0] != p[1] || p[1] != p[2]) return true;
  }
  return false;
}

TIESaveDepthGuard::TIESaveDepthGuard(TIEFileType type, TIEBitmap& bitmap, TIOParamsVals& params)
    : params_(params), bits_(params.BitsPerSample), samples_(params.SamplesPerPixel) {
  // Only a one-sample target with colour pixels changes; the members already hold the originals
  // for the destructor.
  if (params.SamplesPerPixel != 1 || !IEBitmapHasColour(bitmap)) return;
  if (type == ftPXM) {
    params.SamplesPerPixel = 3;
    params.BitsPerSample = 8;
  } else if (params.BitsPerSample == 1) {
    params.BitsPerSample = 8;
  }
}

TIESaveDepthGuard::~TIESaveDepthGuard() {
  params_.BitsPerSample = bits_;
  params_.SamplesPerPixel = samples_;
}
