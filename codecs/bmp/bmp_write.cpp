/*
 * Writes a 1-bit or 24-bit bitmap as a BMP file at 1, 4, 8 or 24 bits per pixel, the depth taken
 * from Params. PrepareRows picks the row source, a converted copy or a quantizer and colour table,
 * and TBmpRows::Emit turns one image row into file bytes. WriteBMP writes both headers with sizes
 * and bit count still zero, then the table and rows, and finally seeks back to rewrite the
 * headers.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "codecs/bmp/bmp_codec.h"
#include "codecs/bmp/bmp_header.h"
#include "codecs/bmp/bmp_rle.h"
#include "codecs/common/byte_reader.h"
#include "codecs/common/size_check.h"
#include "codecs/common/working_bitmap.h"
#include "codecs/quantize/quantizer.h"
#include "image/ie_bitmap.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/stream.h"

namespace {

// Little-endian stores, as the BMP header fields are.
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

// One or four bits per sample are kept; otherwise one sample per pixel gives 8 bits and anything
// else 24, e.g. 8 bits with 3 samples gives 24.
int OutputBits(const TIOParamsVals& p) {
  if (p.BitsPerSample == 1 || p.BitsPerSample == 4) return p.BitsPerSample;
  return p.SamplesPerPixel == 1 ? 8 : 24;
}

// Weighted brightness in 0..255, rounded to nearest: pure red (255,0,0) gives 53.55, so 54. It
// only orders the two colours of a two-colour image.
int Luma(const TIERGB& c) { return static_cast<int>(std::nearbyint((21.0 * c.r + 71.0 * c.g + 8.0 * c.b) / 100.0)); }

// How the rows of one write are produced.
struct TBmpRows {
  int bits = 24;
  bool rle = false;
  TIEBitmap* src = nullptr;            // the bitmap rows come from (24-bit, or 1-bit as is)
  std::unique_ptr<TIEBitmap> temp;     // a converted copy when one is needed
  std::unique_ptr<TIEQuantizer> quant;  // 4- and 8-bit output
  // When set, Emit writes bit 0 for pixels equal to dark and bit 1 for all others.
  bool twoColours = false;             // 1-bit output of a two-colour 24-bit image
  TIERGB dark{};
  std::vector<TIERGB> table;           // the colour table written

  std::vector<uint8_t> row, indices, codes;

  void Emit(int y, TByteWriter& w) {
    const int width = src->Width();
    const uint8_t* s = src->ScanLine(y);
    if (bits == 24 || (bits == 1 && !twoColours)) {
      w.Write(s, static_cast<size_t>(src->RowLen()));
      return;
    }
    if (bits == 1) {
      // Bits are only ORed in, so the row is cleared first and its padding stays zero; pixel x=10
      // sets bit 0x20 of byte 1.
      std::fill(row.begin(), row.end(), 0);
      for (int x = 0; x < width; ++x, s += 3)
        if (!(TIERGB{s[0], s[1], s[2]} == dark)) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      w.Write(row.data(), row.size());
      return;
    }
    quant->IndexRow(s, width, indices.data());
    if (rle) {
      codes.clear();
      EncodeBmpRleRow(indices.data(), width, bits == 4, codes);
      w.Write(codes.data(), codes.size());
    } else if (bits == 8) {
      std::memcpy(row.data(), indices.data(), static_cast<size_t>(width));
      w.Write(row.data(), row.size());
    } else {
      std::fill(row.begin(), row.end(), 0);
      // Even columns take the high nibble: indices 5 and 9 at x=0 and x=1 make the byte 0x59.
      for (int x = 0; x < width; ++x) row[x >> 1] |= static_cast<uint8_t>(indices[x] << ((x & 1) ? 0 : 4));
      w.Write(row.data(), row.size());
    }
  }
};

// Picks the row source, converts and quantizes as the output depth needs; false when a
// temporary image could not be made.
bool PrepareRows(TIEBitmap& bmp, TIOParamsVals& params, TBmpRows& r) {
  r.src = &bmp;
  const bool is1 = bmp.PixelFormat() == ibf1Bit;
  // Copies the bitmap into temp in format f and points src at the copy; succeeds only when the
  // copy has storage and really took that format.
  auto convertedCopy = [&](TIEBitmapFormat f) {
    r.temp = std::make_unique<TIEBitmap>();
    r.temp->Assign(&bmp);
    r.temp->SetPixelFormat(f);
    r.src = r.temp.get();
    return r.temp->HasStorage() && r.temp->PixelFormat() == f;
  };
  if (r.bits == 24) return !is1 || convertedCopy(ibf24RGB);
  if (r.bits == 1) {
    TIERGB a, b;
    if (is1) {
      r.table = {CreateRGB(0, 0, 0), CreateRGB(255, 255, 255)};
    } else if (TIERGB two[2]; DistinctColors(bmp, two) == 2) {
      a = two[0];
      b = two[1];
      r.twoColours = true;
      if (Luma(b) < Luma(a)) std::swap(a, b);
      r.dark = a;
      r.table = {a, b};
    } else {
      r.table = {CreateRGB(0, 0, 0), CreateRGB(255, 255, 255)};
      if (!convertedCopy(ibf1Bit)) return false;
    }
    params.SetColorMap(r.table.data(), 2);
    return true;
  }
  // Emit hands src rows to the quantizer, so a 1-bit source is first expanded to 24 bits.
  if (is1 && !convertedCopy(ibf24RGB)) return false;
  const int colours = 1 << r.bits;
  TIERGB pal[256] = {};
  r.quant = std::make_unique<TIEQuantizer>(*r.src, colours, pal);
  r.table.assign(pal, pal + colours);
  params.SetColorMap(pal, colours);
  r.indices.resize(static_cast<size_t>(r.src->Width()));
  return true;
}

}  // namespace

void WriteBMP(TStream& Stream, TIEBitmap& Bitmap, TIOParamsVals& Params, TProgressRec& Progress) {
  const TIEBitmapFormat fmt = Bitmap.PixelFormat();
  if ((fmt != ibf1Bit && fmt != ibf24RGB) || !Bitmap.HasStorage())
    return SetAborting(Progress, "only 1-bit and 24-bit images can be written");
  const int width = Bitmap.Width(), height = Bitmap.Height();
  // The OS/2 1 core header stores width and height in 16 bits, hence the 0xFFFF limit.
  const bool core = Params.BmpHeaderKind == kBmpKindOs2v1;
  if (core && (width > 0xFFFF || height > 0xFFFF)) return SetAborting(Progress, "image too large for an OS/2 1 header");

  TBmpRows r;
  r.bits = OutputBits(Params);
  // Params.BmpCompression 1 asks for RLE, used only with a non-core header at 4 or 8 bits; other
  // cases write uncompressed rows.
  r.rle = !core && Params.BmpCompression == 1 && (r.bits == 4 || r.bits == 8);
  if (!PrepareRows(Bitmap, Params, r)) return SetAborting(Progress, "not enough memory for a converted copy");
  // Rows padded to 4 bytes: width 10 at 4 bits needs 5 bytes, written as 8.
  r.row.resize(static_cast<size_t>(PaddedRowBytes(width, r.bits, 4)));

  const int64_t start = Stream.Position();
  const int headerSize = core ? kBmpCoreHeaderSize : Params.BmpHeaderKind == kBmpKindOs2v2 ? kBmpOs2v2HeaderSize
                                                                                           : kBmpInfoHeaderSize;
  uint8_t fileHeader[kBmpFileHeaderSize] = {'B', 'M'};
  // Sized for the largest header and zeroed, so fields never set stay 0; only headerSize bytes are
  // written.
  uint8_t info[kBmpOs2v2HeaderSize] = {};
  Put32(info, static_cast<uint32_t>(headerSize));
  if (core) {
    Put16(info + 4, static_cast<uint32_t>(width));
    Put16(info + 6, static_cast<uint32_t>(height));
    Put16(info + 8, 1);
  } else {
    Put32(info + 4, static_cast<uint32_t>(width));
    // A positive height marks bottom-up rows, matching the order the loop below emits them.
    Put32(info + 8, static_cast<uint32_t>(height));
    Put16(info + 12, 1);
    Put32(info + 16, r.rle ? (r.bits == 4 ? kBmpRle4 : kBmpRle8) : kBmpRgb);
    Put32(info + 24, static_cast<uint32_t>(BmpPpmFromDpi(Params.DpiX)));
    Put32(info + 28, static_cast<uint32_t>(BmpPpmFromDpi(Params.DpiY)));
    Put32(info + 32, r.bits <= 8 ? 1u << r.bits : 0);
    Put32(info + 36, 1u << r.bits);
  }

  TByteWriter w(Stream);
  w.Write(fileHeader, sizeof fileHeader);
  w.Write(info, static_cast<size_t>(headerSize));
  for (const TIERGB& c : r.table) {
    // Table entries are blue, green, red, plus a zero byte except in the 3-byte core form.
    const uint8_t e[4] = {c.b, c.g, c.r, 0};
    w.Write(e, core ? 3 : 4);
  }
  const int64_t pixelStart = w.Position();

  Progress.per = 100.0 / height;
  for (int i = 0; i < height; ++i) {
    ReportProgress(Progress, i);
    if (Aborted(Progress)) return;
    r.Emit(height - 1 - i, w);
    if (!w.Ok()) return SetAborting(Progress, "short write");
  }
  if (r.rle) {
    const uint8_t eob[2] = {0, 1};
    w.Write(eob, 2);
  }
  // Flushed before the seek back, since bytes still buffered would otherwise land over the headers
  // when the writer's destructor runs.
  if (!w.Flush()) return SetAborting(Progress, "short write");

  // Complete the headers now that the sizes are known.
  const int64_t end = w.Position();
  if (end - start > std::numeric_limits<uint32_t>::max()) return SetAborting(Progress, "image too large for BMP");
  Put32(fileHeader + 2, static_cast<uint32_t>(end - start));
  Put32(fileHeader + 10, static_cast<uint32_t>(pixelStart - start));
  if (core) {
    Put16(info + 10, static_cast<uint32_t>(r.bits));
  } else {
    Put16(info + 14, static_cast<uint32_t>(r.bits));
    Put32(info + 20, static_cast<uint32_t>(end - pixelStart));
  }
  // Rewrites both headers at start and returns to end, so the stream is left after the file; any
  // short seek or write aborts.
  if (Stream.Seek(start, soBeginning) != start || Stream.Write(fileHeader, sizeof fileHeader) != sizeof fileHeader ||
      Stream.Write(info, headerSize) != headerSize || Stream.Seek(end, soBeginning) != end)
    return SetAborting(Progress, "short write");
}
