// Icon and cursor reading: the directory entry, the bitmap header and palette, or an embedded
// PNG image; the "BM" files that some programs save as icons go to the BMP reader.
#include <cmath>
#include <cstring>
#include <vector>

#include "codecs/common/byte_reader.h"
#include "codecs/common/size_check.h"
#include "codecs/pxm/ico_codec.h"
#include "codecs/pxm/ico_format.h"
#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "io/builtin_codecs.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/stream.h"
#include "platform/system_info.h"

namespace {

constexpr int kInfoHeaderSize = 40;
// Data at an entry's offset that starts with these eight bytes, the PNG file signature, is an
// embedded PNG rather than a bitmap header.
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Little-endian and signed; the top byte is widened to uint32_t before shifting, so values of 0x80
// and up never shift into the sign bit of an int.
int32_t Get32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) |
                              (static_cast<uint32_t>(p[3]) << 24));
}
int Get16(const uint8_t* p) { return p[0] | (p[1] << 8); }

// Converts pixels per metre to dots per inch: 3780 gives 96.012, which rounds to 96. Zero,
// negative or very small values round below 1 and give the fallback.
int DpiOf(int32_t pixelsPerMetre, int fallback) {
  const double dpi = std::nearbyint(pixelsPerMetre / 100.0 * 2.54);
  return dpi < 1 ? fallback : static_cast<int>(dpi);
}

// Finds the smallest depth whose 2^bits covers count: 16 gives 4, and 17 gives 5.
int BitsForColors(int count) {
  int bits = 0;
  while ((1 << bits) < count) ++bits;
  return bits;
}

// Holds the arguments of ReadICO or ReadCUR together with the kind, which selects the image index,
// the hot spot handling and the background.
struct TIconCall {
  TStream& stream;
  TIEBitmap& bitmap;
  TIOParamsVals& params;
  bool noAlpha;
  TIEAlphaSlot* slot;
  TProgressRec& progress;
  bool paramsOnly;
  TIconKind kind;
};

// The embedded PNG, read by the installed PNG reader over the entry's bytes.
void ReadEmbeddedPng(TIconCall& c, TByteReader& in, int64_t at, uint32_t size) {
  const TIEBuiltinCodec& png = IEBuiltinCodec(ftPNG);
  if (png.Reader == nullptr) return SetAborting(c.progress, "PNG icon image but no PNG codec is installed");
  // The copy never runs past the stream's end: a 5000-byte entry with 3000 bytes left copies 3000.
  const int64_t n = std::min<int64_t>(size, in.End() - at);
  std::vector<uint8_t> bytes(static_cast<size_t>(n));
  if (!in.SeekTo(at) || !in.Read(bytes.data(), bytes.size())) return SetAborting(c.progress, "truncated PNG icon image");
  TMemoryViewStream view(bytes.data(), bytes.size());
  TIEReadArgs args{view, c.bitmap, c.params, c.paramsOnly, c.progress};
  args.Alpha = c.noAlpha ? nullptr : c.slot;
  png.Reader(args);
}

void ReadIconFile(TIconCall c) {
  TByteReader in(c.stream);
  const int64_t start = in.Start();
  uint8_t head[kIconHeaderSize];
  if (!in.Read(head, kIconHeaderSize)) return SetAborting(c.progress, "truncated icon header");
  const int count = Get16(head + 4);
  const int index = c.kind == ikIcon ? c.params.IcoImageIndex : c.params.CurImageIndex;
  // Loading nothing is a failure: an empty directory, or an image the directory does not have.
  if (count == 0) return SetAborting(c.progress, "icon file without images");
  if (index < 0 || index >= count) return SetAborting(c.progress, "icon image index outside the directory");

  uint8_t raw[kIconEntrySize];
  // Directory entries follow the 6-byte header at 16 bytes each, so index 2 is read at start + 38.
  if (!in.SeekTo(start + kIconHeaderSize + static_cast<int64_t>(index) * kIconEntrySize) ||
      !in.Read(raw, kIconEntrySize))
    return SetAborting(c.progress, "truncated icon directory");
  const TIconEntry e = ParseIconEntry(raw);
  // Cursors keep the hot spot in the fields that icons use for planes and bit count.
  if (c.kind == ikCursor) {
    c.params.CurHotX = e.planesOrHotX;
    c.params.CurHotY = e.bitsOrHotY;
  }
  // Offsets count from where the icon began in the stream; an offset that points inside the 6-byte
  // header is rejected.
  const int64_t at = start + e.offset;
  uint8_t info[kInfoHeaderSize];
  // Only 8 bytes are read at first, enough to compare with the PNG signature before reading the
  // rest of the 40-byte bitmap header.
  if (at < start + kIconHeaderSize || !in.SeekTo(at) || !in.Read(info, 8))
    return SetAborting(c.progress, "icon image lies outside the file");
  if (std::memcmp(info, kPngSignature, 8) == 0) return ReadEmbeddedPng(c, in, at, e.size);
  if (!in.Read(info + 8, kInfoHeaderSize - 8)) return SetAborting(c.progress, "truncated icon bitmap header");

  const int32_t headerSize = Get32(info), hdrWidth = Get32(info + 4), hdrHeight = Get32(info + 8);
  const int hdrBits = Get16(info + 14);
  const uint32_t colorsUsed = static_cast<uint32_t>(Get32(info + 32));
  c.params.DpiX = DpiOf(Get32(info + 24), DefaultDpiX);
  c.params.DpiY = DpiOf(Get32(info + 28), DefaultDpiY);

  // The depth comes from the bitmap header's bit count; failing that, from an icon entry's bit
  // count; failing that, from the smallest depth that holds the entry's colour count.
  int bits = c.kind == ikIcon ? e.bitsOrHotY : 0;
  if (hdrBits != 0) bits = hdrBits;
  // In a cursor entry, a colour count of 255 is read as 256.
  const int dirColors = c.kind == ikCursor && e.colorCount == 255 ? 256 : e.colorCount;
  if (bits == 0) {
    if (dirColors == 0) return SetAborting(c.progress, "icon image without a bit depth");
    bits = BitsForColors(dirColors);
  }
  if (bits > 32) return SetAborting(c.progress, "unsupported icon bit depth");
  int colors = bits <= 8 ? 1 << bits : 0;
  // For cursors, a stated colour count replaces the full 2^bits palette size.
  if (c.kind == ikCursor && dirColors != 0 && bits <= 8) colors = dirColors;
  // Depths above 8 are reported as three 8-bit samples, and palette depths as one sample.
  c.params.BitsPerSample = bits > 8 ? 8 : bits;
  c.params.SamplesPerPixel = bits > 8 ? 3 : 1;

  // A directory size of 0 means the header's size is used. The header height covers the XOR and
  // AND rows together, so it is halved: 512 gives 256.
  int64_t w = e.width != 0 ? e.width : hdrWidth;
  int64_t h = e.height != 0 ? e.height : hdrHeight / 2;
  // When the header names a different width and both header dimensions lie strictly between 0 and
  // 2048, the header's size wins over the directory's.
  if (e.width != 0 && hdrWidth > 0 && hdrWidth != e.width && hdrWidth < 2048 && hdrHeight > 0 && hdrHeight < 2048) {
    w = hdrWidth;
    h = hdrHeight / 2;
  }

  // The palette follows the bitmap header, whose size may exceed 40 bytes in newer files.
  if (headerSize > kInfoHeaderSize && !in.Skip(headerSize - kInfoHeaderSize))
    return SetAborting(c.progress, "truncated icon bitmap header");
  TIERGB palette[256] = {};
  if (bits <= 8) {
    // Files that list fewer colours than the depth allows store only those.
    int entries = colors;
    if (colorsUsed > 0 && colorsUsed < static_cast<uint32_t>(entries)) entries = static_cast<int>(colorsUsed);
    uint8_t quads[256 * 4];
    // Each palette entry is four bytes; the first three are kept in file order and the fourth is
    // skipped.
    if (!in.Read(quads, static_cast<size_t>(entries) * 4)) return SetAborting(c.progress, "truncated icon palette");
    for (int i = 0; i < entries; ++i) palette[i] = TIERGB{quads[4 * i], quads[4 * i + 1], quads[4 * i + 2]};
    c.params.SetColorMap(palette, entries);
  } else {
    c.params.FreeColorMap();
  }
  c.params.Width = static_cast<int32_t>(w);
  c.params.Height = static_cast<int32_t>(h);
  // Stops once the size, depth, resolution and colour map are set, without reading any pixels.
  if (c.paramsOnly) return;

  if (const char* why = ImageSizeProblem(w, h)) return SetAborting(c.progress, why);
  const int64_t xorBytes = PaddedRowBytes(w, bits, 4) * h;
  if (!InputJustifies(in.Remaining(), xorBytes, 1)) return SetAborting(c.progress, "icon image data too short");
  // Only a black-then-white table keeps the bits; any other two colours are a colour picture.
  const bool oneBit = bits == 1 && colors == 2 && palette[0] == CreateRGB(0, 0, 0) &&
                      palette[1] == CreateRGB(255, 255, 255);
  c.bitmap.Allocate(static_cast<int>(w), static_cast<int>(h), oneBit ? ibf1Bit : ibf24RGB);
  if (!c.bitmap.HasStorage()) return SetAborting(c.progress, "cannot allocate the icon image");
  TIEMask* mask = nullptr;
  if (!c.noAlpha && c.slot != nullptr) {
    mask = &c.slot->Ensure();
    // The mask is 8-bit and filled with 255, so every pixel stays opaque until the decoder clears
    // the transparent ones. If no storage was obtained, no mask is used.
    mask->AllocateBits(static_cast<int>(w), static_cast<int>(h), 8);
    mask->Fill(255);
    mask->SetAllMaximum(false);
    if (!mask->HasBits()) mask = nullptr;
  }
  const TIconImage img{static_cast<int>(w), static_cast<int>(h), bits, oneBit, palette,
                       c.kind == ikIcon ? c.params.IcoBackground : c.params.CurBackground};
  if (!DecodeIconPixels(in, img, c.bitmap, mask, c.progress)) SetAborting(c.progress, "icon image data ends early");
}

}  // namespace

void ReadICO(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, bool noAlpha, TIEAlphaSlot* alphaMask,
             TProgressRec& progress, bool paramsOnly) {
  const int64_t start = stream.Position();
  char magic[2] = {};
  // Peeks at two bytes and seeks back, so the BMP reader and the icon reader both start at the
  // icon's first byte.
  const bool bmp = stream.Read(magic, 2) == 2 && magic[0] == 'B' && magic[1] == 'M';
  stream.Seek(start, soBeginning);
  if (bmp) {
    const TIEBuiltinCodec& codec = IEBuiltinCodec(ftBMP);
    if (codec.Reader == nullptr) return SetAborting(progress, "BMP data in an icon file but no BMP codec is installed");
    TIEReadArgs args{stream, bitmap, params, paramsOnly, progress};
    codec.Reader(args);
    return;
  }
  ReadIconFile(TIconCall{stream, bitmap, params, noAlpha, alphaMask, progress, paramsOnly, ikIcon});
}

void ReadCUR(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, bool noAlpha, TIEAlphaSlot* alphaMask,
             TProgressRec& progress, bool paramsOnly) {
  // Cursors have no BMP branch and always go to the icon reader.
  ReadIconFile(TIconCall{stream, bitmap, params, noAlpha, alphaMask, progress, paramsOnly, ikCursor});
}
