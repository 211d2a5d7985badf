// TIEMask::FillPolygons: scan conversion against hand-worked cases and a geometric reference.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/ie_mask.h"

namespace {

using TPolygon = std::vector<TPoint>;

// The mask as rows of '#' (set) and '.' (clear).
std::vector<std::string> Picture(const TIEMask& m) {
  std::vector<std::string> rows;
  for (int y = 0; y < m.Height(); ++y) {
    std::string r;
    for (int x = 0; x < m.Width(); ++x) r += m.GetPixel(x, y) ? '#' : '.';
    rows.push_back(r);
  }
  return rows;
}

// Even-odd test of the point (px + 1/2, py) against one polygon; an edge covers the rows
// from its lower end up to, not including, its upper end (as scan lines do). Exact in
// integers: the edge crosses row py at x = x0 + dx * (py - y0) / dy.
bool InsideReference(const TPolygon& poly, int px, int py) {
  bool inside = false;
  const size_t n = poly.size();
  for (size_t i = 0; i < n; ++i) {
    TPoint a = poly[i], b = poly[(i + 1) % n];
    if (a.Y == b.Y) continue;
    if (a.Y > b.Y) std::swap(a, b);
    if (py < a.Y || py >= b.Y) continue;
    // crossing x < px + 1/2  <=>  2 * (x0 * dy + dx * k) < (2 * px + 1) * dy  (dy > 0)
    const int64_t dy = b.Y - a.Y, dx = b.X - a.X, k = py - a.Y;
    if (2 * (int64_t{a.X} * dy + dx * k) < (2 * int64_t{px} + 1) * dy) inside = !inside;
  }
  return inside;
}

// True when an edge of the polygon crosses row py strictly between px and px + 1: only there
// may the integer stepping of the fill and the centre test disagree.
bool EdgeCrossesPixel(const TPolygon& poly, int px, int py) {
  const size_t n = poly.size();
  for (size_t i = 0; i < n; ++i) {
    TPoint a = poly[i], b = poly[(i + 1) % n];
    if (a.Y == b.Y) continue;
    if (a.Y > b.Y) std::swap(a, b);
    if (py < a.Y || py >= b.Y) continue;
    const int64_t dy = b.Y - a.Y, num = int64_t{a.X} * dy + int64_t{b.X - a.X} * (py - a.Y);
    if (num > int64_t{px} * dy && num < (int64_t{px} + 1) * dy) return true;
  }
  return false;
}

std::vector<TPoint> Join(const std::vector<TPolygon>& polys) {
  std::vector<TPoint> pts;
  for (size_t i = 0; i < polys.size(); ++i) {
    if (i > 0) pts.push_back({kIEPolygonSeparator, 0});
    pts.insert(pts.end(), polys[i].begin(), polys[i].end());
  }
  return pts;
}

void FillAll(TIEMask& m, const std::vector<TPolygon>& polys, int value = 255) {
  const std::vector<TPoint> pts = Join(polys);
  m.FillPolygons(value, pts.data(), static_cast<int>(pts.size()));
}

TEST(MaskPolygon, SquareFillsItsTopLeftCells) {
  for (int bits : {1, 8}) {
    TIEMask m;
    m.AllocateBits(6, 6, bits);
    FillAll(m, {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}});
    const std::vector<std::string> want = {"####..", "####..", "####..", "####..", "......", "......"};
    EXPECT_EQ(Picture(m), want) << bits << " bits";
    EXPECT_EQ(m.X1(), 0);
    EXPECT_EQ(m.Y1(), 0);
    EXPECT_EQ(m.X2(), 3);
    EXPECT_EQ(m.Y2(), 3);
    if (bits == 8) {
      EXPECT_EQ(m.GetPixel(2, 2), 255);
    }
  }
}

// Worked by hand: x on each row is the start x plus dx * k / dy truncated toward zero.
TEST(MaskPolygon, HandWorkedSlopes) {
  struct Case {
    const char* name;
    TPolygon poly;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      // right edge from (0,0) to (3,4): x = 0, 0, 1, 2 on rows 0..3
      {"rising", {{0, 0}, {0, 4}, {3, 4}}, {"....", "....", "#...", "##..", "...."}},
      // left edge from (3,0) to (0,4): x = 3, 3, 2, 1 on rows 0..3
      {"falling", {{3, 0}, {3, 4}, {0, 4}}, {"....", "....", "..#.", ".##.", "...."}},
      // 45 degree sides
      {"triangle", {{0, 0}, {5, 0}, {0, 5}}, {"#####.", "####..", "###...", "##....", "#.....", "......"}},
      // bow tie: the diagonals cross on row 3 (counted twice there) and swap places after it
      {"bowtie",
       {{0, 0}, {6, 6}, {6, 0}, {0, 6}},
       {"......", "#....#", "##..##", "######", "##..##", "#....#", "......"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIEMask m;
    m.AllocateBits(static_cast<int>(c.want[0].size()), static_cast<int>(c.want.size()), 1);
    FillAll(m, {c.poly});
    EXPECT_EQ(Picture(m), c.want);
  }
}

// Polygons whose edges cross every row at a whole x: the fill equals the centre test exactly.
TEST(MaskPolygon, WholeCrossingsMatchReferenceExactly) {
  struct Case {
    const char* name;
    std::vector<TPolygon> polys;
  };
  const Case cases[] = {
      {"concave U", {{{2, 2}, {14, 2}, {14, 12}, {10, 12}, {10, 6}, {6, 6}, {6, 12}, {2, 12}}}},
      {"diamond", {{{8, 0}, {16, 8}, {8, 16}, {0, 8}}}},
      {"arrow", {{{1, 8}, {8, 1}, {8, 5}, {17, 5}, {17, 11}, {8, 11}, {8, 15}}}},
      {"zigzag", {{{1, 1}, {17, 1}, {13, 5}, {17, 9}, {13, 13}, {17, 15}, {1, 15}}}},
      {"self-crossing", {{{0, 0}, {12, 12}, {12, 0}, {0, 12}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIEMask m;
    m.AllocateBits(19, 17, 1);
    FillAll(m, c.polys);
    int set = 0;
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 19; ++x) {
        bool want = false;
        for (const TPolygon& p : c.polys) want = want || InsideReference(p, x, y);
        ASSERT_EQ(m.GetPixel(x, y) != 0, want) << x << "," << y;
        set += want;
      }
    EXPECT_GT(set, 10);
  }
}

// Arbitrary slopes: the fill may differ from the centre test only where an edge passes
// through the pixel itself.
TEST(MaskPolygon, ArbitrarySlopesDifferOnlyOnEdges) {
  const TPolygon cases[] = {
      {{1, 1}, {37, 9}, {12, 38}},
      {{30, 2}, {38, 33}, {20, 20}, {3, 36}, {9, 5}},                // concave
      {{2, 3}, {35, 30}, {33, 4}, {4, 33}},                          // self-crossing
      {{5, 0}, {6, 39}, {7, 0}, {20, 39}, {39, 1}, {25, 20}},        // steep and shallow
  };
  for (const TPolygon& poly : cases) {
    SCOPED_TRACE(testing::Message() << "first vertex " << poly[0].X << "," << poly[0].Y);
    TIEMask m;
    m.AllocateBits(40, 40, 8);
    FillAll(m, {poly});
    int agree = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        const bool got = m.GetPixel(x, y) != 0;
        if (got == InsideReference(poly, x, y))
          ++agree;
        else
          ASSERT_TRUE(EdgeCrossesPixel(poly, x, y)) << x << "," << y;
      }
    EXPECT_GT(agree, 1500);
  }
}

// Edges that start above or left of the plane enter the scan already advanced: the visible
// part must equal the same part of an unclipped fill.
TEST(MaskPolygon, ClippedFillMatchesTheUnclippedOne) {
  const TPolygon cases[] = {
      {{1, 1}, {57, 9}, {12, 58}},
      {{50, 2}, {58, 53}, {30, 30}, {3, 56}, {9, 5}},
      {{2, 3}, {55, 50}, {53, 4}, {4, 53}},
  };
  const int ox = 17, oy = 23;
  for (const TPolygon& poly : cases) {
    SCOPED_TRACE(testing::Message() << "first vertex " << poly[0].X << "," << poly[0].Y);
    TIEMask whole, part;
    whole.AllocateBits(60, 60, 1);
    part.AllocateBits(30, 30, 1);
    TPolygon moved = poly;
    for (TPoint& p : moved) p = {p.X - ox, p.Y - oy};
    FillAll(whole, {poly});
    FillAll(part, {moved});
    int set = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x) {
        ASSERT_EQ(part.GetPixel(x, y) != 0, whole.GetPixel(x + ox, y + oy) != 0) << x << "," << y;
        set += part.GetPixel(x, y) != 0;
      }
    EXPECT_GT(set, 50);
  }
}

TEST(MaskPolygon, SeparatedPolygonsAreFilledEachOnItsOwn) {
  TIEMask m;
  m.AllocateBits(12, 8, 1);
  // Overlapping squares: each polygon is filled by itself, so the overlap stays set.
  FillAll(m, {{{0, 0}, {5, 0}, {5, 4}, {0, 4}}, {{3, 2}, {9, 2}, {9, 7}, {3, 7}}, {{10, 0}, {12, 0}, {12, 2}, {10, 2}}});
  const std::vector<std::string> want = {"#####.....##", "#####.....##", "#########...", "#########...",
                                         "...######...", "...######...", "...######...", "............"};
  EXPECT_EQ(Picture(m), want);
  EXPECT_EQ(m.X1(), 0);
  EXPECT_EQ(m.Y1(), 0);
  EXPECT_EQ(m.X2(), 11);
  EXPECT_EQ(m.Y2(), 6);
}

TEST(MaskPolygon, SeparatorsWithoutPolygonsAreHarmless) {
  TIEMask m;
  m.AllocateBits(6, 6, 1);
  const TPoint pts[] = {{kIEPolygonSeparator, 0}, {kIEPolygonSeparator, 0}, {1, 1}, {3, 1}, {3, 3}, {1, 3},
                        {kIEPolygonSeparator, 0}};
  m.FillPolygons(1, pts, 7);
  const std::vector<std::string> want = {"......", ".##...", ".##...", "......", "......", "......"};
  EXPECT_EQ(Picture(m), want);
}

TEST(MaskPolygon, FarVerticesAreClippedToThePlane) {
  TIEMask m;
  m.AllocateBits(10, 10, 1);
  FillAll(m, {{{-2000000000, -2000000000}, {2000000000, -2000000000}, {2000000000, 2000000000}, {-2000000000, 2000000000}}});
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_NE(m.GetPixel(x, y), 0) << x << "," << y;
  EXPECT_EQ(m.X1(), 0);
  EXPECT_EQ(m.Y1(), 0);
  EXPECT_EQ(m.X2(), 9);
  EXPECT_EQ(m.Y2(), 9);
}

// Rows below the plane must not land in its last row: the triangle widens below the mask,
// so a clamped row would come out wider than the true one.
TEST(MaskPolygon, RowsBelowThePlaneAreSkipped) {
  const TPolygon tri = {{0, 5}, {1, 5}, {40, 200}};
  TIEMask m;
  m.AllocateBits(40, 10, 1);
  FillAll(m, {tri});
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool got = m.GetPixel(x, y) != 0;
      if (got != InsideReference(tri, x, y)) {
        ASSERT_TRUE(EdgeCrossesPixel(tri, x, y)) << x << "," << y;
      }
    }
  int lastRow = 0;
  for (int x = 0; x < 40; ++x) lastRow += m.GetPixel(x, 9) != 0;
  EXPECT_LE(lastRow, 2);
}

TEST(MaskPolygon, BoxWidensByVerticesWithinTheMask) {
  struct Case {
    TPolygon poly;
    int x1, y1, x2, y2;
  };
  const Case cases[] = {
      {{{2, 3}, {8, 3}, {8, 9}, {2, 9}}, 2, 3, 7, 8},
      {{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}, 0, 0, 4, 4},
      {{{6, 2}, {30, 2}, {30, 4}, {6, 4}}, 6, 2, 9, 3},
  };
  for (const Case& c : cases) {
    TIEMask m;
    m.AllocateBits(10, 10, 1);
    FillAll(m, {c.poly});
    EXPECT_EQ(m.X1(), c.x1);
    EXPECT_EQ(m.Y1(), c.y1);
    EXPECT_EQ(m.X2(), c.x2);
    EXPECT_EQ(m.Y2(), c.y2);
  }
}

TEST(MaskPolygon, NothingFilledLeavesTheBoxAsItWas) {
  const std::vector<TPolygon> nothing[] = {
      {{{100, 100}, {110, 100}, {110, 110}}},   // outside the plane
      {{{1, 1}, {8, 1}}},                       // a horizontal line
      {{{2, 2}, {2, 7}, {2, 4}}},               // no area
      {{{3, -9}, {5, -9}, {5, -1}, {3, -1}}},   // above the plane
  };
  for (const auto& polys : nothing) {
    TIEMask m;
    m.AllocateBits(10, 10, 1);
    FillAll(m, polys);
    EXPECT_TRUE(m.IsEmpty());
    m.SetPixel(4, 4, 1);
    FillAll(m, polys);
    EXPECT_EQ(m.X1(), 4);
    EXPECT_EQ(m.Y1(), 4);
    EXPECT_EQ(m.X2(), 4);
    EXPECT_EQ(m.Y2(), 4);
  }
}

TEST(MaskPolygon, ZeroValueClearsWithoutWideningTheBox) {
  for (int bits : {1, 8}) {
    TIEMask m;
    m.AllocateBits(6, 6, bits);
    m.Fill(255);
    m.SetPixel(5, 5, 255);
    FillAll(m, {{{1, 1}, {3, 1}, {3, 4}, {1, 4}}}, 0);
    EXPECT_FALSE(m.AllMaximum());
    const std::vector<std::string> want = {"######", "#..###", "#..###", "#..###", "######", "######"};
    EXPECT_EQ(Picture(m), want) << bits << " bits";
    EXPECT_EQ(m.X1(), 5);
    EXPECT_EQ(m.Y2(), 5);
  }
}

}  // namespace
