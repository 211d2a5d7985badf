/*
 * Reads the GIF pieces shared by the reader and the counter over a TByteReader: colour tables, and
 * sub-block chains that are either skipped or only measured.
 */
#include "codecs/gif/gif_blocks.h"

#include "codecs/common/byte_reader.h"

bool ReadGifTable(TByteReader& in, uint8_t packed, TGifTable& table) {
  uint8_t rgb[3 * 256];
  table.count = GifTableEntries(packed);
  // Size bits 3 give 16 entries and bits 4, so 1 << bits equals count.
  table.bits = (packed & 7) + 1;
  const bool whole = in.Read(rgb, static_cast<size_t>(3 * table.count));
  for (int i = 0; i < table.count; ++i) table.entries[i] = CreateRGB(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
  return whole;
}

bool SkipGifSubBlocks(TByteReader& in) {
  for (;;) {
    const uint8_t n = in.U8();
    if (!in.Ok()) return false;
    if (n == 0) return true;
    if (!in.Skip(n)) return false;
  }
}

int64_t GifSubBlockBytes(TByteReader& in) {
  const int64_t start = in.Position();
  int64_t total = 0;
  while (in.Remaining() > 0) {
    const uint8_t n = in.U8();
    if (n == 0) break;
    // A length that runs past the end is cut to what remains, so the total stays within the data.
    const int64_t take = n < in.Remaining() ? n : in.Remaining();
    total += take;
    in.Skip(take);
  }
  in.SeekTo(start);
  return total;
}
