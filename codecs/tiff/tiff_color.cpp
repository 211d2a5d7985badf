/*
 * Converts between 8-bit RGB and the byte layouts TIFF uses for CMYK and CIELab. CMYK works in
 * integer arithmetic. Lab goes through XYZ in doubles, and the private helpers clamp the results
 * into unsigned or signed byte ranges. The functions share no state.
 */
#include "codecs/tiff/tiff_color.h"

#include <algorithm>
#include <cmath>

// Each channel is its complement scaled by the complement of k. For example, c=0 and k=128 give r
// = 255*127/255 = 127.
TIERGB CMYKToRGB(uint8_t c, uint8_t m, uint8_t y, uint8_t k) {
  TIERGB o;
  o.r = static_cast<uint8_t>((255 - c) * (255 - k) / 255);
  o.g = static_cast<uint8_t>((255 - m) * (255 - k) / 255);
  o.b = static_cast<uint8_t>((255 - y) * (255 - k) / 255);
  return o;
}

// K comes from the brightest channel, and the others are scaled against it. A black pixel has m=0,
// which becomes 1 so the divisions stay defined, giving cyan, magenta and yellow 255 and k 254.
void RGBToCMYK(const TIERGB& rgb, uint8_t cmyk[4]) {
  int m = std::max({int{rgb.r}, int{rgb.g}, int{rgb.b}});
  if (m == 0) m = 1;
  cmyk[0] = static_cast<uint8_t>(255 - 255 * rgb.r / m);
  cmyk[1] = static_cast<uint8_t>(255 - 255 * rgb.g / m);
  cmyk[2] = static_cast<uint8_t>(255 - 255 * rgb.b / m);
  cmyk[3] = static_cast<uint8_t>(255 - m);
}

namespace {

// Clamps to 0..1, takes the square root and scales by 256, capped at 255. For example, 0.25 gives
// 0.5*256 = 128.
uint8_t Channel(double v) {
  if (v <= 0) return 0;
  if (v >= 1) return 255;
  return static_cast<uint8_t>(std::min(255.0, std::trunc(std::sqrt(v) * 256)));
}

// Reads the byte as signed, with -128 taken as +128, and maps -127..128 linearly onto -100..100.
// For example, 0 gives about -0.39.
double SignedAxis(uint8_t v) {
  int s = static_cast<int8_t>(v);
  if (s == -128) s = 128;
  return (s + 127) / 255.0 * 200 - 100;
}

// Uses the linear segment at or below the 0.008856 threshold, and the cube root above it.
double F(double t) { return t <= 0.008856 ? 7.787 * t + 16.0 / 116 : std::cbrt(t); }

// Undoes the piecewise gamma and scales the result to 0..100, matching the XYZ weights below.
double Linear(uint8_t c) {
  const double v = c / 255.0;
  return (v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4)) * 100;
}

// Saturates to -128..127, truncates toward zero, and stores the result as a two's-complement byte.
uint8_t SignedByte(double v) {
  if (v < -128) return static_cast<uint8_t>(static_cast<int8_t>(-128));
  if (v > 127) return 127;
  return static_cast<uint8_t>(static_cast<int8_t>(static_cast<int>(std::trunc(v))));
}

}  // namespace

TIERGB LabToRGB(uint8_t l, uint8_t a, uint8_t b) {
  const double L = l / 255.0 * 100;
  const double A = SignedAxis(a);
  const double B = SignedAxis(b);
  const double fy = (L + 16) / 116;
  double X, Y, Z;
  // Above this lightness the cubic inverse is used, and below it the linear one.
  if (L >= 7.9996) {
    X = std::pow(fy + A / 500, 3);
    Y = fy * fy * fy;
    Z = std::pow(fy - B / 200, 3);
  } else {
    const double h = L / 903.3;
    X = h + A / 3893.5;
    Y = h;
    Z = h - B / 1557.4;
  }
  TIERGB o;
  o.r = Channel(2.69 * X - 1.276 * Y - 0.414 * Z);
  o.g = Channel(-1.022 * X + 1.978 * Y + 0.044 * Z);
  o.b = Channel(0.061 * X - 0.224 * Y + 1.163 * Z);
  return o;
}

void RGBToLab(const TIERGB& rgb, uint8_t lab[3]) {
  const double R = Linear(rgb.r), G = Linear(rgb.g), B = Linear(rgb.b);
  const double X = 0.4124 * R + 0.3576 * G + 0.1805 * B;
  const double Y = 0.2126 * R + 0.7152 * G + 0.0722 * B;
  const double Z = 0.0193 * R + 0.1192 * G + 0.9505 * B;
  // Lightness is truncated and then clamped, so it never wraps outside 0..255.
  const double l = std::trunc((116 * F(Y) - 16) / 550 * 255);
  lab[0] = static_cast<uint8_t>(std::clamp(l, 0.0, 255.0));
  lab[1] = SignedByte((F(X) - F(Y)) * 500 / 200 * 128);
  lab[2] = SignedByte((F(Y) - F(Z)) * 200 / 500 * 128);
}
