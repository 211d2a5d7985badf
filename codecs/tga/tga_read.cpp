// TGA reading: footer and extension, header, colour map, then one row at a time.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "codecs/common/byte_reader.h"
#include "codecs/common/size_check.h"
#include "codecs/tga/tga_codec.h"
#include "codecs/tga/tga_format.h"
#include "codecs/tga/tga_pixels.h"
#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "io/builtin_codecs.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/system_info.h"

namespace {

// A packet of two bytes (header and one index) yields at most 128 pixels.
constexpr int64_t kMaxRlePixelsPerByte = 64;

// Fallback palette for indexed data without a map: 3 index bits for the first channel, 3 for the
// second and 2 for the third, each centred in its band. Index 0 gives (28, 28, 60) and 255 gives
// (252, 252, 252).
void DefaultPalette(TIERGB* pal) {
  for (int i = 0; i < 256; ++i)
    pal[i] = CreateRGB(static_cast<uint8_t>((i >> 5) * 32 + 28), static_cast<uint8_t>(((i >> 2) & 7) * 32 + 28),
                       static_cast<uint8_t>((i & 3) * 64 + 60));
}

// Entries of 15 or 16 bits hold 5-bit channels scaled by 8, so 31 becomes 248. Wider entries take
// their first three bytes as stored and drop any fourth.
TIERGB MapEntry(const uint8_t* p, int bits) {
  if (bits <= 16) {
    const int v = p[0] | (p[1] << 8);
    return CreateRGB(static_cast<uint8_t>(((v >> 10) & 31) * 8), static_cast<uint8_t>(((v >> 5) & 31) * 8),
                     static_cast<uint8_t>((v & 31) * 8));
  }
  return TIERGB{p[0], p[1], p[2]};
}

// The colour map into palette (from its first index) and params; false on a bad or short map.
bool ReadColorMap(TByteReader& in, const TTgaHeader& h, TIERGB* palette, TIOParamsVals& params) {
  int bytes = 0;
  switch (h.mapEntryBits) {
    case 15: case 16: bytes = 2; break;
    case 24: bytes = 3; break;
    case 32: bytes = 4; break;
    default: return false;
  }
  const int64_t total = int64_t{h.mapLength} * bytes;
  // Checked before allocating, so a map of up to 65535 entries is never allocated for data too
  // short to hold it.
  if (in.Remaining() < total) return false;
  std::vector<uint8_t> raw(static_cast<size_t>(total));
  if (!in.Read(raw.data(), raw.size())) return false;
  std::vector<TIERGB> map(h.mapLength);
  for (int i = 0; i < h.mapLength; ++i) {
    map[i] = MapEntry(raw.data() + static_cast<size_t>(i) * bytes, h.mapEntryBits);
    // Entries are placed from mapFirst; those at index 256 or above reach only params, not the
    // lookup palette.
    if (h.mapFirst + i < 256) palette[h.mapFirst + i] = map[i];
  }
  params.SetColorMap(map.data(), h.mapLength);
  params.TgaGrayLevel = false;
  return true;
}

// Grey image types at depth 16 hold a grey byte and an alpha byte, not 5-5-5 colour.
bool IsGreyAlpha(const TTgaHeader& h) { return (h.imageType == 3 || h.imageType == 11) && h.depth == 16; }

void SetSampleParams(const TTgaHeader& h, TIOParamsVals& params) {
  if (IsGreyAlpha(h)) {
    params.BitsPerSample = 8, params.SamplesPerPixel = 2;
    return;
  }
  switch (h.depth) {
    case 1: params.BitsPerSample = 1, params.SamplesPerPixel = 1; break;
    case 4: params.BitsPerSample = 4, params.SamplesPerPixel = 1; break;
    case 8: params.BitsPerSample = 8, params.SamplesPerPixel = 1; break;
    case 15:
    case 16: params.BitsPerSample = 5, params.SamplesPerPixel = 3; break;
    case 24: params.BitsPerSample = 8, params.SamplesPerPixel = 3; break;
    default: params.BitsPerSample = 8, params.SamplesPerPixel = 4; break;
  }
}

}  // namespace

void ReadTGA(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, bool noAlpha, TIEAlphaSlot* alphaMask,
             bool paramsOnly, TProgressRec& progress) {
  TByteReader in(stream);
  const int64_t start = in.Start();
  // The extension is read first because it seeks to the footer; the header is then read again from
  // start.
  ReadTgaExtension(in, start, params);

  uint8_t raw[kTgaHeaderSize];
  if (!in.SeekTo(start) || !in.Read(raw, kTgaHeaderSize)) return SetAborting(progress, "truncated TGA header");
  const TTgaHeader h = ParseTgaHeader(raw);
  params.TgaXPos = h.xOrigin;
  params.TgaYPos = h.yOrigin;
  if (!TgaTypeAndDepthValid(h)) return SetAborting(progress, "unsupported TGA image type or depth");
  char id[256];
  // idLength is at most 255, so id[256] holds it; the text ends at its first NUL.
  if (!in.Read(id, h.idLength)) return SetAborting(progress, "truncated TGA image ID");
  params.TgaImageID = std::string(id, strnlen(id, h.idLength));

  TIERGB palette[256];
  DefaultPalette(palette);
  // Only map type 1 carries a map; any other value counts as none.
  if (h.mapType == 1) {
    if (!ReadColorMap(in, h, palette, params)) return SetAborting(progress, "bad or truncated TGA colour map");
  } else {
    params.FreeColorMap();
    // Without a map, 8-bit data is a grey ramp and 1-bit data is black and white; 4-bit data keeps
    // the default palette.
    if (h.depth == 8) {
      for (int i = 0; i < 256; ++i) palette[i] = CreateRGB(i, i, i);
      params.TgaGrayLevel = true;
    } else if (h.depth == 1) {
      palette[0] = CreateRGB(0, 0, 0);
      palette[1] = CreateRGB(255, 255, 255);
    }
  }
  const bool rle = h.imageType >= 9;
  params.TgaCompressed = rle;
  params.Width = h.width;
  params.Height = h.height;
  params.DpiX = DefaultDpiX;
  params.DpiY = DefaultDpiY;
  SetSampleParams(h, params);
  // paramsOnly stops once the header fields are set, before any size check or allocation.
  if (paramsOnly) return;

  const int w = h.width, ht = h.height;
  if (const char* why = ImageSizeProblem(w, ht)) return SetAborting(progress, why);
  const int64_t rawRow = TgaRawRowBytes(h.depth, w);
  // The remaining input is weighed against the image size before allocating: raw data at rawRow
  // bytes per row, run-length data at up to 64 pixels per byte.
  const bool justified = rle ? InputJustifies(in.Remaining(), int64_t{w} * ht, kMaxRlePixelsPerByte)
                             : InputJustifies(in.Remaining(), rawRow * ht, 1);
  if (!justified) return SetAborting(progress, "TGA data too short for the image size");

  const bool oneBit = h.depth == 1;
  bitmap.Allocate(w, ht, oneBit ? ibf1Bit : ibf24RGB);
  if (!bitmap.HasStorage()) return SetAborting(progress, "cannot allocate the TGA image");
  TIEMask* mask = nullptr;
  const bool greyAlpha = IsGreyAlpha(h);
  // Alpha is kept only when the descriptor's low 4 bits give 8 alpha bits and the caller wants
  // alpha.
  if ((h.depth == 32 || greyAlpha) && (h.descriptor & 15) == 8 && !noAlpha && alphaMask != nullptr) {
    mask = &alphaMask->Ensure();
    mask->AllocateBits(w, ht, 8);
    // Filled with 255, so rows never reached stay opaque.
    mask->Fill(255);
    mask->SetAllMaximum(false);
    // A failed allocation drops alpha rather than failing the read.
    if (!mask->HasBits()) mask = nullptr;
  }

  // With bit 0x20 set the first file row is the top; without it rows fill from the bottom. Bit
  // 0x10 means each row runs right to left.
  const bool topDown = (h.descriptor & 0x20) != 0;
  const bool mirror = (h.descriptor & 0x10) != 0;
  const int pb = TgaPacketPixelBytes(h.depth);
  // Rows that need no conversion are read straight into the bitmap.
  const bool direct = h.depth == 24 && !mirror;
  // Run-length rows expand to pb bytes per pixel, while raw rows keep depths 1 and 4 packed; rle
  // tells TgaConvertRow which layout it gets.
  std::vector<uint8_t> file(direct ? 0 : static_cast<size_t>(rle ? int64_t{w} * pb : rawRow));
  std::vector<uint8_t> row(direct ? 0 : static_cast<size_t>(bitmap.RowLen()));
  std::vector<uint8_t> alpha(mask != nullptr ? static_cast<size_t>(w) : 0);
  std::vector<uint8_t> scratch;
  // One decoder serves every row, so packets that cross a row end carry on into the next row.
  TTgaRleDecoder decoder(in, pb);
  progress.per = 100.0 / ht;
  for (int i = 0; i < ht; ++i) {
    const int target = topDown ? i : ht - 1 - i;
    bool ok;
    if (direct) {
      uint8_t* dst = bitmap.ScanLine(target);
      ok = rle ? decoder.Decode(dst, w) : in.Read(dst, static_cast<size_t>(rawRow));
    } else {
      ok = rle ? decoder.Decode(file.data(), w) : in.Read(file.data(), file.size());
      uint8_t* a = mask != nullptr ? alpha.data() : nullptr;
      TgaConvertRow(file.data(), h.depth, rle, w, palette, row.data(), a, greyAlpha);
      if (mirror) TgaMirrorRow(row.data(), w, oneBit, a, scratch);
      std::memcpy(bitmap.ScanLine(target), row.data(), row.size());
      if (a != nullptr) std::memcpy(mask->ScanLine(target), a, static_cast<size_t>(w));
    }
    ReportProgress(progress, i + 1);
    // The row is stored before this check, so rows decoded before the fault stay in the bitmap.
    if (!ok) return SetAborting(progress, "TGA data ends early");
    // Lets the caller cancel between rows.
    if (Aborted(progress)) return;
  }
}
