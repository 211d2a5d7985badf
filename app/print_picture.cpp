/*
 * Makes a print-ready copy of a 1-bit or 24-bit picture, each pixel blended toward white by its
 * 8-bit mask value, into a new 24-bit bitmap.
 */
#include "app/print_picture.h"

#include "image/ie_mask.h"
#include "platform/bitmap.h"

bool ComposeOverWhite(const TBitmap& picture, const TIEMask& alpha, TBitmap& out) {
  const int w = picture.Width(), h = picture.Height();
  if (!alpha.HasBits() || alpha.Width() != w || alpha.Height() != h || alpha.BitCount() != 8) return false;
  const TPixelFormat f = picture.PixelFormat();
  if (f != pf24bit && f != pf1bit) return false;
  out.SetPixelFormat(pf24bit);
  out.SetSize(w, h);
  // An empty result after sizing means the bitmap could not be made; a zero-sized picture still
  // succeeds.
  if (out.Empty() && w > 0 && h > 0) return false;
  uint8_t ink[2][3] = {{0, 0, 0}, {255, 255, 255}};
  if (f == pf1bit)
    for (int i = 0; i < 2 && i < picture.PaletteCount(); ++i) {
      const TPaletteEntry e = picture.PaletteEntry(i);
      ink[i][0] = e.peBlue;
      ink[i][1] = e.peGreen;
      ink[i][2] = e.peRed;
    }
  for (int y = 0; y < h; ++y) {
    const uint8_t* s = picture.ScanLine(y);
    const uint8_t* a = alpha.ScanLine(y);
    uint8_t* d = out.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      // 1-bit pixels are read most significant bit first: x = 10 takes byte 1, bit 5.
      const uint8_t* c = f == pf24bit ? s + 3 * x : ink[(s[x >> 3] >> (7 - (x & 7))) & 1];
      const int k = a[x];
      // Rounded blend: k = 255 keeps the colour, k = 0 gives 255, and k = 128 over black gives
      // 127.
      for (int ch = 0; ch < 3; ++ch) d[3 * x + ch] = static_cast<uint8_t>((c[ch] * k + 255 * (255 - k) + 127) / 255);
    }
  }
  return true;
}
