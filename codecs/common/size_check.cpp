/*
 * Guards the size arithmetic of the codecs. CheckedMul underlies PaddedRowBytes. ImageSizeProblem
 * uses both to bound a decoded 24-bit image by side length and by IEMaxImageBytes. InputJustifies
 * weighs the input bytes against the pixel bytes they must yield.
 */
#include "codecs/common/size_check.h"

#include "image/ie_bitmap.h"

bool CheckedMul(int64_t a, int64_t b, int64_t& out) {
  if (a < 0 || b < 0) return false;
  // Dividing first keeps the test itself from overflowing, and a zero factor always passes.
  if (a != 0 && b > INT64_MAX / a) return false;
  out = a * b;
  return true;
}

int64_t PaddedRowBytes(int64_t width, int64_t bitsPerPixel, int64_t alignBytes) {
  int64_t bits = 0;
  if (width < 0 || bitsPerPixel <= 0 || alignBytes <= 0 || !CheckedMul(width, bitsPerPixel, bits)) return -1;
  const int64_t align_bits = alignBytes * 8;
  if (bits > INT64_MAX - align_bits) return -1;
  // Rounds the bits up to whole alignment units: width 3 at 24 bits with 4-byte alignment is 72
  // bits, or three 32-bit units, which is 12 bytes.
  return ((bits + align_bits - 1) / align_bits) * alignBytes;
}

const char* ImageSizeProblem(int64_t width, int64_t height) {
  constexpr int64_t kMaxSide = int64_t{1} << 24;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return "image size out of range";
  const int64_t row = PaddedRowBytes(width, 24, 4);
  int64_t total = 0;
  if (row <= 0 || !CheckedMul(row, height, total) || static_cast<uint64_t>(total) > IEMaxImageBytes())
    return "image larger than the memory limit (IEMaxImageBytes)";
  return nullptr;
}

bool InputJustifies(int64_t available, int64_t needed, int64_t maxRatio) {
  if (available < 0 || needed < 0 || maxRatio <= 0) return false;
  int64_t can = 0;
  if (!CheckedMul(available, maxRatio, can)) return true;  // more than any image needs
  return can >= needed;
}
