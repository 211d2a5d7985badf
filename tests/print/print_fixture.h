// Shared pieces of the printing tests: a bitmap canvas with chosen device values, pictures
// whose pixels tell where they came from, and readers of what was drawn.
#pragma once
#include <cstdint>
#include <memory>

#include "image/ie_bitmap.h"
#include "io/image_io.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/types.h"

// A white 24-bit bitmap whose canvas claims a resolution and a page of its choosing; the
// bitmap may be smaller than the page (drawing beyond it is cut off).
class TDevicePage {
 public:
  TDevicePage(int dpiX, int dpiY, int pageW, int pageH, int bitmapW, int bitmapH);
  TCanvas& Canvas() { return *canvas_; }
  TBitmap& Bitmap() { return bitmap_; }
  // Blue, green, red of a pixel.
  const uint8_t* Pixel(int x, int y) const { return bitmap_.ScanLine(y) + 3 * static_cast<size_t>(x); }
  bool IsWhite(int x, int y) const;
  // The smallest rectangle holding every non-white pixel (empty when all are white).
  TRect InkBox() const;
  // Non-white pixels inside r (every pixel of a gapless picture).
  int64_t InkCount(const TRect& r) const;

 private:
  class DeviceCanvas;
  TBitmap bitmap_;
  std::unique_ptr<TBitmapCanvas> canvas_;
};

// Fills a 24-bit picture so that each pixel names its column and row: red = x & 127,
// green = y & 127, blue = (x >> 7 & 15) | (y >> 7 & 7) << 4. No pixel is white.
void FillCoordinates(TIEBitmap& bitmap, int width, int height);
// Column and row named by a pixel filled by FillCoordinates.
int DecodeX(const uint8_t* bgr);
int DecodeY(const uint8_t* bgr);

// A 1-bit picture of a fixed pseudo-random pattern (about half the pixels set).
void FillNoise1Bit(TIEBitmap& bitmap, int width, int height, uint32_t seed);
bool BitAt(TIEBitmap& bitmap, int x, int y);

// An I/O component holding its own picture with the given resolution in its parameters.
std::unique_ptr<ZIzaraRuDO> ComponentWithPicture(int dpiX, int dpiY);
