// Print layout: size modes, positions and margins in inches, turned into the device rectangle
// the picture covers; the image's resolution; gamma; formats that are not drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/system_info.h"
#include "tests/print/print_fixture.h"
#include "viewbase/ie_view.h"

namespace {

struct LayoutCase {
  std::string name;
  int deviceDpiX, deviceDpiY;
  double pageW, pageH;                // inches
  double left, top, right, bottom;    // inches
  TPrintVertPos vert;
  TPrintHorzPos horz;
  TPrintSizeMode size;
  double specW, specH;
  TRect expected;                     // device pixels; empty: nothing drawn
};

// The picture of every case: 1200 by 900 pixels at 300 dpi, 4 by 3 inches.
TEST(PrintLayout, DeviceRectanglesBySizeModeAndPosition) {
  const LayoutCase cases[] = {
      // 4 x 3 in centred between 1-inch margins of a letter page at 600 dpi: x 2.25, y 4.
      {"normal centred", 600, 600, 8.5, 11, 1, 1, 1, 1, pvCenter, phCenter, psmNormal, 0, 0,
       TRect{1350, 2400, 1350 + 2400, 2400 + 1800}},
      // s = min(6.5 / 2, 9 / 1.5) = 3.25: 6.5 x 4.875 in at x 1, y 3.0625.
      {"fit centred", 600, 600, 8.5, 11, 1, 1, 1, 1, pvCenter, phCenter, psmFitToPage, 0, 0,
       TRect{600, 1837, 600 + 3900, 1837 + 2925}},
      // x = left + aw - w = 1 + 2.5.
      {"normal right top", 100, 100, 8.5, 11, 1, 1, 1, 1, pvTop, phRight, psmNormal, 0, 0,
       TRect{350, 100, 750, 400}},
      {"normal left bottom", 100, 100, 8.5, 11, 1, 1, 1, 1, pvBottom, phLeft, psmNormal, 0, 0,
       TRect{100, 700, 500, 1000}},
      // Unequal margins: x = 0.5 + (8.5 - 2 - 4) / 2 = 1.75, y = 2 + (11 - 2.5 - 3) / 2 = 4.75.
      {"normal unequal margins", 100, 100, 8.5, 11, 0.5, 2, 1.5, 0.5, pvCenter, phCenter, psmNormal, 0, 0,
       TRect{175, 475, 575, 775}},
      // The whole area inside the margins, whatever the picture's proportions.
      {"stretch", 100, 100, 8.5, 11, 1, 1, 1, 1, pvCenter, phCenter, psmStretchToPage, 0, 0,
       TRect{100, 100, 750, 1000}},
      // x = 1 + (6.5 - 2.5) / 2 = 3, y = 1 + (9 - 1.25) / 2 = 4.875 (487.5 truncated).
      {"specified", 100, 100, 8.5, 11, 1, 1, 1, 1, pvCenter, phCenter, psmSpecifiedSize, 2.5, 1.25,
       TRect{300, 487, 550, 612}},
      // Device pixels twice as tall as wide: rx = 12, ry = 18, s = min(6.5 / 12, 9 / 18) = 0.5,
      // 6 x 9 in: the picture keeps its device-pixel proportions (600 x 450 device pixels).
      {"fit on unequal device resolution", 100, 50, 8.5, 11, 1, 1, 1, 1, pvCenter, phCenter, psmFitToPage, 0, 0,
       TRect{125, 50, 725, 500}},
      // Margins wider than the page: the rectangle is kept as computed; a negative size draws
      // nothing, a positive one still draws (x = 5 + (-1.5 - 4) / 2 = 2.25).
      {"stretch negative area", 100, 100, 8.5, 11, 5, 1, 5, 1, pvCenter, phCenter, psmStretchToPage, 0, 0, TRect{}},
      {"fit negative area", 100, 100, 8.5, 11, 5, 1, 5, 1, pvCenter, phCenter, psmFitToPage, 0, 0, TRect{}},
      {"specified negative", 100, 100, 8.5, 11, 1, 1, 1, 1, pvTop, phLeft, psmSpecifiedSize, -2, 1, TRect{}},
      {"normal with negative area", 100, 100, 8.5, 11, 5, 1, 5, 1, pvTop, phCenter, psmNormal, 0, 0,
       TRect{225, 100, 625, 400}},
  };
  auto io = ComponentWithPicture(300, 300);
  FillCoordinates(*io->IEBitmap(), 1200, 900);
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int pageW = static_cast<int>(c.pageW * c.deviceDpiX), pageH = static_cast<int>(c.pageH * c.deviceDpiY);
    // Only as much page as the picture can reach is backed by pixels.
    const int bw = c.expected.IsEmpty() ? 850 : std::min(pageW, c.expected.Right + 8);
    const int bh = c.expected.IsEmpty() ? 1100 : std::min(pageH, c.expected.Bottom + 8);
    TDevicePage page(c.deviceDpiX, c.deviceDpiY, pageW, pageH, bw, bh);
    io->PrintImage(page.Canvas(), c.left, c.top, c.right, c.bottom, c.vert, c.horz, c.size, c.specW, c.specH, 1);
    const TRect box = page.InkBox();
    EXPECT_EQ(box.Left, c.expected.Left);
    EXPECT_EQ(box.Top, c.expected.Top);
    EXPECT_EQ(box.Right, c.expected.Right);
    EXPECT_EQ(box.Bottom, c.expected.Bottom);
    if (c.expected.IsEmpty()) continue;
    // Without gaps, and with the picture's corners at the rectangle's corners.
    EXPECT_EQ(page.InkCount(c.expected), int64_t(c.expected.Width()) * c.expected.Height());
    // (Nearest pixel samples device pixel centres: when shrinking, the corner pixels show
    // picture pixels up to one device pixel's worth inside.)
    const int tolX = (1200 + c.expected.Width() - 1) / c.expected.Width();
    const int tolY = (900 + c.expected.Height() - 1) / c.expected.Height();
    const uint8_t* tl = page.Pixel(c.expected.Left, c.expected.Top);
    EXPECT_LE(DecodeX(tl), tolX / 2);
    EXPECT_LE(DecodeY(tl), tolY / 2);
    const uint8_t* br = page.Pixel(c.expected.Right - 1, c.expected.Bottom - 1);
    EXPECT_GE(DecodeX(br), 1199 - tolX);
    EXPECT_GE(DecodeY(br), 899 - tolY);
  }
}

TEST(PrintLayout, LayoutTakesThePageItIsGiven) {
  // PrintImageLayout with a page of 4 x 4 inches at 50 dpi on a much larger canvas: phRight
  // and pvBottom are measured from that page, not from the canvas.
  auto io = ComponentWithPicture(100, 100);
  FillCoordinates(*io->IEBitmap(), 100, 50);
  TDevicePage page(50, 50, 1000, 1000, 300, 300);
  io->PrintImageLayout(page.Canvas(), 50, 50, 4, 4, 0.5, 0.5, 0.5, 0.5, pvBottom, phRight, psmNormal, 0, 0, 1);
  // 1 x 0.5 in; x = 0.5 + 3 - 1 = 2.5, y = 0.5 + 3 - 0.5 = 3.
  EXPECT_EQ(page.InkBox(), (TRect{125, 150, 175, 175}));
}

// The smallest view: its bitmap is the picture and its resolution is what printing reads.
class DpiView : public TIEView {
 public:
  DpiView(int w, int h, int dpiX, int dpiY) {
    bitmap_.SetPixelFormat(pf24bit);
    bitmap_.SetSize(w, h);
    std::memset(bitmap_.Bits(), 40, bitmap_.ByteSize());
    dpix_ = dpiX;
    dpiy_ = dpiY;
  }
  TBitmap* GetBitmap() override { return &bitmap_; }
  TIEMask* AlphaChannel() override { return nullptr; }
  void SetAlphaChannel(TIEMask*) override {}
  bool HasAlphaChannel() override { return false; }
  void RemoveAlphaChannel() override {}
  void LockUpdate() override {}
  int UnlockUpdate() override { return 0; }
  int UnlockUpdateNoRefresh() override { return 0; }
  TBitmap& Picture() { return bitmap_; }

 private:
  TBitmap bitmap_;
};

// Sets the screen's logical resolution for one test.
class ScreenDpi {
 public:
  ScreenDpi(int x, int y) : x_(DefaultDpiX), y_(DefaultDpiY) {
    DefaultDpiX = x;
    DefaultDpiY = y;
  }
  ~ScreenDpi() {
    DefaultDpiX = x_;
    DefaultDpiY = y_;
  }

 private:
  int x_, y_;
};

TEST(PrintLayout, ImageResolutionFromViewElseParametersElseScreen) {
  const ScreenDpi screen(120, 80);
  struct Case {
    std::string name;
    int viewDpiX, viewDpiY;  // -1: no view attached
    int paramDpiX, paramDpiY;
    int expectW, expectH;    // device pixels at 100 dpi of a 240 x 160 picture
  };
  const Case cases[] = {
      {"parameters", -1, -1, 60, 40, 400, 400},
      {"zero in parameters: the screen's", -1, -1, 0, 0, 200, 200},
      {"zero only across", -1, -1, 0, 40, 200, 400},
      {"view wins over parameters", 48, 32, 60, 40, 500, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto io = ComponentWithPicture(c.paramDpiX, c.paramDpiY);
    std::unique_ptr<DpiView> view;
    if (c.viewDpiX >= 0) {
      view = std::make_unique<DpiView>(240, 160, c.viewDpiX, c.viewDpiY);
      io->SetAttachedDovavOd(view.get());
      io->Params().DpiX = c.paramDpiX;
      io->Params().DpiY = c.paramDpiY;
    } else {
      FillCoordinates(*io->IEBitmap(), 240, 160);
    }
    TDevicePage page(100, 100, 1000, 1000, 600, 600);
    io->PrintImage(page.Canvas(), 0, 0, 0, 0, pvTop, phLeft, psmNormal, 0, 0, 1);
    EXPECT_EQ(page.InkBox(), (TRect{0, 0, c.expectW, c.expectH}));
    io->SetAttachedDovavOd(nullptr);
  }
}

TEST(PrintLayout, PrintsTheViewsCurrentPicture) {
  // The view replaces its picture after attaching: printing re-wraps and prints the new one.
  DpiView view(10, 10, 100, 100);
  ZIzaraRuDO io;
  io.SetAttachedDovavOd(&view);
  view.Picture().SetSize(30, 20);
  std::memset(view.Picture().Bits(), 90, view.Picture().ByteSize());
  TDevicePage page(100, 100, 100, 100, 100, 100);
  io.PrintImage(page.Canvas(), 0, 0, 0, 0, pvTop, phLeft, psmNormal, 0, 0, 1);
  EXPECT_EQ(page.InkBox(), (TRect{0, 0, 30, 20}));
  EXPECT_EQ(page.Pixel(29, 19)[1], 90);
}

TEST(PrintLayout, ZeroDeviceResolutionPrintsNothing) {
  auto io = ComponentWithPicture(100, 100);
  FillCoordinates(*io->IEBitmap(), 50, 50);
  TDevicePage page(0, 100, 100, 100, 100, 100);
  io->PrintImage(page.Canvas(), 0, 0, 0, 0, pvTop, phLeft, psmNormal, 0, 0, 1);
  io->PrintImageLayout(page.Canvas(), 100, 0, 1, 1, 0, 0, 0, 0, pvTop, phLeft, psmNormal, 0, 0, 1);
  EXPECT_TRUE(page.InkBox().IsEmpty());
}

TEST(PrintLayout, OnlyOneBitAndTwentyFourBitPicturesAreDrawn) {
  for (const TIEBitmapFormat f : {ibf8Gray, ibf8Palette, ibf16Gray, ibf1Bit, ibf24RGB}) {
    SCOPED_TRACE(int(f));
    auto io = ComponentWithPicture(100, 100);
    io->IEBitmap()->Allocate(20, 10, f);
    io->IEBitmap()->Fill(0);
    TDevicePage page(100, 100, 100, 100, 100, 100);
    io->DrawImageInches(page.Canvas(), 100, 100, 0.1, 0.2, 0.2, 0.1, 1);
    const bool drawn = f == ibf1Bit || f == ibf24RGB;
    EXPECT_EQ(page.InkBox(), drawn ? (TRect{10, 20, 30, 30}) : TRect{});
  }
}

TEST(PrintLayout, InchesToDevicePixelsTruncate) {
  auto io = ComponentWithPicture(100, 100);
  FillCoordinates(*io->IEBitmap(), 10, 10);
  TDevicePage page(100, 100, 200, 200, 200, 200);
  // x 12.99 -> 12, y 7.5 -> 7, width 30.99 -> 30, height 20.2 -> 20.
  io->DrawImageInches(page.Canvas(), 100, 100, 0.1299, 0.075, 0.3099, 0.202, 1);
  EXPECT_EQ(page.InkBox(), (TRect{12, 7, 42, 27}));
  // A clip the caller set stays in force and is given back afterwards.
  TDevicePage clipped(100, 100, 200, 200, 200, 200);
  clipped.Canvas().SetClipRect(TRect{0, 0, 20, 200});
  io->DrawImageInches(clipped.Canvas(), 100, 100, 0.1299, 0.075, 0.3099, 0.202, 1);
  EXPECT_EQ(clipped.InkBox(), (TRect{12, 7, 20, 27}));
  EXPECT_TRUE(clipped.Canvas().Clipped());
  EXPECT_EQ(clipped.Canvas().ClipRect(), (TRect{0, 0, 20, 200}));
}

// A 256 x 1 ramp of greys printed one to one.
std::vector<int> PrintRamp(double gamma, ZIzaraRuDO& io) {
  TDevicePage page(100, 100, 300, 10, 300, 10);
  io.PrintImage(page.Canvas(), 0, 0, 0, 0, pvTop, phLeft, psmNormal, 0, 0, gamma);
  std::vector<int> out;
  for (int x = 0; x < 256; ++x) {
    const uint8_t* p = page.Pixel(x, 0);
    EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << x;
    out.push_back(p[0]);
  }
  return out;
}

TEST(PrintGamma, TableLightensAboveOneAndDarkensBelow) {
  auto io = ComponentWithPicture(100, 100);
  TIEBitmap& b = *io->IEBitmap();
  b.Allocate(256, 1, ibf24RGB);
  for (int x = 0; x < 256; ++x) std::memset(b.ScanLine(0) + 3 * x, x, 3);
  const std::vector<int> g2 = PrintRamp(2, *io);
  EXPECT_EQ(g2[64], 128);  // 255 x (64 / 255)^0.5 = 127.75
  EXPECT_EQ(g2[0], 0);
  EXPECT_EQ(g2[1], 16);    // 15.97
  EXPECT_EQ(g2[255], 255);
  const std::vector<int> half = PrintRamp(0.5, *io);
  EXPECT_EQ(half[128], 64);  // 255 x (128 / 255)^2 = 64.25
  EXPECT_EQ(half[16], 1);    // 1.004
  EXPECT_EQ(half[200], 157); // 156.86
  for (int x = 1; x < 255; ++x) {
    EXPECT_GE(g2[x], x);
    EXPECT_LE(half[x], x);
    EXPECT_LE(g2[x - 1], g2[x]);
  }
  // No correction at 1, 0 and below; the picture itself is never changed.
  for (const double none : {1.0, 0.0, -2.0}) {
    const std::vector<int> same = PrintRamp(none, *io);
    for (int x = 0; x < 256; ++x) ASSERT_EQ(same[x], x) << none;
  }
  for (int x = 0; x < 256; ++x) ASSERT_EQ(b.ScanLine(0)[3 * x], x);
}

TEST(PrintGamma, OneBitPicturesAreNotCorrected) {
  // Bytes of 0x40 (one white pixel in eight): a table applied to the bytes would turn 64 into
  // 128 and move the white pixel.
  auto io = ComponentWithPicture(100, 100);
  TIEBitmap& b = *io->IEBitmap();
  b.Allocate(64, 4, ibf1Bit);
  for (int y = 0; y < 4; ++y) std::memset(b.ScanLine(y), 0x40, static_cast<size_t>(b.RowLen()));
  TDevicePage page(100, 100, 100, 10, 100, 10);
  io->PrintImage(page.Canvas(), 0, 0, 0, 0, pvTop, phLeft, psmNormal, 0, 0, 2);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(page.Pixel(x, y)[0], x % 8 == 1 ? 255 : 0) << x << "," << y;
}

}  // namespace
