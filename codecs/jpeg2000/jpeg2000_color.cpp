/*
 * Builds four 256-entry tables once and uses them to turn one 8-bit YCbCr pixel into RGB. Each
 * table holds the rounded contribution of a chroma value centred on 128. That contribution is
 * added to Y and the sum is clamped.
 */
#include "codecs/jpeg2000/jpeg2000_color.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kKr = 0.299;
constexpr double kKg = 0.587;
constexpr double kKb = 0.114;

TJ2kYCbCrTables Build() {
  TJ2kYCbCrTables t{};
  for (int i = 0; i < 256; ++i) {
    // Chroma is centred on 128, so entry 128 is 0 in every table; entry 255 gives CrR =
    // lround(1.402 * 127) = 178.
    const double d = i - 128;
    t.CrR[i] = static_cast<int>(std::lround(1.402 * d));
    t.CbB[i] = static_cast<int>(std::lround(1.772 * d));
    t.CrG[i] = static_cast<int>(std::lround(-(kKr * 1.402 / kKg) * d));
    t.CbG[i] = static_cast<int>(std::lround(-(kKb * 1.772 / kKg) * d));
  }
  return t;
}

uint8_t Clamp(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

const TJ2kYCbCrTables& J2kYCbCrTables() {
  static const TJ2kYCbCrTables tables = Build();
  return tables;
}

void J2kYCbCrToRGB(const TJ2kYCbCrTables& t, int y, int cb, int cr, uint8_t& r, uint8_t& g, uint8_t& b) {
  r = Clamp(y + t.CrR[cr]);
  g = Clamp(y + t.CbG[cb] + t.CrG[cr]);
  b = Clamp(y + t.CbB[cb]);
}
