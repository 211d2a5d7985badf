// Counting the image descriptors of a GIF file.
#include <cstring>

#include "codecs/common/byte_reader.h"
#include "codecs/gif/gif_blocks.h"
#include "codecs/gif/gif_codec.h"
#include "platform/stream.h"

int CountGIFFrames(TStream& stream) {
  TByteReader in(stream);
  uint8_t h[kGifHeaderBytes];
  // The 13-byte header carries the global table flag and size bits in byte 10.
  if (!in.Read(h, sizeof h) || std::memcmp(h, "GIF", 3) != 0) return 0;
  TGifTable table;
  if ((h[10] & 0x80) != 0 && !ReadGifTable(in, h[10], table)) return 0;
  int count = 0;
  for (;;) {
    const uint8_t type = in.U8();
    if (!in.Ok()) return count;
    if (type == kGifExtension) {
      // Skips the extension label.
      in.U8();
      if (!SkipGifSubBlocks(in)) return count;
    } else if (type == kGifImage) {
      uint8_t d[kGifDescriptorBytes];
      if (!in.Read(d, sizeof d)) return count;
      // A local table is read into the same TGifTable only to move past it.
      if ((d[8] & 0x80) != 0 && !ReadGifTable(in, d[8], table)) return count;
      ++count;  // counted even when its data is cut short
      // Skips the LZW minimum code size byte that comes before the data sub-blocks.
      in.U8();
      if (!SkipGifSubBlocks(in)) return count;
    } else {
      // The trailer or any unknown byte ends the count.
      return count;
    }
  }
}

int CountGIFFrames(const std::string& fileName) {
  try {
    TFileStream fs(fileName, fmOpenRead);
    return CountGIFFrames(fs);
  } catch (...) {
    // Any exception, such as a file that cannot be opened, counts as no images.
    return 0;
  }
}
