/*
 * Converts one pixel of CMYK, e-sYCC or CIELab 8-bit samples to 8-bit blue, green and red, and
 * works out the CIELab ranges from the colour box's parameters or from defaults. The Lab path
 * first scales each sample into L, a and b with the ranges from J2kLabRangesOf. It then goes
 * through XYZ and a matrix to linear sRGB, and encodes the result through a 4096-entry table built
 * on first use.
 */
#include "codecs/jpeg2000/jpeg2000_spaces.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

uint8_t Clamp8(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// Linear light 0..1 in 1/4095 steps to 8-bit sRGB, built once.
const std::array<uint8_t, 4096>& SrgbTable() {
  // A function-local static, so the table is built on the first call only, and C++11 makes that
  // initialisation thread-safe.
  static const std::array<uint8_t, 4096> table = [] {
    std::array<uint8_t, 4096> t{};
    for (int i = 0; i < 4096; ++i) {
      const double v = i / 4095.0;
      // The sRGB transfer curve is linear below 0.0031308 and a power curve above; for i = 4095, v
      // = 1 gives s = 1.055 - 0.055 = 1, which is 255.
      const double s = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
      t[static_cast<size_t>(i)] = static_cast<uint8_t>(std::lround(std::clamp(s, 0.0, 1.0) * 255));
    }
    return t;
  }();
  return table;
}

uint8_t ToSrgb(double linear) {
  // Clamping first keeps the index within 0..4095; for example 0.5 becomes lround(2047.5) = 2048.
  return SrgbTable()[static_cast<size_t>(std::lround(std::clamp(linear, 0.0, 1.0) * 4095))];
}

double LabInverse(double t) {
  constexpr double d = 6.0 / 29.0;
  // Inverts the CIELab f function: the cube above 6/29, the linear segment below it; t = 1 gives
  // 1.
  return t > d ? t * t * t : 3 * d * d * (t - 4.0 / 29.0);
}

}  // namespace

TJ2kLabRanges J2kLabRangesOf(bool given, const uint32_t ro[6], const int precision[3]) {
  double range[3] = {100, 170, 200};
  // The default offsets are 2^(p-1) for a and 2^(p-2) + 2^(p-3) for b, so at 8 bits they are 128
  // and 96.
  double offset[3] = {0, std::ldexp(1.0, precision[1] - 1), std::ldexp(1.0, precision[2] - 2) + std::ldexp(1.0, precision[2] - 3)};
  if (given) {
    for (int i = 0; i < 3; ++i) {
      range[i] = ro[2 * i];
      offset[i] = ro[2 * i + 1];
    }
  }
  double minimum[3];
  // The minimum is -range * offset / (2^p - 1); with the 8-bit defaults, a gives -170*128/255 ≈
  // -85.3 and b gives -200*96/255 ≈ -75.3.
  for (int i = 0; i < 3; ++i) minimum[i] = -(range[i] * offset[i]) / (std::ldexp(1.0, precision[i]) - 1);
  TJ2kLabRanges r;
  r.MinL = minimum[0];
  r.RangeL = range[0];
  r.MinA = minimum[1];
  r.RangeA = range[1];
  r.MinB = minimum[2];
  r.RangeB = range[2];
  return r;
}

void J2kCmykToBgr(int c, int m, int y, int k, uint8_t* out) {
  // Subtractive: each ink and the black take their share of the light.
  const float white = 1.0F - k / 255.0F;
  out[2] = static_cast<uint8_t>(255.0F * (1.0F - c / 255.0F) * white);
  out[1] = static_cast<uint8_t>(255.0F * (1.0F - m / 255.0F) * white);
  out[0] = static_cast<uint8_t>(255.0F * (1.0F - y / 255.0F) * white);
}

void J2kESyccToBgr(int y, int cb, int cr, uint8_t* out) {
  cb -= 128;
  cr -= 128;
  // Adding 0.5 before truncation rounds results that are not negative, and Clamp8 absorbs any
  // overshoot past 0 or 255.
  out[2] = Clamp8(static_cast<int>(y - 0.0000368F * cb + 1.40199F * cr + 0.5F));
  out[1] = Clamp8(static_cast<int>(1.0003F * y - 0.344125F * cb - 0.7141128F * cr + 0.5F));
  out[0] = Clamp8(static_cast<int>(0.999823F * y + 1.77204F * cb - 0.000008F * cr + 0.5F));
}

void J2kLabToBgr(const TJ2kLabRanges& r, int l, int a, int b, uint8_t* out) {
  // Samples are divided by 255, as 8-bit input; with the default ranges, l = 255 gives L = 100.
  const double L = r.MinL + l / 255.0 * r.RangeL;
  const double A = r.MinA + a / 255.0 * r.RangeA;
  const double B = r.MinB + b / 255.0 * r.RangeB;
  // CIELab (D50 white) to XYZ, then to linear sRGB through the D50-adapted (Bradford) matrix
  // that colour-managed sRGB uses.
  const double fy = (L + 16) / 116;
  const double X = 0.9642 * LabInverse(fy + A / 500);
  const double Y = LabInverse(fy);
  const double Z = 0.8249 * LabInverse(fy - B / 200);
  out[2] = ToSrgb(3.1338561 * X - 1.6168667 * Y - 0.4906146 * Z);
  out[1] = ToSrgb(-0.9787684 * X + 1.9161415 * Y + 0.0334540 * Z);
  out[0] = ToSrgb(0.0719453 * X - 0.2289914 * Y + 1.4052427 * Z);
}
