/*
 * Tests the platform colour helpers, the memory layout and palette of TBitmap, and TCanvas drawing
 * into a bitmap's own rows. Results are read back through ScanLine and PixelRGB, so the tests pin
 * down both the byte layout of each pixel format and the packed colour value. A set of colour
 * tests checks that system colours resolve to plain RGB. The bitmap tests cover row padding,
 * resizing and format conversion. The canvas tests cover fills, lines, one-bit painting and
 * nearest-pixel stretching.
 */
#include <gtest/gtest.h>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/color.h"

TEST(Color, SystemColorsResolveToPlainRGB) {
  EXPECT_EQ(static_cast<uint32_t>(clBtnFace), 0xFF00000Fu);
  for (int i = 0; i < 25; ++i) {
    const TColor c = ColorToRGB(SystemColor(i));
    // After ColorToRGB, each of the 25 system colours must have a zero top byte, unlike the tagged
    // value of clBtnFace checked above.
    EXPECT_EQ(static_cast<uint32_t>(c) & 0xFF000000u, 0u) << i;
  }
  EXPECT_EQ(ColorToRGB(clRed), clRed);
  EXPECT_EQ(GetRValue(clRed), 255);
  EXPECT_EQ(GetBValue(clBlue), 255);
}

struct RowLenCase {
  TPixelFormat f;
  int width;
  int rowlen;
};

TEST(Bitmap, RowLengthsArePaddedToFourBytes) {
  // Rows are padded to a multiple of 4 bytes. For example, 33 one-bit pixels need 5 bytes and get
  // 8, 9 four-bit pixels need 5 and get 8, three 15-bit pixels need 6 and get 8, and three 24-bit
  // pixels need 9 and get 12.
  const RowLenCase cases[] = {{pf1bit, 33, 8}, {pf4bit, 9, 8}, {pf8bit, 5, 8},   {pf15bit, 3, 8},
                              {pf16bit, 2, 4}, {pf24bit, 3, 12}, {pf24bit, 1, 4}, {pf32bit, 3, 12}};
  for (const auto& c : cases) {
    TBitmap b;
    b.SetPixelFormat(c.f);
    b.SetSize(c.width, 2);
    EXPECT_EQ(b.RowLen(), c.rowlen) << int(c.f) << " " << c.width;
    // The difference between consecutive ScanLine pointers equals RowLen, so rows follow each
    // other in memory with only the padding between them.
    EXPECT_EQ(b.ScanLine(1) - b.ScanLine(0), c.rowlen);
  }
}

TEST(Bitmap, ResizeKeepsOverlapAndFormatChangeConverts) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(4, 4);
  b.ScanLine(1)[3] = 10;  // pixel (1,1) blue
  b.ScanLine(1)[5] = 30;  // red
  b.SetSize(2, 3);
  EXPECT_EQ(b.ScanLine(1)[3], 10);
  // Pixel (1,1) lies within the new 2x3 size, so it keeps its bytes after the resize. PixelRGB
  // places red in the low byte and blue in bits 16 to 23, so blue 10 and red 30 give 30 | (10 <<
  // 16).
  EXPECT_EQ(b.PixelRGB(1, 1), 30u | (10u << 16));
  b.SetPixelFormat(pf32bit);
  // The switch to 32 bits converts the pixels rather than reinterpreting the bytes, so the colour
  // read back does not change.
  EXPECT_EQ(b.PixelRGB(1, 1), 30u | (10u << 16));
  b.SetMonochrome(true);
  EXPECT_TRUE(b.Monochrome());
  EXPECT_EQ(b.PaletteCount(), 2);
}

TEST(Bitmap, PaletteEntriesReadAndWritten) {
  TBitmap b;
  b.SetPixelFormat(pf8bit);
  EXPECT_EQ(b.PaletteCount(), 256);
  const TPaletteEntry e{1, 2, 3, 0};
  b.SetPaletteEntries(7, 1, &e);
  TPaletteEntry out[2];
  b.GetPaletteEntries(7, 2, out);
  EXPECT_EQ(out[0].peGreen, 2);
  // GetPaletteEntries reads two entries starting at 7, so out[1] is entry 8, which was never
  // written and so holds its default value.
  EXPECT_EQ(out[1].peRed, 8);  // the default grey ramp
}

TEST(Canvas, DrawsIntoTheBitmapsOwnMemory) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(10, 10);
  b.Canvas().Brush().Color = RGBColor(200, 100, 50);
  b.Canvas().FillRect(Rect(2, 2, 5, 4));  // right and bottom excluded
  EXPECT_EQ(b.PixelRGB(2, 2), RGBColor(200, 100, 50));
  EXPECT_EQ(b.PixelRGB(4, 3), RGBColor(200, 100, 50));
  // (5,3) and (4,4) lie on the excluded right and bottom edges, so they stay black.
  EXPECT_EQ(b.PixelRGB(5, 3), 0u);
  EXPECT_EQ(b.PixelRGB(4, 4), 0u);
  b.Canvas().Pen().Color = clWhite;
  b.Canvas().MoveTo(0, 9);
  b.Canvas().LineTo(5, 9);  // the end point is not drawn
  EXPECT_EQ(b.PixelRGB(0, 9), 0xFFFFFFu);
  EXPECT_EQ(b.PixelRGB(4, 9), 0xFFFFFFu);
  EXPECT_EQ(b.PixelRGB(5, 9), 0u);
  EXPECT_TRUE(b.Modified());
}

TEST(Canvas, PaintsOnOneBitBitmapsThroughThePalette) {
  TBitmap b;
  b.SetMonochrome(true);
  b.SetSize(16, 2);
  b.Canvas().Brush().Color = clWhite;
  b.Canvas().FillRect(Rect(0, 0, 9, 1));
  // Nine white pixels set all 8 bits of byte 0 and only the top bit of byte 1, so the leftmost
  // pixel is the most significant bit. Row 1 lies outside the rectangle and stays 0.
  EXPECT_EQ(b.ScanLine(0)[0], 0xFF);
  EXPECT_EQ(b.ScanLine(0)[1], 0x80);
  EXPECT_EQ(b.ScanLine(1)[0], 0x00);
}

TEST(Canvas, StretchDrawIsNearestPixel) {
  TBitmap src;
  src.SetPixelFormat(pf24bit);
  src.SetSize(2, 1);
  src.ScanLine(0)[2] = 255;  // pixel 0 red, pixel 1 black
  TBitmap dst;
  dst.SetPixelFormat(pf24bit);
  dst.SetSize(4, 2);
  // Stretching 2x1 to 4x2 makes each source pixel cover a 2x2 block: columns 0 and 1 are red and
  // columns 2 and 3 are black, with no blended colour in between.
  dst.Canvas().StretchDraw(Rect(0, 0, 4, 2), src);
  EXPECT_EQ(dst.PixelRGB(0, 1), clRed);
  EXPECT_EQ(dst.PixelRGB(1, 0), clRed);  // no smoothing between the two source pixels
  EXPECT_EQ(dst.PixelRGB(2, 0), 0u);
  EXPECT_EQ(dst.PixelRGB(3, 1), 0u);
}
