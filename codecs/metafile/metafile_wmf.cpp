// Windows metafile records (16-bit coordinates; parameters stored in reverse order).
#include <string>
#include <vector>

#include "codecs/metafile/metafile_dc.h"
#include "codecs/metafile/metafile_frame.h"
#include "codecs/metafile/metafile_play.h"
#include "codecs/metafile/metafile_record.h"
#include "io/codec_types.h"

namespace {

enum : uint16_t {
  kEof = 0x0000, kSaveDC = 0x001E, kSetBkMode = 0x0102, kSetMapMode = 0x0103, kSetPolyFillMode = 0x0106,
  kRestoreDC = 0x0127, kSelectObject = 0x012D, kSetTextAlign = 0x012E, kDeleteObject = 0x01F0,
  kSetBkColor = 0x0201, kSetTextColor = 0x0209, kSetWindowOrg = 0x020B, kSetWindowExt = 0x020C,
  kSetViewportOrg = 0x020D, kSetViewportExt = 0x020E, kOffsetWindowOrg = 0x020F, kOffsetViewportOrg = 0x0211,
  kLineTo = 0x0213, kMoveTo = 0x0214, kCreatePen = 0x02FA, kCreateFont = 0x02FB, kCreateBrush = 0x02FC,
  kPolygon = 0x0324, kPolyline = 0x0325, kScaleWindowExt = 0x0410, kScaleViewportExt = 0x0412,
  kIntersectClipRect = 0x0416, kEllipse = 0x0418, kRectangle = 0x041B, kSetPixel = 0x041F, kTextOut = 0x0521,
  kPolyPolygon = 0x0538, kRoundRect = 0x061C, kPatBlt = 0x061D, kArc = 0x0817, kPie = 0x081A, kChord = 0x0830,
  kDibBitBlt = 0x0940, kExtTextOut = 0x0A32, kDibStretchBlt = 0x0B41, kStretchDib = 0x0F43,
  // Records that create an object we do not draw with still take a slot in the table.
  kCreatePalette = 0x00F7, kCreatePatternBrush = 0x01F9, kDibCreatePatternBrush = 0x0142, kCreateRegion = 0x06FF,
};

class TWmfPlayer {
 public:
  TWmfPlayer(TMetafileDC& dc) : dc_(dc) {}
  // False when the record's fields or counts run past its size.
  bool Play(uint16_t fn, const TMfRecord& r);

 private:
  bool Points(const TMfRecord& r, size_t at, uint32_t count);
  bool Text(const TMfRecord& r);
  bool ExtText(const TMfRecord& r);
  bool Dib(uint16_t fn, const TMfRecord& r);

  TMetafileDC& dc_;
  std::string text_;
};

bool TWmfPlayer::Points(const TMfRecord& r, size_t at, uint32_t count) {
  if (!r.Has(at, uint64_t{count} * 4)) return false;
  TPoint* p = dc_.Points(count);
  for (uint32_t i = 0; i < count; ++i) p[i] = TPoint{r.I16(at + 4 * i), r.I16(at + 4 * i + 2)};
  return true;
}

bool TWmfPlayer::Text(const TMfRecord& r) {
  const uint16_t n = r.U16(6);
  const size_t padded = (size_t{n} + 1) & ~size_t{1};
  if (!r.Has(8, padded + 4)) return false;
  text_.clear();
  AppendLatin1(r.Data() + 8, n, text_);
  dc_.TextOut(r.I16(8 + padded + 2), r.I16(8 + padded), text_, 0, nullptr);
  return true;
}

bool TWmfPlayer::ExtText(const TMfRecord& r) {
  const double y = r.I16(6), x = r.I16(8);
  const uint16_t n = r.U16(10), options = r.U16(12);
  size_t at = 14;
  double rect[4];
  const bool hasRect = (options & (kEtoOpaque | kEtoClipped)) != 0;
  if (hasRect) {
    for (int i = 0; i < 4; ++i) rect[i] = r.I16(at + 2 * i);
    at += 8;
  }
  if (!r.Ok() || !r.Has(at, n)) return false;
  text_.clear();
  AppendLatin1(r.Data() + at, n, text_);
  dc_.TextOut(x, y, text_, options, hasRect ? rect : nullptr);
  return true;
}

bool TWmfPlayer::Dib(uint16_t fn, const TMfRecord& r) {
  const uint32_t rop = r.U32(6);
  size_t at = 10;
  if (fn == kStretchDib) at += 2;  // colour usage
  int sh, sw, sy, sx;
  if (fn == kDibBitBlt) {
    sy = r.I16(at);
    sx = r.I16(at + 2);
    at += 4;
    sh = sw = 0;
  } else {
    sh = r.I16(at);
    sw = r.I16(at + 2);
    sy = r.I16(at + 4);
    sx = r.I16(at + 6);
    at += 8;
  }
  const double dh = r.I16(at), dw = r.I16(at + 2), dy = r.I16(at + 4), dx = r.I16(at + 6);
  at += 8;
  if (fn == kDibBitBlt) {
    sw = static_cast<int>(dw);
    sh = static_cast<int>(dh);
  }
  if (!r.Ok()) return false;
  if (r.Size() <= at) return true;  // a blit without a bitmap: nothing to copy
  if (fn == kStretchDib && r.U16(10) != 0) return true;  // palette-index colours: not shown
  return dc_.StretchDib(r.Data() + at, r.Size() - at, nullptr, 0, dx, dy, dw, dh, sx, sy, sw, sh, rop);
}

bool TWmfPlayer::Play(uint16_t fn, const TMfRecord& r) {
  switch (fn) {
    case kSaveDC: dc_.SaveDC(); break;
    case kRestoreDC: dc_.RestoreDC(r.I16(6)); break;
    case kSetBkMode: dc_.SetBkMode(r.U16(6)); break;
    case kSetMapMode: dc_.SetMapMode(r.U16(6)); break;
    case kSetPolyFillMode: dc_.SetPolyFillMode(r.U16(6)); break;
    case kSetTextAlign: dc_.SetTextAlign(r.U16(6)); break;
    case kSetBkColor: dc_.SetBkColor(r.U32(6)); break;
    case kSetTextColor: dc_.SetTextColor(r.U32(6)); break;
    case kSetWindowOrg: dc_.SetWindowOrg(r.I16(8), r.I16(6)); break;
    case kSetWindowExt: dc_.SetWindowExt(r.I16(8), r.I16(6)); break;
    case kSetViewportOrg: dc_.SetViewportOrg(r.I16(8), r.I16(6)); break;
    case kSetViewportExt: dc_.SetViewportExt(r.I16(8), r.I16(6)); break;
    case kOffsetWindowOrg: dc_.OffsetWindowOrg(r.I16(8), r.I16(6)); break;
    case kOffsetViewportOrg: dc_.OffsetViewportOrg(r.I16(8), r.I16(6)); break;
    case kScaleWindowExt: dc_.ScaleWindowExt(r.I16(12), r.I16(10), r.I16(8), r.I16(6)); break;
    case kScaleViewportExt: dc_.ScaleViewportExt(r.I16(12), r.I16(10), r.I16(8), r.I16(6)); break;
    case kIntersectClipRect: dc_.IntersectClip(r.I16(12), r.I16(10), r.I16(8), r.I16(6)); break;
    case kSelectObject: dc_.SelectObject(r.U16(6)); break;
    case kDeleteObject: dc_.DeleteObject(r.U16(6)); break;
    case kCreatePen: {
      TMfObject o;
      o.Kind = okPen;
      o.Pen = TMfPen{r.U16(6), double(r.I16(8)), r.U32(12)};
      if (r.Ok()) dc_.AddObject(o);
      break;
    }
    case kCreateBrush: {
      TMfObject o;
      o.Kind = okBrush;
      o.Brush = TMfBrush{r.U16(6), r.U32(8), r.U16(12)};
      if (r.Ok()) dc_.AddObject(o);
      break;
    }
    case kCreateFont: {
      TMfObject o;
      o.Kind = okFont;
      o.Font.Height = r.I16(6);
      o.Font.Weight = r.I16(14);
      o.Font.Italic = r.U8(16) != 0;
      o.Font.Underline = r.U8(17) != 0;
      o.Font.StrikeOut = r.U8(18) != 0;
      // The face name is optional and ends at its zero byte or the record's end.
      for (size_t i = 0; i < 32 && 24 + i < r.Size(); ++i) {
        const uint8_t c = r.Data()[24 + i];
        if (c == 0) break;
        o.Font.Face[i] = static_cast<char>(c < 0x80 ? c : '?');
      }
      if (r.Ok()) dc_.AddObject(o);
      break;
    }
    case kDibCreatePatternBrush:
    case kCreatePatternBrush: {
      TMfObject o;
      o.Kind = okBrush;
      o.Brush.Style = 3;
      dc_.AddObject(o);
      break;
    }
    case kCreatePalette:
    case kCreateRegion: {
      TMfObject o;
      o.Kind = okOther;
      dc_.AddObject(o);
      break;
    }
    case kMoveTo: dc_.MoveTo(r.I16(8), r.I16(6)); break;
    case kLineTo:
      if (!r.Has(6, 4)) return false;
      dc_.LineTo(r.I16(8), r.I16(6));
      break;
    case kPolygon:
    case kPolyline: {
      const uint16_t n = r.U16(6);
      if (!r.Ok() || !Points(r, 8, n)) return false;
      if (fn == kPolygon) {
        dc_.Polygon(n);
      } else {
        dc_.Polyline(n);
      }
      break;
    }
    case kPolyPolygon: {
      const uint16_t polys = r.U16(6);
      if (!r.Ok() || !r.Has(8, uint64_t{polys} * 2)) return false;
      std::vector<int>& counts = dc_.Counts();
      counts.resize(polys);
      uint64_t total = 0;
      for (uint16_t i = 0; i < polys; ++i) total += counts[i] = r.U16(8 + 2 * i);
      if (!r.Has(8 + size_t{polys} * 2, total * 4)) return false;
      if (!Points(r, 8 + size_t{polys} * 2, static_cast<uint32_t>(total))) return false;
      dc_.PolyPolygon(polys);
      break;
    }
    case kRectangle:
    case kEllipse: {
      const double b = r.I16(6), rt = r.I16(8), t = r.I16(10), l = r.I16(12);
      if (!r.Ok()) return false;
      if (fn == kRectangle) {
        dc_.Rectangle(l, t, rt, b);
      } else {
        dc_.Ellipse(l, t, rt, b);
      }
      break;
    }
    case kRoundRect: {
      const double h = r.I16(6), w = r.I16(8), b = r.I16(10), rt = r.I16(12), t = r.I16(14), l = r.I16(16);
      if (!r.Ok()) return false;
      dc_.RoundRect(l, t, rt, b, w, h);
      break;
    }
    case kArc:
    case kPie:
    case kChord: {
      const double ye = r.I16(6), xe = r.I16(8), ys = r.I16(10), xs = r.I16(12);
      const double b = r.I16(14), rt = r.I16(16), t = r.I16(18), l = r.I16(20);
      if (!r.Ok()) return false;
      dc_.Arc(fn == kArc ? 0 : fn == kPie ? 1 : 2, l, t, rt, b, xs, ys, xe, ye);
      break;
    }
    case kSetPixel: {
      const uint32_t c = r.U32(6);
      const double y = r.I16(10), x = r.I16(12);
      if (!r.Ok()) return false;
      dc_.SetPixel(x, y, c);
      break;
    }
    case kPatBlt: {
      const uint32_t rop = r.U32(6);
      const double h = r.I16(10), w = r.I16(12), y = r.I16(14), x = r.I16(16);
      if (!r.Ok()) return false;
      dc_.PatBlt(x, y, w, h, rop);
      break;
    }
    case kTextOut: return Text(r);
    case kExtTextOut: return ExtText(r);
    case kDibBitBlt:
    case kDibStretchBlt:
    case kStretchDib: return Dib(fn, r);
    default: break;  // records this player does not draw
  }
  return r.Ok();
}

}  // namespace

void PlayWmf(const uint8_t* data, size_t size, const TMetafileFrame& frame, TMetafileDC& dc, TProgressRec& progress) {
  TWmfPlayer player(dc);
  TPlayProgress report(progress, size);
  size_t pos = frame.FirstRecord;
  while (pos < size) {
    if (size - pos < 6) return SetAborting(progress, "metafile record cut short");
    const TMfRecord head(data + pos, size - pos);
    const uint64_t bytes = uint64_t{head.U32(0)} * 2;
    const uint16_t fn = head.U16(4);
    if (bytes < 6) return SetAborting(progress, "metafile record with a bad size");
    if (bytes > size - pos) return SetAborting(progress, "metafile record runs past the end");
    if (fn == kEof) return;
    if (!player.Play(fn, TMfRecord(data + pos, static_cast<size_t>(bytes))))
      return SetAborting(progress, "metafile record shorter than its fields");
    pos += static_cast<size_t>(bytes);
    report.At(pos);
    if (Aborted(progress)) return;
  }
}
