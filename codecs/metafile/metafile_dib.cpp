// Bitmaps inside metafile records: the DIB is framed as a BMP file and read by the BMP codec,
// so every header field, the colour table and the size of the pixel data are checked once,
// in one place; then it is drawn under its raster operation.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "codecs/bmp/bmp_codec.h"
#include "codecs/metafile/metafile_dc.h"
#include "image/ie_bitmap.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/stream.h"

namespace {

constexpr size_t kFileHeader = 14;

void Put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t Get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// The raster operations with a source; the rest are pattern operations or left as copies.
bool SourceRop(uint32_t rop, TVRop& out) {
  switch (rop) {
    case 0x00CC0020: out = vrSrcCopy; return true;
    case 0x00EE0086: out = vrSrcPaint; return true;
    case 0x008800C6: out = vrSrcAnd; return true;
    case 0x00660046: out = vrSrcInvert; return true;
    case 0x00440328: out = vrSrcErase; return true;
    case 0x00330008: out = vrNotSrcCopy; return true;
    case 0x001100A6: out = vrNotSrcErase; return true;
    case 0x00BB0226: out = vrMergePaint; return true;
    case 0x00AA0029: out = vrNoOp; return true;
    case 0x00C000CA: out = vrSrcCopy; return true;  // MERGECOPY: source and pattern, shown as the source
    default: return false;
  }
}

}  // namespace

// The DIB into image_'s layout: 32-bit pixels, top row first. The colour table of a
// palette-index DIB refers to a palette the player does not keep: such pixels come out grey.
void TMetafileDC::Decode(const TMfDib& d, TVImage& out, bool& ok) {
  ok = false;
  if (d.InfoBytes < 12 || d.InfoBytes > UINT32_MAX / 2 || d.BitsBytes > UINT32_MAX / 2) return;
  const size_t total = kFileHeader + d.InfoBytes + d.BitsBytes;
  dibFile_.resize(total);
  uint8_t* f = dibFile_.data();
  f[0] = 'B';
  f[1] = 'M';
  Put32(f + 2, static_cast<uint32_t>(total));
  Put32(f + 6, 0);
  // A packed DIB (no separate bits) has its pixels right after the colour table: offset 0
  // lets the reader find them.
  Put32(f + 10, d.Bits != nullptr ? static_cast<uint32_t>(kFileHeader + d.InfoBytes) : 0);
  std::memcpy(f + kFileHeader, d.Info, d.InfoBytes);
  if (d.BitsBytes > 0) std::memcpy(f + kFileHeader + d.InfoBytes, d.Bits, d.BitsBytes);

  if (!dib_) {
    dib_ = std::make_unique<TIEBitmap>();
    dib_->SetStorage(ibsMemory);
    dibParams_ = std::make_unique<TIOParamsVals>(nullptr);
  }
  TMemoryViewStream stream(f, total);
  TProgressRec rec;  // no flag of its own: a failure leaves its reason
  ReadBMP(stream, *dib_, static_cast<int64_t>(total), false, rec, *dibParams_);
  if (Aborted(rec) || !dib_->HasStorage()) return;
  const int w = dib_->Width(), h = dib_->Height();
  out.Width = w;
  out.Height = h;
  out.HasAlpha = false;
  out.Pixels.resize(size_t(w) * size_t(h));
  budget_ -= double(w) * h;
  const bool mono = dib_->PixelFormat() == ibf1Bit;
  uint32_t two[2] = {0, 0xFFFFFF};
  if (mono && dibParams_->ColorMap.size() >= 2)
    for (int i = 0; i < 2; ++i)
      two[i] = uint32_t{dibParams_->ColorMap[size_t(i)].r} << 16 | uint32_t{dibParams_->ColorMap[size_t(i)].g} << 8 |
               dibParams_->ColorMap[size_t(i)].b;
  for (int y = 0; y < h; ++y) {
    const uint8_t* in = dib_->ScanLine(y);
    uint32_t* o = out.Pixels.data() + size_t(y) * size_t(w);
    if (mono) {
      for (int x = 0; x < w; ++x) o[x] = 0xFF000000u | two[(in[x >> 3] >> (7 - (x & 7))) & 1];
    } else if (d.PaletteIndices) {
      for (int x = 0; x < w; ++x) o[x] = 0xFF808080u;
    } else {
      for (int x = 0; x < w; ++x, in += 3) o[x] = 0xFF000000u | uint32_t{in[2]} << 16 | uint32_t{in[1]} << 8 | in[0];
    }
  }
  ok = true;
}

std::shared_ptr<const TVImage> TMetafileDC::PatternImage(const TMfDib& dib) {
  auto img = std::make_shared<TVImage>();
  bool ok = false;
  Decode(dib, *img, ok);
  if (!ok || img->Width <= 0 || img->Height <= 0) return nullptr;
  return img;
}

void TMetafileDC::PatBlt(double x, double y, double w, double h, uint32_t rop) {
  if (inPath_ || Exhausted()) return;
  double x0, y0, x1, y1;
  MapPoint(x, y, x0, y0);
  MapPoint(x + w, y + h, x1, y1);
  surface_.SetClip(s_.clip);
  SpendArea(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
  TVBrush brush = DeviceBrush();
  switch (rop) {
    case 0x00F00021:  // PATCOPY
      surface_.FillRect(x0, y0, x1, y1, brush, TVectorSurface::poCopy);
      break;
    case 0x005A0049:  // PATINVERT
      surface_.FillRect(x0, y0, x1, y1, brush, TVectorSurface::poPatInvert);
      break;
    case 0x00550009:  // DSTINVERT
      surface_.FillRect(x0, y0, x1, y1, brush, TVectorSurface::poDstInvert);
      break;
    case 0x00000042:  // BLACKNESS
    case 0x00FF0062:  // WHITENESS
      brush = TVBrush{};
      brush.Color = rop == 0x42 ? 0 : 0xFFFFFF;
      surface_.FillRect(x0, y0, x1, y1, brush, TVectorSurface::poCopy);
      break;
    default: break;
  }
}

bool TMetafileDC::Blit(const TMfDib& dib, const TMfBlit& b) {
  TVRop rop = vrSrcCopy;
  if (dib.Info == nullptr || dib.InfoBytes == 0) {
    // No bitmap: the operation only involves the brush and the destination.
    PatBlt(b.Dx, b.Dy, b.Dw, b.Dh, b.Rop);
    return true;
  }
  if (b.ConstAlpha < 0 && !SourceRop(b.Rop, rop)) {
    // A pattern operation that comes with a bitmap uses only the pattern.
    PatBlt(b.Dx, b.Dy, b.Dw, b.Dh, b.Rop);
    return true;
  }
  bool ok = false;
  Decode(dib, image_, ok);
  if (!ok) return false;
  if (inPath_ || Exhausted() || rop == vrNoOp || b.Sw == 0 || b.Sh == 0) return true;
  if (b.SourceAlpha) {
    // 32-bit premultiplied pixels: their fourth byte is the alpha the BMP reader left out.
    const uint32_t header = Get32(dib.Info);
    const uint8_t* bits = dib.Bits != nullptr ? dib.Bits : dib.Info + std::min<size_t>(header, dib.InfoBytes);
    const size_t bitsBytes = dib.Bits != nullptr ? dib.BitsBytes : dib.InfoBytes - std::min<size_t>(header, dib.InfoBytes);
    const bool bottomUp = dib.InfoBytes >= 12 && header >= 40 && static_cast<int32_t>(Get32(dib.Info + 8)) > 0;
    const size_t w = size_t(image_.Width), h = size_t(image_.Height);
    if (header >= 40 && dib.InfoBytes >= 16 && (dib.Info[14] | (dib.Info[15] << 8)) == 32 && bitsBytes >= w * h * 4) {
      for (size_t y = 0; y < h; ++y) {
        const uint8_t* row = bits + (bottomUp ? h - 1 - y : y) * w * 4;
        uint32_t* o = image_.Pixels.data() + y * w;
        for (size_t x = 0; x < w; ++x) {
          const uint32_t a = row[4 * x + 3];
          auto un = [a](uint32_t c) { return a == 0 ? 0u : std::min<uint32_t>(255, c * 255 / a); };
          o[x] = a << 24 | un(row[4 * x + 2]) << 16 | un(row[4 * x + 1]) << 8 | un(row[4 * x]);
        }
      }
      image_.HasAlpha = true;
    }
  }
  const int sy = b.FromBottom ? image_.Height - b.Sy - b.Sh : b.Sy;
  if (b.TransparentColor >= 0 || b.Mask != nullptr) KeyOut(b, sy);
  double x0, y0, x1, y1, x2, y2;
  MapPoint(b.Dx, b.Dy, x0, y0);
  MapPoint(b.Dx + b.Dw, b.Dy, x1, y1);
  MapPoint(b.Dx, b.Dy + b.Dh, x2, y2);
  surface_.SetClip(s_.clip);
  const double area = std::fabs((x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0));
  budget_ -= std::min(area, double(width_) * height_);
  surface_.DrawImage(image_, b.Sx, sy, b.Sw, b.Sh, x0, y0, x1, y1, x2, y2, rop, b.ConstAlpha < 0 ? 255 : b.ConstAlpha);
  return true;
}

void TMetafileDC::KeyOut(const TMfBlit& b, int top) {
  const size_t w = size_t(image_.Width), h = size_t(image_.Height);
  if (b.TransparentColor >= 0) {
    const uint32_t key = ColorRefToRgb(static_cast<uint32_t>(b.TransparentColor));
    for (uint32_t& p : image_.Pixels) p = (p & 0xFFFFFF) == key ? 0 : p | 0xFF000000u;
    image_.HasAlpha = true;
    return;
  }
  bool ok = false;
  Decode(*b.Mask, mask_, ok);
  if (!ok) return;  // a mask that does not hold up: the source is copied whole
  // Mask pixel of source pixel (x, y): shifted by the mask's origin against the source's.
  const int64_t dx = int64_t{b.MaskX} - b.Sx, dy = int64_t{b.MaskY} - top;
  for (size_t y = 0; y < h; ++y) {
    const int64_t my = int64_t(y) + dy;
    uint32_t* row = image_.Pixels.data() + y * w;
    for (size_t x = 0; x < w; ++x) {
      const int64_t mx = int64_t(x) + dx;
      const bool on = mx >= 0 && my >= 0 && mx < mask_.Width && my < mask_.Height &&
                      (mask_.Pixels[size_t(my) * size_t(mask_.Width) + size_t(mx)] & 0xFFFFFF) != 0;
      row[x] = on ? row[x] | 0xFF000000u : 0;
    }
  }
  image_.HasAlpha = true;
}

void TMetafileDC::FillRects(const std::vector<double>& rects, uint32_t brushIndex) {
  if (inPath_ || Exhausted()) return;
  const TMfBrush keep = s_.brush;
  if (brushIndex != kSelectedBrush) {
    if (brushIndex >= objects_.size() || objects_[brushIndex].Kind != okBrush) return;
    s_.brush = objects_[brushIndex].Brush;
  }
  const TVBrush brush = DeviceBrush();
  s_.brush = keep;
  // Region rectangles are logical here (clip regions are in device units).
  TVPath path, one;
  for (size_t i = 0; i + 3 < rects.size(); i += 4) {
    LogicalRectPath(rects[i], rects[i + 1], rects[i + 2], rects[i + 3], one);
    path.Append(one);
  }
  surface_.SetClip(s_.clip);
  Spend(path, 0, true);
  surface_.FillPath(path, brush, true);
}
