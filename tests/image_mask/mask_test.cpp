// TIEMask: allocation, pixels, fills, spans and moving the content.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <utility>

#include "image/ie_mask.h"

namespace {

// Checks TIEMask through its public calls: allocation and row layout, single pixels, whole-plane
// and span fills, copying with Assign, bit copying and Translate, mostly at both depths 1 and 8.
// Each test allocates with AllocateBits, writes through SetPixel, Fill, FillSpan or Translate,
// then compares GetPixel, the box X1..Y2, IsEmpty and AllMaximum against hand-worked values. The
// tests show the box widening through SetPixel with a nonzero value, while Fill and FillSpan leave
// it as it was and Translate moves only what lies inside it.
struct TBox {
  int x1, y1, x2, y2;
};

// Non-fatal checks, so a mismatch reports all four coordinates at once.
void ExpectBox(const TIEMask& m, TBox b) {
  EXPECT_EQ(m.X1(), b.x1);
  EXPECT_EQ(m.Y1(), b.y1);
  EXPECT_EQ(m.X2(), b.x2);
  EXPECT_EQ(m.Y2(), b.y2);
}

// Counts through GetPixel, so the result does not depend on depth or row padding; used to show
// that no stray pixels were written.
int CountSet(const TIEMask& m) {
  int n = 0;
  for (int y = 0; y < m.Height(); ++y)
    for (int x = 0; x < m.Width(); ++x) n += m.GetPixel(x, y) != 0;
  return n;
}

// 1-bit rows are rounded up to a multiple of four bytes (10 pixels need 2 bytes and get 4; 33 need
// 5 and get 8), while these 8-bit rows have one byte per pixel. Depths other than 1 and 8 and a
// zero or negative size leave no plane.
TEST(MaskAllocate, RowLengthAndDepth) {
  struct Case {
    int w, h, bits;
    bool allocated;
    int rowlen;
  };
  const Case cases[] = {
      {10, 10, 1, true, 4}, {10, 10, 8, true, 10}, {33, 2, 1, true, 8}, {32, 1, 1, true, 4}, {7, 3, 8, true, 7},
      {10, 10, 4, false, 0}, {10, 10, 24, false, 0}, {0, 10, 1, false, 0}, {10, -1, 8, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "x" << c.bits);
    TIEMask m;
    m.AllocateBits(c.w, c.h, c.bits);
    EXPECT_EQ(m.HasBits(), c.allocated);
    EXPECT_EQ(m.RowLen(), c.rowlen);
    EXPECT_EQ(m.BitCount(), c.allocated ? c.bits : 0);
    EXPECT_EQ(m.Width(), c.allocated ? c.w : 0);
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(m.ScanLine(0) != nullptr, c.allocated);
  }
}

// Allocating again over a used mask must zero the plane and reset both the full flag and the box.
TEST(MaskAllocate, FreshPlaneIsZeroAndFlagsReset) {
  TIEMask m;
  m.AllocateBits(9, 4, 8);
  m.Fill(255);
  m.SetPixel(1, 1, 255);
  ASSERT_TRUE(m.AllMaximum());
  m.AllocateBits(9, 4, 8);
  EXPECT_FALSE(m.AllMaximum());
  EXPECT_TRUE(m.IsEmpty());
  EXPECT_EQ(CountSet(m), 0);
}

TEST(MaskRows, BottomUpMostSignificantBitFirst) {
  TIEMask m;
  m.AllocateBits(10, 10, 1);
  // Row 0 lies at the highest address, nine rows above row 9, so rows are stored bottom-up.
  EXPECT_EQ(m.ScanLine(0) - m.ScanLine(9), 9 * m.RowLen());
  m.SetPixel(0, 0, 1);
  m.SetPixel(9, 0, 1);
  // Most significant bit first: pixel 0 is 0x80 of byte 0, and pixel 9 is byte 1, bit 7 - (9 & 7)
  // = 6, so 0x40.
  EXPECT_EQ(m.ScanLine(0)[0], 0x80);
  EXPECT_EQ(m.ScanLine(0)[1], 0x40);
  m.SetPixel(9, 0, 0);
  EXPECT_EQ(m.ScanLine(0)[1], 0x00);
  EXPECT_NE(m.GetPixel(0, 0), 0);
  EXPECT_EQ(m.GetPixel(1, 0), 0);

  TIEMask g;
  g.AllocateBits(5, 4, 8);
  g.SetPixel(2, 3, 77);
  EXPECT_EQ(g.ScanLine(3)[2], 77);
  EXPECT_EQ(g.GetPixel(2, 3), 77);
  // IsPointInside follows the pixel value: true at the 77 written at (2,3), false at the untouched
  // (1,3).
  EXPECT_TRUE(g.IsPointInside(2, 3));
  EXPECT_FALSE(g.IsPointInside(1, 3));
}

TEST(MaskPixels, BoxGrowsOnlyWithSetPixels) {
  TIEMask m;
  m.AllocateBits(10, 10, 1);
  m.SetPixel(3, 4, 0);
  EXPECT_TRUE(m.IsEmpty());
  m.SetPixel(3, 4, 1);
  ExpectBox(m, {3, 4, 3, 4});
  m.SetPixel(7, 1, 1);
  ExpectBox(m, {3, 1, 7, 4});
  // Outside the mask nothing happens, neither to the pixels nor to the box.
  for (auto [x, y] : {std::pair{-1, 0}, {10, 0}, {0, 10}, {0, -1}}) {
    m.SetPixel(x, y, 1);
    EXPECT_EQ(m.GetPixel(x, y), 0);
  }
  ExpectBox(m, {3, 1, 7, 4});
  EXPECT_EQ(CountSet(m), 2);
}

TEST(MaskPixels, AllMaximumSurvivesOnlyMaximalWrites) {
  struct Case {
    int bits, value;
    bool stays;
  };
  // A cleared pixel of a full 1-bit mask makes it no longer full.
  const Case cases[] = {{8, 255, true}, {8, 200, false}, {8, 0, false}, {1, 1, true}, {1, 255, true}, {1, 0, false}};
  // At 8 bits only 255 keeps the mask full; at 1 bit any nonzero value stores a set bit, so both 1
  // and 255 keep it full.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, value " << c.value);
    TIEMask m;
    m.AllocateBits(6, 6, c.bits);
    m.Fill(255);
    ASSERT_TRUE(m.AllMaximum());
    m.SetPixel(2, 2, c.value);
    EXPECT_EQ(m.AllMaximum(), c.stays);
  }
}

TEST(MaskFill, ValuesAndFullFlag) {
  struct Case {
    int bits, value;
    bool full;
    int pixel;  // GetPixel afterwards, as 0/non-zero for 1 bit
  };
  // At 1 bit any nonzero Fill sets every pixel and counts as full; at 8 bits only 255 does.
  const Case cases[] = {{8, 128, false, 128}, {8, 255, true, 255}, {8, 0, false, 0},
                        {1, 255, true, 1},    {1, 1, true, 1},     {1, 0, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, Fill(" << c.value << ")");
    TIEMask m;
    m.AllocateBits(11, 3, c.bits);
    m.Fill(c.value);
    EXPECT_EQ(m.AllMaximum(), c.full);
    EXPECT_TRUE(m.IsEmpty());  // the box is not touched
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 11; ++x) {
        const int p = m.GetPixel(x, y);
        if (c.bits == 1)
          ASSERT_EQ(p != 0, c.pixel != 0) << x << "," << y;
        else
          ASSERT_EQ(p, c.pixel) << x << "," << y;
      }
  }
}

TEST(MaskFill, ClearEmptiesPlaneAndBox) {
  TIEMask m;
  m.AllocateBits(12, 5, 1);
  m.Fill(255);
  m.SetPixel(4, 4, 1);
  m.Clear();
  EXPECT_TRUE(m.IsEmpty());
  EXPECT_FALSE(m.AllMaximum());
  EXPECT_EQ(CountSet(m), 0);
}

TEST(MaskAssign, CopiesPlaneBoxAndFlag) {
  TIEMask a;
  a.AllocateBits(13, 7, 1);
  a.SetPixel(12, 6, 1);
  a.SetPixel(0, 2, 1);
  a.SetAllMaximum(true);
  TIEMask b;
  b.AllocateBits(3, 3, 8);
  // The target's own size and depth (3 x 3 at 8 bits) are replaced by the source's 13 x 7 at 1
  // bit.
  b.Assign(&a);
  EXPECT_EQ(b.Width(), 13);
  EXPECT_EQ(b.Height(), 7);
  EXPECT_EQ(b.BitCount(), 1);
  ExpectBox(b, {0, 2, 12, 6});
  EXPECT_TRUE(b.AllMaximum());
  EXPECT_NE(b.GetPixel(12, 6), 0);
  EXPECT_EQ(CountSet(b), 2);
  b.Assign(nullptr);  // ignored
  EXPECT_EQ(b.Width(), 13);
  // The copy is independent of its source.
  a.SetPixel(5, 5, 1);
  EXPECT_EQ(b.GetPixel(5, 5), 0);
}

TEST(MaskNoPlane, OperationsAreHarmless) {
  TIEMask m;
  m.AllocateBits(8, 8, 1);
  // Without a plane, every call below must do nothing and leave the mask empty and not full.
  m.FreeBits();
  EXPECT_FALSE(m.HasBits());
  EXPECT_EQ(m.Width(), 0);
  EXPECT_EQ(m.BitCount(), 0);
  EXPECT_EQ(m.ScanLine(0), nullptr);
  const TPoint square[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  m.SetPixel(1, 1, 1);
  m.Fill(255);
  m.FillSpan(1, 0, 0, 5);
  m.FillPolygons(1, square, 4);
  m.Translate(1, 1, true);
  m.Clear();
  EXPECT_EQ(m.GetPixel(1, 1), 0);
  EXPECT_TRUE(m.IsEmpty());
  EXPECT_FALSE(m.AllMaximum());
}

// Every source and destination alignment and run length against single-bit copying.
TEST(MaskBits, CopyBitsMatchesBitByBitCopy) {
  uint8_t src[8];
  for (int i = 0; i < 8; ++i) src[i] = static_cast<uint8_t>(0x5A ^ (i * 37));
  // Reads bit i in the same most-significant-first order as the mask rows.
  auto bit = [](const uint8_t* p, int i) { return (p[i >> 3] >> (7 - (i & 7))) & 1; };
  // sx and dx cover every bit offset within two bytes and n reaches 40, so runs cross several byte
  // borders; the largest index, 15 + 40 = 55, stays inside the 64 bits of each buffer.
  for (int sx = 0; sx < 16; ++sx)
    for (int dx = 0; dx < 16; ++dx)
      for (int n = 0; n <= 40; ++n) {
        uint8_t dst[8], want[8];
        // Both buffers start with the same bytes, so any bit written outside the run shows up as a
        // difference.
        std::memset(dst, 0xC3, sizeof dst);
        std::memcpy(want, dst, sizeof dst);
        for (int i = 0; i < n; ++i) {
          const uint8_t b = static_cast<uint8_t>(0x80 >> ((dx + i) & 7));
          want[(dx + i) >> 3] = bit(src, sx + i) ? (want[(dx + i) >> 3] | b) : (want[(dx + i) >> 3] & ~b);
        }
        IECopyBits(src, sx, dst, dx, n);
        ASSERT_EQ(std::memcmp(dst, want, sizeof dst), 0) << sx << " " << dx << " " << n;
      }
}

// ---- FillSpan

struct SpanCase {
  int x1, y, x2;
  int from, to;  // expected columns of row y (from > to: nothing)
};

// Examples: {-5, 3, 3} is clipped to columns 0..3 and {15, 4, 40} to 15..19; x1 > x2 ({6, 1, 4})
// and rows -1, 5 and 1000 write nothing, written as from 1 to 0.
const SpanCase kSpanCases[] = {
    {2, 1, 5, 2, 5},     {5, 2, 17, 5, 17},   {0, 0, 19, 0, 19}, {-5, 3, 3, 0, 3},   {15, 4, 40, 15, 19},
    {7, 2, 7, 7, 7},     {8, 2, 15, 8, 15},   {6, 1, 4, 1, 0},   {-9, 1, -2, 1, 0},  {20, 1, 30, 1, 0},
    {0, -1, 19, 1, 0},   {0, 5, 19, 1, 0},    {0, 1000, 19, 1, 0},
};

class MaskSpan : public testing::TestWithParam<int> {};

TEST_P(MaskSpan, WritesExactlyTheClippedSpan) {
  const int bits = GetParam();
  for (const SpanCase& c : kSpanCases) {
    SCOPED_TRACE(testing::Message() << "FillSpan(" << c.x1 << ", " << c.y << ", " << c.x2 << ")");
    TIEMask m;
    m.AllocateBits(20, 5, bits);
    m.FillSpan(255, c.x1, c.y, c.x2);
    // A span never widens the box.
    EXPECT_TRUE(m.IsEmpty());
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 20; ++x) {
        const bool want = y == c.y && x >= c.from && x <= c.to;
        ASSERT_EQ(m.GetPixel(x, y) != 0, want) << x << "," << y;
      }
  }
}

TEST_P(MaskSpan, ZeroClearsAndDropsFullFlag) {
  TIEMask m;
  m.AllocateBits(20, 3, GetParam());
  m.Fill(255);
  m.FillSpan(0, 3, 1, 12);
  EXPECT_FALSE(m.AllMaximum());
  // Value 0 clears columns 3..12 of row 1, both ends included; the rows above and below stay set.
  for (int x = 0; x < 20; ++x) EXPECT_EQ(m.GetPixel(x, 1) != 0, x < 3 || x > 12) << x;
  EXPECT_NE(m.GetPixel(5, 0), 0);
  EXPECT_NE(m.GetPixel(5, 2), 0);
}

INSTANTIATE_TEST_SUITE_P(Depths, MaskSpan, testing::Values(1, 8));

// ---- Translate

class MaskTranslate : public testing::TestWithParam<int> {};

// A pattern inside the box (3..20, 2..7) of a 40 x 12 mask, wide enough for moves across bytes.
int PatternValue(int bits, int x, int y) {
  // About a quarter of the cells stay zero, so holes must move too; at 8 bits the values 1..250
  // vary with position, so a pixel landing in the wrong place shows.
  if ((x * 7 + y * 3) % 4 == 0) return 0;
  return bits == 1 ? 1 : 1 + (x + y * 40) % 250;
}

void MakePattern(TIEMask& m, int bits) {
  m.AllocateBits(40, 12, bits);
  for (int y = 2; y <= 7; ++y)
    for (int x = 3; x <= 20; ++x) m.SetPixel(x, y, PatternValue(bits, x, y));
  // Forcing both corners set makes the box exactly 3..20 by 2..7.
  m.SetPixel(3, 2, bits == 1 ? 1 : 9);
  m.SetPixel(20, 7, bits == 1 ? 1 : 9);
}

TEST_P(MaskTranslate, MovesTheBoxContent) {
  const int bits = GetParam();
  struct Case {
    int dx, dy;
    bool clamp;
    int mx, my;  // the move actually made
    TBox box;
    bool empty;
  };
  // Without clamp the move is cut so the box stays on the plane: dx 100 from x2 = 20 on a 40-wide
  // plane gives 39 - 20 = 19, and (-10, -10) from (3, 2) gives (-3, -2). With clamp the full move
  // is made and what leaves the plane is dropped.
  const Case cases[] = {
      {1, 2, false, 1, 2, {4, 4, 21, 9}, false},
      {9, -1, false, 9, -1, {12, 1, 29, 6}, false},
      {100, 0, false, 19, 0, {22, 2, 39, 7}, false},  // stopped at the right border
      {-10, -10, false, -3, -2, {0, 0, 17, 5}, false},
      {13, 3, true, 13, 3, {16, 5, 33, 10}, false},
      {30, 0, true, 30, 0, {33, 2, 39, 7}, false},    // cut at the right border
      {-5, 6, true, -5, 6, {0, 8, 15, 11}, false},    // cut left and bottom
      {0, 50, true, 0, 50, {0, 0, 0, 0}, true},       // everything leaves the plane
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Translate(" << c.dx << ", " << c.dy << ", " << c.clamp << ")");
    TIEMask m, before;
    MakePattern(m, bits);
    before.Assign(&m);
    m.Translate(c.dx, c.dy, c.clamp);
    EXPECT_EQ(m.IsEmpty(), c.empty);
    if (!c.empty) ExpectBox(m, c.box);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 40; ++x) {
        // Each destination pixel is traced back by the move actually made; only sources inside the
        // old box carry content, everything else must be zero.
        const int sx = x - c.mx, sy = y - c.my;
        const bool inOldBox = sx >= 3 && sx <= 20 && sy >= 2 && sy <= 7;
        const int want = inOldBox ? before.GetPixel(sx, sy) : 0;
        ASSERT_EQ(m.GetPixel(x, y) != 0, want != 0) << x << "," << y;
        if (bits == 8) {
          ASSERT_EQ(m.GetPixel(x, y), want) << x << "," << y;
        }
      }
  }
}

TEST_P(MaskTranslate, ZeroMoveChangesNothing) {
  const int bits = GetParam();
  // With the box against the left and top borders, moves toward them reduce to nothing.
  for (auto [dx, dy, clamp] : {std::tuple{0, 0, true}, {0, 0, false}, {-1, 0, false}, {0, -4, false}, {-7, -7, false}}) {
    SCOPED_TRACE(testing::Message() << "Translate(" << dx << ", " << dy << ", " << clamp << ")");
    TIEMask m, before;
    MakePattern(m, bits);
    // Moves the box against the origin first, so every move toward the left or top reduces to
    // zero.
    m.Translate(-3, -2, false);
    ExpectBox(m, {0, 0, 17, 5});
    before.Assign(&m);
    m.Translate(dx, dy, clamp);
    ExpectBox(m, {0, 0, 17, 5});
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 40; ++x) ASSERT_EQ(m.GetPixel(x, y), before.GetPixel(x, y)) << x << "," << y;
  }
}

TEST_P(MaskTranslate, EmptyBoxMovesNothing) {
  TIEMask m;
  m.AllocateBits(10, 10, GetParam());
  // Fill leaves the box empty, so Translate has nothing to move and all 100 set pixels stay where
  // they are.
  m.Fill(255);  // content without a box
  m.Translate(2, 2, true);
  EXPECT_TRUE(m.IsEmpty());
  EXPECT_EQ(CountSet(m), 100);
}

INSTANTIATE_TEST_SUITE_P(Depths, MaskTranslate, testing::Values(1, 8));

}  // namespace
