/*
 * Generates the test source's pages: TestPageFormat turns a script page into the buffer format,
 * and TestPageRows computes any band of rows from position and page index alone, so rows can be
 * produced in any order. Small channel functions that wrap at 256 feed every depth.
 */
#include "twain/test_source/test_pattern.h"

#include <cstring>

namespace {

// The uint8_t cast wraps: x = 300 on page 0 gives red 44.
uint8_t Red(int32_t x, int32_t, int p) { return static_cast<uint8_t>(x + 3 * p); }
uint8_t Green(int32_t, int32_t y, int p) { return static_cast<uint8_t>(2 * y + p); }
uint8_t Blue(int32_t x, int32_t y, int) { return static_cast<uint8_t>(x + y); }
uint8_t Grey(int32_t x, int32_t y, int p) { return static_cast<uint8_t>(x + 2 * y + 5 * p); }

void Put16(uint8_t* p, uint8_t v) {
  // High byte v, low byte its complement: a reader keeping the wrong byte shows at once.
  p[0] = static_cast<uint8_t>(255 - v);
  p[1] = v;
}

}  // namespace

TPageFormat TestPageFormat(const TTestPage& page) {
  TPageFormat f;
  f.Width = page.Width;
  f.Height = page.UnknownLength ? -1 : page.Height;
  f.BitsPerPixel = page.Depth;
  f.PixelType = page.PixelType;
  f.SamplesPerPixel = page.PixelType == TWPT_RGB ? 3 : 1;
  // RGB sample size follows the depth: 48 bits give 16, 16 bits give 5, others 8; grey and bw take
  // the depth itself.
  f.BitsPerSample = page.PixelType == TWPT_RGB ? (page.Depth == 48 ? 16 : page.Depth == 16 ? 5 : 8) : page.Depth;
  f.Bitfields565 = page.Bitfields565;
  f.XResolution = page.XDpi;
  f.YResolution = page.YDpi;
  f.Caption = page.Caption;
  return f;
}

void TestPageRows(const TTestPage& page, int index, int32_t first, int32_t count, uint8_t* rows) {
  const TPageFormat f = TestPageFormat(page);
  const size_t rowBytes = f.RowBytes();
  // Zeroing first is needed because 1- and 4-bit pixels are ORed into shared bytes, and the fourth
  // byte of 32-bit pixels stays 0.
  std::memset(rows, 0, rowBytes * static_cast<size_t>(count));
  for (int32_t r = 0; r < count; ++r) {
    const int32_t y = first + r;
    uint8_t* row = rows + r * rowBytes;
    for (int32_t x = 0; x < f.Width; ++x) {
      switch (page.Depth) {
        case 1:
          // A 4x4 checkerboard whose phase flips with each page: x = 5, y = 0, page 0 gives 1, so
          // bit 0x80 >> 5 = 0x04 of byte 0 is set.
          if (((x / 4 + y / 4 + index) & 1) != 0) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
          break;
        case 4:
          // Even x takes the high nibble, odd x the low one.
          row[x >> 1] |= static_cast<uint8_t>(((x + y + index) & 15) << ((x & 1) ? 0 : 4));
          break;
        case 8:
          row[x] = Grey(x, y, index);
          break;
        case 16:
          if (page.PixelType == TWPT_GRAY) {
            Put16(row + 2 * x, Grey(x, y, index));
          } else {
            // 5-6-5 keeps the top 5, 6 and 5 bits at shifts 11, 5 and 0; 5-5-5 keeps 5 bits each
            // at shifts 10, 5 and 0; the copy keeps native byte order.
            const uint16_t v = page.Bitfields565
                                   ? static_cast<uint16_t>((Red(x, y, index) >> 3) << 11 |
                                                           (Green(x, y, index) >> 2) << 5 | Blue(x, y, index) >> 3)
                                   : static_cast<uint16_t>((Red(x, y, index) >> 3) << 10 |
                                                           (Green(x, y, index) >> 3) << 5 | Blue(x, y, index) >> 3);
            std::memcpy(row + 2 * x, &v, 2);
          }
          break;
        case 24:
          row[3 * x] = Red(x, y, index);
          row[3 * x + 1] = Green(x, y, index);
          row[3 * x + 2] = Blue(x, y, index);
          break;
        case 32:
          row[4 * x] = Red(x, y, index);
          row[4 * x + 1] = Green(x, y, index);
          row[4 * x + 2] = Blue(x, y, index);
          break;
        case 48:
          Put16(row + 6 * x, Red(x, y, index));
          Put16(row + 6 * x + 2, Green(x, y, index));
          Put16(row + 6 * x + 4, Blue(x, y, index));
          break;
      }
    }
  }
}
