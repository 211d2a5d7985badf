// The fast linear members: box means when reducing, 17-bit interpolation when enlarging.
#include <gtest/gtest.h>

#include "resample/resample.h"
#include "resample_fixtures.h"

namespace {

// Wraps a single-channel image in an 8-bit mask, resamples it to dw × dh, and converts the result
// back.
TRefImage FastMask(const TRefImage& src, int dw, int dh) {
  TIEMask s, d;
  ToMask(src, s);
  d.AllocateBits(dw, dh, 8);
  FastLinearMask(s, d);
  return FromMask(d);
}

// The destination is allocated at dw × dh and filled with 0 first; FastLinearColor takes the
// target size from it.
TRefImage FastColor(const TRefImage& src, int dw, int dh) {
  TBitmap s, d;
  ToBitmap(src, s);
  FilledBitmap(d, dw, dh, 0);
  FastLinearColor(s, d);
  return FromBitmap(d);
}

struct RowCase {
  const char* name;
  std::vector<int> src;
  int dw, dh;
  std::vector<int> expected;
};

// The expected rows are worked out by hand. For example, reducing 4 to 2 gives (10 + 20 + 61) / 3
// = 30.33, truncated to 30.
TEST(FastLinear, DocumentedRows) {
  const RowCase cases[] = {
      // 4 -> 2: columns 0..2 averaged (truncating), then column 2 alone.
      {"reduce 4 to 2", {10, 20, 61, 100}, 2, 1, {30, 61}},
      // 2 -> 5: fractions Trunc(0.4 x 131072) = 52428 and 104857; 255 x 52428 / 131072 = 101.99.
      {"enlarge rising", {0, 255}, 5, 1, {0, 101, 203, 255, 255}},
      // Negative differences truncate toward zero: 255 - 101 and 255 - 203.
      {"enlarge falling", {255, 0}, 5, 1, {255, 154, 52, 0, 0}},
      // A scale of exactly 1 in one direction still takes the mean of columns i .. i + 1.
      {"scale one blurs", {10, 20, 40}, 3, 2, {15, 30, 40, 15, 30, 40}},
  };
  for (const RowCase& c : cases) {
    // Each row case is a single-channel image one pixel high.
    TRefImage src{static_cast<int>(c.src.size()), 1, 1, std::vector<uint8_t>(c.src.begin(), c.src.end())};
    EXPECT_EQ(FastMask(src, c.dw, c.dh).px, std::vector<uint8_t>(c.expected.begin(), c.expected.end())) << c.name;
  }
}

TEST(FastLinear, VerticalMeanHasNoEpsilon) {
  // 4 rows -> 2 rows: rows 0..2 then row 2 alone, as for columns.
  TRefImage src{1, 4, 1, {10, 20, 61, 100}};
  EXPECT_EQ(FastMask(src, 1, 2).px, (std::vector<uint8_t>{30, 61}));
}

TEST(FastLinear, SameSizeCopiesUnchanged) {
  // At equal sizes every byte must come through unchanged.
  const TRefImage src = RandomImage(17, 9, 3, 4);
  EXPECT_EQ(FastColor(src, 17, 9).px, src.px);
}

struct SizeCase {
  int sw, sh, dw, dh;
};

TEST(FastLinear, MatchesThePlainModel) {
  // Mixes enlarging and reducing on each axis, along with tiny and 1 × 1 sources, all checked
  // against the plain model from the fixtures.
  const SizeCase sizes[] = {{37, 23, 91, 50}, {91, 50, 37, 23}, {40, 31, 17, 64}, {3, 7, 3, 2},
                            {7, 3, 7, 8},     {1, 1, 4, 3},     {100, 3, 7, 1},   {33, 17, 99, 51}};
  for (const SizeCase& s : sizes) {
    const TRefImage color = RandomImage(s.sw, s.sh, 3, 17);
    EXPECT_EQ(FastColor(color, s.dw, s.dh).px, RefFastLinear(color, s.dw, s.dh).px)
        << s.sw << "x" << s.sh << "->" << s.dw << "x" << s.dh;
    const TRefImage grey = RandomImage(s.sw, s.sh, 1, 18);
    EXPECT_EQ(FastMask(grey, s.dw, s.dh).px, RefFastLinear(grey, s.dw, s.dh).px);
  }
}

TEST(FastLinear, ConstantImagesStayConstant) {
  // Averages and interpolations of one value must give back that same value, 173.
  for (const SizeCase& s : {SizeCase{13, 7, 50, 3}, SizeCase{50, 30, 13, 7}, SizeCase{5, 5, 6, 4}})
    EXPECT_TRUE(Constant(FastColor(ConstantImage(s.sw, s.sh, 3, 173), s.dw, s.dh), 173));
}

TEST(FastLinear, ResampleMembersDispatchToIt) {
  const TRefImage src = RandomImage(31, 19, 3, 8);
  TBitmap s, d;
  ToBitmap(src, s);
  FilledBitmap(d, 12, 40, 0);
  // ResampleColor with rfFastLinear must give the model's result. So must ResampleIEBitmap below,
  // reading from mapped-file storage.
  ResampleColor(s, d, rfFastLinear);
  EXPECT_EQ(FromBitmap(d).px, RefFastLinear(src, 12, 40).px);
  TIEBitmap is, id;
  ToIEBitmap(src, is, ibsMappedFile);
  id.Allocate(12, 40, ibf24RGB);
  ResampleIEBitmap(is, id, rfFastLinear);
  EXPECT_EQ(FromIEBitmap(id).px, RefFastLinear(src, 12, 40).px);
}

TEST(FastLinear, BilevelInterpolatesOrReducesToGrey) {
  TRefImage src = RandomImage(40, 24, 1, 12);
  // The low bit makes each pixel either 0 or 255.
  for (uint8_t& v : src.px) v = v & 1 ? 255 : 0;
  TBitmap s;
  ToBitmap(src, s);
  // Enlarging in one direction: interpolation of 0 / 255.
  TBitmap up;
  FilledBitmap(up, 17, 50, 0);
  FastLinearBilevel(s, up);
  EXPECT_EQ(FromBitmap(up, true).px, RefFastLinear(src, 17, 50).px);
  // Reducing in both: the box reduction, the same as ReduceBilevelToGrey on the whole image.
  TBitmap down;
  FilledBitmap(down, 13, 7, 0);
  ResampleBilevel(s, down, rfFastLinear);
  // Copies the rows in reverse order to build the bottom-up buffer ReduceBilevelToGrey reads.
  std::vector<uint8_t> dib(size_t(s.RowLen()) * s.Height());
  for (int y = 0; y < s.Height(); ++y)
    std::copy_n(s.ScanLine(y), s.RowLen(), &dib[size_t(s.Height() - 1 - y) * s.RowLen()]);
  const auto grey = ReduceBilevelToGrey(dib.data(), 40, 24, 13, 7, 0, 0, 39, 23);
  ASSERT_NE(grey, nullptr);
  // 24-bit rows padded to four bytes: 13 × 3 = 39 bytes, rounded up to 40.
  const int rowLen = ((13 * 24 + 31) / 32) * 4;
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x)
      EXPECT_EQ(down.ScanLine(y)[3 * x], grey[size_t(6 - y) * rowLen + 3 * x]) << x << "," << y;
}

TEST(FastLinear, TwoThreadsGiveTheSingleThreadedResult) {
  const TRefImage src = RandomImage(640, 480, 3, 6);
  for (const SizeCase& s : {SizeCase{640, 480, 161, 121}, SizeCase{640, 480, 1600, 1201}}) {
    // The thread count is global, so after this test it stays at 2.
    SetResampleThreadCount(1);
    const TRefImage one = FastColor(src, s.dw, s.dh);
    SetResampleThreadCount(2);
    EXPECT_EQ(one.px, FastColor(src, s.dw, s.dh).px) << s.dw;
  }
}

TEST(FastLinear, ProgressFigures) {
  const int sw = 21, sh = 13, dw = 40, dh = 30;
  std::vector<int> expected;
  // Source rows report first, then destination rows, each as (row count so far) × 100 / (sh + dh +
  // 0.5), truncated. The last report is 42 × 100 / 43.5 = 96.55, so 96, and 100 is never reached.
  for (int k = 0; k < sh; ++k) expected.push_back(int(k * 100 / (sh + dh + 0.5)));
  for (int k = 0; k < dh; ++k) expected.push_back(int((sh + k) * 100 / (sh + dh + 0.5)));
  TIEBitmap s, d;
  ToIEBitmap(RandomImage(sw, sh, 3, 3), s, ibsMemory);
  d.Allocate(dw, dh, ibf24RGB);
  std::vector<int> seen;
  // The callback receives the user pointer given (null here) and the percentage.
  FastLinearIEBitmap(s, d, nullptr, [&](void*, int per) { seen.push_back(per); });
  EXPECT_EQ(seen, expected);
}

TEST(FastLinear, BadInputWritesNothing) {
  TIEMask s, d;
  s.AllocateBits(8, 8, 8);
  s.Fill(200);
  // An 8-bit source and a 1-bit destination must leave the destination untouched.
  d.AllocateBits(4, 4, 1);  // not 8 bits deep
  FastLinearMask(s, d);
  EXPECT_EQ(d.GetPixel(0, 0), 0);
  TIEMask none;
  // An empty source must leave the destination's fill of 200 in place.
  FastLinearMask(none, s);  // no source plane
  EXPECT_EQ(s.GetPixel(3, 3), 200);
  TBitmap src, empty;
  ToBitmap(RandomImage(8, 8, 3, 1), src);
  // An empty destination must stay empty.
  FastLinearColor(src, empty);
  EXPECT_TRUE(empty.Empty());
}

}  // namespace
