// TIEMask drawing: marching outline, inverted fill, copying through the mask.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "image/ie_mask.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"

namespace {

// The colour FillGrey produces, byte 0x80 in every channel.
constexpr uint32_t kGrey = 0x808080;

void MakeBitmap(TBitmap& b, TPixelFormat f, int w, int h) {
  b.SetPixelFormat(f);
  b.SetSize(w, h);
}

// Sets every byte, padding included, so untouched pixels compare exactly equal to kGrey.
void FillGrey(TBitmap& b) { std::memset(b.Bits(), 0x80, b.ByteSize()); }

// A distinct colour per pixel.
void FillGradient(TBitmap& b) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      // Assumes 3 bytes per pixel, so it is only used on pf24bit bitmaps. Each channel varies, so
      // inverting any pixel changes it.
      uint8_t* p = b.ScanLine(y) + x * 3;
      p[0] = static_cast<uint8_t>(x * 20 + 5);
      p[1] = static_cast<uint8_t>(y * 25 + 3);
      p[2] = static_cast<uint8_t>(x * 7 + y * 11 + 60);
    }
}

void FillRect(TIEMask& m, int x1, int y1, int x2, int y2) {
  const TPoint pts[] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
  // The right and bottom edges are exclusive: FillRect(m, 2, 3, 8, 7) sets columns 2..7 and rows
  // 3..6, as the first outline case shows.
  m.FillPolygons(1, pts, 4);
}

// '1' and '2' for the two outline colours, '.' for untouched grey, '?' for anything else.
std::vector<std::string> OutlinePicture(const TBitmap& b) {
  std::vector<std::string> rows;
  for (int y = 0; y < b.Height(); ++y) {
    std::string r;
    for (int x = 0; x < b.Width(); ++x) {
      const uint32_t c = b.PixelRGB(x, y);
      // The colour constants are masked to 24 bits, which makes them comparable with PixelRGB.
      r += c == (clRed & 0xFFFFFF) ? '1' : c == (clBlue & 0xFFFFFF) ? '2' : c == kGrey ? '.' : '?';
    }
    rows.push_back(r);
  }
  return rows;
}

// The expected picture: '#' cells take colour 1 or 2 by the marching phase.
std::vector<std::string> Coloured(std::vector<std::string> shape, int phase) {
  for (int y = 0; y < static_cast<int>(shape.size()); ++y)
    for (int x = 0; x < static_cast<int>(shape[y].size()); ++x)
      if (shape[y][x] == '#') shape[y][x] = ((x + y + phase) & 4) ? '2' : '1';
  return shape;
}

struct OutlineCase {
  const char* name;
  int maskW, maskH;
  void (*build)(TIEMask&);
  // dest is the target rectangle, and src is the mask rectangle mapped onto it.
  TRect dest, src;
  // The target bitmap is sized from this picture.
  std::vector<std::string> shape;  // in target pixels
};

// A drawn pixel is a set pixel next to an unset one, diagonals included, or at the mask's edge.
// Scaling maps the outline to a line one target pixel wide, and parts outside the src view are not
// drawn.
const OutlineCase kOutlineCases[] = {
    {"one to one", 12, 10, [](TIEMask& m) { FillRect(m, 2, 3, 8, 7); }, {0, 0, 12, 10}, {0, 0, 12, 10},
     {"............", "............", "............", "..######....", "..#....#....", "..#....#....",
      "..######....", "............", "............", "............"}},
    {"moved destination", 6, 5, [](TIEMask& m) { FillRect(m, 1, 1, 5, 4); }, {3, 2, 9, 7}, {0, 0, 6, 5},
     {".........", ".........", ".........", "....####.", "....#..#.", "....####.", "........."}},
    {"magnified twice", 4, 4, [](TIEMask& m) { FillRect(m, 0, 0, 4, 4); }, {0, 0, 8, 8}, {0, 0, 4, 4},
     {"########", "#......#", "#......#", "#......#", "#......#", "#......#", "#......#", "########"}},
    {"view cuts the selection", 20, 10, [](TIEMask& m) { FillRect(m, 0, 2, 20, 8); }, {0, 0, 10, 10},
     {5, 0, 15, 10},
     {"..........", "..........", "##########", "..........", "..........", "..........", "..........",
      "##########", "..........", ".........."}},
    {"halved", 8, 8, [](TIEMask& m) { FillRect(m, 2, 2, 6, 6); }, {0, 0, 4, 4}, {0, 0, 8, 8},
     {"....", ".##.", ".##.", "...."}},
    {"hole",
     10, 10,
     [](TIEMask& m) {
       FillRect(m, 1, 1, 9, 9);
       for (int y = 4; y <= 5; ++y)
         for (int x = 4; x <= 5; ++x) m.SetPixel(x, y, 0);
     },
     {0, 0, 10, 10}, {0, 0, 10, 10},
     {"..........", ".########.", ".#......#.", ".#.####.#.", ".#.#..#.#.", ".#.#..#.#.", ".#.####.#.",
      ".#......#.", ".########.", ".........."}},
    // the pixels left and right of the pin hole see it only in their own row
    {"pin hole",
     7, 7,
     [](TIEMask& m) {
       FillRect(m, 0, 0, 7, 7);
       m.SetPixel(3, 3, 0);
     },
     {0, 0, 7, 7}, {0, 0, 7, 7},
     {"#######", "#.....#", "#.###.#", "#.#.#.#", "#.###.#", "#.....#", "#######"}},
};

class MaskOutline : public testing::TestWithParam<OutlineCase> {};

TEST_P(MaskOutline, DrawsBorderPixelsInMarchingColours) {
  const OutlineCase& c = GetParam();
  TIEMask m;
  m.AllocateBits(c.maskW, c.maskH, 1);
  c.build(m);
  const int tw = static_cast<int>(c.shape[0].size()), th = static_cast<int>(c.shape.size());
  bool seen[2] = {false, false};
  // Phases 0..5 cross a multiple of 4 for every x + y, so each outline pixel shows both colours
  // during the run.
  for (int phase = 0; phase <= 5; ++phase) {
    SCOPED_TRACE(testing::Message() << "phase " << phase);
    TBitmap direct, painted;
    MakeBitmap(direct, pf24bit, tw, th);
    MakeBitmap(painted, pf24bit, tw, th);
    FillGrey(direct);
    FillGrey(painted);
    m.DrawOutline(direct, c.dest, c.src, clRed, clBlue, phase);
    const std::vector<std::string> got = OutlinePicture(direct);
    EXPECT_EQ(got, Coloured(c.shape, phase));
    for (const std::string& r : got) {
      seen[0] = seen[0] || r.find('1') != std::string::npos;
      seen[1] = seen[1] || r.find('2') != std::string::npos;
    }
    // The canvas form paints the same pixels.
    m.DrawOutline(painted.Canvas(), c.dest, c.src, clRed, clBlue, phase);
    EXPECT_EQ(OutlinePicture(painted), got);
  }
  // Both colours must appear, otherwise the marching alternation is not exercised.
  EXPECT_TRUE(seen[0] && seen[1]);
}

INSTANTIATE_TEST_SUITE_P(Cases, MaskOutline, testing::ValuesIn(kOutlineCases),
                         [](const testing::TestParamInfo<OutlineCase>& i) {
                           std::string n = i.param.name;
                           // gtest test names allow only letters, digits and underscores, so every
                           // other character becomes '_'.
                           for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return n;
                         });

TEST(MaskOutline, ThirtyTwoBitTargetKeepsItsFourthByte) {
  TIEMask m;
  m.AllocateBits(6, 6, 1);
  FillRect(m, 1, 1, 5, 5);
  TBitmap b;
  MakeBitmap(b, pf32bit, 6, 6);
  std::memset(b.Bits(), 0x80, b.ByteSize());
  m.DrawOutline(b, {0, 0, 6, 6}, {0, 0, 6, 6}, clRed, clBlue, 0);
  EXPECT_EQ(b.PixelRGB(1, 1), static_cast<uint32_t>(clRed));   // (1 + 1) & 4 == 0
  EXPECT_EQ(b.PixelRGB(4, 1), static_cast<uint32_t>(clBlue));  // (4 + 1) & 4 == 4
  EXPECT_EQ(b.PixelRGB(2, 2), kGrey);
  // Byte 3 of pixel (1, 1) is the fourth byte. It keeps the fill value 0x80.
  EXPECT_EQ(b.ScanLine(1)[1 * 4 + 3], 0x80);
}

TEST(MaskOutline, NothingIsDrawnWithoutASelection) {
  struct Case {
    const char* name;
    int bits;
    bool fill;
    TRect dest;
  };
  const Case cases[] = {
      {"8-bit mask", 8, true, {0, 0, 6, 6}},
      {"empty box", 1, false, {0, 0, 6, 6}},
      {"empty destination", 1, true, {3, 3, 3, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIEMask m;
    m.AllocateBits(6, 6, c.bits);
    if (c.fill) FillRect(m, 1, 1, 5, 5);
    else m.Fill(255);  // content, but no box
    TBitmap b;
    MakeBitmap(b, pf24bit, 6, 6);
    FillGrey(b);
    // In each case, either an 8-bit mask, no box or a zero-width destination means neither drawing
    // call may touch the target.
    m.DrawOutline(b, c.dest, {0, 0, 6, 6}, clRed, clBlue, 0);
    m.DrawInverted(b.Canvas(), c.dest, {0, 0, 6, 6});
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) ASSERT_EQ(b.PixelRGB(x, y), kGrey) << x << "," << y;
  }
}

// ---- DrawInverted

struct InvertCase {
  const char* name;
  TRect dest, src;
  std::vector<TPoint> set;       // mask pixels (4 x 4 mask)
  std::vector<TRect> inverted;   // target rectangles expected inverted
};

const InvertCase kInvertCases[] = {
    {"one to one", {0, 0, 4, 4}, {0, 0, 4, 4}, {{0, 0}, {3, 1}, {2, 3}}, {{0, 0, 1, 1}, {3, 1, 4, 2}, {2, 3, 3, 4}}},
    {"stretched and moved", {2, 1, 10, 9}, {0, 0, 4, 4}, {{1, 2}}, {{4, 5, 6, 7}}},
    {"part of the mask", {0, 0, 4, 4}, {2, 2, 4, 4}, {{3, 2}, {0, 0}}, {{2, 0, 4, 2}}},
    {"source reaching past the plane", {0, 0, 4, 4}, {-2, 0, 2, 4}, {{0, 1}}, {{2, 1, 3, 2}}},
};

class MaskInverted : public testing::TestWithParam<InvertCase> {};

TEST_P(MaskInverted, XorTwiceRestores) {
  const InvertCase& c = GetParam();
  TIEMask m;
  m.AllocateBits(4, 4, 1);
  for (const TPoint& p : c.set) m.SetPixel(p.X, p.Y, 1);
  TBitmap target, original;
  MakeBitmap(target, pf24bit, 12, 10);
  FillGradient(target);
  original.Assign(target);

  m.DrawInverted(target.Canvas(), c.dest, c.src);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) {
      bool inv = false;
      for (const TRect& r : c.inverted) inv = inv || (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom);
      const uint32_t was = original.PixelRGB(x, y);
      // An inverted pixel is the bitwise complement of its colour within 24 bits.
      ASSERT_EQ(target.PixelRGB(x, y), inv ? (~was & 0xFFFFFF) : was) << x << "," << y;
    }
  m.DrawInverted(target.Canvas(), c.dest, c.src);
  // Inverting is its own inverse, so a second call must restore every byte.
  EXPECT_EQ(std::memcmp(target.Bits(), original.Bits(), target.ByteSize()), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, MaskInverted, testing::ValuesIn(kInvertCases),
                         [](const testing::TestParamInfo<InvertCase>& i) {
                           std::string n = i.param.name;
                           for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return n;
                         });

// ---- CopyThroughMask

struct CopyCase {
  int maskBits;
  TPixelFormat format;
};

class MaskCopyThrough : public testing::TestWithParam<CopyCase> {};

void Pattern(TBitmap& b, int seed) {
  for (int y = 0; y < b.Height(); ++y)
    for (int i = 0; i < b.RowLen(); ++i) b.ScanLine(y)[i] = static_cast<uint8_t>((y * 31 + i * 17 + seed) * 13);
}

TEST_P(MaskCopyThrough, CopiesOnlySelectedPixelsInsideTheBox) {
  const CopyCase c = GetParam();
  const int w = 21, h = 6;
  TIEMask m;
  m.AllocateBits(w, h, c.maskBits);
  for (int y = 1; y <= 4; ++y)
    for (int x = 2; x <= 18; ++x)
      if ((x + y) % 3 != 0) m.SetPixel(x, y, 200);
  // Set behind the box's back: outside the box nothing is copied.
  m.ScanLine(5)[0] = 0xFF;
  TBitmap target, source, before;
  MakeBitmap(target, c.format, w, h);
  MakeBitmap(source, c.format, w, h);
  Pattern(target, 1);
  Pattern(source, 2);
  before.Assign(target);
  m.CopyThroughMask(target, source);
  int copied = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // A pixel is copied only if it is set and lies inside the mask's box X1..X2, Y1..Y2.
      const bool take = m.GetPixel(x, y) != 0 && x >= m.X1() && x <= m.X2() && y >= m.Y1() && y <= m.Y2();
      ASSERT_EQ(target.PixelRGB(x, y), (take ? source : before).PixelRGB(x, y)) << x << "," << y;
      // Only copies that visibly change a pixel are counted. More than 5 shows that the test did
      // something.
      copied += take && source.PixelRGB(x, y) != before.PixelRGB(x, y);
    }
  EXPECT_GT(copied, 5);
}

// Every pairing of 1- and 8-bit masks with 1- and 24-bit bitmaps.
INSTANTIATE_TEST_SUITE_P(Pairs, MaskCopyThrough,
                         testing::Values(CopyCase{1, pf24bit}, CopyCase{1, pf1bit}, CopyCase{8, pf24bit},
                                         CopyCase{8, pf1bit}));

TEST(MaskCopyThrough, MismatchedOrUnsupportedBitmapsAreLeftAlone) {
  TIEMask m;
  m.AllocateBits(8, 8, 1);
  FillRect(m, 0, 0, 8, 8);
  // Formats that differ, or an unsupported format such as pf8bit on both sides, must leave the
  // target byte-identical.
  const std::pair<TPixelFormat, TPixelFormat> pairs[] = {{pf24bit, pf1bit}, {pf8bit, pf8bit}, {pf32bit, pf24bit}};
  for (auto [tf, sf] : pairs) {
    TBitmap target, source, before;
    MakeBitmap(target, tf, 8, 8);
    MakeBitmap(source, sf, 8, 8);
    Pattern(target, 1);
    Pattern(source, 2);
    before.Assign(target);
    m.CopyThroughMask(target, source);
    EXPECT_EQ(std::memcmp(target.Bits(), before.Bits(), target.ByteSize()), 0);
  }
}

TEST(MaskCopyThrough, SmallerBitmapsTakeTheOverlapOnly) {
  TIEMask m;
  m.AllocateBits(10, 10, 1);
  FillRect(m, 0, 0, 10, 10);
  TBitmap target, source, before;
  MakeBitmap(target, pf24bit, 6, 4);
  MakeBitmap(source, pf24bit, 4, 7);
  Pattern(target, 1);
  Pattern(source, 2);
  before.Assign(target);
  m.CopyThroughMask(target, source);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_EQ(target.PixelRGB(x, y), (x < 4 ? source : before).PixelRGB(x, y)) << x << "," << y;
}

}  // namespace
