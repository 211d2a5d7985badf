/*
 * Evaluates the resize filters as functions of the distance in source pixels, gives each filter's
 * support radius, and sets up the two helpers that replace a division by a multiply and a shift.
 * Each kernel is zero at and beyond the radius ResampleRadius gives for it. Filters outside the
 * eight listed cases get radius 0 and kernel 0. Both dividers check at construction whether the
 * multiply gives the same quotient as a true division, and fall back to dividing when it may not.
 */
#include "resample/resample_kernels.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

double Sinc(double t) {
  // sin(a) / a is 0 / 0 at the origin; its limit there is 1.
  if (t == 0.0) return 1.0;
  const double a = kPi * t;
  return std::sin(a) / a;
}

}  // namespace

// Assumes the kernel filters are declared one after another from rfTriangle to rfLinear, the same
// eight that ResampleRadius and ResampleKernel handle.
bool HasResampleKernel(TResampleFilter filter) { return filter >= rfTriangle && filter <= rfLinear; }

double ResampleRadius(TResampleFilter filter) {
  switch (filter) {
    case rfTriangle:
    case rfHermite:
    case rfNearest:
    case rfLinear: return 1.0;
    case rfBell: return 1.5;
    case rfBSpline:
    case rfMitchell: return 2.0;
    case rfLanczos3: return 3.0;
    default: return 0.0;
  }
}

double ResampleKernel(TResampleFilter filter, double x) {
  const double ax = std::fabs(x);
  switch (filter) {
    case rfTriangle: return ax < 1.0 ? 1.0 - ax : 0.0;
    // (2|x| - 3)x² + 1 gives 1 at 0 and 0 at |x| = 1, with zero slope at both ends.
    case rfHermite: return ax < 1.0 ? (2.0 * ax - 3.0) * x * x + 1.0 : 0.0;
    case rfBell:
      if (ax < 0.5) return 0.75 - x * x;
      if (ax < 1.5) {
        const double t = ax - 1.5;
        return 0.5 * (t * t);
      }
      return 0.0;
    case rfBSpline:
      if (ax < 1.0) return 0.5 * ax * ax * ax - x * x + 2.0 / 3.0;
      if (ax < 2.0) {
        const double t = 2.0 - ax;
        return t * t * t / 6.0;
      }
      return 0.0;
    case rfLanczos3: return ax < 3.0 ? Sinc(x) * Sinc(x / 3.0) : 0.0;
    case rfMitchell:
      if (ax < 1.0) return (7.0 * ax * ax * ax - 12.0 * x * x + 16.0 / 3.0) / 6.0;
      if (ax < 2.0) return (-(7.0 / 3.0) * ax * ax * ax + 12.0 * x * x - 20.0 * ax + 32.0 / 3.0) / 6.0;
      return 0.0;
    // Half-open on the left, so a sample exactly between two pixels gets one contributor: x = 0.5
    // gives 1 and x = -0.5 gives 0.
    case rfNearest: return (x > -0.5 && x <= 0.5) ? 1.0 : 0.0;
    // Same shape as rfTriangle, but x = -1 counts as inside the support, where the value is
    // already 0.
    case rfLinear: return (x >= -1.0 && x < 1.0) ? 1.0 - ax : 0.0;
    default: return 0.0;
  }
}

double RoundEven(double x) {
  const double f = std::floor(x);
  const double diff = x - f;
  if (diff < 0.5) return f;
  if (diff > 0.5) return f + 1.0;
  // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 (floor -3, fmod -1) gives
  // -2.
  return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

TClampedDivider::TClampedDivider(int32_t divisor, int64_t maxAbsDividend) {
  negative_ = divisor < 0;
  absdiv_ = static_cast<uint64_t>(divisor < 0 ? -static_cast<int64_t>(divisor) : divisor);
  // A zero divisor is treated as 1, so the multiplier below never divides by zero.
  if (absdiv_ == 0) absdiv_ = 1;
  // mul_ = ceil(2^40 / |d|); for d = 3 it rounds 2^40 / 3 up to the next integer.
  mul_ = ((uint64_t{1} << kShift) + absdiv_ - 1) / absdiv_;
  // floor(a * ceil(2^s / d) / 2^s) equals floor(a / d) when a * d < 2^s; the product must
  // also stay within 64 bits.
  const uint64_t maxa = static_cast<uint64_t>(maxAbsDividend < 0 ? 0 : maxAbsDividend);
  // When any bound fails, exact_ stays false and operator() divides by absdiv_, so the flag only
  // decides which way the same quotient is reached.
  exact_ = maxa < (uint64_t{1} << 31) && maxa * absdiv_ < (uint64_t{1} << kShift) &&
           maxa <= UINT64_MAX / (mul_ ? mul_ : 1);
}

TMeanDivider::TMeanDivider(uint32_t count) {
  // A count of 0 becomes 1, so both the multiplier and the fallback division are defined.
  count_ = count == 0 ? 1 : count;
  mul_ = ((uint64_t{1} << kShift) + count_ - 1) / count_;
  // Dividends are at most 255 * count.
  const uint64_t maxa = uint64_t{255} * count_;
  // Example: count 16 gives maxa 4080 and 4080 x 16 = 65280, far below 2^40, so the multiply is
  // used; count 2^17 gives 255 x 2^34, above 2^40, so sums are divided.
  exact_ = maxa * count_ < (uint64_t{1} << kShift);
}
