// Icon and cursor file structures shared by the probes, the reader and the pixel decoder.
#pragma once
#include <cstdint>

#include "image/ie_types.h"

class TByteReader;
class TIEBitmap;
class TIEMask;

enum TIconKind { ikIcon = 1, ikCursor = 2 };

constexpr int kIconHeaderSize = 6;
constexpr int kIconEntrySize = 16;

struct TIconEntry {
  int width, height, colorCount, reserved;
  int planesOrHotX, bitsOrHotY;
  uint32_t size, offset;
};

TIconEntry ParseIconEntry(const uint8_t* b);

// What the pixel decoder needs of one image.
struct TIconImage {
  int width, height, bits;
  bool oneBit;              // decoded into an ibf1Bit bitmap
  const TIERGB* palette;    // 256 entries (bits <= 8)
  TIERGB background;        // for transparent pixels
};

// Decodes the XOR rows (bottom-up) and the AND mask (32 bits: the alpha bytes when any is set), into bitmap
// and mask (null when the alpha is not wanted). Answers false when the data ended early.
bool DecodeIconPixels(TByteReader& in, const TIconImage& img, TIEBitmap& bitmap, TIEMask* mask,
                      struct TProgressRec& progress);
