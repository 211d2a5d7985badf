/*
 * Builds, for one axis, the source pixels and fixed-point weights (1.0 = 256) that feed each
 * destination pixel. They are stored flat: pixel i's entries lie between start[i] and start[i + 1]
 * in index and weight, with its weight sum and divisor pair alongside.
 */
#include "resample/resample_contributors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The first and last pixels are mapped onto each other. For example, 5 source and 9 destination
// pixels give 8 / 4 = 2. When either length is 1, the plain ratio avoids dividing by 0.
double ResampleScale(int srcLen, int dstLen) {
  if (srcLen == 1 || dstLen == 1) return static_cast<double>(dstLen) / srcLen;
  return static_cast<double>(dstLen - 1) / (srcLen - 1);
}

namespace {

// Indices past an edge are reflected back into the image. With srcLen 5, -2 becomes 2 and 6
// becomes 10 - 1 - 6 = 3. Indices too far out for one reflection are clamped to 0..srcLen - 1.
int32_t MirrorClamp(int64_t j, int srcLen) {
  if (j < 0) j = -j;
  else if (j >= srcLen) j = 2 * int64_t{srcLen} - 1 - j;
  return static_cast<int32_t>(std::clamp<int64_t>(j, 0, srcLen - 1));
}

}  // namespace

TContributorTable BuildContributors(int srcLen, int dstLen, TResampleFilter filter) {
  TContributorTable t;
  // An empty axis still gets start[0] = 0, so the table is well formed with no pixels.
  if (dstLen <= 0 || srcLen <= 0) {
    t.start.assign(1, 0);
    return t;
  }
  const double scale = ResampleScale(srcLen, dstLen);
  const double radius = ResampleRadius(filter);
  const bool magnify = scale >= 1.0;
  // When shrinking, the support widens by 1 / scale, and below the kernel's argument and weight
  // are both multiplied by scale.
  const double width = magnify ? radius : radius / scale;
  // No kernel exceeds 1 in magnitude, so below this scale every weight rounds to 0.
  const bool allZero = !magnify && 256.0 * scale <= 0.5;
  t.start.reserve(static_cast<size_t>(dstLen) + 1);
  t.weightSum.reserve(static_cast<size_t>(dstLen));
  t.divide.reserve(static_cast<size_t>(dstLen));
  t.start.push_back(0);
  for (int i = 0; i < dstLen; ++i) {
    // c is the destination pixel's position in source coordinates; the loop tries every integer j
    // within width of it.
    const double c = i / scale;
    const int64_t first = static_cast<int64_t>(std::floor(c - width));
    const int64_t last = static_cast<int64_t>(std::ceil(c + width));
    int32_t sum = 0;
    int64_t absSum = 0;
    for (int64_t j = first; !allZero && j <= last; ++j) {
      const double d = c - static_cast<double>(j);
      const double w = magnify ? RoundEven(ResampleKernel(filter, d) * 256.0)
                               : RoundEven(ResampleKernel(filter, d * scale) * 256.0 * scale);
      // Weights that round to 0 are left out, so pixels can have different numbers of entries.
      if (w == 0.0) continue;
      const int32_t wi = static_cast<int32_t>(w);
      t.index.push_back(MirrorClamp(j, srcLen));
      t.weight.push_back(wi);
      sum += wi;
      absSum += std::abs(wi);
    }
    t.start.push_back(static_cast<uint32_t>(t.index.size()));
    t.weightSum.push_back(sum);
    // A zero weight sum is replaced by 256 as the divisor, which keeps a later division by it
    // defined.
    t.divide.emplace_back(sum != 0 ? sum : 256, absSum * 255);
  }
  return t;
}
