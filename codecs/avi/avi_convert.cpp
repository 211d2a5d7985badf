/*
 * Turns one decoded FFmpeg frame into a TIEBitmap along one of two paths. Bilevel frames go
 * through ToBilevel, which packs bits straight into a 1-bit bitmap. Every other frame goes through
 * libswscale into 24-bit blue, green, red, reduced to fit a box when asked. The scaler lives in
 * *sws between calls, so a run of same-sized frames reuses one context.
 */
#include "codecs/avi/avi_convert.h"

#include <cstring>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "image/ie_bitmap.h"
#include "image/ie_fit.h"

namespace {

bool ToBilevel(const AVFrame& f, TIEBitmap& out) {
  out.Allocate(f.width, f.height, ibf1Bit);
  if (!out.HasStorage()) return false;
  const auto fmt = static_cast<AVPixelFormat>(f.format);
  const auto* pal = fmt == AV_PIX_FMT_PAL8 ? reinterpret_cast<const uint32_t*>(f.data[1]) : nullptr;
  // Packed bytes per row: width 10 gives (10+7)/8 = 2.
  const size_t bytes = static_cast<size_t>((f.width + 7) / 8);
  for (int y = 0; y < f.height; ++y) {
    const uint8_t* s = f.data[0] + static_cast<ptrdiff_t>(y) * f.linesize[0];
    uint8_t* d = out.ScanLine(y);
    // MONOBLACK stores 1 as white, like the bitmap, so rows copy as they are; MONOWHITE stores 1
    // as black and is inverted.
    if (fmt == AV_PIX_FMT_MONOBLACK) {
      std::memcpy(d, s, bytes);
    } else if (fmt == AV_PIX_FMT_MONOWHITE) {
      for (size_t i = 0; i < bytes; ++i) d[i] = static_cast<uint8_t>(~s[i]);
    } else {
      // A palette index per pixel: white where the entry is light.
      std::memset(d, 0, static_cast<size_t>(out.RowLen()));
      // The memset above clears the row because light pixels only OR their bit in.
      for (int x = 0; x < f.width; ++x) {
        const uint32_t c = pal[s[x]];
        // Luminance in hundredths with weights 30, 59, 11 on the entry's red, green and blue
        // bytes: grey 128,128,128 gives 12800 and turns white, grey 127 gives 12700 and stays
        // black.
        const int lum = static_cast<int>(((c >> 16) & 255) * 30 + ((c >> 8) & 255) * 59 + (c & 255) * 11);
        if (lum >= 128 * 100) d[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      }
    }
  }
  return true;
}

}  // namespace

bool IEAviFrameToBitmap(const AVFrame& f, int bitCount, TIEBitmap& out, SwsContext** sws, int fitW, int fitH) {
  const auto fmt = static_cast<AVPixelFormat>(f.format);
  if (fmt == AV_PIX_FMT_MONOBLACK || fmt == AV_PIX_FMT_MONOWHITE || (bitCount == 1 && fmt == AV_PIX_FMT_PAL8))
    return ToBilevel(f, out);
  int w = f.width, h = f.height;
  // Only a positive box that the frame exceeds reduces it; IEFitInto picks the reduced w and h.
  if (fitW > 0 && fitH > 0 && (w > fitW || h > fitH)) IEFitInto(f.width, f.height, fitW, fitH, w, h);
  out.Allocate(w, h, ibf24RGB);
  if (!out.HasStorage()) return false;
  // Point sampling when the size is unchanged, so only the pixel format is converted; area
  // averaging when reducing.
  const int flags = w == f.width && h == f.height ? SWS_POINT : SWS_AREA;
  *sws = sws_getCachedContext(*sws, f.width, f.height, fmt, w, h, AV_PIX_FMT_BGR24, flags, nullptr, nullptr, nullptr);
  if (*sws == nullptr) return false;
  const int rowBytes = w * 3;
  // Temporary rows are rounded up to 64 bytes: width 100 gives 300, stored in 320.
  const int stride = (rowBytes + 63) & ~63;
  bool ok = true;
  // When rows lie one after another in memory, the scaler writes into the bitmap directly with
  // RowLen as its line step. A one-row bitmap cannot show this and takes the copy path.
  if (out.Storage() == ibsMemory && out.Height() > 1 && out.ScanLine(1) == out.ScanLine(0) + out.RowLen()) {
    uint8_t* dst[4] = {out.ScanLine(0), nullptr, nullptr, nullptr};
    const int lines[4] = {out.RowLen(), 0, 0, 0};
    // sws_scale answers how many output rows it wrote, so anything short of h is a failure.
    ok = sws_scale(*sws, f.data, f.linesize, 0, f.height, dst, lines) == h;
  } else {
    // Mapped-file storage keeps one row view at a time: convert whole, then copy row by row.
    uint8_t* full = static_cast<uint8_t*>(av_malloc(static_cast<size_t>(stride) * static_cast<size_t>(h)));
    if (full == nullptr) {
      ok = false;
    } else {
      uint8_t* dst[4] = {full, nullptr, nullptr, nullptr};
      const int lines[4] = {stride, 0, 0, 0};
      ok = sws_scale(*sws, f.data, f.linesize, 0, f.height, dst, lines) == h;
      // Only w*3 bytes per row are copied; the stride padding stays behind.
      for (int y = 0; ok && y < h; ++y)
        std::memcpy(out.ScanLine(y), full + static_cast<size_t>(y) * static_cast<size_t>(stride),
                    static_cast<size_t>(rowBytes));
      av_free(full);
    }
  }
  return ok;
}
