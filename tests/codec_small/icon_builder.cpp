/*
 * Serializes a test picture into the image data of one icon entry and wraps such entries in an
 * icon or cursor file. IconData writes a 40-byte info header, a palette for depths up to 8, the
 * XOR rows and then the one-bit AND mask, taking pixels from the IconPic callbacks. Both sets of
 * rows are written bottom-up and padded to four bytes. IconFile writes a 6-byte header and one
 * 16-byte directory record per entry, then appends each entry's bytes in the same order as the
 * records.
 */
#include "tests/codec_small/icon_builder.h"

Bytes IconData(const IconPic& pic) {
  Bytes b;
  Put32(b, 40);
  Put32(b, static_cast<uint32_t>(pic.w));
  // The stored height is doubled because it covers the XOR image and the AND mask together.
  Put32(b, static_cast<uint32_t>(pic.h * 2));
  Put16(b, 1);
  Put16(b, pic.bits);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, static_cast<uint32_t>(pic.ppm));
  Put32(b, static_cast<uint32_t>(pic.ppm));
  Put32(b, static_cast<uint32_t>(pic.colorsUsed));
  Put32(b, 0);
  if (pic.bits <= 8) {
    // With colorsUsed 0 the palette has 2^bits entries, so 16 for 4 bits; entries past the end of
    // pic.palette are written as zero colours.
    const size_t n = pic.colorsUsed > 0 ? static_cast<size_t>(pic.colorsUsed) : size_t{1} << pic.bits;
    for (size_t i = 0; i < n; ++i) {
      const TIERGB c = i < pic.palette.size() ? pic.palette[i] : TIERGB{};
      for (uint8_t v : {c.b, c.g, c.r, uint8_t{0}}) b.push_back(v);
    }
  }
  // Rows round up to whole 32-bit words: w=5 at 4 bits gives (20+31)/32*4 = 4 bytes, and the AND
  // row for w=5 is also 4 bytes.
  const size_t xorRow = ((static_cast<size_t>(pic.w) * pic.bits + 31) / 32) * 4;
  const size_t andRow = ((static_cast<size_t>(pic.w) + 31) / 32) * 4;
  for (int y = pic.h - 1; y >= 0; --y) {
    Bytes row(xorRow, 0);
    for (int x = 0; x < pic.w; ++x) {
      if (pic.bits == 1) {
        if (pic.index(x, y)) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      } else if (pic.bits == 4) {
        // Two pixels per byte: an even x goes in the high nibble and an odd x in the low one.
        row[x >> 1] |= static_cast<uint8_t>(pic.index(x, y) << (x & 1 ? 0 : 4));
      } else if (pic.bits == 8) {
        row[x] = static_cast<uint8_t>(pic.index(x, y));
      } else {
        const TIERGB c = pic.colour(x, y);
        // pb is 3 for 24-bit and 4 for 32-bit, and the fourth byte takes the alpha callback's
        // value.
        const size_t pb = static_cast<size_t>(pic.bits / 8);
        row[pb * x] = c.b, row[pb * x + 1] = c.g, row[pb * x + 2] = c.r;
        if (pb == 4) row[pb * x + 3] = static_cast<uint8_t>(pic.alpha(x, y));
      }
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  for (int y = pic.h - 1; y >= 0; --y) {
    Bytes row(andRow, 0);
    for (int x = 0; x < pic.w; ++x)
      if (pic.transparent && pic.transparent(x, y)) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

Bytes IconFile(int type, const std::vector<IconEntry>& entries) {
  Bytes b;
  Put16(b, 0);
  Put16(b, type);
  Put16(b, static_cast<int>(entries.size()));
  // The first entry's data starts right after the directory: with two entries it is at 6 + 32 =
  // 38, and each later offset adds the previous entry's size.
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(entries.size());
  for (const IconEntry& e : entries) {
    Put8(b, e.width);
    Put8(b, e.height);
    Put8(b, e.colorCount);
    Put8(b, 0);
    Put16(b, e.word1);
    Put16(b, e.word2);
    Put32(b, static_cast<uint32_t>(e.data.size()));
    Put32(b, offset);
    offset += static_cast<uint32_t>(e.data.size());
  }
  for (const IconEntry& e : entries) b.insert(b.end(), e.data.begin(), e.data.end());
  return b;
}
