/*
 * Parses the 18-byte TGA header, whose 16-bit fields are little-endian, and judges whether a
 * stream plausibly starts with one. The image type and depth must be supported ones.
 * Portable-bitmap text headers are refused first, because they can pass that test: "P5\n" puts 10
 * in the image-type byte.
 */
#include "codecs/tga/tga_codec.h"
#include "codecs/tga/tga_format.h"
#include "platform/stream.h"

TTgaHeader ParseTgaHeader(const uint8_t* b) {
  auto u16 = [b](int i) { return static_cast<uint16_t>(b[i] | (b[i + 1] << 8)); };
  TTgaHeader h;
  h.idLength = b[0];
  h.mapType = b[1];
  h.imageType = b[2];
  h.mapFirst = u16(3);
  h.mapLength = u16(5);
  h.mapEntryBits = b[7];
  h.xOrigin = u16(8);
  h.yOrigin = u16(10);
  h.width = u16(12);
  h.height = u16(14);
  h.depth = b[16];
  h.descriptor = b[17];
  return h;
}

bool TgaTypeAndDepthValid(const TTgaHeader& h) {
  switch (h.imageType) {
    case 1: case 2: case 3: case 9: case 10: case 11: break;
    default: return false;
  }
  switch (h.depth) {
    case 1: case 4: case 8: case 15: case 16: case 24: case 32: return true;
    default: return false;
  }
}

// n below 3 never matches; "P6\n" matches and "P6x" does not.
bool LooksLikePxm(const uint8_t* b, int n) {
  const uint8_t c = n >= 3 ? b[2] : 0;
  const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  return n >= 3 && b[0] == 'P' && b[1] >= '1' && b[1] <= '6' && !alnum;
}

bool IsTGA(TStream& stream) {
  uint8_t b[kTgaHeaderSize];
  // A stream shorter than a header is not TGA.
  if (stream.Read(b, kTgaHeaderSize) != kTgaHeaderSize) return false;
  if (LooksLikePxm(b, kTgaHeaderSize)) return false;
  return TgaTypeAndDepthValid(ParseTgaHeader(b));
}
