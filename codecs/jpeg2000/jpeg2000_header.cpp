#include "codecs/jpeg2000/jpeg2000_header.h"

#include <cstring>

#include "codecs/common/byte_reader.h"
#include "codecs/common/size_check.h"
#include "codecs/jpeg2000/jpeg2000_codec.h"
#include "image/ie_bitmap.h"
#include "platform/stream.h"

namespace {

constexpr uint8_t kJP2Signature[12] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
constexpr uint8_t kJ2KSignature[4] = {0xFF, 0x4F, 0xFF, 0x51};
constexpr uint32_t kJp2c = 0x6A703263;  // 'jp2c'
constexpr uint32_t kJp2h = 0x6A703268;  // 'jp2h'
constexpr uint32_t kColr = 0x636F6C72;  // 'colr'
constexpr uint16_t kSOT = 0xFF90;
constexpr int kMaxComponents = 16384;   // the format's own limit
// Decoded samples are 32-bit integers inside OpenJPEG. Flat images compress without bound (a
// black 2000 x 2000 RGB code stream is 170 bytes), so small images are allowed from any valid
// header; beyond this budget the input must account for the output at a generous ratio.
constexpr int64_t kFreeDecodeBytes = int64_t{64} << 20;
constexpr int64_t kMaxDecodeRatio = 4096;
// Every tile carries at least a tile-part header (SOT and SOD) and one packet byte per component.
constexpr int64_t kTileHeaderBytes = 14;

bool HasPrefix(TStream& stream, const uint8_t* sig, size_t n) {
  const int64_t pos = stream.Position();
  uint8_t buf[12] = {};
  const bool ok = stream.Read(buf, static_cast<int64_t>(n)) == static_cast<int64_t>(n) && std::memcmp(buf, sig, n) == 0;
  stream.Seek(pos, soBeginning);
  return ok;
}

int64_t CeilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

struct TBox {
  int64_t Start = 0;
  int64_t Contents = 0;
  int64_t End = 0;  // the window's end for a box that runs to the end
  uint32_t Type = 0;
};

// The box header at the reader's position, checked against the window ending at `end`.
bool NextBox(TByteReader& r, int64_t end, TBox& box) {
  if (end - r.Position() < 8) return false;
  box.Start = r.Position();
  uint64_t length = r.U32BE();
  box.Type = r.U32BE();
  int64_t header = 8;
  if (length == 1) {
    length = (static_cast<uint64_t>(r.U32BE()) << 32) | r.U32BE();
    header = 16;
  }
  box.Contents = box.Start + header;
  if (length == 0) length = static_cast<uint64_t>(end - box.Start);
  if (!r.Ok() || length < static_cast<uint64_t>(header) || length > static_cast<uint64_t>(end - box.Start)) return false;
  box.End = box.Start + static_cast<int64_t>(length);
  return true;
}

// The enumerated colour space of the first colour box inside the header box (-1 without
// one), and for CIELab the box's ranges and offsets when it carries them.
void ReadEnumCS(TByteReader& r, const TBox& jp2h, TJ2kSizeHeader& h) {
  constexpr int64_t kLabColourBox = 35;  // method, precedence, approximation, enumcs, 7 words
  TBox box;
  h.EnumCS = -1;
  while (NextBox(r, jp2h.End, box)) {
    if (box.Type == kColr && box.End - box.Contents >= 7) {
      const uint8_t method = r.U8();
      r.Skip(2);  // precedence, approximation
      const uint32_t enumcs = r.U32BE();
      if (!r.Ok() || method != 1 || enumcs > INT32_MAX) return;
      h.EnumCS = static_cast<int32_t>(enumcs);
      if (enumcs == 14 && box.End - box.Contents >= kLabColourBox) {
        for (uint32_t& v : h.LabRangeOffset) v = r.U32BE();
        h.LabGiven = r.Ok();
      }
      return;
    }
    if (!r.SeekTo(box.End)) break;
  }
}

// Moves the reader to the first byte of the jp2c box's contents and sets its end.
bool FindCodestreamBox(TByteReader& r, TJ2kSizeHeader& h) {
  TBox box;
  bool colour_seen = false;
  while (NextBox(r, r.End(), box)) {
    if (box.Type == kJp2c) {
      h.End = box.End;
      return true;
    }
    if (box.Type == kJp2h && !colour_seen) {
      colour_seen = true;
      ReadEnumCS(r, box, h);
    }
    if (!r.SeekTo(box.End)) return false;
  }
  return false;
}

const char* ParseSiz(TByteReader& r, TJ2kSizeHeader& h) {
  if (r.U16BE() != 0xFF4F || r.U16BE() != 0xFF51) return "JPEG 2000 code stream does not start with SOC and SIZ";
  const int lsiz = r.U16BE();
  r.U16BE();  // capabilities
  h.X1 = r.U32BE();
  h.Y1 = r.U32BE();
  h.X0 = r.U32BE();
  h.Y0 = r.U32BE();
  h.TileW = r.U32BE();
  h.TileH = r.U32BE();
  h.TileX0 = r.U32BE();
  h.TileY0 = r.U32BE();
  const int count = r.U16BE();
  if (!r.Ok()) return "JPEG 2000 image header is truncated";
  if (count < 1 || count > kMaxComponents || lsiz != 38 + 3 * count) return "JPEG 2000 component count is invalid";
  if (h.X1 <= h.X0 || h.Y1 <= h.Y0) return "JPEG 2000 image area is empty";
  if (h.TileW == 0 || h.TileH == 0 || h.TileX0 > h.X0 || h.TileY0 > h.Y0 ||
      int64_t{h.TileX0} + h.TileW <= h.X0 || int64_t{h.TileY0} + h.TileH <= h.Y0)
    return "JPEG 2000 tile grid is invalid";
  h.Components.resize(static_cast<size_t>(count));
  for (TJ2kComponentGeometry& c : h.Components) {
    const uint8_t s = r.U8();
    c.Precision = (s & 0x7F) + 1;
    c.Signed = (s & 0x80) != 0;
    c.Dx = r.U8();
    c.Dy = r.U8();
    if (c.Dx == 0 || c.Dy == 0) return "JPEG 2000 component sub-sampling is invalid";
  }
  if (!r.Ok()) return "JPEG 2000 image header is truncated";
  h.Tiles = CeilDiv(int64_t{h.X1} - h.TileX0, h.TileW) * CeilDiv(int64_t{h.Y1} - h.TileY0, h.TileH);
  h.MainHeaderEnd = r.Position();
  return nullptr;
}

}  // namespace

bool IsJP2(TStream& stream) { return HasPrefix(stream, kJP2Signature, sizeof kJP2Signature); }
bool IsJ2K(TStream& stream) { return HasPrefix(stream, kJ2KSignature, sizeof kJ2KSignature); }

int64_t J2kComponentExtent(uint32_t start, uint32_t end, int step) {
  return CeilDiv(end, step) - CeilDiv(start, step);
}

const char* ReadJ2kSizeHeader(TStream& stream, bool jp2, TJ2kSizeHeader& out) {
  const int64_t pos = stream.Position();
  const char* why = nullptr;
  {
    TByteReader r(stream);
    out.End = r.End();
    if (jp2 && !FindCodestreamBox(r, out)) why = "JP2 file has no readable code stream box";
    if (why == nullptr) why = ParseSiz(r, out);
  }
  stream.Seek(pos, soBeginning);
  return why;
}

const char* CheckJ2kHeaderBudget(const TJ2kSizeHeader& h, int64_t available) {
  // The library's largest side, so header-only reads report sizes that fit the parameters.
  constexpr int64_t kMaxSide = int64_t{1} << 24;
  if (int64_t{h.X1} - h.X0 > kMaxSide || int64_t{h.Y1} - h.Y0 > kMaxSide) return "JPEG 2000 image is too large";
  int64_t tile_bytes = 0;
  if (!CheckedMul(h.Tiles, kTileHeaderBytes + static_cast<int64_t>(h.Components.size()), tile_bytes) ||
      tile_bytes > available)
    return "JPEG 2000 tile count is larger than its file can hold";
  return nullptr;
}

const char* CheckJ2kDecodeBudget(const TJ2kSizeHeader& h, int64_t available) {
  if (const char* why = ImageSizeProblem(int64_t{h.X1} - h.X0, int64_t{h.Y1} - h.Y0)) return why;
  int64_t samples = 0;
  for (const TJ2kComponentGeometry& c : h.Components) {
    int64_t n = 0;
    if (!CheckedMul(J2kComponentExtent(h.X0, h.X1, c.Dx), J2kComponentExtent(h.Y0, h.Y1, c.Dy), n)) return "JPEG 2000 image is too large";
    samples += n;
  }
  int64_t bytes = 0;
  if (!CheckedMul(samples, 4, bytes) || static_cast<uint64_t>(bytes) > 2 * IEMaxImageBytes())
    return "JPEG 2000 components are too large";
  if (bytes > kFreeDecodeBytes && !InputJustifies(available, bytes, kMaxDecodeRatio))
    return "JPEG 2000 image is larger than its file can hold";
  return nullptr;
}

const char* CheckJ2kTileParts(TStream& stream, const TJ2kSizeHeader& h) {
  const int64_t pos = stream.Position();
  const char* why = nullptr;
  {
    TByteReader r(stream, h.End - pos);
    r.SeekTo(h.MainHeaderEnd);
    // Main header marker segments up to the first tile-part.
    uint16_t marker = r.U16BE();
    while (r.Ok() && marker != kSOT) {
      if (marker < 0xFF00) {
        why = "JPEG 2000 main header is corrupt";
        break;
      }
      const uint16_t length = r.U16BE();
      if (length < 2 || !r.Skip(length - 2)) break;
      marker = r.U16BE();
    }
    std::vector<bool> seen(static_cast<size_t>(h.Tiles), false);
    int64_t missing = h.Tiles;
    while (why == nullptr && r.Ok() && marker == kSOT) {
      const int64_t start = r.Position() - 2;
      const uint16_t lsot = r.U16BE();
      const uint16_t tile = r.U16BE();
      const uint32_t psot = r.U32BE();
      if (!r.Ok() || lsot != 10 || tile >= h.Tiles) {
        why = "JPEG 2000 tile-part header is corrupt";
        break;
      }
      if (!seen[tile]) {
        seen[tile] = true;
        --missing;
      }
      if (psot == 0) break;  // the last tile-part runs to the end of the code stream
      if (psot < 14 || psot > static_cast<uint64_t>(h.End - start)) {
        why = "JPEG 2000 tile-part is cut short";
        break;
      }
      if (start + psot == h.End) break;
      r.SeekTo(start + psot);
      marker = r.U16BE();
    }
    if (why == nullptr && !r.Ok()) why = "JPEG 2000 code stream is truncated";
    if (why == nullptr && missing > 0) why = "JPEG 2000 code stream misses tiles";
  }
  stream.Seek(pos, soBeginning);
  return why;
}
