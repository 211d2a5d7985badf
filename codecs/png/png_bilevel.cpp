/*
 * Turns an image into one bit per pixel: a 24-bit copy is made and its colours counted, stopping
 * at three; with exactly two, pixels of the lighter colour get bit 1 and the others 0, otherwise
 * the copy's own conversion to ibf1Bit is returned.
 */
#include "codecs/png/png_bilevel.h"

#include <cmath>
#include <cstring>

#include "image/ie_bitmap.h"

namespace {

// Pixels are blue, green, red and the weights sum to 100: pure green gives 181, pure red 54.
int Lightness(const uint8_t* bgr) { return static_cast<int>(std::lround((21 * bgr[2] + 71 * bgr[1] + 8 * bgr[0]) / 100.0)); }

// Finds the distinct colours of a 24-bit image up to three; answers how many were found.
int DistinctColours(TIEBitmap& rgb, uint8_t colours[2][3]) {
  int found = 0;
  for (int y = 0; y < rgb.Height(); ++y) {
    const uint8_t* row = rgb.ScanLine(y);
    for (int x = 0; x < rgb.Width(); ++x) {
      const uint8_t* p = row + 3 * static_cast<size_t>(x);
      if (found > 0 && std::memcmp(p, colours[0], 3) == 0) continue;
      if (found > 1 && std::memcmp(p, colours[1], 3) == 0) continue;
      // A third distinct colour ends the scan at once.
      if (found == 2) return 3;
      std::memcpy(colours[found++], p, 3);
    }
  }
  return found;
}

}  // namespace

std::unique_ptr<TIEBitmap> TwoColourReduction(TIEBitmap& image) {
  auto rgb = std::make_unique<TIEBitmap>();
  rgb->Assign(&image);
  if (rgb->PixelFormat() != ibf24RGB) rgb->SetPixelFormat(ibf24RGB);
  uint8_t colours[2][3] = {};
  if (!rgb->HasStorage() || DistinctColours(*rgb, colours) != 2) {
    rgb->SetPixelFormat(ibf1Bit);
    return rgb;
  }
  // On equal lightness the first colour found counts as light.
  const int light = Lightness(colours[1]) > Lightness(colours[0]) ? 1 : 0;
  auto bits = std::make_unique<TIEBitmap>();
  bits->Allocate(rgb->Width(), rgb->Height(), ibf1Bit);
  if (!bits->HasStorage()) return bits;
  for (int y = 0; y < rgb->Height(); ++y) {
    const uint8_t* src = rgb->ScanLine(y);
    uint8_t* dst = bits->ScanLine(y);
    for (int x = 0; x < rgb->Width(); ++x) {
      if (std::memcmp(src + 3 * static_cast<size_t>(x), colours[light], 3) == 0) {
        // Bits run from the most significant: x = 0 sets 0x80, x = 9 sets 0x40 in byte 1.
        dst[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      }
    }
  }
  return bits;
}
