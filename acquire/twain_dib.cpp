/*
 * Turns a packed DIB (header, then colour table or bitfield masks, then pixel rows) into a
 * TIEBitmap. The header is copied out and validated. The table size and row stride are then
 * checked against the buffer size before the target is allocated. Each output row is converted
 * from the matching source row, reading the rows bottom-up unless the height is negative.
 */
#include "acquire/twain_dib.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "image/ie_bitmap.h"
#include "twain/protocol/dib.h"

namespace {

// The count of set bits in a mask is that channel's width: 0x03E0 gives 5.
int RunLength(uint32_t mask) { return std::popcount(mask); }

}  // namespace

bool PackedDibToBitmap(const void* dib, size_t size, TIEBitmap& target) {
  TDibHeader h{};
  if (dib == nullptr || size < sizeof h) return false;
  // Copying into a local header avoids unaligned reads from the buffer.
  std::memcpy(&h, dib, sizeof h);
  const auto* base = static_cast<const uint8_t*>(dib);
  const int bits = h.biBitCount;
  // BI_RLE8 and BI_RLE4 (1, 2) are read as if uncompressed; other codes are not ours to read.
  if (h.biSize < sizeof h || h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > 1 << 20 ||
      (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) ||
      (h.biCompression > 3) || (h.biCompression == kDibBitfields && bits != 16 && bits != 32))
    return false;
  const bool topDown = h.biHeight < 0;
  // The height is widened to 64 bits so negating the most negative int cannot overflow.
  const int64_t height = topDown ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
  if (height > 1 << 20) return false;
  uint32_t colours = 0;
  // biClrUsed 0 means a full table: 4 bits gives 16 entries.
  if (bits <= 8) colours = h.biClrUsed != 0 ? h.biClrUsed : (1u << bits);
  if (colours > 256) return false;
  // Bitfields use three 4-byte masks in place of a colour table.
  const size_t tableBytes = h.biCompression == kDibBitfields ? 12 : colours * 4;
  const size_t header = h.biSize;
  const size_t rowBytes = DibRowBytes(h.biWidth, bits);
  // Dividing the remaining bytes by the row stride checks the row count without multiplying, so no
  // overflow is possible.
  if (header + tableBytes > size || (size - header - tableBytes) / rowBytes < static_cast<size_t>(height))
    return false;
  const uint8_t* table = base + header;
  const uint8_t* rows = table + tableBytes;
  uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (h.biCompression == kDibBitfields) std::memcpy(masks, table, 12);
  const int r = RunLength(masks[0]), g = RunLength(masks[1]), b = RunLength(masks[2]);
  // These bounds keep every 16-bit shift count non-negative; the 5-5-5 defaults give a red shift
  // of 7, a green shift of 2 and a blue left shift of 3.
  if (bits == 16 && (r + g + b < 8 || g + b < 8 || b > 8)) return false;
  uint8_t palette[256][3] = {};
  // Entries keep the DIB's blue, green, red byte order, the same order written for 16-bit pixels.
  for (uint32_t i = 0; i < colours; ++i) std::memcpy(palette[i], table + 4 * i, 3);

  const int width = h.biWidth;
  target.Allocate(width, static_cast<int>(height), bits == 1 ? ibf1Bit : ibf24RGB);
  for (int64_t y = 0; y < height; ++y) {
    // For bottom-up data, output row y comes from stored row height-1-y.
    const uint8_t* src = rows + static_cast<size_t>(topDown ? y : height - 1 - y) * rowBytes;
    uint8_t* dst = target.ScanLine(static_cast<int>(y));
    switch (bits) {
      case 1:
        // The copy is limited to the shorter of the DIB row and the target row.
        std::memcpy(dst, src, std::min<size_t>(rowBytes, static_cast<size_t>(target.RowLen())));
        break;
      case 4:
      case 8:
        for (int x = 0; x < width; ++x) {
          // In 4-bit data the high nibble holds the even pixel.
          const uint8_t index = bits == 8 ? src[x] : ((x & 1) ? src[x >> 1] & 15 : src[x >> 1] >> 4);
          std::memcpy(dst + 3 * x, palette[index], 3);  // indices past the table give black
        }
        break;
      case 16:
        for (int x = 0; x < width; ++x) {
          const uint32_t p = static_cast<uint32_t>(src[2 * x] | src[2 * x + 1] << 8);
          dst[3 * x + 2] = static_cast<uint8_t>((p & masks[0]) >> (r + g + b - 8));
          dst[3 * x + 1] = static_cast<uint8_t>((p & masks[1]) >> (g + b - 8));
          dst[3 * x] = static_cast<uint8_t>(((p & 0xff) & masks[2]) << (8 - b));
        }
        break;
      case 24:
        std::memcpy(dst, src, static_cast<size_t>(width) * 3);
        break;
      case 32:
        // The fourth byte of each 32-bit pixel is dropped.
        for (int x = 0; x < width; ++x) std::memcpy(dst + 3 * x, src + 4 * x, 3);
        break;
    }
  }
  return true;
}
