// Icon and cursor probes: the file header and every directory entry must be plausible.
#include "codecs/common/byte_reader.h"
#include "codecs/pxm/ico_codec.h"
#include "codecs/pxm/ico_format.h"

namespace {

// The 6-byte header and one 16-byte entry make 22 bytes; a stream needs at least one more byte for
// image data.
constexpr int64_t kMinIconFile = 23;

bool ProbeIconFile(TStream& stream, int type) {
  TByteReader in(stream);
  if (in.Remaining() < kMinIconFile) return false;
  const int reserved = in.U16LE();
  const int kind = in.U16LE();
  const int count = in.U16LE();
  // The type field must equal the kind asked for, so an icon probe rejects cursor files and the
  // reverse; an empty directory is rejected.
  if (reserved != 0 || kind != type || count == 0) return false;
  for (int i = 0; i < count; ++i) {
    uint8_t b[kIconEntrySize];
    if (!in.Read(b, kIconEntrySize)) return false;
    const TIconEntry e = ParseIconEntry(b);
    const int64_t entryEnd = kIconHeaderSize + static_cast<int64_t>(i + 1) * kIconEntrySize;
    // Each entry's data must start at or after the end of the directory read so far, so the first
    // entry's offset may not be below 22.
    if (e.reserved != 0 || e.size == 0 || e.offset < entryEnd) return false;
  }
  return true;
}

}  // namespace

TIconEntry ParseIconEntry(const uint8_t* b) {
  auto u32 = [b](int i) {
    return static_cast<uint32_t>(b[i] | (b[i + 1] << 8) | (b[i + 2] << 16)) | (static_cast<uint32_t>(b[i + 3]) << 24);
  };
  TIconEntry e;
  e.width = b[0];
  e.height = b[1];
  e.colorCount = b[2];
  e.reserved = b[3];
  e.planesOrHotX = b[4] | (b[5] << 8);
  e.bitsOrHotY = b[6] | (b[7] << 8);
  e.size = u32(8);
  e.offset = u32(12);
  return e;
}

bool IsICO(TStream& stream) { return ProbeIconFile(stream, ikIcon); }
bool IsCUR(TStream& stream) { return ProbeIconFile(stream, ikCursor); }
