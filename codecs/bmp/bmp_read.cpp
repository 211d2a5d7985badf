#include <algorithm>
#include <cstring>
#include <vector>

#include "codecs/bmp/bmp_codec.h"
#include "codecs/bmp/bmp_header.h"
#include "codecs/bmp/bmp_rle.h"
#include "codecs/common/byte_reader.h"
#include "codecs/common/size_check.h"
#include "image/ie_bitmap.h"
#include "io/codec_types.h"
#include "io/io_params.h"

namespace {

// One RLE pair (2 bytes) yields at most 255 pixels.
constexpr int64_t kRleMaxRatio = 128;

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
      if (h.compression != kBmpRgb && h.compression != kBmpBitFields) return "unsupported compression";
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

int MaskWidth(uint32_t m) {
  if (m == 0) return 0;
  while ((m & 1) == 0) m >>= 1;
  int n = 0;
  while (m & 1) {
    ++n;
    m >>= 1;
  }
  return n;
}

// v shifted right by s (left when s is negative), kept to 8 bits.
inline uint8_t ShiftTo8(uint32_t v, int s) {
  if (s >= 32 || s <= -32) return 0;
  return static_cast<uint8_t>(s >= 0 ? v >> s : v << -s);
}

// 16-bit pixels through masks: each field's top lies where the red, green, blue packing puts it.
struct TRgb16 {
  uint32_t rm, gm, bm;
  int rs, gs, bs;
  explicit TRgb16(const TBmpHeader& h) {
    if (h.hasMasks) {
      rm = h.masks[0];
      gm = h.masks[1];
      bm = h.masks[2];
    } else {
      rm = 0x7C00;
      gm = 0x03E0;
      bm = 0x001F;
    }
    const int r = MaskWidth(rm), g = MaskWidth(gm), b = MaskWidth(bm);
    rs = r + g + b - 8;
    gs = g + b - 8;
    bs = b - 8;
  }
  void Row(const uint8_t* s, int width, uint8_t* d) const {
    for (int x = 0; x < width; ++x, s += 2, d += 3) {
      const uint32_t v = s[0] | (s[1] << 8);
      d[0] = ShiftTo8(v & bm & 0xFF, bs);
      d[1] = ShiftTo8(v & gm, gs);
      d[2] = ShiftTo8(v & rm, rs);
    }
  }
};

void DecodeRows(TByteReader& in, const TBmpHeader& h, const TIERGB* pal, TIEBitmap& bmp, TProgressRec& progress) {
  const int width = static_cast<int>(h.width);
  const int height = static_cast<int>(h.height);
  const auto rowBytes = static_cast<size_t>(PaddedRowBytes(width, h.bits, 4));
  const auto packed = static_cast<size_t>(PaddedRowBytes(width, h.bits, 1));
  // A two-entry table of white then black: flip the bits so that 1 stays white.
  const bool invert = h.bits == 1 && h.colorMap.size() == 2 && h.colorMap[0] == CreateRGB(255, 255, 255) &&
                      h.colorMap[1] == CreateRGB(0, 0, 0);
  const TRgb16 rgb16(h);
  std::vector<uint8_t> buf(h.bits == 1 || h.bits == 24 ? 0 : rowBytes);
  for (int i = 0; i < height; ++i) {
    ReportProgress(progress, i);
    if (Aborted(progress)) return;
    uint8_t* d = bmp.ScanLine(h.topDown ? i : height - 1 - i);
    if (h.bits == 1 || h.bits == 24) {
      ReadRow(in, d, rowBytes, packed);
      if (invert)
        for (size_t k = 0; k < rowBytes; ++k) d[k] = static_cast<uint8_t>(~d[k]);
    } else {
      ReadRow(in, buf.data(), rowBytes, packed);
      const uint8_t* s = buf.data();
      switch (h.bits) {
        case 4:
          for (int x = 0; x < width; ++x) {
            const int idx = (x & 1) ? (s[x >> 1] & 15) : (s[x >> 1] >> 4);
            std::memcpy(d + 3 * x, &pal[idx], 3);
          }
          break;
        case 8:
          for (int x = 0; x < width; ++x) std::memcpy(d + 3 * x, &pal[s[x]], 3);
          break;
        case 16: rgb16.Row(s, width, d); break;
        default:  // 32: blue, green, red and an ignored fourth byte
          for (int x = 0; x < width; ++x) std::memcpy(d + 3 * x, s + 4 * x, 3);
          break;
      }
    }
    if (!in.Ok()) return;
  }
}

}  // namespace

void ReadBMP(TStream& Stream, TIEBitmap& Bitmap, int64_t Length, bool ParamsOnly, TProgressRec& Progress,
             TIOParamsVals& Params) {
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
    if (!InputJustifies(available, needed, 1)) return SetAborting(Progress, "pixel data shorter than the image");
  }

  Bitmap.Allocate(static_cast<int>(h.width), static_cast<int>(h.height), h.bits == 1 ? ibf1Bit : ibf24RGB);
  if (!Bitmap.HasStorage()) return SetAborting(Progress, "image too large");
  Progress.per = 100.0 / static_cast<double>(h.height);

  // Indices beyond the colour table are black.
  TIERGB pal[256] = {};
  std::copy_n(h.colorMap.begin(), std::min<size_t>(h.colorMap.size(), 256), pal);
  if (rle) {
    DecodeBmpRle(in, rleBytes, h.compression == kBmpRle4, pal, Bitmap, Progress);
  } else {
    DecodeRows(in, h, pal, Bitmap, Progress);
  }
  if (!in.Ok()) SetAborting(Progress, in.Failure());
}
