// The fast nearest renderer against the plain per-pixel computation it replaces: row reuse,
// block copies at 100 %, 1-bit pictures, alpha blending and the clip rectangle.
#include <gtest/gtest.h>

#include "image/ie_mask.h"
#include "view/view_render.h"
#include "view_fixture.h"

namespace {

struct Job {
  int L, T, DW, DH, SX, SY, SW, SH;
};

// Every pixel inside the destination rectangle and the clip equals the reference; every other
// pixel keeps the fill value.
void ExpectMatchesReference(const Canvas24& c, const TBitmap& src, const Job& j, const TRect& clip, uint8_t fill) {
  for (int y = 0; y < c.bmp.Height(); ++y)
    for (int x = 0; x < c.bmp.Width(); ++x) {
      const bool inside = x >= j.L && x < j.L + j.DW && y >= j.T && y < j.T + j.DH && x >= clip.Left &&
                          x < clip.Right && y >= clip.Top && y < clip.Bottom;
      const Rgb expected = inside ? ReferencePixel(src, j.L, j.T, j.DW, j.DH, j.SX, j.SY, j.SW, j.SH, x, y) : Grey(fill);
      ASSERT_EQ(PixelAt(c.bmp, x, y), expected) << x << "," << y;
    }
}

}  // namespace

TEST(ViewRender, FastPathsMatchThePlainComputation) {
  TBitmap src24, src24unpadded, src1;
  FillPattern24(src24, 97, 61);
  FillPattern24(src24unpadded, 96, 61);  // rows without padding: the last pixel ends the buffer
  FillPattern1(src1, 97, 61);
  const Job jobs[] = {
      {0, 0, 97, 61, 0, 0, 97, 61},     // 100 %: block copies
      {5, 3, 40, 30, 10, 7, 40, 30},    // 100 % of a part, offset
      {0, 0, 194, 122, 0, 0, 97, 61},   // 200 %: rows reused
      {3, 0, 150, 100, 20, 10, 50, 33},  // 300 %
      {0, 0, 33, 21, 0, 0, 97, 61},     // shrinking
      {7, 9, 120, 50, 1, 2, 95, 58},    // mixed ratios
      {0, 0, 1000, 700, 89, 55, 7, 6},  // large magnification, clipped by the target
      {0, 0, 190, 130, 0, 0, 96, 61},   // up to the last pixel of the last row
  };
  const TRect clips[] = {TRect{0, 0, 200, 130}, TRect{13, 11, 77, 50}};
  for (const TBitmap* src : {&src24, &src24unpadded, &src1})
    for (const Job& j : jobs)
      for (const TRect& clip : clips)
        for (bool reuse : {false, true}) {
          if (j.SX + j.SW > src->Width() || j.SY + j.SH > src->Height()) continue;  // clamping: below
          Canvas24 c(200, 130, 77);
          TIEPixelTarget t = c.Target();
          t.clip = clip;
          TIENearestJob job{j.L, j.T, j.DW, j.DH, j.SX, j.SY, j.SW, j.SH};
          job.rowReuse = reuse;
          IERenderNearest(t, *src, job);
          SCOPED_TRACE(testing::Message() << "bits " << src->BitsPerPixel() << " dest " << j.DW << "x" << j.DH
                                          << " clip " << clip.Left << " reuse " << reuse);
          ExpectMatchesReference(c, *src, j, clip, 77);
        }
}

TEST(ViewRender, HundredPercentIsByteExactAndTwoHundredReplicates) {
  TBitmap src;
  FillPattern24(src, 50, 40);
  Canvas24 c(50, 40);
  IERenderNearest(c.Target(), src, TIENearestJob{0, 0, 50, 40, 0, 0, 50, 40});
  for (int y = 0; y < 40; ++y) ASSERT_EQ(std::memcmp(c.bmp.ScanLine(y), src.ScanLine(y), 150), 0) << y;
  Canvas24 d(100, 80);
  IERenderNearest(d.Target(), src, TIENearestJob{0, 0, 100, 80, 0, 0, 50, 40});
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(PixelAt(d.bmp, x, y), PixelAt(src, x / 2, y / 2)) << x << "," << y;
}

TEST(ViewRender, AlphaBlending) {
  TBitmap src24, src1;
  FillPattern24(src24, 16, 8);
  FillPattern1(src1, 16, 8);
  TIEMask alpha;
  alpha.AllocateBits(16, 8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) alpha.SetPixel(x, y, (x * 17 + y * 31) & 255);
  for (const TBitmap* src : {&src24, &src1}) {
    Canvas24 c(16, 8, 200);
    TIENearestJob job{0, 0, 16, 8, 0, 0, 16, 8};
    job.alpha = &alpha;
    IERenderNearest(c.Target(), *src, job);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) {
        const int a = alpha.GetPixel(x, y);
        const Rgb s = ReferencePixel(*src, 0, 0, 16, 8, 0, 0, 16, 8, x, y);
        const auto blend = [a](int d, int v) { return d + static_cast<int>(std::floor((v - d) * a / 256.0)); };
        ASSERT_EQ(PixelAt(c.bmp, x, y), (Rgb{blend(200, s.b), blend(200, s.g), blend(200, s.r)})) << x << "," << y;
      }
  }
  // A mask of another size draws nothing.
  TIEMask wrong;
  wrong.AllocateBits(15, 8, 8);
  Canvas24 c(16, 8, 200);
  TIENearestJob job{0, 0, 16, 8, 0, 0, 16, 8};
  job.alpha = &wrong;
  IERenderNearest(c.Target(), src24, job);
  EXPECT_EQ(PixelAt(c.bmp, 3, 3), Grey(200));
}

TEST(ViewRender, SourceRectanglePastTheBitmapIsClamped) {
  TBitmap src;
  FillPattern24(src, 10, 10);
  Canvas24 c(40, 40);
  // A source rectangle reaching past the bitmap reads its last column and row, not beyond.
  IERenderNearest(c.Target(), src, TIENearestJob{0, 0, 40, 40, 5, 5, 20, 20});
  EXPECT_EQ(PixelAt(c.bmp, 39, 39), PixelAt(src, 9, 9));
  EXPECT_EQ(PixelAt(c.bmp, 0, 0), PixelAt(src, 5, 5));
  // Nothing at all for empty rectangles.
  Canvas24 d(4, 4, 9);
  IERenderNearest(d.Target(), src, TIENearestJob{0, 0, 0, 4, 0, 0, 4, 4});
  IERenderNearest(d.Target(), src, TIENearestJob{0, 0, 4, 4, 0, 0, 4, 0});
  EXPECT_EQ(PixelAt(d.bmp, 1, 1), Grey(9));
}
