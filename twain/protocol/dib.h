// The packed device-independent bitmap a native transfer hands over: this 40-byte header,
// the colour table (or three masks for bit fields), then the rows bottom-up, each padded to
// four bytes.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 2)
struct TDibHeader {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};
#pragma pack(pop)
static_assert(sizeof(TDibHeader) == 40);

constexpr uint32_t kDibRgb = 0;
constexpr uint32_t kDibBitfields = 3;

inline size_t DibRowBytes(int32_t width, int bitCount) {
  return ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
}
