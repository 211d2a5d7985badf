// The print preview: a reduced white page with the picture where it will be printed and the
// margin frame drawn by inverting what lies under it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/printer.h"
#include "tests/common/test_util.h"
#include "tests/print/print_fixture.h"

namespace {

// An 8 x 10 inch page at 100 dpi (800 x 1000 pixels), printed to a file that is never written.
struct PreviewPrinter {
  TPrinter printer;
  PreviewPrinter() {
    printer.SetOutputFileName(MakeTempDir("preview") + "/unused.pdf");
    printer.SetResolution(100);
    printer.SetPageSizeInches(8, 10);
  }
};

// A solid picture of 160 x 120 pixels at 40 dpi (4 x 3 inches).
std::unique_ptr<ZIzaraRuDO> SolidPicture(uint8_t b, uint8_t g, uint8_t r) {
  auto io = ComponentWithPicture(40, 40);
  TIEBitmap& bmp = *io->IEBitmap();
  bmp.Allocate(160, 120, ibf24RGB);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) {
      uint8_t* p = bmp.ScanLine(y) + 3 * x;
      p[0] = b, p[1] = g, p[2] = r;
    }
  return io;
}

bool Is(const TBitmap& bmp, int x, int y, uint8_t b, uint8_t g, uint8_t r) {
  const uint8_t* p = bmp.ScanLine(y) + 3 * x;
  return p[0] == b && p[1] == g && p[2] == r;
}

// Pixels of the frame's outline from (x1, y1) to (x2, y2) exclusive.
std::vector<TPoint> Outline(int x1, int y1, int x2, int y2) {
  std::vector<TPoint> pts;
  for (int x = x1; x < x2; ++x) pts.push_back({x, y1}), pts.push_back({x, y2 - 1});
  for (int y = y1 + 1; y < y2 - 1; ++y) pts.push_back({x1, y}), pts.push_back({x2 - 1, y});
  return pts;
}

TEST(PrintPreview, PageSizePlacementAndFrame) {
  PreviewPrinter pp;
  ASSERT_EQ(pp.printer.PageWidth(), 800);
  ASSERT_EQ(pp.printer.PageHeight(), 1000);
  ASSERT_EQ(pp.printer.DpiX(), 100);
  auto io = SolidPicture(10, 20, 200);
  TBitmap preview;
  preview.SetPixelFormat(pf8bit);
  // zx = 200 / 8 = 25, zy = 300 / 10 = 30: a quarter of the page, 200 x 250 at 25 dpi.
  io->DrawPrintPreview(preview, 205, 305, pp.printer, 1, 1, 1, 1, pvCenter, phCenter, psmNormal, 0, 0, 1);
  ASSERT_EQ(preview.PixelFormat(), pf24bit);
  ASSERT_EQ(preview.Width(), 200);
  ASSERT_EQ(preview.Height(), 250);
  // The picture, 4 x 3 in at 25 dpi, centred inside 1-inch margins: x = 2 in, y = 3.5 in.
  const TRect pic{50, 87, 150, 162};
  const std::vector<TPoint> frame = Outline(25, 25, 175, 225);
  std::vector<bool> onFrame(200 * 250, false);
  for (const TPoint& p : frame) onFrame[p.Y * 200 + p.X] = true;
  int black = 0, white = 0;
  for (int y = 0; y < 250; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool inPic = x >= pic.Left && x < pic.Right && y >= pic.Top && y < pic.Bottom;
      if (inPic) {
        ASSERT_TRUE(Is(preview, x, y, 10, 20, 200)) << x << "," << y;
      } else if (onFrame[y * 200 + x]) {
        // Dashes invert the white page to black; the gaps leave it.
        const bool b = Is(preview, x, y, 0, 0, 0);
        ASSERT_TRUE(b || Is(preview, x, y, 255, 255, 255)) << x << "," << y;
        (b ? black : white)++;
      } else {
        ASSERT_TRUE(Is(preview, x, y, 255, 255, 255)) << x << "," << y;
      }
    }
  // A dashed line: mostly drawn, with gaps.
  EXPECT_GT(black, static_cast<int>(frame.size()) / 2);
  EXPECT_GT(white, static_cast<int>(frame.size()) / 20);
  EXPECT_EQ(black + white, static_cast<int>(frame.size()));
}

TEST(PrintPreview, FrameInvertsThePictureItCrosses) {
  PreviewPrinter pp;
  auto io = SolidPicture(10, 20, 200);
  TBitmap preview;
  // Top left inside 1-inch margins: the picture starts under the frame's top and left sides.
  io->DrawPrintPreview(preview, 205, 305, pp.printer, 1, 1, 1, 1, pvTop, phLeft, psmNormal, 0, 0, 1);
  ASSERT_EQ(preview.Width(), 200);
  int inverted = 0, kept = 0;
  for (int x = 25; x < 125; ++x) {
    if (Is(preview, x, 25, 245, 235, 55)) ++inverted;
    else if (Is(preview, x, 25, 10, 20, 200)) ++kept;
    else ADD_FAILURE() << "neither the picture nor its inverse at " << x;
    if (x > 25) {
      EXPECT_TRUE(Is(preview, x, 26, 10, 20, 200)) << x;  // beside the frame: the picture
    }
  }
  EXPECT_GT(inverted, 50);
  EXPECT_GT(kept, 5);
}

TEST(PrintPreview, SameLayoutAndGammaAsPrinting) {
  PreviewPrinter pp;
  auto io = SolidPicture(64, 64, 64);
  TBitmap preview;
  // Stretch to page with margins 2, 1, 1, 3: (50, 25) to (175, 175) at 25 dpi; gamma 2 turns 64
  // into 128 as on paper.
  io->DrawPrintPreview(preview, 205, 305, pp.printer, 2, 1, 1, 3, pvCenter, phCenter, psmStretchToPage, 0, 0, 2);
  ASSERT_EQ(preview.Width(), 200);
  EXPECT_TRUE(Is(preview, 51, 26, 128, 128, 128));
  EXPECT_TRUE(Is(preview, 173, 173, 128, 128, 128));
  EXPECT_TRUE(Is(preview, 176, 100, 255, 255, 255));
  EXPECT_TRUE(Is(preview, 100, 176, 255, 255, 255));
  EXPECT_TRUE(Is(preview, 48, 100, 255, 255, 255));
  EXPECT_EQ(io->IEBitmap()->ScanLine(0)[0], 64);
}

TEST(PrintPreview, TooSmallAPreviewStaysEmpty) {
  PreviewPrinter pp;
  auto io = SolidPicture(0, 0, 0);
  TBitmap preview;
  preview.SetSize(10, 10);
  io->DrawPrintPreview(preview, 5, 300, pp.printer, 1, 1, 1, 1, pvCenter, phCenter, psmNormal, 0, 0, 1);
  EXPECT_EQ(preview.Width(), 0);
  // A page of a few pixels: white, but too coarse to hold a resolution of one dot per inch.
  io->DrawPrintPreview(preview, 9, 300, pp.printer, 0, 0, 0, 0, pvCenter, phCenter, psmStretchToPage, 0, 0, 1);
  ASSERT_EQ(preview.Width(), 4);
  ASSERT_EQ(preview.Height(), 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_TRUE(Is(preview, x, y, 255, 255, 255));
}

}  // namespace
