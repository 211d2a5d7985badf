/*
 * Converts between RGB and inverted CMYK: each RGB channel is its sample scaled by the black
 * sample, and back again.
 */
#include <algorithm>

#include "codecs/jpeg/jpeg_codec.h"

TIERGB JpegCMYKToRGB(const uint8_t* cmyk) {
  const int k = cmyk[3];
  return CreateRGB(static_cast<uint8_t>(cmyk[0] * k / 255), static_cast<uint8_t>(cmyk[1] * k / 255),
                   static_cast<uint8_t>(cmyk[2] * k / 255));
}

void JpegRGBToCMYK(const TIERGB& rgb, uint8_t* cmyk) {
  int mx = std::max({rgb.r, rgb.g, rgb.b});
  // Black would divide by zero; with 1, all three samples come out 0 and black comes out 1.
  if (mx == 0) mx = 1;
  cmyk[0] = static_cast<uint8_t>(255 * rgb.r / mx);
  cmyk[1] = static_cast<uint8_t>(255 * rgb.g / mx);
  cmyk[2] = static_cast<uint8_t>(255 * rgb.b / mx);
  cmyk[3] = static_cast<uint8_t>(mx);
}
