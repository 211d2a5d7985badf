#include <algorithm>
#include <cstring>
#include <vector>

#include "codecs/bmp/bmp_bitfields.h"
#include "codecs/bmp/bmp_codec.h"
#include "codecs/bmp/bmp_header.h"
#include "codecs/bmp/bmp_rle.h"
#include "codecs/common/byte_reader.h"
#include "codecs/common/size_check.h"
#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "io/builtin_codecs.h"
#include "io/codec_types.h"
#include "io/io_params.h"

namespace {

// One RLE pair (2 bytes) yields at most 255 pixels.
constexpr int64_t kRleMaxRatio = 128;
// An uncompressed file cut short is still shown when it holds at least this share of its pixels.
constexpr int64_t kTruncatedMaxRatio = 64;

const char* DecodeProblem(const TBmpHeader& h) {
  if (h.planes != 1) return "plane count is not 1";
  if (h.width <= 0 || h.height <= 0) return "bad image size";
  switch (h.bits) {
    case 1:
    case 24:
      if (h.compression != kBmpRgb) return "unsupported compression";
      break;
    case 4:
      if (h.compression != kBmpRgb && h.compression != kBmpRle4) return "unsupported compression";
      break;
    case 8:
      if (h.compression != kBmpRgb && h.compression != kBmpRle8) return "unsupported compression";
      break;
    case 16:
    case 32:
      if (h.compression != kBmpRgb && h.compression != kBmpBitFields && h.compression != kBmpAlphaBitFields)
        return "unsupported compression";
      if (!TBmpBitFields(h).Valid()) return "bit-field mask is not contiguous";
      break;
    default: return "unsupported bit count";
  }
  // Run-length rows are bottom-up by definition.
  if (h.topDown && h.compression != kBmpRgb && h.compression != kBmpBitFields) return "top-down run-length data";
  if (const char* why = ImageSizeProblem(h.width, h.height)) return why;
  return nullptr;
}

// Reads one file row; only the last row of a file may lack its padding.
void ReadRow(TByteReader& in, uint8_t* dst, size_t rowBytes, size_t packedBytes) {
  const size_t got = in.ReadSome(dst, rowBytes);
  if (got < rowBytes) std::memset(dst + got, 0, rowBytes - got);
  if (got < packedBytes) in.Fail("pixel data ends early");
}

// Two-entry tables of black and white (either order) stay bilevel; any other table is colour.
bool BlackAndWhite(const std::vector<TIERGB>& map) {
  const TIERGB black = CreateRGB(0, 0, 0), white = CreateRGB(255, 255, 255);
  return map.size() == 2 && ((map[0] == black && map[1] == white) || (map[0] == white && map[1] == black));
}

// Decodes the uncompressed rows. alpha (may be null) receives the bit-field alpha; answers
// whether any alpha value was not 0.
bool DecodeRows(TByteReader& in, const TBmpHeader& h, const TIERGB* pal, bool bilevel, TIEBitmap& bmp, TIEMask* alpha,
                TProgressRec& progress) {
  const int width = static_cast<int>(h.width);
  const int height = static_cast<int>(h.height);
  const auto rowBytes = static_cast<size_t>(PaddedRowBytes(width, h.bits, 4));
  const auto packed = static_cast<size_t>(PaddedRowBytes(width, h.bits, 1));
  // A table of white then black: flip the bits so that 1 stays white.
  const bool invert = bilevel && h.colorMap[0] == CreateRGB(255, 255, 255);
  const TBmpBitFields fields(h);
  const bool direct = bilevel || h.bits == 24;
  std::vector<uint8_t> buf(direct ? 0 : rowBytes);
  bool anyAlpha = false;
  for (int i = 0; i < height; ++i) {
    ReportProgress(progress, i);
    if (Aborted(progress)) break;
    const int y = h.topDown ? i : height - 1 - i;
    uint8_t* d = bmp.ScanLine(y);
    if (direct) {
      ReadRow(in, d, rowBytes, packed);
      if (invert)
        for (size_t k = 0; k < rowBytes; ++k) d[k] = static_cast<uint8_t>(~d[k]);
    } else {
      ReadRow(in, buf.data(), rowBytes, packed);
      const uint8_t* s = buf.data();
      switch (h.bits) {
        case 1:
          for (int x = 0; x < width; ++x) std::memcpy(d + 3 * x, &pal[(s[x >> 3] >> (7 - (x & 7))) & 1], 3);
          break;
        case 4:
          for (int x = 0; x < width; ++x) {
            const int idx = (x & 1) ? (s[x >> 1] & 15) : (s[x >> 1] >> 4);
            std::memcpy(d + 3 * x, &pal[idx], 3);
          }
          break;
        case 8:
          for (int x = 0; x < width; ++x) std::memcpy(d + 3 * x, &pal[s[x]], 3);
          break;
        default:  // 16 and 32 bits through their masks
          anyAlpha |= fields.Row(s, width, d, alpha != nullptr ? alpha->ScanLine(y) : nullptr);
          break;
      }
    }
    // A short file keeps the rows read so far; the rest stay black.
    if (!in.Ok()) break;
  }
  return anyAlpha;
}

}  // namespace

void ReadBMP(TStream& Stream, TIEBitmap& Bitmap, int64_t Length, bool ParamsOnly, TProgressRec& Progress,
             TIOParamsVals& Params, TIEAlphaSlot* Alpha) {
  TByteReader in(Stream);
  TBmpHeader h;
  const bool ok = ReadBmpHeader(in, h);
  if (!h.signatureOk) return SetAborting(Progress, in.Failure());
  Params.FreeColorMap();
  if (!ok) return SetAborting(Progress, in.Failure());
  ApplyBmpParams(h, Params);
  if (const char* why = DecodeProblem(h)) return SetAborting(Progress, why);
  if (ParamsOnly) return;

  const bool rle = h.compression == kBmpRle8 || h.compression == kBmpRle4;
  const int64_t available = in.End() - h.pixelPos;
  int64_t rleBytes = 0;
  if (rle) {
    if (Length < 1) Length = h.fileSize;
    rleBytes = Length > 0 ? Length - (h.pixelPos - h.start) : h.imageSize;
    // Neither a length nor an image size: the codes run to the end of the stream.
    if (rleBytes <= 0) rleBytes = available;
    rleBytes = std::min(rleBytes, available);
    if (!InputJustifies(rleBytes, h.width * h.height, kRleMaxRatio))
      return SetAborting(Progress, "run-length data too short for the image");
  } else {
    const int64_t rowBytes = PaddedRowBytes(h.width, h.bits, 4);
    const int64_t needed = rowBytes * (h.height - 1) + PaddedRowBytes(h.width, h.bits, 1);
    // A truncated file still shows the rows it holds, but a header that claims far more than
    // the file carries allocates nothing.
    if (!InputJustifies(available, needed, kTruncatedMaxRatio))
      return SetAborting(Progress, "pixel data far shorter than the image");
  }

  // Colour tables other than black and white make a 1-bit file a colour picture.
  const bool bilevel = h.bits == 1 && (h.colorMap.empty() || BlackAndWhite(h.colorMap));
  Bitmap.Allocate(static_cast<int>(h.width), static_cast<int>(h.height), bilevel ? ibf1Bit : ibf24RGB);
  if (!Bitmap.HasStorage()) return SetAborting(Progress, "image too large");
  Progress.per = 100.0 / static_cast<double>(h.height);

  TIEMask* mask = nullptr;
  if (Alpha != nullptr && h.alphaMask != 0 && (h.bits == 16 || h.bits == 32)) {
    mask = &Alpha->Ensure();
    mask->AllocateBits(Bitmap.Width(), Bitmap.Height(), 8);
    mask->Fill(255);
    if (!mask->HasBits()) return SetAborting(Progress, "cannot allocate the alpha mask");
  }

  // Indices beyond the colour table are black.
  TIERGB pal[256] = {};
  std::copy_n(h.colorMap.begin(), std::min<size_t>(h.colorMap.size(), 256), pal);
  if (rle) {
    DecodeBmpRle(in, rleBytes, h.compression == kBmpRle4, pal, Bitmap, Progress);
  } else if (DecodeRows(in, h, pal, bilevel, Bitmap, mask, Progress)) {
    mask->SetAllMaximum(false);
  } else if (mask != nullptr) {
    // An alpha field that is 0 everywhere is a writer that left it unused: the picture is opaque.
    mask->Fill(255);
  }
  if (!in.Ok()) SetAborting(Progress, in.Failure());
}
