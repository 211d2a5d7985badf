// Enhanced metafile records that carry bitmaps: blits, DIB copies, alpha blends and
// pattern brushes.
#include <cstdint>

#include "codecs/metafile/metafile_dc.h"
#include "codecs/metafile/metafile_emf_player.h"

namespace emf {

bool TPlayer::DibAt(const TMfRecord& r, size_t offBmi, size_t offBits, TMfDib& out, uint32_t usage) {
  const uint32_t oi = r.U32(offBmi), ci = r.U32(offBmi + 4), ob = r.U32(offBits), cb = r.U32(offBits + 4);
  if (!r.Ok()) return false;
  out = TMfDib{};
  if (ci == 0) return true;  // no bitmap
  if (!r.Has(oi, ci) || !r.Has(ob, cb)) return false;
  out.Info = r.Data() + oi;
  out.InfoBytes = ci;
  out.Bits = r.Data() + ob;
  out.BitsBytes = cb;
  out.PaletteIndices = usage == 1;
  return true;
}

const int32_t* TPlayer::Fields(const TMfRecord& r, size_t at, int count) {
  for (int i = 0; i < count && i < 8; ++i) fields_[i] = r.I32(at + 4 * size_t(i));
  return fields_;
}

bool TPlayer::Bitmap(uint32_t type, const TMfRecord& r, bool& handled) {
  handled = true;
  TMfDib dib;
  TMfBlit b;
  switch (type) {
    case kBitBlt:
    case kStretchBlt:
    case kMaskBlt:
    case kAlphaBlend:
    case kTransparentBlt: {
      // Destination x, y, width, height; the operation; the source's corner.
      const int32_t* f = Fields(r, 24, 7);
      b.Dx = f[0], b.Dy = f[1], b.Dw = f[2], b.Dh = f[3];
      b.Rop = static_cast<uint32_t>(f[4]);
      b.Sx = f[5], b.Sy = f[6];
      const uint32_t usage = r.U32(80);
      if (!r.Ok() || !DibAt(r, 84, 92, dib, usage)) return false;
      if (type == kBitBlt || type == kMaskBlt) {
        b.Sw = static_cast<int>(b.Dw);
        b.Sh = static_cast<int>(b.Dh);
      } else if (dib.Info != nullptr) {
        b.Sw = r.I32(100);
        b.Sh = r.I32(104);
      }
      TMfDib mask;
      if (type == kMaskBlt) {
        // MAKEROP4(foreground, background): a copy where the mask is set and the destination
        // kept elsewhere is what masks are used for; other pairs draw the foreground whole.
        const uint32_t back = b.Rop >> 24;
        b.Rop &= 0x00FFFFFF;
        b.MaskX = r.I32(100);
        b.MaskY = r.I32(104);
        if (!r.Ok() || !DibAt(r, 112, 120, mask, r.U32(108))) return false;
        if (back == 0xAA && b.Rop == 0x00CC0020 && mask.Info != nullptr) b.Mask = &mask;
      }
      if (type == kAlphaBlend) {
        b.ConstAlpha = r.U8(42);
        b.SourceAlpha = (r.U8(43) & 1) != 0;
        b.Rop = 0x00CC0020;
      }
      if (type == kTransparentBlt) {
        b.TransparentColor = r.U32(40);
        b.Rop = 0x00CC0020;
      }
      if (!r.Ok()) return false;
      return dc_.Blit(dib, b);
    }
    case kStretchDiBits:
    case kSetDiBitsToDevice: {
      const bool stretch = type == kStretchDiBits;
      // Destination corner, then the source rectangle.
      const int32_t* f = Fields(r, 24, 6);
      b.Dx = f[0], b.Dy = f[1];
      b.Sx = f[2], b.Sy = f[3], b.Sw = f[4], b.Sh = f[5];
      const uint32_t usage = r.U32(64);
      b.Rop = stretch ? r.U32(68) : 0x00CC0020;
      b.Dw = stretch ? r.I32(72) : b.Sw;
      b.Dh = stretch ? r.I32(76) : b.Sh;
      b.FromBottom = true;
      if (!r.Ok() || !DibAt(r, 48, 56, dib, usage)) return false;
      if (dib.Info == nullptr) return true;  // nothing to copy
      return dc_.Blit(dib, b);
    }
    case kCreateMonoBrush:
    case kCreateDibPatternBrush: {
      const uint32_t index = r.U32(8), usage = r.U32(12);
      if (!r.Ok() || !DibAt(r, 16, 24, dib, usage)) return false;
      TMfObject o;
      o.Kind = okBrush;
      o.Brush.Style = kBsDibPattern;
      if (dib.Info != nullptr) {
        o.Brush.Pattern = dc_.PatternImage(dib);
        if (!o.Brush.Pattern) return false;  // a bitmap whose headers do not hold up
      }
      dc_.PutObject(index, o);
      return true;
    }
    default: handled = false; return true;
  }
}

}  // namespace emf
