// TGA writing: 1-bit grey, 4- and 8-bit colour-mapped or grey, 24-bit and 32-bit with alpha.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "codecs/common/byte_reader.h"
#include "codecs/common/working_bitmap.h"
#include "codecs/quantize/quantizer.h"
#include "codecs/tga/tga_codec.h"
#include "codecs/tga/tga_format.h"
#include "codecs/tga/tga_pixels.h"
#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "io/codec_types.h"
#include "io/io_params.h"

namespace {

// Stores the low byte first. Only the low 16 bits of v survive, so 300 becomes 0x2C, 0x01.
void Put16(uint8_t* p, int v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// One sample of 1, 4 or 8 bits picks that depth. Any other layout is 24-bit, or 32-bit when the
// alpha mask has bits and not every value is at maximum.
int DepthFor(const TIOParamsVals& params, const TIEMask* alpha) {
  if (params.SamplesPerPixel == 1) {
    if (params.BitsPerSample == 1) return 1;
    if (params.BitsPerSample == 4) return 4;
    if (params.BitsPerSample == 8) return 8;
  }
  return alpha != nullptr && alpha->HasBits() && !alpha->AllMaximum() ? 32 : 24;
}

// Weights red, green and blue 21/71/8 per hundred. For example, pure green (0,255,0) gives
// 71*255/100 = 180.
uint8_t GreyOf(const TIERGB& c) { return static_cast<uint8_t>((21 * c.r + 71 * c.g + 8 * c.b) / 100); }

}  // namespace

void WriteTGA(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, TIEMask* alphaMask, TProgressRec& progress) {
  // Other pixel formats return without setting the aborting flag.
  if (bitmap.PixelFormat() != ibf24RGB && bitmap.PixelFormat() != ibf1Bit) return;
  if (!bitmap.HasStorage() || bitmap.Width() <= 0 || bitmap.Height() <= 0)
    return SetAborting(progress, "no image to write");
  const int w = bitmap.Width(), h = bitmap.Height();
  // The header stores width and height in 16 bits each.
  if (w > 65535 || h > 65535) return SetAborting(progress, "image too large for TGA");

  const int depth = DepthFor(params, alphaMask);
  // These depths are always written uncompressed, and the change stays in the caller's params.
  if (depth == 1 || depth == 4 || depth == 32) params.TgaCompressed = false;
  const bool rle = params.TgaCompressed;
  const bool grey8 = depth == 8 && params.TgaGrayLevel;
  const bool mapped = depth == 4 || (depth == 8 && !grey8);

  std::unique_ptr<TIEBitmap> holder;
  TIERGB two[2];
  bool reduced = false;
  // holder owns a converted copy when one is needed. For 1-bit output, two and reduced are filled
  // by OneBitWorking.
  TIEBitmap& work = depth == 1 ? OneBitWorking(bitmap, holder, two, reduced) : Rgb24Working(bitmap, holder);
  if (!work.HasStorage()) return SetAborting(progress, "cannot convert the image for TGA");
  TIERGB palette[256] = {};
  std::unique_ptr<TIEQuantizer> quantizer;
  // The quantizer fills the first 2^depth palette entries. At other depths the palette stays all
  // zero.
  if (depth == 4 || depth == 8) quantizer = std::make_unique<TIEQuantizer>(work, 1 << depth, palette);
  uint8_t greyOf[256];
  // Maps each quantizer index to a grey level, so 8-bit grey output is quantized first and then
  // greyed.
  for (int i = 0; i < 256; ++i) greyOf[i] = GreyOf(palette[i]);

  const std::string id = params.TgaImageID.substr(0, 254);
  uint8_t hdr[kTgaHeaderSize] = {};
  // The ID is cut to 254 characters because the trailing zero written below is counted, keeping
  // the length byte at 255 or below.
  hdr[0] = static_cast<uint8_t>(id.size() + 1);
  hdr[1] = mapped ? 1 : 0;
  // Type 3 is grey (1-bit or grey8), 1 is colour-mapped and 2 is true colour; RLE adds 8. For
  // example, 8-bit grey with RLE is 11.
  uint8_t type = depth == 1 || grey8 ? 3 : mapped ? 1 : 2;
  if (rle) type += 8;
  hdr[2] = type;
  if (mapped) {
    // The colour map has 16 or 256 entries of 24 bits each.
    Put16(hdr + 5, 1 << depth);
    hdr[7] = 24;
  }
  Put16(hdr + 8, params.TgaXPos);
  Put16(hdr + 10, params.TgaYPos);
  Put16(hdr + 12, w);
  Put16(hdr + 14, h);
  hdr[16] = static_cast<uint8_t>(depth);
  // 0x20 marks rows as top-down, and 0x28 also declares 8 alpha bits for 32-bit output.
  hdr[17] = depth == 32 ? 0x28 : 0x20;

  TByteWriter out(stream);
  const int64_t start = out.Position();
  out.Write(hdr, sizeof(hdr));
  out.Write(id.c_str(), id.size() + 1);
  // Each entry takes 3 bytes: 48 bytes for depth 4, 768 for depth 8.
  if (mapped) out.Write(palette, static_cast<size_t>(3) << depth);  // TIERGB is blue, green, red

  const int pb = depth == 32 ? 4 : depth == 24 ? 3 : 1;
  const size_t rowBytes = static_cast<size_t>(TgaRawRowBytes(depth, w));
  // The buffer is sized for the larger of the packed row and w * pb, so 32-bit rows (4w bytes) and
  // packed 4-bit rows both fit.
  std::vector<uint8_t> pixels(std::max(rowBytes, static_cast<size_t>(w) * pb));
  std::vector<uint8_t> indices(depth == 4 ? static_cast<size_t>(w) : 0);
  std::vector<uint8_t> packed;
  const bool maskFits = alphaMask != nullptr && alphaMask->HasBits() && alphaMask->BitCount() == 8;
  progress.per = 100.0 / h;
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = work.ScanLine(y);
    const uint8_t* rowOut = pixels.data();
    switch (depth) {
      case 1: rowOut = src; break;
      case 4:
        quantizer->IndexRow(src, w, indices.data());
        std::fill(pixels.begin(), pixels.end(), 0);
        // Two indices go into each byte, with even x in the high nibble. For example, indices 5
        // and 9 pack as 0x59.
        for (int x = 0; x < w; ++x) pixels[x >> 1] |= static_cast<uint8_t>(indices[x] << (x & 1 ? 0 : 4));
        break;
      case 8:
        quantizer->IndexRow(src, w, pixels.data());
        if (grey8)
          for (int x = 0; x < w; ++x) pixels[x] = greyOf[pixels[x]];
        break;
      case 24: rowOut = src; break;
      default: {
        // Alpha is used only from an 8-bit mask that has a row y. Pixels past the mask's width or
        // rows past its height get 255.
        const uint8_t* a = maskFits && y < alphaMask->Height() ? alphaMask->ScanLine(y) : nullptr;
        const int aw = a != nullptr ? std::min(w, alphaMask->Width()) : 0;
        for (int x = 0; x < w; ++x) {
          std::memcpy(&pixels[4 * static_cast<size_t>(x)], src + 3 * static_cast<size_t>(x), 3);
          pixels[4 * static_cast<size_t>(x) + 3] = x < aw ? a[x] : 255;
        }
        break;
      }
    }
    if (rle) {
      packed.clear();
      TgaEncodeRow(rowOut, w, pb, packed);
      out.Write(packed.data(), packed.size());
    } else {
      // True-colour rows write w * pb bytes; the other depths write the row size TgaRawRowBytes
      // gives.
      out.Write(rowOut, depth == 24 || depth == 32 ? static_cast<size_t>(w) * pb : rowBytes);
    }
    ReportProgress(progress, y + 1);
    // A failed write or an abort ends the output before the extension is written.
    if (!out.Ok()) return SetAborting(progress, "short write");
    if (Aborted(progress)) return;
  }
  WriteTgaExtension(out, start, params);
  if (!out.Flush()) SetAborting(progress, "short write");
}
