// Kernels, rounding, scales and contributor tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "reference_resample.h"
#include "resample/resample_contributors.h"
#include "resample/resample_kernels.h"

namespace {

// Values that are not exact halves round to the nearest integer, as 0.49, -2.51 and 42.667 show.
TEST(RoundEven, HalvesGoToTheEvenNeighbour) {
  const std::pair<double, double> cases[] = {{0.5, 0},   {1.5, 2},      {2.5, 2},    {-0.5, 0}, {-1.5, -2},
                                             {127.5, 128}, {128.5, 128}, {0.49, 0}, {-2.51, -3}, {42.667, 43}};
  for (const auto& [in, out] : cases) EXPECT_EQ(RoundEven(in), out) << in;
}

struct KernelCase {
  TResampleFilter filter;
  double x;
  double expected;
};

// Kernels that are expected to be zero, such as rfNone and rfFastLinear, and the ends of each
// support are checked as exactly 0 within 1e-12.
TEST(ResampleKernel, ValuesAtKnownPoints) {
  const KernelCase cases[] = {
      {rfTriangle, 0.5, 0.5},        {rfTriangle, -1.0, 0.0},        {rfHermite, 0.5, 0.5},
      {rfHermite, 0.0, 1.0},         {rfBell, 0.0, 0.75},            {rfBell, 1.0, 0.125},
      {rfBell, 1.5, 0.0},            {rfBSpline, 0.0, 2.0 / 3.0},    {rfBSpline, 1.0, 1.0 / 6.0},
      {rfBSpline, -1.5, 0.125 / 6},  {rfLanczos3, 0.0, 1.0},         {rfLanczos3, 3.0, 0.0},
      {rfMitchell, 0.0, 16.0 / 18},  {rfMitchell, 1.0, (1.0 / 3.0) / 6}, {rfMitchell, 2.0, 0.0},
      {rfNearest, 0.5, 1.0},         {rfNearest, -0.5, 0.0},         {rfLinear, -1.0, 0.0},
      {rfLinear, -0.25, 0.75},       {rfLinear, 1.0, 0.0},           {rfNone, 0.0, 0.0},
      {rfFastLinear, 0.0, 0.0},
  };
  for (const KernelCase& c : cases)
    EXPECT_NEAR(ResampleKernel(c.filter, c.x), c.expected, 1e-12) << int(c.filter) << " at " << c.x;
  // sinc(0.5) x sinc(1/6): 0.63662 x 0.95493
  EXPECT_NEAR(ResampleKernel(rfLanczos3, 0.5), (2 / std::numbers::pi) * (std::sin(std::numbers::pi / 6) / (std::numbers::pi / 6)), 1e-12);
  // The Mitchell cubic dips below zero between 1 and 2.
  EXPECT_LT(ResampleKernel(rfMitchell, 1.5), 0.0);
  // These negative values are what make the unclamped quotients in NegativeLobesAreClamped leave
  // 0..255.
  EXPECT_LT(ResampleKernel(rfLanczos3, 1.5), 0.0);
}

TEST(ResampleKernel, RadiusPerFilter) {
  const std::pair<TResampleFilter, double> cases[] = {{rfTriangle, 1}, {rfHermite, 1}, {rfBell, 1.5},
                                                      {rfBSpline, 2},  {rfLanczos3, 3}, {rfMitchell, 2},
                                                      {rfNearest, 1},  {rfLinear, 1}};
  // Every filter with a radius here reports a kernel. rfNone and rfFastLinear report none and are
  // checked separately.
  for (const auto& [f, r] : cases) {
    EXPECT_EQ(ResampleRadius(f), r);
    EXPECT_TRUE(HasResampleKernel(f));
  }
  EXPECT_FALSE(HasResampleKernel(rfNone));
  EXPECT_FALSE(HasResampleKernel(rfFastLinear));
}

// The cases match the scale rule in RefContributors: 2 -> 3 gives (3 - 1) / (2 - 1) = 2, and 5 ->
// 3 gives 2 / 4 = 0.5. A length of 1 on either side uses dst / src instead.
TEST(ResampleScale, EndPixelsMatchExceptForSingleLengths) {
  EXPECT_EQ(ResampleScale(2, 3), 2.0);
  EXPECT_EQ(ResampleScale(5, 3), 0.5);
  EXPECT_EQ(ResampleScale(1, 4), 4.0);
  EXPECT_EQ(ResampleScale(4, 1), 0.25);
}

using Pairs = std::vector<std::pair<int, int>>;

// The table is stored flat: entries start[i] through start[i + 1] - 1 of index and weight belong
// to output i. That is why start must hold dst + 1 entries.
Pairs ListOf(const TContributorTable& t, int i) {
  Pairs out;
  for (uint32_t k = t.start[i]; k < t.start[i + 1]; ++k) out.push_back({t.index[k], t.weight[k]});
  return out;
}

struct ContributorCase {
  const char* name;
  int src, dst;
  TResampleFilter filter;
  int column;
  Pairs expected;  // (source index, weight)
};

// B-spline left end, worked through: centre 0 at scale 2. j = -2 and j = 2 give k(2) = 0 and are
// dropped. j = -1 gives 1/6 x 256 = 42.67, rounded to 43 and mirrored to index 1. j = 0 gives 2/3
// x 256, rounded to 171.
TEST(Contributors, WeightsAndMirroredIndices) {
  const ContributorCase cases[] = {
      // Centre 0.5 between two pixels: RoundEven(0.5 x 256) each.
      {"triangle middle", 2, 3, rfTriangle, 1, {{0, 128}, {1, 128}}},
      {"triangle end", 2, 3, rfTriangle, 0, {{0, 256}}},
      // B-spline at the left end: index -1 mirrors to 1 (k(1) = 1/6 -> 43).
      {"bspline left end", 4, 7, rfBSpline, 0, {{1, 43}, {0, 171}, {1, 43}}},
      // At the right end: index 4 = sw mirrors to sw - 1 = 3.
      {"bspline right end", 4, 7, rfBSpline, 6, {{2, 43}, {3, 171}, {3, 43}}},
      // Reducing by 2: weights RoundEven(k((c - j) x 0.5) x 256 x 0.5).
      {"triangle reduce", 5, 3, rfTriangle, 0, {{1, 64}, {0, 128}, {1, 64}}},
      {"triangle reduce middle", 5, 3, rfTriangle, 1, {{1, 64}, {2, 128}, {3, 64}}},
      // Box at a half: -0.5 is outside, 0.5 inside.
      {"nearest tie", 3, 5, rfNearest, 1, {{0, 256}}},
  };
  for (const ContributorCase& c : cases) {
    const TContributorTable t = BuildContributors(c.src, c.dst, c.filter);
    ASSERT_EQ(t.start.size(), size_t(c.dst) + 1) << c.name;
    EXPECT_EQ(ListOf(t, c.column), c.expected) << c.name;
    int sum = 0;
    for (const auto& p : c.expected) sum += p.second;
    // weightSum must equal the plain sum of the listed weights. Here that is 257 for the B-spline
    // ends, not 256.
    EXPECT_EQ(t.weightSum[c.column], sum) << c.name;
  }
}

TEST(Contributors, AgreeWithThePlainModelForEveryFilter) {
  const std::pair<int, int> sizes[] = {{2, 3}, {7, 13}, {13, 7}, {100, 37}, {37, 100}, {3, 1}, {1, 5}, {640, 3}};
  for (int f = rfTriangle; f <= rfLinear; ++f)
    for (const auto& [s, d] : sizes) {
      const TContributorTable t = BuildContributors(s, d, TResampleFilter(f));
      const auto ref = RefContributors(s, d, TResampleFilter(f));
      for (int i = 0; i < d; ++i) {
        Pairs expected;
        // The model keeps mirrored indices, which can still fall outside a one-pixel source. The
        // table is expected to hold those indices clamped into 0..s - 1.
        for (const TRefContributor& r : ref[i]) expected.push_back({std::clamp(r.index, 0, s - 1), r.weight});
        ASSERT_EQ(ListOf(t, i), expected) << "filter " << f << " " << s << "->" << d << " column " << i;
      }
    }
}

TEST(Contributors, ExtremeReductionRoundsEveryWeightToZero) {
  // Scale is 1 / 99999, so each weight is at most 256 / 99999. That rounds to 0, and every
  // contributor is dropped.
  const TContributorTable t = BuildContributors(100000, 2, rfLanczos3);
  EXPECT_TRUE(t.index.empty());
  EXPECT_EQ(t.weightSum[0], 0);
}

TEST(Dividers, MatchPlainDivision) {
  for (int32_t d : {1, 3, 7, 255, 256, 257, 1000, -5, -256})
    for (int32_t n = -70000; n <= 70000; n += 7) {
      // The divider must give truncated division clamped to 0..255 for every numerator in
      // -70000..70000, including negative divisors.
      const TClampedDivider div(d, 70000);
      const int64_t q = int64_t(n) / d;
      ASSERT_EQ(div(n), std::clamp<int64_t>(q, 0, 255)) << n << " / " << d;
    }
  for (uint32_t count : {1u, 2u, 3u, 5u, 9u, 1000u, 70000u})
    for (uint32_t s = 0; s <= 255 * count; s += 1 + count / 3) ASSERT_EQ(TMeanDivider(count)(s), s / count) << s;
}

}  // namespace
