/*
 * Builds lookup tables once from a TIFF page's YCbCr coefficients and reference black and white,
 * then converts rows of subsampled data units to interleaved RGB with integer arithmetic in steps
 * of 1/65536. The constructor fills the tables. UnitRowBytes tells the caller how much stored data
 * one row of units takes, and ToRgb expands that row into UnitHeight() output rows.
 */
#include "codecs/tiff/tiff_ycbcr.h"

#include <algorithm>
#include <cmath>

#include "codecs/tiff/tiff_info.h"

TYCbCrRows::TYCbCrRows(const TIFFImageInfo& info) {
  h_ = info.YCbCrSubH;
  v_ = info.YCbCrSubV;
  const double lr = info.YCbCrCoefficients[0], lg = info.YCbCrCoefficients[1], lb = info.YCbCrCoefficients[2];
  const double* ref = info.ReferenceBlackWhite;
  // Maps a stored code onto the span between reference black and white; when both are equal the
  // span is skipped and only the black offset is removed.
  auto scale = [](double v, double black, double white, double range) {
    return white != black ? (v - black) * range / (white - black) : v - black;
  };
  for (int i = 0; i < 256; ++i) {
    const double y = scale(i, ref[0], ref[1], 255);
    const double cb = scale(i, ref[2], ref[3], 127);
    const double cr = scale(i, ref[4], ref[5], 127);
    y_[i] = static_cast<uint8_t>(std::clamp(std::lround(y), 0L, 255L));
    // R = Y + Cr (2 - 2 Lr); B = Y + Cb (2 - 2 Lb); G = (Y - Lb B - Lr R) / Lg.
    const double r = cr * (2 - 2 * lr), b = cb * (2 - 2 * lb);
    crR_[i] = static_cast<int32_t>(std::lround(r * 65536));
    cbB_[i] = static_cast<int32_t>(std::lround(b * 65536));
    crG_[i] = static_cast<int32_t>(std::lround(-lr * r / lg * 65536));
    cbG_[i] = static_cast<int32_t>(std::lround(-lb * b / lg * 65536));
  }
}

int64_t TYCbCrRows::UnitRowBytes(int64_t width) const {
  // Example: width 5 with 2x2 units gives 3 units of 4 luma bytes plus Cb and Cr, so 18 bytes; a
  // partial unit at the right edge is still stored whole.
  return (width + h_ - 1) / h_ * (int64_t{h_} * v_ + 2);
}

void TYCbCrRows::ToRgb(const uint8_t* units, int64_t width, std::vector<uint8_t>& rgb) const {
  const int64_t unitBytes = int64_t{h_} * v_ + 2;
  rgb.resize(static_cast<size_t>(width * 3 * v_));
  const int64_t across = (width + h_ - 1) / h_;
  auto clamp8 = [](int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
  for (int64_t u = 0; u < across; ++u) {
    const uint8_t* p = units + u * unitBytes;
    const uint8_t cb = p[h_ * v_], cr = p[h_ * v_ + 1];
    for (int dy = 0; dy < v_; ++dy)
      for (int dx = 0; dx < h_; ++dx) {
        const int64_t x = u * h_ + dx;
        if (x >= width) continue;
        // Fixed point, rounded to nearest: Y 100 with a Cr term of 100.944 (6615466) gives
        // (6553600 + 6615466 + 32768) >> 16 = 201.
        const int32_t y = int32_t{y_[p[dy * h_ + dx]]} << 16;
        uint8_t* out = &rgb[static_cast<size_t>((dy * width + x) * 3)];
        out[0] = clamp8((y + crR_[cr] + 32768) >> 16);
        out[1] = clamp8((y + crG_[cr] + cbG_[cb] + 32768) >> 16);
        out[2] = clamp8((y + cbB_[cb] + 32768) >> 16);
      }
  }
}
