/*
 * Rewrites a decoded bitmap, and an 8-bit mask of the same size, into the upright view for TIFF
 * orientations 2 to 8. The stored pixels are copied aside and the bitmap is reallocated, with
 * width and height swapped for 5 to 8. Each destination pixel is then fetched from the position
 * SourceOf gives.
 */
#include "codecs/tiff/tiff_orientation.h"

#include <cstring>
#include <vector>

#include "image/ie_bitmap.h"
#include "image/ie_mask.h"

namespace {

// The stored pixel shown at (x, y) of the corrected view of a w x h stored image.
inline void SourceOf(int o, int64_t x, int64_t y, int64_t w, int64_t h, int64_t& sx, int64_t& sy) {
  // For example, orientation 6 turns a stored 4 x 3 image into a 3 x 4 view whose pixel (0, 0)
  // comes from stored (0, 2).
  switch (o) {
    case 2: sx = w - 1 - x; sy = y; break;
    case 3: sx = w - 1 - x; sy = h - 1 - y; break;
    case 4: sx = x; sy = h - 1 - y; break;
    case 5: sx = y; sy = x; break;
    case 6: sx = y; sy = h - 1 - x; break;
    case 7: sx = w - 1 - y; sy = h - 1 - x; break;
    default: sx = w - 1 - y; sy = x; break;  // 8
  }
}

// Pixels of a plane of `bits` (1, 8 or 24) per pixel, copied through the mapping.
template <class RowOf>
void Remap(const std::vector<uint8_t>& src, int64_t srcRowLen, int bits, int o, int64_t w, int64_t h,
           int64_t dw, int64_t dh, RowOf rowOf) {
  for (int64_t y = 0; y < dh; ++y) {
    uint8_t* d = rowOf(static_cast<int>(y));
    for (int64_t x = 0; x < dw; ++x) {
      int64_t sx, sy;
      SourceOf(o, x, y, w, h, sx, sy);
      const uint8_t* s = src.data() + sy * srcRowLen;
      // 1-bit pixels are set or cleared one bit at a time, so nothing depends on the new rows'
      // prior contents. Other depths copy bits / 8 whole bytes.
      if (bits == 1) {
        const bool on = (s[sx >> 3] >> (7 - (sx & 7))) & 1;
        if (on) d[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        else d[x >> 3] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
      } else {
        const int bpp = bits / 8;
        std::memcpy(d + x * bpp, s + sx * bpp, static_cast<size_t>(bpp));
      }
    }
  }
}

}  // namespace

bool TiffApplyOrientation(TIEBitmap& bitmap, TIEMask* mask, int o) {
  // Orientation 1, and values outside 2 to 8, leave the image as stored and still count as
  // success.
  if (o < 2 || o > 8) return true;
  const int64_t w = bitmap.Width(), h = bitmap.Height();
  const bool swap = o >= 5;
  const int64_t dw = swap ? h : w, dh = swap ? w : h;
  const int bits = bitmap.BitCount();
  const int64_t rowLen = bitmap.RowLen();
  // The rows are copied first because the bitmap is reallocated before the remap reads them.
  std::vector<uint8_t> copy(static_cast<size_t>(rowLen * h));
  for (int64_t y = 0; y < h; ++y) std::memcpy(copy.data() + y * rowLen, bitmap.ScanLine(static_cast<int>(y)), static_cast<size_t>(rowLen));
  const TIEBitmapFormat format = bitmap.PixelFormat();
  bitmap.Allocate(static_cast<int>(dw), static_cast<int>(dh), format);
  if (!bitmap.HasStorage()) return false;
  Remap(copy, rowLen, bits, o, w, h, dw, dh, [&](int y) { return bitmap.ScanLine(y); });
  // A mask of another depth or size is left as it is. The all-maximum flag is kept, since
  // remapping moves values without changing them.
  if (mask != nullptr && mask->HasBits() && mask->BitCount() == 8 && mask->Width() == w && mask->Height() == h) {
    std::vector<uint8_t> m(static_cast<size_t>(w * h));
    for (int64_t y = 0; y < h; ++y) std::memcpy(m.data() + y * w, mask->ScanLine(static_cast<int>(y)), static_cast<size_t>(w));
    const bool allMax = mask->AllMaximum();
    mask->AllocateBits(static_cast<int>(dw), static_cast<int>(dh), 8);
    Remap(m, w, 8, o, w, h, dw, dh, [&](int y) { return mask->ScanLine(y); });
    mask->SetAllMaximum(allMax);
  }
  return true;
}
