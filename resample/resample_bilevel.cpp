// ReduceBilevelToGrey: the box reduction into a new bottom-up 24-bit grey buffer.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "image/ie_bitmap.h"
#include "image/ie_virtual_reduce.h"
#include "resample/resample.h"

std::unique_ptr<uint8_t[]> ReduceBilevelToGrey(const uint8_t* bits, int width, int height, int dw, int dh,
                                               int left, int top, int right, int bottom) {
  // A null image, an empty image or an empty destination gives null before anything is allocated.
  if (bits == nullptr || width <= 0 || height <= 0 || dw <= 0 || dh <= 0) return nullptr;
  // The rectangle is clipped to the image. One lying wholly outside ends up with right < left or
  // bottom < top and gives null.
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width - 1);
  bottom = std::min(bottom, height - 1);
  if (right < left || bottom < top) return nullptr;
  // Each 24-bit row is padded to a whole number of 32-bit words. For example, dw = 5 gives 120
  // bits, which is 4 words or 16 bytes.
  const uint64_t rowLen = ((uint64_t(dw) * 24 + 31) / 32) * 4;
  const uint64_t bytes = rowLen * uint64_t(dh);
  // The size is checked in 64 bits against the image-size limit and against size_t before new is
  // called, so the product cannot wrap around.
  if (bytes > IEMaxImageBytes() || bytes > SIZE_MAX) return nullptr;
  std::unique_ptr<uint8_t[]> buf(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]);
  if (!buf) return nullptr;
  std::memset(buf.get(), 0, static_cast<size_t>(bytes));
  // 1-bit source rows are also padded to four bytes: a width of 40 bits takes 2 words, or 8 bytes.
  const size_t srcRowLen = ((static_cast<size_t>(width) + 31) / 32) * 4;
  try {
    // Row y counts from the top, while the storage of both source and output is bottom-up, so each
    // row is found at height - 1 - y or dh - 1 - y. Each grey value is written to all three
    // channels.
    IEReduceBilevelRows([&](int y) { return bits + static_cast<size_t>(height - 1 - y) * srcRowLen; }, left, top, right,
                      bottom, dw, dh, [&](int y, const uint8_t* grey) {
                        uint8_t* out = buf.get() + static_cast<size_t>(dh - 1 - y) * static_cast<size_t>(rowLen);
                        for (int x = 0; x < dw; ++x) out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = grey[x];
                      });
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return buf;
}
