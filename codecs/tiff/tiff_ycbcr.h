// YCbCr pages that are not JPEG-compressed: data units of h x v luma samples followed by one
// Cb and one Cr (YCbCrSubsampling), turned into RGB rows with the page's YCbCrCoefficients and
// ReferenceBlackWhite. Chroma is replicated over its unit whatever YCbCrPositioning says, as
// libtiff reads it.
#pragma once
#include <cstdint>
#include <vector>

struct TIFFImageInfo;

class TYCbCrRows {
 public:
  explicit TYCbCrRows(const TIFFImageInfo& info);

  int UnitWidth() const { return h_; }
  int UnitHeight() const { return v_; }
  // Stored bytes of one row of units across `width` pixels.
  int64_t UnitRowBytes(int64_t width) const;
  // Turns a row of units into UnitHeight() RGB rows (r, g, b bytes) of `width` pixels.
  void ToRgb(const uint8_t* units, int64_t width, std::vector<uint8_t>& rgb) const;

 private:
  int h_ = 2, v_ = 2;
  // Table lookups: the Cr part of red and green, the Cb part of blue and green, in 1/65536.
  int32_t crR_[256], cbB_[256], crG_[256], cbG_[256];
  uint8_t y_[256];
};
