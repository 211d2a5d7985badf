/*
 * Parses a BMP's file header, information header, optional bit-field masks and colour table into a
 * TBmpHeader, then copies the results into the I/O parameters. ReadBmpHeader reads in stream order
 * and leaves the reader at the first pixel byte, recorded as pixelPos; ApplyBmpParams only reads
 * the filled header. Failures go through the reader's Fail or its Ok state.
 */
#include "codecs/bmp/bmp_header.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "codecs/common/byte_reader.h"
#include "io/io_params.h"
#include "platform/system_info.h"

namespace {

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Masks sit inside the larger headers (the 52- and 56-byte variants and versions 4 and 5);
// the 40-byte header (and the OS/2 version 2 one, which has no such fields) is followed by them.
bool MasksInsideHeader(uint32_t size) { return size >= 52 && size != kBmpOs2v2HeaderSize; }

bool IsBitFields(uint32_t compression) { return compression == kBmpBitFields || compression == kBmpAlphaBitFields; }

}  // namespace

// Pixels per metre to dots per inch: 3780 gives 37.8 per cm, times 2.54 is 96.01, rounded to 96.
int BmpDpiFromPpm(int32_t ppm) { return static_cast<int>(std::nearbyint(ppm / 100.0 * 2.54)); }

// 96 dpi gives 3779.53, rounded to 3780.
int32_t BmpPpmFromDpi(int dpi) { return static_cast<int32_t>(std::nearbyint(dpi / 2.54 * 100.0)); }

bool ReadBmpHeader(TByteReader& in, TBmpHeader& h) {
  // Kept so the pixel offset, counted from the file header, also works for a BMP inside a larger
  // stream.
  h.start = in.Position();
  uint8_t fh[kBmpFileHeaderSize];
  if (!in.Read(fh, sizeof fh)) return false;
  if (fh[0] != 'B' || fh[1] != 'M') {
    in.Fail("not a BMP file");
    return false;
  }
  h.signatureOk = true;
  h.fileSize = Get32(fh + 2);
  h.pixelOffset = Get32(fh + 10);

  h.headerSize = in.U32LE();
  if (!in.Ok()) return false;
  // Below 16 bytes a header cannot hold the size and depth fields it claims, except the core one.
  if (h.headerSize != kBmpCoreHeaderSize && h.headerSize < 16) {
    in.Fail("bad information header size");
    return false;
  }
  size_t entryBytes = 4;
  uint32_t colorCount = 0;
  // The OS/2 version 1 header has 16-bit sizes, no compression field and 3-byte colour entries;
  // its table size comes only from the depth.
  if (h.headerSize == kBmpCoreHeaderSize) {
    uint8_t b[8];
    if (!in.Read(b, sizeof b)) return false;
    h.kind = kBmpKindOs2v1;
    h.width = Get16(b);
    h.height = Get16(b + 2);
    h.planes = Get16(b + 4);
    h.bits = Get16(b + 6);
    h.compression = kBmpRgb;
    entryBytes = 3;
    if (h.bits <= 8) colorCount = 1u << h.bits;
  } else {
    // The buffer is zeroed, so a header shorter than the OS/2 version 2 one leaves its missing
    // fields at 0; bytes beyond that size are skipped.
    uint8_t b[kBmpOs2v2HeaderSize - 4] = {};
    const uint32_t body = std::min<uint32_t>(h.headerSize, kBmpOs2v2HeaderSize) - 4;
    if (!in.Read(b, body)) return false;
    if (h.headerSize > kBmpOs2v2HeaderSize && !in.Skip(h.headerSize - kBmpOs2v2HeaderSize)) return false;
    h.kind = h.headerSize == kBmpOs2v2HeaderSize ? kBmpKindOs2v2
             : h.headerSize == kBmpInfoHeaderSize ? kBmpKindWin3
                                                  : kBmpKindOther;
    h.width = static_cast<int32_t>(Get32(b));
    const int32_t height = static_cast<int32_t>(Get32(b + 4));
    h.topDown = height < 0;
    // A negative height marks rows stored top to bottom; negating in 64 bits keeps INT32_MIN as
    // 2147483648.
    h.height = h.topDown ? -static_cast<int64_t>(height) : height;
    h.planes = Get16(b + 8);
    h.bits = Get16(b + 10);
    h.compression = Get32(b + 12);
    h.imageSize = Get32(b + 16);
    h.ppmX = static_cast<int32_t>(Get32(b + 20));
    h.ppmY = static_cast<int32_t>(Get32(b + 24));
    colorCount = Get32(b + 28);
    // A count above 256 is dropped; with a depth of 8 or less the full table is assumed, 4 bits
    // giving 16 entries.
    if (colorCount > 256) colorCount = 0;
    if (colorCount == 0 && h.bits <= 8) colorCount = 1u << h.bits;
    if (IsBitFields(h.compression) && MasksInsideHeader(h.headerSize)) {
      // b starts after the 4-byte size field, so b+36 is header offset 40, where the three masks
      // begin, and b+48 is offset 52, the alpha mask.
      for (int i = 0; i < 3; ++i) h.masks[i] = Get32(b + 36 + 4 * i);
      h.hasMasks = true;
      if (h.headerSize >= 56) h.alphaMask = Get32(b + 48);
    }
  }

  // Masks that are not part of the header come right after it, before the colour table.
  if (IsBitFields(h.compression) && !h.hasMasks) {
    for (uint32_t& m : h.masks) m = in.U32LE();
    // Only the alpha kind of bit-field compression carries a fourth mask here.
    if (h.compression == kBmpAlphaBitFields) h.alphaMask = in.U32LE();
    if (!in.Ok()) return false;
    h.hasMasks = true;
  }

  // A colour table never reaches into the pixels: a pixel offset ending it early shortens it.
  const int64_t tablePos = in.Position();
  if (h.pixelOffset != 0) {
    // A 40-byte header puts the table at 54; with 256 entries claimed and a pixel offset of 566,
    // room is 512 and 128 four-byte entries are kept.
    const int64_t room = h.start + h.pixelOffset - tablePos;
    const int64_t fits = std::max<int64_t>(0, room / static_cast<int64_t>(entryBytes));
    colorCount = static_cast<uint32_t>(std::min<int64_t>(colorCount, fits));
  }
  h.colorMap.resize(colorCount);
  for (TIERGB& c : h.colorMap) {
    uint8_t e[4];
    if (!in.Read(e, entryBytes)) {
      in.Fail("colour table shorter than its header claims");
      return false;
    }
    // The fourth byte of a 4-byte entry is dropped.
    c = TIERGB{e[0], e[1], e[2]};
  }
  if (h.pixelOffset != 0) {
    // The pixels may not start inside the headers.
    if (int64_t{h.pixelOffset} < int64_t{kBmpFileHeaderSize} + h.headerSize) {
      in.Fail("pixel offset inside the headers");
      return false;
    }
    // Without an offset the pixels are taken to follow the table directly.
    if (!in.SeekTo(h.start + h.pixelOffset)) return false;
  }
  h.pixelPos = in.Position();
  return true;
}

void ApplyBmpParams(const TBmpHeader& h, TIOParamsVals& params) {
  params.Width = static_cast<int32_t>(h.width);
  // A height of 2147483648 from a negated INT32_MIN is clamped to fit.
  params.Height = static_cast<int32_t>(std::min<int64_t>(h.height, INT32_MAX));
  params.BmpHeaderKind = h.kind;
  // Both run-length kinds report as 1; every other compression, bit fields included, as 0.
  params.BmpCompression = (h.compression == kBmpRle8 || h.compression == kBmpRle4) ? 1 : 0;
  if (h.kind == kBmpKindOs2v1) {
    // OS/2 version 1 headers carry no density.
    params.DpiX = DefaultDpiX;
    params.DpiY = DefaultDpiY;
  } else {
    // A non-positive density is as good as none.
    const int dx = BmpDpiFromPpm(h.ppmX), dy = BmpDpiFromPpm(h.ppmY);
    params.DpiX = dx > 0 ? dx : DefaultDpiX;
    params.DpiY = dy > 0 ? dy : DefaultDpiY;
  }
  switch (h.bits) {
    case 1: params.BitsPerSample = 1; params.SamplesPerPixel = 1; break;
    case 4: params.BitsPerSample = 4; params.SamplesPerPixel = 1; break;
    case 8: params.BitsPerSample = 8; params.SamplesPerPixel = 1; break;
    // 16-bit pixels report 5 bits per sample, the 5-5-5 default, whatever masks the file gives.
    case 16: params.BitsPerSample = 5; params.SamplesPerPixel = 3; break;
    case 24:
    case 32: params.BitsPerSample = 8; params.SamplesPerPixel = 3; break;
    // Other depths leave the sample fields unchanged.
    default: break;
  }
  if (!h.colorMap.empty()) params.SetColorMap(h.colorMap.data(), static_cast<int>(h.colorMap.size()));
}
