// The filter kernels and the integer helpers shared by the resize members.
#pragma once
#include <cstdint>

#include "platform/target_clones.h"
#include "resample/resample.h"

// Kernel value and radius of the filters rfTriangle..rfLinear (0 for any other filter).
double ResampleKernel(TResampleFilter filter, double x);
double ResampleRadius(TResampleFilter filter);
bool HasResampleKernel(TResampleFilter filter);

// Nearest integer, halves to the even neighbour.
double RoundEven(double x);

// Hot loops are compiled for AVX-512, AVX2 and the baseline, and picked at run time.
#define ZX_RESAMPLE_CLONES ZX_TARGET_CLONES("arch=x86-64-v4", "avx2", "default")

// Truncating division of a sum by a fixed divisor, done with a multiply when that is exact.
// Answers 0 for a quotient below 0 and 255 above 255, as the resize members clamp.
class TClampedDivider {
 public:
  TClampedDivider() = default;
  // maxAbsDividend bounds |dividend| for every later call.
  TClampedDivider(int32_t divisor, int64_t maxAbsDividend);
  uint8_t operator()(int32_t n) const {
    if (n == 0 || (n < 0) != negative_) return 0;
    const uint64_t a = static_cast<uint64_t>(n < 0 ? -static_cast<int64_t>(n) : n);
    const uint64_t q = exact_ ? (a * mul_) >> kShift : a / absdiv_;
    return q > 255 ? 255 : static_cast<uint8_t>(q);
  }
  // The multiply path applies and the divisor is positive: DivideRow's fast case.
  bool Fast() const { return exact_ && !negative_; }
  uint64_t Multiplier() const { return mul_; }
  static constexpr int Shift() { return kShift; }

 private:
  static constexpr int kShift = 40;
  uint64_t mul_ = 0;
  uint64_t absdiv_ = 1;
  bool negative_ = false;
  bool exact_ = false;
};

// Truncating mean of non-negative sums of count 8-bit values.
class TMeanDivider {
 public:
  TMeanDivider() = default;
  explicit TMeanDivider(uint32_t count);
  uint32_t operator()(uint32_t sum) const { return exact_ ? static_cast<uint32_t>((sum * mul_) >> kShift) : sum / count_; }

 private:
  static constexpr int kShift = 40;
  uint64_t mul_ = 0;
  uint32_t count_ = 1;
  bool exact_ = false;
};
