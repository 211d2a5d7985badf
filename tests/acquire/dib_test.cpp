// Native transfers' packed DIBs from a source we do not trust.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "acquire/twain_dib.h"
#include "image/ie_bitmap.h"
#include "twain/protocol/dib.h"

namespace {

// Builds a packed DIB: a 40-byte header, then a colour table, then the pixel rows, with everything
// after the header left zero. Each hostile case either starts from this buffer and breaks one
// header field, or trims its end.
std::vector<uint8_t> Dib(int width, int height, int bits, uint32_t compression, uint32_t colours,
                         size_t extraTable = 0) {
  TDibHeader h{};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<uint16_t>(bits);
  h.biCompression = compression;
  h.biClrUsed = colours;
  // Table size: bit fields take 12 bytes for their three 32-bit masks. Depths up to 8 take 4 bytes
  // per entry, and a zero colour count means 2^bits entries. For example, bits 4 with colours 0
  // gives 16 * 4 = 64, and colours 2 gives 8. Deeper pixels have no table.
  const size_t table = compression == kDibBitfields ? 12 : (bits <= 8 ? (colours ? colours : 1u << bits) * 4 : 0);
  // std::abs lets a negative (top-down) height still size the rows.
  std::vector<uint8_t> out(40 + table + extraTable + DibRowBytes(width, bits) * static_cast<size_t>(std::abs(height)));
  // Only the header is written, so table entries read as index 0 and pixels read as black.
  std::memcpy(out.data(), &h, 40);
  return out;
}

}  // namespace

TEST(TwainDib, HostileHeadersAreRefusedAndTheImageKept) {
  struct TCase {
    const char* what;
    std::vector<uint8_t> dib;
    size_t cut;  // bytes removed from the end
  };
  auto lying = Dib(4, 4, 8, 0, 0);
  // Claims 100000 palette entries, far more than the 256-entry table the buffer holds.
  reinterpret_cast<TDibHeader*>(lying.data())->biClrUsed = 100000;
  auto smallHeader = Dib(4, 4, 24, 0, 0);
  reinterpret_cast<TDibHeader*>(smallHeader.data())->biSize = 12;
  auto wide = Dib(4, 4, 24, 0, 0);
  reinterpret_cast<TDibHeader*>(wide.data())->biWidth = 1 << 30;
  // The three masks stay zero because Dib writes no table contents.
  auto zeroMasks = Dib(4, 4, 16, kDibBitfields, 0);
  // "colour table cut short" removes 4 + 1020 = 1024 bytes, the size of the 256-entry table an
  // 8-bit DIB with no colour count implies. The 39-byte buffer is one byte short of the 40-byte
  // header.
  const TCase cases[] = {
      {"rows cut short", Dib(5, 7, 24, 0, 0), 3},
      {"colour table cut short", Dib(4, 1, 8, 0, 0), 4 + 1020},
      {"more colours than a table holds", lying, 0},
      {"header smaller than its own size", smallHeader, 0},
      {"width past what the bytes hold", wide, 0},
      {"an unknown depth", Dib(4, 4, 7, 0, 0), 0},
      {"a compression we do not read", Dib(4, 4, 24, 4, 0), 0},
      {"bit fields without bits", zeroMasks, 0},
      {"zero height", Dib(4, 0, 24, 0, 0), 0},
      {"just a header's worth", std::vector<uint8_t>(39, 0), 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A 3 x 2 picture with a marker byte shows that a refused DIB leaves the target exactly as it
    // was.
    TIEBitmap target;
    target.SetStorage(ibsMemory);
    target.Allocate(3, 2, ibf24RGB);
    target.ScanLine(1)[2] = 99;
    // The cut shortens only the length passed in; the vector itself keeps its size.
    EXPECT_FALSE(PackedDibToBitmap(c.dib.data(), c.dib.size() - c.cut, target));
    // ASSERT so ScanLine(1) is not read from a picture whose shape has changed.
    ASSERT_EQ(target.Width(), 3);
    EXPECT_EQ(target.ScanLine(1)[2], 99);
  }
}

TEST(TwainDib, DepthsConvertToBlueGreenRedRowsTopDown) {
  // 2 x 2, bottom-up: the last DIB row is image row 0.
  struct TCase {
    int bits;
    uint32_t compression;
  };
  for (TCase c : {TCase{8, 0}, TCase{4, 0}, TCase{16, 0}, TCase{16, kDibBitfields}, TCase{24, 0}, TCase{32, 0}}) {
    SCOPED_TRACE(c.bits);
    // Two colours give an 8-byte table, which matches the row offset computed just below.
    std::vector<uint8_t> dib = Dib(2, 2, c.bits, c.compression, c.bits <= 8 ? 2 : 0);
    uint8_t* table = dib.data() + 40;
    uint8_t* rows = table + (c.compression == kDibBitfields ? 12 : c.bits <= 8 ? 8 : 0);
    const size_t rowBytes = DibRowBytes(2, c.bits);
    if (c.bits <= 8) {
      const uint8_t palette[8] = {10, 20, 30, 0, 200, 150, 100, 0};  // blue, green, red, 0
      std::memcpy(table, palette, 8);
      // With a positive height the DIB is bottom-up, so rows + rowBytes is the second stored row,
      // which is image row 0. At 4 bits the high nibble holds the first pixel, so 0x10 is index 1.
      rows[rowBytes] = c.bits == 8 ? 1 : 0x10;  // image row 0, pixel 0: index 1
    } else if (c.bits == 16) {
      // Red, green and blue masks of 5, 6 and 5 bits.
      const uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
      if (c.compression == kDibBitfields) std::memcpy(table, masks, 12);
      // 0xFFFF is white under the 5-6-5 masks. 0x7FFF is white when the 16-bit pixels carry no
      // masks and each channel has 5 bits.
      const uint16_t white = c.compression == kDibBitfields ? 0xFFFF : 0x7FFF;
      std::memcpy(rows + rowBytes, &white, 2);
    } else {
      const uint8_t px[3] = {200, 150, 100};
      std::memcpy(rows + rowBytes, px, 3);
    }
    TIEBitmap target;
    target.SetStorage(ibsMemory);
    ASSERT_TRUE(PackedDibToBitmap(dib.data(), dib.size(), target));
    ASSERT_EQ(target.PixelFormat(), ibf24RGB);
    const uint8_t* p = target.ScanLine(0);
    if (c.bits == 16) {
      EXPECT_EQ(p[0], 0xF8);
      // A 5-bit channel at full scale becomes 31 << 3 = 0xF8. The 6-bit green under bit fields
      // becomes 63 << 2 = 0xFC.
      EXPECT_EQ(p[1], c.compression == kDibBitfields ? 0xFC : 0xF8);
      EXPECT_EQ(p[2], 0xF8);
    } else {
      EXPECT_EQ(p[0], 200);
      EXPECT_EQ(p[1], 150);
      EXPECT_EQ(p[2], 100);
    }
    // Row 1 is the first stored row, left zero. Paletted depths map index 0 to palette blue 10;
    // all other depths give black.
    EXPECT_EQ(target.ScanLine(1)[0], c.bits <= 8 ? 10 : 0);  // row 1 is index 0 / black
  }
}
