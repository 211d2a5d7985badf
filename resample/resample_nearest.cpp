// Nearest-pixel resize in every pixel format.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "image/ie_bitmap.h"
#include "resample/resample.h"

namespace {

// Source index of each destination index: Trunc((src / dst) x i), the ratio as a double.
std::vector<int> NearestMap(int srcLen, int dstLen) {
  std::vector<int> map(static_cast<size_t>(dstLen));
  const double ratio = static_cast<double>(srcLen) / dstLen;
  // Example: srcLen 3, dstLen 5 gives a ratio of 0.6 and the map 0, 0, 1, 1, 2. The min keeps the
  // index below srcLen if the double product lands on srcLen. Callers pass dstLen > 0.
  for (int i = 0; i < dstLen; ++i) map[i] = std::min(static_cast<int>(ratio * i), srcLen - 1);
  return map;
}

void NearestBits(const uint8_t* src, uint8_t* dst, const std::vector<int>& cols) {
  const int dw = static_cast<int>(cols.size());
  // Pixels are taken 8 at a time, most significant bit first, one whole destination byte per
  // group.
  for (int x0 = 0; x0 < dw; x0 += 8) {
    uint8_t byte = 0;
    for (int b = 0; b < 8 && x0 + b < dw; ++b) {
      const int sx = cols[x0 + b];
      if (src[sx >> 3] & (0x80 >> (sx & 7))) byte |= static_cast<uint8_t>(0x80 >> b);
    }
    // Each byte is built from zero, so the bits past dw in the last byte come out 0.
    dst[x0 >> 3] = byte;
  }
}

template <int N>
void NearestBytes(const uint8_t* src, uint8_t* dst, const std::vector<int>& cols) {
  // N is the number of bytes per pixel, so one memcpy moves one whole pixel.
  for (size_t x = 0; x < cols.size(); ++x) std::memcpy(dst + N * x, src + N * static_cast<size_t>(cols[x]), N);
}

}  // namespace

void ResizeNearest(TIEBitmap& source, TIEBitmap& destination) {
  // In-place resizing is refused, since the source rows would be overwritten while they are being
  // read.
  if (&source == &destination) return;
  const TIEBitmapFormat fmt = source.PixelFormat();
  if (fmt == ibfNone || !source.HasStorage()) return;
  const int sw = source.Width(), sh = source.Height();
  const int dw = destination.Width(), dh = destination.Height();
  // The destination's current width and height are the target size.
  if (dw <= 0 || dh <= 0) return;
  if (destination.PixelFormat() != fmt || !destination.HasStorage()) {
    destination.Allocate(dw, dh, fmt);
    // If the allocation still does not give the source format with storage, the call returns
    // quietly.
    if (destination.PixelFormat() != fmt || !destination.HasStorage()) return;
  }
  if (fmt == ibf8Palette && source.Palette() != nullptr && destination.Palette() != nullptr) {
    // A palette of 256 entries is copied as a whole, so the indices copied below keep their
    // colours.
    std::copy(source.Palette(), source.Palette() + 256, destination.Palette());
    destination.SyncPalette();
  }
  try {
    const std::vector<int> cols = NearestMap(sw, dw);
    const std::vector<int> rows = NearestMap(sh, dh);
    for (int y = 0; y < dh; ++y) {
      const uint8_t* s = source.ScanLine(rows[y]);
      uint8_t* d = destination.ScanLine(y);
      switch (fmt) {
        case ibf1Bit: NearestBits(s, d, cols); break;
        case ibf8Palette:
        case ibf8Gray: NearestBytes<1>(s, d, cols); break;
        case ibf16Gray: NearestBytes<2>(s, d, cols); break;
        case ibf24RGB: NearestBytes<3>(s, d, cols); break;
        // ibfNone was already rejected above; this case only completes the switch.
        case ibfNone: return;
      }
    }
  } catch (const std::bad_alloc&) {
  }
}
