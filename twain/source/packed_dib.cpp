/*
 * Turns a page that ended without failure into a native-transfer image: one movable memory block
 * holding a DIB header, a grey colour table or bit-field masks, and the pixel rows. DibBits picks
 * the stored depth, BuildPackedDib sizes and fills the block, and ConvertRow rewrites each TWAIN
 * row into DIB byte order while the rows are stored bottom-up.
 */
#include "twain/source/packed_dib.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "twain/protocol/dib.h"
#include "twain/protocol/twain_memory.h"

namespace {

// Any other depth gives 0, which makes BuildPackedDib return nullptr; 16-bit grey and 48-bit RGB
// shrink because ConvertRow keeps only the high bytes.
int DibBits(const TPageFormat& f) {
  switch (f.BitsPerPixel) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      return (f.BitsPerPixel == 16 && f.PixelType == TWPT_GRAY) ? 8 : f.BitsPerPixel;
    case 48:
      return 24;
    default:
      return 0;
  }
}

// One source row (TWAIN order) into one DIB row.
void ConvertRow(const TPageFormat& f, const uint8_t* src, uint8_t* dst, bool vanilla) {
  const int32_t w = f.Width;
  switch (f.BitsPerPixel) {
    case 1:
      // Vanilla inverts every byte and BuildPackedDib swaps the two table entries to match, so the
      // picture looks the same either way.
      for (size_t i = 0; i < f.RowBytes(); ++i) dst[i] = vanilla ? static_cast<uint8_t>(~src[i]) : src[i];
      break;
    case 4:
    case 8:
      std::memcpy(dst, src, f.RowBytes());
      break;
    case 16:
      if (f.PixelType == TWPT_GRAY) {
        for (int32_t x = 0; x < w; ++x) dst[x] = src[2 * x + 1];
      } else {
        std::memcpy(dst, src, f.RowBytes());
      }
      break;
    case 24:
      for (int32_t x = 0; x < w; ++x) {
        dst[3 * x] = src[3 * x + 2];
        dst[3 * x + 1] = src[3 * x + 1];
        dst[3 * x + 2] = src[3 * x];
      }
      break;
    case 32:
      for (int32_t x = 0; x < w; ++x) {
        dst[4 * x] = src[4 * x + 2];
        dst[4 * x + 1] = src[4 * x + 1];
        dst[4 * x + 2] = src[4 * x];
        dst[4 * x + 3] = 0;
      }
      break;
    case 48:
      for (int32_t x = 0; x < w; ++x) {
        // Samples are little-endian, so bytes 6x+5, 6x+3 and 6x+1 are the high bytes of blue,
        // green and red.
        dst[3 * x] = src[6 * x + 5];
        dst[3 * x + 1] = src[6 * x + 3];
        dst[3 * x + 2] = src[6 * x + 1];
      }
      break;
  }
}

}  // namespace

TW_HANDLE BuildPackedDib(const TPageBuffer& page, bool vanilla) {
  if (!page.Complete() || page.FailedWith() != TWRC_SUCCESS) return nullptr;
  const TPageFormat& f = page.Format();
  const int bits = DibBits(f);
  const int32_t height = page.KnownHeight();
  if (bits == 0 || f.Width <= 0 || height <= 0) return nullptr;
  const size_t rowBytes = DibRowBytes(f.Width, bits);
  // Refuses pixel data above 2^34 bytes; dividing rather than multiplying keeps the test itself
  // from overflowing.
  if (rowBytes > (size_t(1) << 34) / static_cast<size_t>(height)) return nullptr;
  const uint32_t colours = bits <= 8 ? (1u << bits) : 0;
  const bool bitfields = bits == 16 && f.Bitfields565;
  const size_t tableBytes = colours * 4 + (bitfields ? 12 : 0);
  TW_HANDLE h = TwainAlloc(sizeof(TDibHeader) + tableBytes + rowBytes * height);
  if (h == nullptr) return nullptr;
  auto* base = static_cast<uint8_t*>(TwainLock(h));
  TDibHeader header{};
  header.biSize = sizeof(TDibHeader);
  header.biWidth = f.Width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<uint16_t>(bits);
  header.biCompression = bitfields ? kDibBitfields : kDibRgb;
  header.biSizeImage = static_cast<uint32_t>(rowBytes * height);
  // Per inch to per metre: 300 dpi gives lround(11811.02) = 11811.
  header.biXPelsPerMeter = static_cast<int32_t>(std::lround(f.XResolution / 0.0254));
  header.biYPelsPerMeter = static_cast<int32_t>(std::lround(f.YResolution / 0.0254));
  header.biClrUsed = colours;
  std::memcpy(base, &header, sizeof header);
  uint8_t* table = base + sizeof header;
  for (uint32_t i = 0; i < colours; ++i) {
    // Evenly spaced greys: 16 colours give i * 17 and 256 give i; with 1 bit, vanilla puts white
    // at index 0.
    uint32_t level = colours == 2 ? (vanilla ? 1 - i : i) * 255 : i * 255 / (colours - 1);
    table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = static_cast<uint8_t>(level);
  }
  // Only 16 bits can set bitfields, and then colours is 0, so the three masks fill the whole
  // 12-byte table.
  if (bitfields) {
    const uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
    std::memcpy(table, masks, sizeof masks);
  }
  uint8_t* rows = base + sizeof header + tableBytes;
  std::vector<uint8_t> src(f.RowBytes());
  for (int32_t y = 0; y < height; ++y) {
    page.CopyRows(static_cast<size_t>(y), 1, src.data(), src.size());
    // A positive biHeight means bottom-up rows: with height 100, source row 0 goes to DIB row 99.
    ConvertRow(f, src.data(), rows + static_cast<size_t>(height - 1 - y) * rowBytes, vanilla);
  }
  TwainUnlock(h);
  return h;
}
