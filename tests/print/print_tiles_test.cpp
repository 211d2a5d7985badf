// Printing a picture larger than one tile: every tile at its scaled place, neighbours meeting
// without gaps, nothing past the rectangle; 1-bit pictures reduced to grey when shrunk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "resample/resample.h"
#include "tests/print/print_fixture.h"

namespace {

struct TileCase {
  int deviceDpi;  // the picture is at 100 dpi, so the scale is deviceDpi / 100
  int w, h;
};

TEST(PrintTiles, TwentyFourBitTilesCoverTheRectangleWithoutGaps) {
  // 1100 x 700 pixels: 3 x 2 tiles of 512, the last ones partial.
  for (const TileCase& c : {TileCase{137, 1100, 700}, TileCase{61, 1100, 700}, TileCase{100, 1030, 515}}) {
    SCOPED_TRACE(c.deviceDpi);
    auto io = ComponentWithPicture(100, 100);
    FillCoordinates(*io->IEBitmap(), c.w, c.h);
    const double s = c.deviceDpi / 100.0;
    const int dw = static_cast<int>(std::trunc(c.deviceDpi * (c.w / 100.0)));
    const int dh = static_cast<int>(std::trunc(c.deviceDpi * (c.h / 100.0)));
    TDevicePage page(c.deviceDpi, c.deviceDpi, dw + 50, dh + 50, dw + 50, dh + 50);
    io->PrintImage(page.Canvas(), 0.1, 0.1, 0, 0, pvTop, phLeft, psmNormal, 0, 0, 1);
    const int x0 = static_cast<int>(std::trunc(c.deviceDpi * 0.1)), y0 = x0;
    const TRect rect{x0, y0, x0 + dw, y0 + dh};
    ASSERT_EQ(page.InkBox(), rect);
    ASSERT_EQ(page.InkCount(rect), int64_t(dw) * dh);
    // Every device pixel shows a picture pixel near where the scale puts it; tiles stretched a
    // pixel larger than their place may shift it by one more.
    const double slack = 1.0 / s + 1.5;
    for (int y = 0; y < dh; ++y)
      for (int x = 0; x < dw; ++x) {
        const uint8_t* p = page.Pixel(x0 + x, y0 + y);
        ASSERT_LE(std::abs(DecodeX(p) - (x + 0.5) / s), slack) << x << "," << y;
        ASSERT_LE(std::abs(DecodeY(p) - (y + 0.5) / s), slack) << x << "," << y;
      }
    // A tile starts at (X + Trunc(tx x sx), Y + Trunc(ty x sy)) and is drawn over its left and
    // upper neighbours, so its first picture pixel is exactly there.
    const double sx = double(dw) / c.w, sy = double(dh) / c.h;
    for (int tx = 1; tx * 512 < c.w; ++tx)
      for (int ty = 0; ty * 512 < c.h; ++ty) {
        const uint8_t* p = page.Pixel(x0 + static_cast<int>(tx * 512 * sx), y0 + static_cast<int>(ty * 512 * sy));
        EXPECT_EQ(DecodeX(p), tx * 512) << tx << "," << ty;
        EXPECT_EQ(DecodeY(p), ty * 512) << tx << "," << ty;
      }
  }
}

// The picture's rows bottom-up, as the grey reduction reads them.
std::vector<uint8_t> BottomUpBits(TIEBitmap& b) {
  const size_t rowLen = static_cast<size_t>(((b.Width() + 31) / 32) * 4);
  std::vector<uint8_t> bits(rowLen * b.Height());
  for (int y = 0; y < b.Height(); ++y)
    std::memcpy(&bits[(b.Height() - 1 - y) * rowLen], b.ScanLine(y), (b.Width() + 7) / 8);
  return bits;
}

int CountGreys(TDevicePage& page, const TRect& r) {
  int n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) n += page.Pixel(x, y)[0] != 0 && page.Pixel(x, y)[0] != 255;
  return n;
}

TEST(PrintTiles, ShrunkOneBitPicturesAreReducedToGreyPerTile) {
  // 2048 x 1024 at 400 dpi on a 100 dpi device: a quarter of the size, 1-bit tiles of 1024 x 512.
  // Tile (0, 0) goes to (0, 0) with size Trunc(256) + 1 by Trunc(128) + 1, reduced to exactly
  // that size; its right column and bottom row are covered by the next tiles.
  auto io = ComponentWithPicture(400, 400);
  TIEBitmap& b = *io->IEBitmap();
  FillNoise1Bit(b, 2048, 1024, 7);
  ASSERT_TRUE(io->GreyBilevelPrint());
  TDevicePage page(100, 100, 600, 300, 600, 300);
  io->PrintImage(page.Canvas(), 0, 0, 0, 0, pvTop, phLeft, psmNormal, 0, 0, 1);
  const std::vector<uint8_t> bits = BottomUpBits(b);
  const auto grey = ReduceBilevelToGrey(bits.data(), 2048, 1024, 257, 129, 0, 0, 1023, 511);
  ASSERT_NE(grey, nullptr);
  const size_t greyRow = ((257 * 24 + 31) / 32) * 4;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 256; ++x) {
      const uint8_t* want = &grey[(128 - y) * greyRow + 3 * x];
      const uint8_t* got = page.Pixel(x, y);
      ASSERT_EQ(got[0], want[0]) << x << "," << y;
      ASSERT_TRUE(got[0] == got[1] && got[1] == got[2]);
    }
  const TRect whole{0, 0, 512, 256};
  EXPECT_EQ(page.InkBox(), whole);  // noise has black in every neighbourhood
  EXPECT_GT(CountGreys(page, whole), 512 * 256 / 2);

  // Without the property the bits are stretched: black and white only.
  io->SetGreyBilevelPrint(false);
  TDevicePage plain(100, 100, 600, 300, 600, 300);
  io->PrintImage(plain.Canvas(), 0, 0, 0, 0, pvTop, phLeft, psmNormal, 0, 0, 1);
  EXPECT_EQ(CountGreys(plain, whole), 0);
}

TEST(PrintTiles, OneBitReductionWhenEitherDirectionShrinks) {
  struct Case {
    int dpiX, dpiY;  // the picture's; the device is at 100 dpi
    bool grey;
  };
  for (const Case& c : {Case{400, 50, true}, Case{50, 400, true}, Case{50, 50, false}, Case{100, 100, false}}) {
    SCOPED_TRACE(testing::Message() << c.dpiX << "x" << c.dpiY);
    auto io = ComponentWithPicture(c.dpiX, c.dpiY);
    FillNoise1Bit(*io->IEBitmap(), 200, 100, 3);
    const int dw = 200 * 100 / c.dpiX, dh = 100 * 100 / c.dpiY;
    TDevicePage page(100, 100, dw, dh, dw, dh);
    io->PrintImage(page.Canvas(), 0, 0, 0, 0, pvTop, phLeft, psmNormal, 0, 0, 1);
    EXPECT_EQ(CountGreys(page, TRect{0, 0, dw, dh}) > 0, c.grey);
    if (c.grey) continue;
    // Enlarged or one to one: every device pixel is its picture pixel's black or white.
    const int f = 100 / c.dpiX;
    for (int y = 0; y < dh; ++y)
      for (int x = 0; x < dw; ++x)
        ASSERT_EQ(page.Pixel(x, y)[0], BitAt(*io->IEBitmap(), x / f, y / f) ? 255 : 0) << x << "," << y;
  }
}

}  // namespace
