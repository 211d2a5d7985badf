// CCITT bilevel row decoders: modified Huffman, T.4 one- and two-dimensional, T.6. Rows are
// ibf1Bit (1 = white, most significant bit first). A row fails on bits that start no code and
// on data that end before the row does, as the other compressions do; an EOL inside a row
// ends it early (the rest in the current colour), as libtiff reads such rows.
#pragma once
#include <cstdint>

struct TFaxInput {
  const uint8_t* Data = nullptr;  // bits most significant first (FillOrder 2 data reversed before)
  int64_t Bytes = 0;
  int64_t BitPos = 0;
  int64_t LimitBits() const { return Bytes * 8; }
};

// One one-dimensional row from the bit position; false when the row cannot be decoded.
bool FaxDecode1DRow(TFaxInput& in, uint8_t* row, int64_t width);
// One two-dimensional row against ref (width bits); t4 true: an EOL at the row's start is
// followed by the tag bit (1 = one-dimensional row). False when the row cannot be decoded,
// also at an end-of-block where a T.6 row should start.
bool FaxDecode2DRow(TFaxInput& in, uint8_t* row, const uint8_t* ref, int64_t width, bool t4);
// Reads one bit (0 past the data).
int FaxReadBit(TFaxInput& in);

// Clears bits [from, to) of a 1-bit row (black).
void FaxPaintBlack(uint8_t* row, int64_t from, int64_t to);
// First position >= from whose bit equals `white` (1) or not (0), or width.
int64_t FaxFindColour(const uint8_t* row, int64_t from, int64_t width, bool white);
