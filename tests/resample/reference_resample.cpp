/*
 * Models the resampler in plain double arithmetic so the tests can compare the library's output
 * with it. RefContributors turns one axis into a list of source indices and weights in 1/256
 * units, rounded half to even, with indices past either end mirrored back. RefFiltered runs those
 * lists across each row into a dw-by-src.h intermediate clamped to bytes, then down each column of
 * that intermediate. RefFastLinear models the kernel-free fast linear rule in the same two passes:
 * interpolation when magnifying and a box average when reducing.
 */
#include "reference_resample.h"

#include <algorithm>
#include <cmath>

#include "resample/resample_kernels.h"

std::vector<std::vector<TRefContributor>> RefContributors(int srcLen, int dstLen, TResampleFilter filter) {
  // Two or more pixels on both sides map the end pixels onto each other: 4 -> 7 gives 6 / 3 = 2. A
  // single pixel on either side falls back to dstLen / srcLen, which avoids dividing by zero.
  const double scale = (srcLen == 1 || dstLen == 1) ? double(dstLen) / srcLen : double(dstLen - 1) / (srcLen - 1);
  const double r = ResampleRadius(filter);
  std::vector<std::vector<TRefContributor>> out(static_cast<size_t>(dstLen));
  for (int i = 0; i < dstLen; ++i) {
    const double c = i / scale;
    // When reducing, the kernel is stretched by 1 / scale, so the support widens. Multiplying each
    // weight by scale keeps the weights summing to about 256. For example, 5 -> 3 gives scale 0.5,
    // w = 2, and the triangle weights 64, 128, 64.
    const double w = scale >= 1.0 ? r : r / scale;
    for (int j = int(std::floor(c - w)); j <= int(std::ceil(c + w)); ++j) {
      const double k = scale >= 1.0 ? ResampleKernel(filter, c - j) * 256.0
                                    : ResampleKernel(filter, (c - j) * scale) * 256.0 * scale;
      const int weight = static_cast<int>(RoundEven(k));
      // Weights that round to zero are dropped, so a large enough reduction can leave a list
      // empty.
      if (weight == 0) continue;
      // The mirror is asymmetric: j = -1 reads index 1, while j = srcLen reads srcLen - 1. A
      // one-pixel source can still produce index 1 here; Sum clamps it back.
      const int idx = j < 0 ? -j : (j >= srcLen ? 2 * srcLen - 1 - j : j);
      out[i].push_back({idx, weight});
    }
  }
  return out;
}

int64_t RefQuotient(const std::vector<TRefContributor>& list, const std::vector<int>& values) {
  int64_t sum = 0, wsum = 0;
  for (const TRefContributor& t : list) {
    wsum += t.weight;
    sum += int64_t(t.weight) * values[static_cast<size_t>(t.index)];
  }
  // An empty or zero-sum list divides by 256 instead. Integer division truncates toward zero, so a
  // sum that is negative from negative lobes stays negative until Clamp.
  return wsum != 0 ? sum / wsum : sum / 256;
}

namespace {

uint8_t Clamp(int64_t v) { return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255)); }

// Values of one line with the index clamped into the source.
std::vector<int> Line(int n, auto&& get) {
  std::vector<int> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = get(i);
  return v;
}

int64_t Sum(const std::vector<TRefContributor>& list, int n, const std::vector<int>& values) {
  std::vector<TRefContributor> clamped = list;
  for (TRefContributor& t : clamped) t.index = std::clamp(t.index, 0, n - 1);
  return RefQuotient(clamped, values);
}

}  // namespace

TRefImage RefFiltered(const TRefImage& src, int dw, int dh, TResampleFilter filter) {
  const auto cx = RefContributors(src.w, dw, filter);
  const auto cy = RefContributors(src.h, dh, filter);
  // The intermediate is clamped to bytes per pixel before the vertical pass, so the vertical pass
  // sees rounded values rather than the raw horizontal sums.
  TRefImage mid{dw, src.h, src.c, std::vector<uint8_t>(size_t(dw) * src.h * src.c)};
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < dw; ++x)
      for (int ch = 0; ch < src.c; ++ch)
        mid.at(x, y, ch) = Clamp(Sum(cx[x], src.w, Line(src.w, [&](int i) { return src.at(i, y, ch); })));
  TRefImage out{dw, dh, src.c, std::vector<uint8_t>(size_t(dw) * dh * src.c)};
  for (int x = 0; x < dw; ++x)
    for (int y = 0; y < dh; ++y)
      for (int ch = 0; ch < src.c; ++ch)
        out.at(x, y, ch) = Clamp(Sum(cy[y], src.h, Line(src.h, [&](int i) { return mid.at(x, i, ch); })));
  return out;
}

namespace {

// One axis of the fast linear rule: value of output i from a line of n values.
int FastValue(const std::vector<int>& line, int n, int dn, int i, bool epsilon) {
  const double scale = double(dn) / n;
  const double p = i / scale;
  const int q = static_cast<int>(p);
  if (scale > 1.0) {
    // Magnifying uses a fixed-point fraction in 1/131072 units between pixels q and q + 1, with
    // the right neighbour clamped to the last pixel. For example, 2 -> 4: i = 1 gives p = 0.5 and
    // f = 65536, so the value is a + (b - a) / 2.
    const int f = static_cast<int>((p - q) * 131072);
    const int64_t a = line[q], b = line[std::min(q + 1, n - 1)];
    return static_cast<int>(a + (b - a) * f / 131072);
  }
  // Reducing averages source pixels q through e. For example, 4 -> 2: i = 0 averages 0..2 and i =
  // 1 averages only pixel 2. The epsilon is added on the horizontal pass only.
  const int e = static_cast<int>(std::min(i + 1, dn - 1) / scale + (epsilon ? 1e-10 : 0.0));
  int64_t s = 0;
  for (int k = q; k <= e; ++k) s += line[k];
  return static_cast<int>(s / (e - q + 1));
}

}  // namespace

TRefImage RefFastLinear(const TRefImage& src, int dw, int dh) {
  // An unchanged size returns the source as it is. If only one dimension matches, scale is 1,
  // which takes the averaging branch.
  if (dw == src.w && dh == src.h) return src;
  TRefImage mid{dw, src.h, src.c, std::vector<uint8_t>(size_t(dw) * src.h * src.c)};
  for (int y = 0; y < src.h; ++y)
    for (int ch = 0; ch < src.c; ++ch) {
      const auto line = Line(src.w, [&](int i) { return src.at(i, y, ch); });
      for (int x = 0; x < dw; ++x) mid.at(x, y, ch) = static_cast<uint8_t>(FastValue(line, src.w, dw, x, true));
    }
  TRefImage out{dw, dh, src.c, std::vector<uint8_t>(size_t(dw) * dh * src.c)};
  for (int x = 0; x < dw; ++x)
    for (int ch = 0; ch < src.c; ++ch) {
      const auto line = Line(src.h, [&](int i) { return mid.at(x, i, ch); });
      for (int y = 0; y < dh; ++y) out.at(x, y, ch) = static_cast<uint8_t>(FastValue(line, src.h, dh, y, false));
    }
  return out;
}
