/*
 * Builds the test page: a white 24-bit bitmap whose canvas reports a chosen resolution and page
 * size, scans it for non-white pixels, and fills pictures with either decodable pixel coordinates
 * or a repeatable 1-bit pattern.
 */
#include "tests/print/print_fixture.h"

#include <algorithm>
#include <cstring>

// Overrides only the four device queries while drawing still lands in the bitmap, so the reported
// page can be larger than the pixels behind it.
class TDevicePage::DeviceCanvas : public TBitmapCanvas {
 public:
  DeviceCanvas(TBitmap& b, int dpiX, int dpiY, int w, int h) : TBitmapCanvas(b), dpix_(dpiX), dpiy_(dpiY), w_(w), h_(h) {}
  int DeviceDpiX() const override { return dpix_; }
  int DeviceDpiY() const override { return dpiy_; }
  int DeviceWidth() const override { return w_; }
  int DeviceHeight() const override { return h_; }

 private:
  int dpix_, dpiy_, w_, h_;
};

TDevicePage::TDevicePage(int dpiX, int dpiY, int pageW, int pageH, int bitmapW, int bitmapH) {
  bitmap_.SetPixelFormat(pf24bit);
  bitmap_.SetSize(bitmapW, bitmapH);
  std::memset(bitmap_.Bits(), 255, bitmap_.ByteSize());
  canvas_ = std::make_unique<DeviceCanvas>(bitmap_, dpiX, dpiY, pageW, pageH);
}

bool TDevicePage::IsWhite(int x, int y) const {
  const uint8_t* p = Pixel(x, y);
  return p[0] == 255 && p[1] == 255 && p[2] == 255;
}

TRect TDevicePage::InkBox() const {
  // The box starts inverted (Left at the width, Right at 0), so the first non-white pixel sets all
  // four sides; with no ink it never changes.
  TRect box{bitmap_.Width(), bitmap_.Height(), 0, 0};
  for (int y = 0; y < bitmap_.Height(); ++y)
    for (int x = 0; x < bitmap_.Width(); ++x)
      if (!IsWhite(x, y)) {
        box.Left = std::min(box.Left, x);
        box.Top = std::min(box.Top, y);
        box.Right = std::max(box.Right, x + 1);
        box.Bottom = std::max(box.Bottom, y + 1);
      }
  return box.IsEmpty() ? TRect{} : box;
}

// No bounds check, so r must lie inside the bitmap.
int64_t TDevicePage::InkCount(const TRect& r) const {
  int64_t n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) n += IsWhite(x, y) ? 0 : 1;
  return n;
}

void FillCoordinates(TIEBitmap& bitmap, int width, int height) {
  bitmap.Allocate(width, height, ibf24RGB);
  for (int y = 0; y < height; ++y) {
    uint8_t* p = bitmap.ScanLine(y);
    for (int x = 0; x < width; ++x, p += 3) {
      // Seven bits each go to red and green, the rest to blue, so x up to 2047 and y up to 1023
      // round-trip: x = 300 gives red 44 and blue 2, and DecodeX returns 44 | 2 << 7 = 300.
      p[2] = static_cast<uint8_t>(x & 127);
      p[1] = static_cast<uint8_t>(y & 127);
      p[0] = static_cast<uint8_t>(((x >> 7) & 15) | ((y >> 7) & 7) << 4);
    }
  }
}

int DecodeX(const uint8_t* bgr) { return bgr[2] | (bgr[0] & 15) << 7; }
int DecodeY(const uint8_t* bgr) { return bgr[1] | (bgr[0] >> 4 & 7) << 7; }

void FillNoise1Bit(TIEBitmap& bitmap, int width, int height, uint32_t seed) {
  bitmap.Allocate(width, height, ibf1Bit);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = bitmap.ScanLine(y);
    for (int i = 0; i < (width + 7) / 8; ++i) {
      // A linear congruential step; only its top byte is stored, and the same seed gives the same
      // pattern.
      seed = seed * 1664525u + 1013904223u;
      row[i] = static_cast<uint8_t>(seed >> 24);
    }
  }
}

bool BitAt(TIEBitmap& bitmap, int x, int y) { return (bitmap.ScanLine(y)[x >> 3] & (0x80 >> (x & 7))) != 0; }

std::unique_ptr<ZIzaraRuDO> ComponentWithPicture(int dpiX, int dpiY) {
  auto io = std::make_unique<ZIzaraRuDO>();
  io->Params().DpiX = dpiX;
  io->Params().DpiY = dpiY;
  return io;
}
