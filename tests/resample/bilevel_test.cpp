// ReduceBilevelToGrey: overlapping boxes, rectangles and the bottom-up buffer.
#include <gtest/gtest.h>

#include "resample/resample.h"

namespace {

// A bottom-up 1-bit image of w x h with the listed pixels set.
struct TDib {
  int w, h, rowLen;
  std::vector<uint8_t> bits;
  TDib(int w_, int h_, std::initializer_list<std::pair<int, int>> set)
      : w(w_), h(h_), rowLen(((w_ + 31) / 32) * 4), bits(size_t(rowLen) * h_) {
    for (auto [x, y] : set) bits[size_t(h - 1 - y) * rowLen + (x >> 3)] |= uint8_t(0x80 >> (x & 7));
  }
};

// Grey of destination pixel (x, y) in a bottom-up 24-bit buffer of dw x dh.
int Grey(const uint8_t* buf, int dw, int dh, int x, int y) {
  const int rowLen = ((dw * 24 + 31) / 32) * 4;
  const uint8_t* p = buf + size_t(dh - 1 - y) * rowLen + 3 * x;
  EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]);
  return p[0];
}

struct ReduceCase {
  const char* name;
  std::initializer_list<std::pair<int, int>> set;
  int expected[4];  // (0,0), (1,0), (0,1), (1,1)
};

TEST(ReduceBilevelToGrey, OverlappingBoxesOfFourByFourToTwoByTwo) {
  // Rows and columns of destination 0: 0..1; of destination 1: 1..3.
  const ReduceCase cases[] = {
      {"corner", {{0, 0}}, {63, 0, 0, 0}},
      {"shared pixel", {{1, 1}}, {63, 42, 42, 28}},
      {"all", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2},
               {0, 3}, {1, 3}, {2, 3}, {3, 3}}, {255, 255, 255, 255}},
  };
  for (const ReduceCase& c : cases) {
    TDib dib(4, 4, c.set);
    const auto out = ReduceBilevelToGrey(dib.bits.data(), 4, 4, 2, 2, 0, 0, 3, 3);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(Grey(out.get(), 2, 2, 0, 0), c.expected[0]) << c.name;
    EXPECT_EQ(Grey(out.get(), 2, 2, 1, 0), c.expected[1]) << c.name;
    EXPECT_EQ(Grey(out.get(), 2, 2, 0, 1), c.expected[2]) << c.name;
    EXPECT_EQ(Grey(out.get(), 2, 2, 1, 1), c.expected[3]) << c.name;
  }
}

TEST(ReduceBilevelToGrey, RectangleInsideALargerImage) {
  // The same 4 by 4 pattern at (35, 6) of a 40 by 12 image, with noise outside.
  TDib dib(40, 12, {{36, 7}, {0, 0}, {34, 6}, {39, 11}, {35, 5}});
  const auto out = ReduceBilevelToGrey(dib.bits.data(), 40, 12, 2, 2, 35, 6, 38, 9);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(Grey(out.get(), 2, 2, 0, 0), 63);
  EXPECT_EQ(Grey(out.get(), 2, 2, 1, 0), 42);
  EXPECT_EQ(Grey(out.get(), 2, 2, 0, 1), 42);
  EXPECT_EQ(Grey(out.get(), 2, 2, 1, 1), 28);
}

TEST(ReduceBilevelToGrey, RowsArePaddedAndStoredBottomUp) {
  TDib dib(6, 3, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});  // top row white
  const auto out = ReduceBilevelToGrey(dib.bits.data(), 6, 3, 3, 3, 0, 0, 5, 2);
  ASSERT_NE(out, nullptr);
  // Row length 12 (9 bytes and 3 of padding); the top destination row is the last in memory.
  // o = 1: rows y .. y; m = 2: columns 2x-1 .. 2x+1.
  EXPECT_EQ(out[2 * 12], 255);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(Grey(out.get(), 3, 3, 2, 0), 255);
}

TEST(ReduceBilevelToGrey, BadInputAnswersNull) {
  TDib dib(8, 8, {});
  EXPECT_EQ(ReduceBilevelToGrey(dib.bits.data(), 8, 8, 0, 4, 0, 0, 7, 7), nullptr);
  EXPECT_EQ(ReduceBilevelToGrey(dib.bits.data(), 8, 8, 4, -1, 0, 0, 7, 7), nullptr);
  EXPECT_EQ(ReduceBilevelToGrey(dib.bits.data(), 8, 8, 4, 4, 5, 0, 4, 7), nullptr);
  EXPECT_EQ(ReduceBilevelToGrey(dib.bits.data(), 8, 8, 4, 4, 20, 20, 30, 30), nullptr);
  EXPECT_EQ(ReduceBilevelToGrey(nullptr, 8, 8, 4, 4, 0, 0, 7, 7), nullptr);
  EXPECT_EQ(ReduceBilevelToGrey(dib.bits.data(), 8, 8, 1 << 30, 1 << 30, 0, 0, 7, 7), nullptr);
  // A rectangle reaching past the image is cut to it.
  EXPECT_NE(ReduceBilevelToGrey(dib.bits.data(), 8, 8, 4, 4, -3, -3, 100, 100), nullptr);
}

}  // namespace
