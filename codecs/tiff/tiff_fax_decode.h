// CCITT bilevel row decoders: modified Huffman, T.4 one- and two-dimensional, T.6. Rows are
// ibf1Bit (1 = white, most significant bit first). Bad data never fail a row: bits that
// start no code are skipped, and decoding stops at the end of the data.
#pragma once
#include <cstdint>

struct TFaxInput {
  const uint8_t* Data = nullptr;  // bits most significant first (FillOrder 2 data reversed before)
  int64_t Bytes = 0;
  int64_t BitPos = 0;
  int64_t LimitBits() const { return Bytes * 8; }
};

// One one-dimensional row from the bit position.
void FaxDecode1DRow(TFaxInput& in, uint8_t* row, int64_t width);
// One two-dimensional row against ref (width bits); t4 true: an EOL at the row's start is
// followed by the tag bit (1 = one-dimensional row).
void FaxDecode2DRow(TFaxInput& in, uint8_t* row, const uint8_t* ref, int64_t width, bool t4);

// Clears bits [from, to) of a 1-bit row (black).
void FaxPaintBlack(uint8_t* row, int64_t from, int64_t to);
// First position >= from whose bit equals `white` (1) or not (0), or width.
int64_t FaxFindColour(const uint8_t* row, int64_t from, int64_t width, bool white);
