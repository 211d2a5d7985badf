// Pieces of the GIF block structure shared by the reader and the counter.
#pragma once
#include <cstdint>

#include "image/ie_types.h"

class TByteReader;

constexpr int kGifHeaderBytes = 13;
constexpr int kGifDescriptorBytes = 9;
constexpr uint8_t kGifExtension = 0x21, kGifImage = 0x2C, kGifTrailer = 0x3B;
constexpr uint8_t kGifControlLabel = 0xF9, kGifCommentLabel = 0xFE;

inline int GifGet16(const uint8_t* p) { return p[0] | (p[1] << 8); }
// Entries of a colour table from a packed field's size bits.
inline int GifTableEntries(uint8_t packed) { return 2 << (packed & 7); }

// A colour table: up to 256 entries, the rest black so any index has a colour.
struct TGifTable {
  TIERGB entries[256] = {};
  int count = 0;
  int bits = 0;  // size bits + 1
};

// Reads the table of a packed field with the colour table flag set; false when cut short.
bool ReadGifTable(TByteReader& in, uint8_t packed, TGifTable& table);
// Skips sub-blocks through the zero-length terminator; false when the data ends first.
bool SkipGifSubBlocks(TByteReader& in);
// Payload bytes of the sub-blocks that start at the reader's position, counted up to the
// terminator or as far as the data goes; the position is left where it was.
int64_t GifSubBlockBytes(TByteReader& in);
