// Size arithmetic for codecs, in one place: overflow-checked products, row lengths, and the
// question every reader asks before allocating: can the file justify this image?
#pragma once
#include <cstdint>

// a * b for non-negative values; false on overflow or a negative factor.
bool CheckedMul(int64_t a, int64_t b, int64_t& out);
// Bytes of a row of width pixels at bits per pixel padded to a multiple of alignBytes
// (1 = no padding); -1 when it cannot be represented.
int64_t PaddedRowBytes(int64_t width, int64_t bitsPerPixel, int64_t alignBytes);
// Null when a width x height image is within the library's limits (both sides 1..2^24, the
// decoded size at 24 bits within the process-wide cap IEMaxImageBytes); otherwise the reason
// for Aborting, which tells a lying header from an image merely too big for the limit.
const char* ImageSizeProblem(int64_t width, int64_t height);
inline bool ImageSizeAllowed(int64_t width, int64_t height) { return ImageSizeProblem(width, height) == nullptr; }
// True when `available` input bytes can plausibly hold `needed` bytes of pixels after a
// compression of at most maxRatio : 1 (1 for raw data).
bool InputJustifies(int64_t available, int64_t needed, int64_t maxRatio);
