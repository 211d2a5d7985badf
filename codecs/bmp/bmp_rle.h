// BMP run-length coding (RLE8 and RLE4): byte pairs (n, v) for runs, 0 0 end of line, 0 1 end
// of bitmap, 0 2 dx dy a move, 0 k (k >= 3) k literal pixels padded to an even byte count.
#pragma once
#include <cstdint>
#include <vector>

#include "image/ie_types.h"

class TByteReader;
class TIEBitmap;
struct TProgressRec;

// Decodes at most dataBytes of codes from the reader into an ibf24RGB bitmap, bottom row first,
// each index through palette (256 entries). Pixels right of the last column are dropped; a
// move or end of line above the top row ends the decoding. Data that ends before the top row
// was reached, or inside a code, sets Aborting; rows not reached stay as allocated.
void DecodeBmpRle(TByteReader& in, int64_t dataBytes, bool rle4, const TIERGB* palette, TIEBitmap& bitmap,
                  TProgressRec& progress);

// Appends the codes of one row of count indices (one per byte, below 16 for RLE4) and the
// end-of-line code.
void EncodeBmpRleRow(const uint8_t* indices, int count, bool rle4, std::vector<uint8_t>& out);
