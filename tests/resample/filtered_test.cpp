// The filtered members: the documented numbers, agreement with the plain model, symmetry,
// threads, progress and bad input.
#include <gtest/gtest.h>

#include "resample/resample.h"
#include "resample/resample_core.h"
#include "resample_fixtures.h"

namespace {

std::vector<TResampleFilter> KernelFilters() {
  std::vector<TResampleFilter> f;
  for (int i = rfTriangle; i <= rfLinear; ++i) f.push_back(TResampleFilter(i));
  return f;
}

// Resizes a 3-channel image through ResampleColor.
TRefImage ColorResize(const TRefImage& src, int dw, int dh, TResampleFilter filter) {
  TBitmap s, d;
  ToBitmap(src, s);
  FilledBitmap(d, dw, dh, 0);
  ResampleColor(s, d, filter);
  return FromBitmap(d);
}

TRefImage MaskResize(const TRefImage& src, int dw, int dh, TResampleFilter filter) {
  TIEMask s, d;
  ToMask(src, s);
  d.AllocateBits(dw, dh, 8);
  ResampleMask(s, d, filter);
  return FromMask(d);
}

TEST(Filtered, TriangleMagnifiesTwoPixelsToThree) {
  EXPECT_EQ(MaskResize(RowImage({0, 255}), 3, 1, rfTriangle).px, (std::vector<uint8_t>{0, 127, 255}));
}

TEST(Filtered, NearestAtTwiceTheSizeRepeatsEveryPixel) {
  // 4 -> 8: centres 3i/7 fall into the boxes 0,0,1,1,2,2,3,3.
  EXPECT_EQ(MaskResize(RowImage({10, 20, 30, 40}), 8, 1, rfNearest).px,
            (std::vector<uint8_t>{10, 10, 20, 20, 30, 30, 40, 40}));
  // Scale exactly 2: centres on halves go to the left pixel; the last one stands alone.
  EXPECT_EQ(MaskResize(RowImage({10, 20, 30}), 5, 1, rfNearest).px, (std::vector<uint8_t>{10, 10, 20, 20, 30}));
}

TEST(Filtered, NegativeLobesAreClamped) {
  for (TResampleFilter f : {rfLanczos3, rfMitchell}) {
    const TRefImage rising = RowImage({0, 0, 255, 255});
    const TRefImage falling = RowImage({255, 255, 0, 0});
    const auto list = RefContributors(4, 7, f)[1];
    std::vector<int> up(rising.px.begin(), rising.px.end()), down(falling.px.begin(), falling.px.end());
    // The unclamped results leave 0..255 at column 1 ...
    ASSERT_LT(RefQuotient(list, up), 0) << int(f);
    ASSERT_GT(RefQuotient(list, down), 255) << int(f);
    // ... and the resize clamps them.
    EXPECT_EQ(MaskResize(rising, 7, 1, f).px[1], 0) << int(f);
    EXPECT_EQ(MaskResize(falling, 7, 1, f).px[1], 255) << int(f);
  }
}

TEST(Filtered, SingleOrEmptySourceLeavesTheDestinationAlone) {
  for (int f = rfNone; f <= rfFastLinear; ++f) {
    TBitmap s, d;
    ToBitmap(RandomImage(1, 1, 3, 5), s);
    FilledBitmap(d, 4, 3, 77);
    ResampleColor(s, d, TResampleFilter(f));
    EXPECT_TRUE(Constant(FromBitmap(d), 77)) << f;
  }
}

struct SizeCase {
  int sw, sh, dw, dh;
};

// The edge rules mirror asymmetrically (index -1 reads 1, index sw reads sw - 1), so symmetry
// is checked on images that are constant over the support reaching past the edges. Scales of
// 3 and 1/3 keep the box and linear kernels away from their asymmetric half and whole points.
struct SymmetricCase {
  SizeCase size;
  int border;
};
const SymmetricCase kSymmetricCases[] = {{{13, 10, 37, 28}, 4}, {{61, 46, 21, 16}, 10}};

TEST(Filtered, SymmetricAndConstantImagesStaySo) {
  for (TResampleFilter f : KernelFilters())
    for (const SymmetricCase& c : kSymmetricCases) {
      const SizeCase& s = c.size;
      const TRefImage sym = ColorResize(SymmetricImage(s.sw, s.sh, 3, 11, c.border), s.dw, s.dh, f);
      EXPECT_TRUE(Mirrored(sym)) << "filter " << int(f) << " " << s.sw << "x" << s.sh;
      const TRefImage flat = ColorResize(ConstantImage(s.sw, s.sh, 3, 201), s.dw, s.dh, f);
      EXPECT_TRUE(Constant(flat, 201)) << "filter " << int(f) << " " << s.sw << "x" << s.sh;
    }
}

TEST(Filtered, SymmetricKernelsKeepSymmetryAtScaleTwo) {
  for (TResampleFilter f : {rfTriangle, rfHermite, rfBell, rfBSpline, rfLanczos3, rfMitchell})
    for (const SymmetricCase& c : {SymmetricCase{{17, 13, 33, 25}, 4}, SymmetricCase{{33, 25, 17, 13}, 7}})
      EXPECT_TRUE(Mirrored(ColorResize(SymmetricImage(c.size.sw, c.size.sh, 3, 3, c.border), c.size.dw,
                                       c.size.dh, f)))
          << int(f) << " " << c.size.sw;
}

TEST(Filtered, EdgeMirrorsDifferOnTheTwoSides) {
  // B-spline magnification reads index 1 past the left end and index sw - 1 past the right
  // end: a symmetric row whose second and second-to-last pixels differ from their ends
  // gives different end results.
  const TRefImage out = MaskResize(RowImage({0, 200, 200, 0}), 7, 1, rfBSpline);
  // Left: (43 x 200 + 171 x 0 + 43 x 200) / 257; right: (43 x 200 + 171 x 0 + 43 x 0) / 257.
  EXPECT_EQ(out.px[0], 66);
  EXPECT_EQ(out.px[6], 33);
}

// The last two reduce by about as much as a large photo fitted to a window, by rows and
// columns whose contributors run up to the last source pixel.
const SizeCase kModelSizes[] = {{37, 23, 91, 50}, {91, 50, 37, 23}, {40, 31, 17, 64}, {2, 9, 5, 1},
                                {9, 1, 4, 6},     {203, 135, 55, 37}, {64, 3, 17, 2}};

TEST(Filtered, ColorMatchesThePlainModel) {
  for (TResampleFilter f : KernelFilters())
    for (const SizeCase& s : kModelSizes) {
      const TRefImage src = RandomImage(s.sw, s.sh, 3, 7 + f);
      EXPECT_EQ(ColorResize(src, s.dw, s.dh, f).px, RefFiltered(src, s.dw, s.dh, f).px)
          << "filter " << int(f) << " " << s.sw << "x" << s.sh << "->" << s.dw << "x" << s.dh;
    }
}

TEST(Filtered, EveryInstructionSetGivesThePlainModel) {
  // The vector paths read 8 or 16 bytes from a contributor's first pixel: sizes where those
  // reads would cross the end of the row must fall back, not read past it.
  const int best = ResampleSimdLevel();
  for (int level = 0; level <= best; ++level) {
    SetResampleSimdLevel(level);
    EXPECT_EQ(ResampleSimdLevel(), level);
    for (TResampleFilter f : {rfHermite, rfLanczos3, rfBSpline, rfNearest})
      // Reductions to about a half, a quarter, a sixth and a tenth give 4, 8, 16 and more
      // contributors per output: every grouping of the widest kernel.
      for (const SizeCase& s : {SizeCase{203, 135, 55, 37}, SizeCase{17, 5, 16, 5}, SizeCase{6, 4, 5, 3},
                                SizeCase{40, 9, 97, 20}, SizeCase{333, 7, 41, 3}, SizeCase{100, 5, 47, 3},
                                SizeCase{300, 9, 50, 3}, SizeCase{500, 4, 70, 2}, SizeCase{61, 3, 29, 2}}) {
        const TRefImage src = RandomImage(s.sw, s.sh, 3, 40 + f);
        EXPECT_EQ(ColorResize(src, s.dw, s.dh, f).px, RefFiltered(src, s.dw, s.dh, f).px)
            << "level " << level << " filter " << int(f) << " " << s.sw << "x" << s.sh << "->" << s.dw;
      }
  }
  SetResampleSimdLevel(99);
  EXPECT_EQ(ResampleSimdLevel(), best);
}

TEST(Filtered, MaskMatchesThePlainModel) {
  for (TResampleFilter f : KernelFilters())
    for (const SizeCase& s : kModelSizes) {
      const TRefImage src = RandomImage(s.sw, s.sh, 1, 3 + f);
      EXPECT_EQ(MaskResize(src, s.dw, s.dh, f).px, RefFiltered(src, s.dw, s.dh, f).px) << int(f);
    }
}

TEST(Filtered, BilevelGivesGreyFromZeroAnd255) {
  for (TResampleFilter f : KernelFilters()) {
    TRefImage src = RandomImage(29, 17, 1, 9);
    for (uint8_t& v : src.px) v = v & 1 ? 255 : 0;
    TBitmap s, d;
    ToBitmap(src, s);
    FilledBitmap(d, 45, 11, 0);
    ResampleBilevel(s, d, f);
    EXPECT_EQ(FromBitmap(d, true).px, RefFiltered(src, 45, 11, f).px) << int(f);
  }
}

TEST(Filtered, IEBitmapInEveryStorageMatchesTheBitmapMember) {
  const TRefImage src = RandomImage(53, 41, 3, 21);
  for (TIEBitmapStorage storage : {ibsMemory, ibsMappedFile, ibsTBitmap})
    for (TResampleFilter f : {rfLanczos3, rfHermite}) {
      TIEBitmap s, d;
      ToIEBitmap(src, s, storage);
      d.SetStorage(storage);
      if (storage == ibsMappedFile) d.SetMappingThreshold(0);
      d.Allocate(20, 77, ibf24RGB);
      ResampleIEBitmap(s, d, f);
      EXPECT_EQ(FromIEBitmap(d).px, ColorResize(src, 20, 77, f).px) << int(storage) << " " << int(f);
    }
}

TEST(Filtered, TwoThreadsGiveTheSingleThreadedResult) {
  const TRefImage src = RandomImage(301, 203, 3, 4);
  for (TResampleFilter f : {rfLanczos3, rfTriangle, rfBSpline})
    for (const SizeCase& s : {SizeCase{301, 203, 157, 401}, SizeCase{301, 203, 610, 99}}) {
      SetResampleThreadCount(1);
      const TRefImage one = ColorResize(src, s.dw, s.dh, f);
      SetResampleThreadCount(2);
      const TRefImage two = ColorResize(src, s.dw, s.dh, f);
      EXPECT_EQ(one.px, two.px) << int(f);
    }
}

TEST(Filtered, WithAndWithoutProgressTheResultIsTheSame) {
  // With a progress callback the whole intermediate is made first; without, rows on demand.
  const TRefImage src = RandomImage(250, 170, 3, 12);
  for (TResampleFilter f : {rfHermite, rfLanczos3, rfMitchell})
    for (const SizeCase& s : {SizeCase{250, 170, 67, 45}, SizeCase{250, 170, 611, 402}}) {
      TBitmap a, b, d1, d2;
      ToBitmap(src, a);
      ToBitmap(src, b);
      FilledBitmap(d1, s.dw, s.dh, 0);
      FilledBitmap(d2, s.dw, s.dh, 0);
      ResampleColor(a, d1, f);
      int calls = 0;
      ResampleColor(b, d2, f, nullptr, [&](void*, int) { ++calls; });
      EXPECT_GT(calls, 0);
      EXPECT_EQ(FromBitmap(d1).px, FromBitmap(d2).px) << int(f) << " " << s.dw;
    }
}

TEST(Filtered, RectangleResizeEqualsResizingTheCopiedRectangle) {
  const TRefImage whole = RandomImage(120, 90, 3, 31);
  TBitmap src;
  ToBitmap(whole, src);
  struct RectCase {
    int sx, sy, sw, sh, dw, dh;
  };
  // Inside, touching the right and bottom edges, and the whole bitmap.
  for (const RectCase& r : {RectCase{13, 7, 61, 40, 23, 15}, RectCase{59, 50, 61, 40, 140, 97},
                            RectCase{0, 0, 120, 90, 31, 23}})
    for (TResampleFilter f : {rfHermite, rfLanczos3, rfTriangle}) {
      TRefImage part{r.sw, r.sh, 3, std::vector<uint8_t>(size_t(r.sw) * r.sh * 3)};
      for (int y = 0; y < r.sh; ++y)
        for (int x = 0; x < r.sw; ++x)
          for (int c = 0; c < 3; ++c) part.at(x, y, c) = whole.at(r.sx + x, r.sy + y, c);
      const TRefImage expected = ColorResize(part, r.dw, r.dh, f);
      // Written at column 5 of a wider target whose other pixels must stay as they were.
      TBitmap target;
      FilledBitmap(target, r.dw + 9, r.dh, 44);
      std::vector<uint8_t*> rows;
      for (int y = 0; y < r.dh; ++y) rows.push_back(target.ScanLine(y));
      ASSERT_TRUE(ResampleColorRect(src, r.sx, r.sy, r.sw, r.sh, rows.data(), 5, r.dw, r.dh, f));
      const TRefImage got = FromBitmap(target);
      for (int y = 0; y < r.dh; ++y)
        for (int x = 0; x < r.dw + 9; ++x)
          for (int c = 0; c < 3; ++c) {
            const uint8_t v = got.at(x, y, c);
            if (x < 5 || x >= 5 + r.dw) ASSERT_EQ(v, 44) << x << "," << y;
            else ASSERT_EQ(v, expected.at(x - 5, y, c)) << int(f) << " " << x << "," << y;
          }
    }
  // Rectangles not inside the bitmap, and filters without a kernel, write nothing.
  TBitmap target;
  FilledBitmap(target, 10, 10, 44);
  std::vector<uint8_t*> rows;
  for (int y = 0; y < 10; ++y) rows.push_back(target.ScanLine(y));
  EXPECT_FALSE(ResampleColorRect(src, 100, 0, 21, 10, rows.data(), 0, 10, 10, rfHermite));
  EXPECT_FALSE(ResampleColorRect(src, -1, 0, 20, 10, rows.data(), 0, 10, 10, rfHermite));
  EXPECT_FALSE(ResampleColorRect(src, 0, 85, 20, 6, rows.data(), 0, 10, 10, rfHermite));
  EXPECT_FALSE(ResampleColorRect(src, 0, 0, 20, 10, rows.data(), 0, 10, 10, rfNone));
  EXPECT_FALSE(ResampleColorRect(src, 0, 0, 20, 10, rows.data(), 0, 10, 10, rfFastLinear));
  EXPECT_TRUE(Constant(FromBitmap(target), 44));
}

TEST(Filtered, ProgressFiguresPerSourceRowThenPerDestinationColumn) {
  const int sw = 30, sh = 20, dw = 70, dh = 9;
  std::vector<int> expected;
  for (int k = 0; k < sh; ++k) expected.push_back(int((k + 1) * 100 / (dw + sh + 0.5)));
  for (int k = 0; k < dw; ++k) expected.push_back(int((sh + k + 1) * 100 / (dw + sh + 0.5)));
  for (int threads : {1, 2}) {
    SetResampleThreadCount(threads);
    TBitmap s, d;
    ToBitmap(RandomImage(sw, sh, 3, 1), s);
    FilledBitmap(d, dw, dh, 0);
    std::vector<int> seen;
    int sender = 0;
    ResampleColor(s, d, rfBell, &sender, [&](void* who, int per) {
      EXPECT_EQ(who, &sender);
      seen.push_back(per);
    });
    EXPECT_EQ(seen, expected) << threads;
  }
  SetResampleThreadCount(2);
}

TEST(Filtered, BadInputWritesNothing) {
  // A source that is not 24-bit, rfNone, and an empty destination.
  TBitmap grey, d;
  grey.SetPixelFormat(pf8bit);
  grey.SetSize(8, 8);
  FilledBitmap(d, 4, 4, 9);
  ResampleColor(grey, d, rfTriangle);
  TBitmap s;
  ToBitmap(RandomImage(8, 8, 3, 2), s);
  ResampleColor(s, d, rfNone);
  EXPECT_TRUE(Constant(FromBitmap(d), 9));
  TBitmap empty;
  empty.SetPixelFormat(pf24bit);
  ResampleColor(s, empty, rfLanczos3);
  EXPECT_TRUE(empty.Empty());
  // An intermediate above the image cap is refused before anything is written.
  const uint64_t cap = IEMaxImageBytes();
  SetIEMaxImageBytes(1000);
  FilledBitmap(d, 400, 4, 9);
  ResampleColor(s, d, rfLanczos3);
  SetIEMaxImageBytes(cap);
  EXPECT_TRUE(Constant(FromBitmap(d), 9));
  // A destination too large to allocate stays 0 by 0 and is left alone.
  TIEBitmap src, huge;
  ToIEBitmap(RandomImage(8, 8, 3, 2), src, ibsMemory);
  huge.Allocate(2000000000, 2000000000, ibf24RGB);
  ResampleIEBitmap(src, huge, rfLanczos3);
  EXPECT_FALSE(huge.HasStorage());
  // A mask that is not 8 bits deep.
  TIEMask one, dst;
  one.AllocateBits(8, 8, 1);
  dst.AllocateBits(4, 4, 8);
  dst.Fill(5);
  ResampleMask(one, dst, rfTriangle);
  EXPECT_TRUE(Constant(FromMask(dst), 5));
}

}  // namespace
