// TGA pixel rows: run-length packets, conversion of file pixels to bitmap rows, mirroring.
#pragma once
#include <cstdint>
#include <vector>

#include "image/ie_types.h"

class TByteReader;

// Bytes of one pixel value in a packet (depths 1, 4 and 8 use one index byte).
int TgaPacketPixelBytes(int depth);
// Bytes of one uncompressed row (depths 1 and 4 packed, most significant bits first).
int64_t TgaRawRowBytes(int depth, int64_t width);

// Run-length packets: a header byte h, count (h & 127) + 1; h >= 128 repeats one value, else
// count values follow. A packet longer than what a row still needs goes on in the next row:
// some writers let packets cross row ends, and cutting them would misread literal pixels as
// packet headers.
class TTgaRleDecoder {
 public:
  TTgaRleDecoder(TByteReader& in, int pixelBytes) : in_(in), pb_(pixelBytes) {}
  // Fills count pixels; answers false when the input ended (the rest of dst is then zero).
  bool Decode(uint8_t* dst, int count);

 private:
  TByteReader& in_;
  int pb_;
  int remaining_ = 0;
  bool run_ = false;
  uint8_t value_[4] = {};
};

// One row of file pixels into the bitmap's layout: packed bits for depth 1, else blue, green,
// red. `bytePerIndex`: depths 1 and 4 come as one index byte per pixel (run-length rows);
// otherwise packed. alpha (may be null) receives the alpha bytes of depth 32 and of 16-bit
// grey-with-alpha rows (greyAlpha: grey image types at depth 16).
void TgaConvertRow(const uint8_t* src, int depth, bool bytePerIndex, int width, const TIERGB* palette, uint8_t* out,
                   uint8_t* alpha, bool greyAlpha = false);
// Reverses a converted row left to right (and its alpha row when given).
void TgaMirrorRow(uint8_t* row, int width, bool oneBit, uint8_t* alpha, std::vector<uint8_t>& scratch);

// Appends one row of count pixels of pixelBytes each as run-length packets: runs of 2 to 128
// equal pixels, literal packets of up to 128 others. Packets never cross the row's end.
void TgaEncodeRow(const uint8_t* pixels, int count, int pixelBytes, std::vector<uint8_t>& out);
