// PCX reading: header checks, palettes, and one row at a time from the plane lines.
#include <algorithm>
#include <cstring>
#include <vector>

#include "codecs/common/byte_reader.h"
#include "codecs/common/size_check.h"
#include "codecs/pcx/pcx_codec.h"
#include "codecs/pcx/pcx_rle.h"
#include "image/ie_bitmap.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/system_info.h"

namespace {

// The header is always the first 128 bytes of the data range; a 256-colour palette is the last
// 768, three bytes per entry.
constexpr int kHeaderSize = 128;
constexpr int kPaletteSize = 768;
// Two bytes of run-length data give at most 63 bytes.
constexpr int64_t kMaxRleRatio = 32;

// How the plane lines of one row become pixels; kNone leaves rows as allocated.
// Bit planes (two to four planes of one bit) make an index into the header palette, plane k
// giving bit k; 8-bit planes are red, green and blue (a fourth 8-bit plane is not used).
enum TPcxLayout { kNone, kIndexed8, kIndexed4, kIndexed2, kMono, kRgbPlanes, kBitPlanes };

struct TPcxHeader {
  uint8_t version, encoding, bits, planes;
  int64_t width, height;
  int dpix, dpiy;
  int bytesPerLine;
  TIERGB palette16[16];
};

int Get16(const uint8_t* p) { return p[0] | (p[1] << 8); }

// Single-plane files choose by bit depth; otherwise 1-bit planes (two to four here) or three or
// four 8-bit planes are accepted, so bits 1 with 3 planes gives kBitPlanes and bits 8 with 2
// planes gives kNone.
TPcxLayout LayoutOf(const TPcxHeader& h) {
  if (h.planes == 1) {
    switch (h.bits) {
      case 8: return kIndexed8;
      case 4: return kIndexed4;
      case 2: return kIndexed2;
      case 1: return kMono;
      default: return kNone;
    }
  }
  if (h.bits == 1 && h.planes <= 4) return kBitPlanes;
  if (h.bits == 8 && (h.planes == 3 || h.planes == 4)) return kRgbPlanes;
  return kNone;
}

// Bytes one plane line must hold for the layout's pixels.
int64_t NeededLineBytes(TPcxLayout layout, int64_t width) {
  // Bytes per plane line, rounded up: width 13 needs 13 at 8 bits, 7 at 4 bits, 4 at 2 bits and 2
  // at 1 bit; kNone needs nothing.
  switch (layout) {
    case kIndexed8:
    case kRgbPlanes: return width;
    case kIndexed4: return (width + 1) / 2;
    case kIndexed2: return (width + 3) / 4;
    case kMono:
    case kBitPlanes: return (width + 7) / 8;
    default: return 0;
  }
}

// Fills one bitmap row from plane lines lying bpl bytes apart: palette layouts copy three bytes of
// the chosen entry per pixel, kMono copies packed bits unchanged.
void StoreRow(TPcxLayout layout, const uint8_t* line, int bpl, int planes, int w, const TIERGB* pal16,
              const TIERGB* pal256, uint8_t* out) {
  switch (layout) {
    case kIndexed8:
      for (int x = 0; x < w; ++x, out += 3) std::memcpy(out, &pal256[line[x]], 3);
      break;
    case kIndexed4:
      // Pixel 0 takes the high nibble and pixel 1 the low one: the byte 0x3A gives indices 3 then
      // 10.
      for (int x = 0; x < w; ++x, out += 3) std::memcpy(out, &pal16[(line[x >> 1] >> (x & 1 ? 0 : 4)) & 15], 3);
      break;
    case kIndexed2:
      for (int x = 0; x < w; ++x, out += 3) std::memcpy(out, &pal16[(line[x >> 2] >> (6 - 2 * (x & 3))) & 3], 3);
      break;
    case kMono: std::memcpy(out, line, static_cast<size_t>((w + 7) / 8)); break;
    case kRgbPlanes: {
      const uint8_t* r = line;
      const uint8_t* g = line + bpl;
      const uint8_t* b = line + 2 * bpl;
      for (int x = 0; x < w; ++x, out += 3) {
        // Output pixels are written in blue, green, red order.
        out[0] = b[x];
        out[1] = g[x];
        out[2] = r[x];
      }
      break;
    }
    case kBitPlanes:
      for (int x = 0; x < w; ++x, out += 3) {
        const int shift = 7 - (x & 7);
        int index = 0;
        // Plane p gives bit p of the index: at x = 9 byte 1 is read at shift 6, and bits 1, 0, 1
        // from three planes make index 5.
        for (int p = 0; p < planes; ++p) index |= ((line[p * bpl + (x >> 3)] >> shift) & 1) << p;
        std::memcpy(out, &pal16[index], 3);
      }
      break;
    default: break;
  }
}

bool ParseHeader(const uint8_t* b, TPcxHeader& h) {
  // Accepted only with a first byte of 10, encoding 0 or 1, 1 to 8 bits and a nonzero plane count.
  if (b[0] != 10 || b[2] > 1 || b[3] > 8 || b[3] == 0 || b[65] == 0) return false;
  h.version = b[1];
  h.encoding = b[2];
  h.bits = b[3];
  h.planes = b[65];
  // Window corners are inclusive, so xmin 0 and xmax 639 give 640; the 64-bit sum lets max below
  // min come out zero or negative instead of wrapping.
  h.width = static_cast<int64_t>(Get16(b + 8)) - Get16(b + 4) + 1;
  h.height = static_cast<int64_t>(Get16(b + 10)) - Get16(b + 6) + 1;
  h.dpix = Get16(b + 12);
  h.dpiy = Get16(b + 14);
  // A zero in either resolution replaces both with the defaults.
  if (h.dpix == 0 || h.dpiy == 0) {
    h.dpix = DefaultDpiX;
    h.dpiy = DefaultDpiY;
  }
  h.bytesPerLine = Get16(b + 66);
  for (int i = 0; i < 16; ++i) h.palette16[i] = CreateRGB(b[16 + 3 * i], b[17 + 3 * i], b[18 + 3 * i]);
  return true;
}

void SetParams(const TPcxHeader& h, const TIERGB* pal256, bool hasPal256, TIOParamsVals& params) {
  params.BitsPerSample = h.bits;
  params.SamplesPerPixel = h.planes;
  params.Width = static_cast<int32_t>(std::clamp<int64_t>(h.width, 0, INT32_MAX));
  params.Height = static_cast<int32_t>(std::clamp<int64_t>(h.height, 0, INT32_MAX));
  params.DpiX = h.dpix;
  params.DpiY = h.dpiy;
  params.PcxVersion = h.version;
  if (h.bits == 8) {
    if (hasPal256)
      params.SetColorMap(pal256, 256);
    else
      params.FreeColorMap();
  } else if (h.bits == 1 && h.planes >= 2 && h.planes <= 4) {
    // Bit planes are reported as one sample of planes bits with 2^planes colours: four 1-bit
    // planes give BitsPerSample 4 and 16 entries.
    params.SetColorMap(h.palette16, 1 << h.planes);
    params.BitsPerSample = h.planes;
    params.SamplesPerPixel = 1;
  } else {
    params.SetColorMap(h.palette16, std::min(16, 1 << h.bits));
  }
}

}  // namespace

void ReadPCX(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, bool paramsOnly, TProgressRec& progress,
             int64_t byteCount) {
  // Per the ReadPCX contract, 0 or less means up to the stream's end; that is passed on as -1.
  TByteReader in(stream, byteCount > 0 ? byteCount : -1);
  const int64_t start = in.Start();
  uint8_t raw[kHeaderSize];
  TPcxHeader h{};
  if (!in.Read(raw, kHeaderSize) || !ParseHeader(raw, h)) return SetAborting(progress, "not a PCX header");

  TIERGB pal256[256] = {};
  const bool hasPal256 = h.planes == 1 && h.bits > 4;
  if (hasPal256) {
    const int64_t at = in.End() - kPaletteSize;
    // A range too short for both header and palette is refused before any seek; after reading the
    // palette the reader returns to just past the header.
    if (at < start + kHeaderSize) return SetAborting(progress, "PCX palette offset lies before the image data");
    uint8_t rgb[kPaletteSize];
    if (!in.SeekTo(at) || !in.Read(rgb, kPaletteSize) || !in.SeekTo(start + kHeaderSize))
      return SetAborting(progress, "cannot read the PCX palette");
    for (int i = 0; i < 256; ++i) pal256[i] = CreateRGB(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
  }
  SetParams(h, pal256, hasPal256, params);
  // A parameter-only read stops here, before any size or layout check.
  if (paramsOnly) return;

  if (const char* why = ImageSizeProblem(h.width, h.height)) return SetAborting(progress, why);
  const TPcxLayout layout = LayoutOf(h);
  // A layout with no pixel meaning needs 0 bytes, so for it only a zero bytesPerLine is refused.
  if (h.bytesPerLine < NeededLineBytes(layout, h.width) || h.bytesPerLine == 0)
    return SetAborting(progress, "PCX bytes per line too short for the width");
  int64_t total = 0;
  const int64_t rowBytes = static_cast<int64_t>(h.planes) * h.bytesPerLine;
  // Total encoded size is planes × bytesPerLine × height, e.g. 3 × 320 × 200 = 192000; an
  // overflowing product fails, and the remaining input is weighed against it with ratio 32 for
  // run-length data and 1 for raw.
  if (!CheckedMul(rowBytes, h.height, total) ||
      !InputJustifies(in.End() - in.Position(), total, h.encoding == 1 ? kMaxRleRatio : 1))
    return SetAborting(progress, "PCX data too short for the image size");

  const int w = static_cast<int>(h.width), ht = static_cast<int>(h.height);
  // Monochrome rows keep their packed bits; every other layout is expanded to 24-bit pixels.
  bitmap.Allocate(w, ht, layout == kMono ? ibf1Bit : ibf24RGB);
  if (!bitmap.HasStorage()) return SetAborting(progress, "cannot allocate the PCX image");
  if (layout == kNone) return;  // a plane layout without a pixel meaning: rows stay blank

  std::vector<uint8_t> line(static_cast<size_t>(rowBytes));
  // One decoder for the whole image, so a run left over at a line's end carries into the next
  // plane line.
  TPcxLineDecoder decoder(in, h.encoding == 1);
  progress.per = 100.0 / ht;
  for (int y = 0; y < ht; ++y) {
    bool ok = true;
    for (int p = 0; p < h.planes && ok; ++p)
      ok = decoder.Decode(line.data() + static_cast<size_t>(p) * h.bytesPerLine, static_cast<size_t>(h.bytesPerLine));
    // The row is stored even when decoding failed: the decoder zero-filled what was missing, so
    // the partial row and all earlier rows stay in the bitmap.
    StoreRow(layout, line.data(), h.bytesPerLine, h.planes, w, h.palette16, pal256, bitmap.ScanLine(y));
    ReportProgress(progress, y + 1);
    if (!ok) return SetAborting(progress, "PCX data ends early");
    if (Aborted(progress)) return;
  }
}
