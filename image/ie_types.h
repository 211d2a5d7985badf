// The pixel vocabulary of the image model.
#pragma once
#include <cstdint>

// Three bytes in the order blue, green, red: a 24-bit pixel or a palette entry.
struct TIERGB {
  uint8_t b = 0;
  uint8_t g = 0;
  uint8_t r = 0;
};
static_assert(sizeof(TIERGB) == 3, "TIERGB is three packed bytes");

inline bool operator==(const TIERGB& a, const TIERGB& c) { return a.b == c.b && a.g == c.g && a.r == c.r; }
inline TIERGB CreateRGB(uint8_t r, uint8_t g, uint8_t b) { return TIERGB{b, g, r}; }

enum TIEBitmapFormat : uint8_t { ibfNone, ibf1Bit, ibf8Palette, ibf8Gray, ibf16Gray, ibf24RGB };
enum TIEBitmapStorage : uint8_t { ibsMemory, ibsMappedFile, ibsTBitmap };

// Bits per pixel of each format, indexed by its ordinal.
constexpr uint32_t kIEBitsPerPixel[6] = {0, 1, 8, 8, 16, 24};

// Bytes per row padded to four bytes; 0 when the row cannot be represented.
inline int64_t IERowLen(int64_t width, int64_t bitCount) {
  if (width <= 0 || bitCount <= 0 || width > (int64_t{1} << 36)) return 0;
  return ((width * bitCount + 31) / 32) * 4;
}
