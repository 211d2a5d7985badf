// The containers the resize members read and write, seen as planes of 1 or 3 samples per
// pixel, one row at a time.
#pragma once
#include <cstdint>
#include <functional>

class TBitmap;
class TIEBitmap;
class TIEMask;

struct TSourcePlane {
  int width = 0;
  int height = 0;
  int channels = 0;      // samples per pixel handed to the resize: 1 or 3
  bool bilevel = false;  // stored 1 bit per pixel (most significant first); expanded to 0 / 255
  bool stable = false;   // row pointers stay valid and may be read from several threads
  std::function<const uint8_t*(int)> row;

  // Row y as interleaved samples; bilevel rows are expanded into scratch (width bytes).
  const uint8_t* Row(int y, uint8_t* scratch) const;
};

struct TTargetPlane {
  int width = 0;
  int height = 0;
  int channels = 0;     // samples per pixel computed by the resize: 1 or 3
  bool grey24 = false;  // one computed sample is written as a grey 24-bit pixel
  bool stable = false;  // rows may be written from several threads
  std::function<uint8_t*(int)> row;

  // Where row y is computed: the row itself, or scratch (width bytes) for grey24.
  uint8_t* Begin(int y, uint8_t* scratch) const;
  // Stores a row computed at Begin's pointer.
  void End(int y, const uint8_t* computed) const;
  bool Valid() const { return width > 0 && height > 0 && channels > 0; }
};

// Planes of the containers; an unsupported format gives a plane with no channels.
TSourcePlane SourcePlane(TBitmap& bmp);     // pf24bit (3 channels) or pf1bit (bilevel)
TSourcePlane SourcePlane(TIEBitmap& bmp);   // ibf24RGB with storage
TSourcePlane SourcePlane(TIEMask& mask);    // 8-bit plane
TTargetPlane TargetPlane(TBitmap& bmp, bool grey);  // pf24bit; grey: one sample as B = G = R
TTargetPlane TargetPlane(TIEBitmap& bmp);   // ibf24RGB with storage
TTargetPlane TargetPlane(TIEMask& mask);    // 8-bit plane

// Trunc(numerator * 100 / denominator) as the progress figures compute it.
inline int ProgressFigure(double numerator, double denominator) {
  return static_cast<int>(numerator * 100.0 / denominator);
}
