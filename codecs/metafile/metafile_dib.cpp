// Bitmaps inside metafile records: the DIB is framed as a BMP file and read by the BMP codec,
// so every header field, the colour table and the size of the pixel data are checked once,
// in one place.
#include <algorithm>
#include <cstring>

#include "codecs/bmp/bmp_codec.h"
#include "codecs/metafile/metafile_dc.h"
#include "image/ie_bitmap.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/stream.h"

namespace {

constexpr size_t kFileHeader = 14;

void Put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

bool TMetafileDC::StretchDib(const uint8_t* bmi, size_t bmiBytes, const uint8_t* bits, size_t bitsBytes, double dx,
                             double dy, double dw, double dh, int sx, int sy, int sw, int sh, uint32_t) {
  if (bmiBytes < 12 || bmiBytes > UINT32_MAX / 2 || bitsBytes > UINT32_MAX / 2) return false;
  const size_t total = kFileHeader + bmiBytes + bitsBytes;
  dibFile_.resize(total);
  uint8_t* f = dibFile_.data();
  f[0] = 'B';
  f[1] = 'M';
  Put32(f + 2, static_cast<uint32_t>(total));
  Put32(f + 6, 0);
  // A packed DIB (no separate bits) has its pixels right after the colour table: offset 0
  // lets the reader find them.
  Put32(f + 10, bits != nullptr ? static_cast<uint32_t>(kFileHeader + bmiBytes) : 0);
  std::memcpy(f + kFileHeader, bmi, bmiBytes);
  if (bitsBytes > 0) std::memcpy(f + kFileHeader + bmiBytes, bits, bitsBytes);

  if (!dib_) {
    dib_ = std::make_unique<TIEBitmap>();
    dib_->SetStorage(ibsMemory);
    dibParams_ = std::make_unique<TIOParamsVals>(nullptr);
    dibOut_ = std::make_unique<TBitmap>();
  }
  TMemoryViewStream stream(f, total);
  TProgressRec rec;  // no flag of its own: a failure leaves its reason
  ReadBMP(stream, *dib_, static_cast<int64_t>(total), false, rec, *dibParams_);
  if (Aborted(rec) || !dib_->HasStorage()) return false;

  // Source rows count from the bottom of a bottom-up bitmap.
  const uint32_t headerSize = bmi[0] | (bmi[1] << 8) | (bmi[2] << 16) | (static_cast<uint32_t>(bmi[3]) << 24);
  const bool bottomUp = headerSize == 12 || (bmiBytes >= 12 && static_cast<int32_t>(bmi[8] | (bmi[9] << 8) | (bmi[10] << 16) |
                                                                                     (static_cast<uint32_t>(bmi[11]) << 24)) > 0);
  const int64_t W = dib_->Width(), H = dib_->Height();
  if (sw <= 0 || sh <= 0) return true;
  const int64_t top = bottomUp ? H - int64_t{sy} - sh : sy;
  const int64_t x0 = std::max<int64_t>(sx, 0), x1 = std::min<int64_t>(int64_t{sx} + sw, W);
  const int64_t y0 = std::max<int64_t>(top, 0), y1 = std::min<int64_t>(top + sh, H);
  if (x0 >= x1 || y0 >= y1) return true;

  // The visible part of the source keeps its share of the destination.
  const TPoint a = Map(dx, dy), b = Map(dx + dw, dy + dh);
  const double kx = double(b.X - a.X) / sw, ky = double(b.Y - a.Y) / sh;
  const double ex0 = a.X + (x0 - sx) * kx, ex1 = a.X + (x1 - sx) * kx;
  const double ey0 = a.Y + (y0 - top) * ky, ey1 = a.Y + (y1 - top) * ky;
  const bool flipX = ex1 < ex0, flipY = ey1 < ey0;
  const TRect dest{static_cast<int32_t>(std::lround(std::min(ex0, ex1))), static_cast<int32_t>(std::lround(std::min(ey0, ey1))),
                   static_cast<int32_t>(std::lround(std::max(ex0, ex1))), static_cast<int32_t>(std::lround(std::max(ey0, ey1)))};
  if (dest.IsEmpty()) return true;

  const int cw = static_cast<int>(x1 - x0), ch = static_cast<int>(y1 - y0);
  TBitmap& out = *dibOut_;
  out.SetPixelFormat(pf24bit);
  out.SetSize(cw, ch);
  const bool mono = dib_->PixelFormat() == ibf1Bit;
  for (int y = 0; y < ch; ++y) {
    const int srcRow = static_cast<int>(y0) + (flipY ? ch - 1 - y : y);
    const uint8_t* in = dib_->ScanLine(srcRow);
    uint8_t* o = out.ScanLine(y);
    for (int x = 0; x < cw; ++x) {
      const int sxp = static_cast<int>(x0) + (flipX ? cw - 1 - x : x);
      if (mono) {
        const uint8_t v = (in[sxp >> 3] >> (7 - (sxp & 7))) & 1 ? 255 : 0;
        o[3 * x] = o[3 * x + 1] = o[3 * x + 2] = v;
      } else {
        std::memcpy(o + 3 * x, in + 3 * size_t(sxp), 3);
      }
    }
  }
  ApplyClip();
  canvas_.SetCopyMode(cmSrcCopy);
  canvas_.CopyRect(dest, out, TRect{0, 0, cw, ch});
  return true;
}
