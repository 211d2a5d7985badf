// Enhanced metafile records (32-bit coordinates, or 16-bit in the "16" variants).
#include <cstdint>
#include <string>
#include <vector>

#include "codecs/metafile/metafile_dc.h"
#include "codecs/metafile/metafile_frame.h"
#include "codecs/metafile/metafile_play.h"
#include "codecs/metafile/metafile_record.h"
#include "io/codec_types.h"

namespace {

enum : uint32_t {
  kHeader = 1, kPolygon = 3, kPolyline = 4, kPolylineTo = 6, kPolyPolygon = 8, kSetWindowExt = 9,
  kSetWindowOrg = 10, kSetViewportExt = 11, kSetViewportOrg = 12, kEof = 14, kSetPixel = 15, kSetMapMode = 17,
  kSetBkMode = 18, kSetPolyFillMode = 19, kSetTextAlign = 22, kSetTextColor = 24, kSetBkColor = 25,
  kMoveTo = 27, kIntersectClipRect = 30, kScaleViewportExt = 31, kScaleWindowExt = 32, kSaveDC = 33,
  kRestoreDC = 34, kSelectObject = 37, kCreatePen = 38, kCreateBrush = 39, kDeleteObject = 40, kEllipse = 42,
  kRectangle = 43, kRoundRect = 44, kArc = 45, kChord = 46, kPie = 47, kLineTo = 54, kStretchDiBits = 81,
  kCreateFont = 82, kExtTextOutA = 83, kExtTextOutW = 84, kPolygon16 = 86, kPolyline16 = 87,
  kPolylineTo16 = 89, kPolyPolygon16 = 91, kExtCreatePen = 95,
};

constexpr uint32_t kStockFlag = 0x80000000u;

class TEmfPlayer {
 public:
  explicit TEmfPlayer(TMetafileDC& dc) : dc_(dc) {}
  bool Play(uint32_t type, const TMfRecord& r);

 private:
  // Points after the bounds: 32-bit pairs, or 16-bit ones when small.
  bool Points(const TMfRecord& r, size_t at, uint32_t count, bool small);
  bool Poly(uint32_t type, const TMfRecord& r, bool small);
  bool PolyPoly(const TMfRecord& r, bool small);
  bool Text(const TMfRecord& r, bool wide);
  bool Dib(const TMfRecord& r);
  void Select(uint32_t index) {
    if (index & kStockFlag) {
      dc_.SelectStockObject(index & ~kStockFlag);
    } else {
      dc_.SelectObject(index);
    }
  }

  TMetafileDC& dc_;
  std::string text_;
};

bool TEmfPlayer::Points(const TMfRecord& r, size_t at, uint32_t count, bool small) {
  const uint64_t each = small ? 4 : 8;
  if (!r.Has(at, count * each)) return false;
  TPoint* p = dc_.Points(count);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t o = at + i * each;
    p[i] = small ? TPoint{r.I16(o), r.I16(o + 2)} : TPoint{r.I32(o), r.I32(o + 4)};
  }
  return true;
}

bool TEmfPlayer::Poly(uint32_t type, const TMfRecord& r, bool small) {
  const uint32_t n = r.U32(24);
  if (!r.Ok() || !Points(r, 28, n, small)) return false;
  const int count = static_cast<int>(n);
  switch (type) {
    case kPolygon:
    case kPolygon16: dc_.Polygon(count); break;
    case kPolyline:
    case kPolyline16: dc_.Polyline(count); break;
    default: dc_.PolylineTo(count); break;
  }
  return true;
}

bool TEmfPlayer::PolyPoly(const TMfRecord& r, bool small) {
  const uint32_t polys = r.U32(24), total = r.U32(28);
  if (!r.Ok() || !r.Has(32, uint64_t{polys} * 4)) return false;
  std::vector<int>& counts = dc_.Counts();
  counts.resize(polys);
  uint64_t sum = 0;
  for (uint32_t i = 0; i < polys; ++i) {
    const uint32_t c = r.U32(32 + size_t{i} * 4);
    counts[i] = static_cast<int>(c > total ? total : c);
    sum += c;
  }
  if (sum != total) return false;
  if (!Points(r, 32 + size_t{polys} * 4, total, small)) return false;
  dc_.PolyPolygon(static_cast<int>(polys));
  return true;
}

bool TEmfPlayer::Text(const TMfRecord& r, bool wide) {
  const double x = r.I32(36), y = r.I32(40);
  const uint32_t n = r.U32(44), off = r.U32(48), options = r.U32(52);
  double rect[4] = {double(r.I32(56)), double(r.I32(60)), double(r.I32(64)), double(r.I32(68))};
  if (!r.Ok() || !r.Has(off, uint64_t{n} * (wide ? 2 : 1))) return false;
  text_.clear();
  if (wide) {
    AppendUtf16(r.Data() + off, n, text_);
  } else {
    AppendLatin1(r.Data() + off, n, text_);
  }
  dc_.TextOut(x, y, text_, options, rect);
  return true;
}

bool TEmfPlayer::Dib(const TMfRecord& r) {
  const double dx = r.I32(24), dy = r.I32(28);
  const int sx = r.I32(32), sy = r.I32(36), sw = r.I32(40), sh = r.I32(44);
  const uint32_t offBmi = r.U32(48), cbBmi = r.U32(52), offBits = r.U32(56), cbBits = r.U32(60);
  const uint32_t usage = r.U32(64), rop = r.U32(68);
  const double dw = r.I32(72), dh = r.I32(76);
  if (!r.Ok() || !r.Has(offBmi, cbBmi) || !r.Has(offBits, cbBits)) return false;
  if (cbBmi == 0) return true;  // a raster operation without a bitmap
  if (usage != 0) return true;  // palette-index colours: not shown
  return dc_.StretchDib(r.Data() + offBmi, cbBmi, r.Data() + offBits, cbBits, dx, dy, dw, dh, sx, sy, sw, sh, rop);
}

bool TEmfPlayer::Play(uint32_t type, const TMfRecord& r) {
  switch (type) {
    case kSetWindowExt: dc_.SetWindowExt(r.I32(8), r.I32(12)); break;
    case kSetWindowOrg: dc_.SetWindowOrg(r.I32(8), r.I32(12)); break;
    case kSetViewportExt: dc_.SetViewportExt(r.I32(8), r.I32(12)); break;
    case kSetViewportOrg: dc_.SetViewportOrg(r.I32(8), r.I32(12)); break;
    case kScaleViewportExt: dc_.ScaleViewportExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20)); break;
    case kScaleWindowExt: dc_.ScaleWindowExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20)); break;
    case kSetMapMode: dc_.SetMapMode(r.I32(8)); break;
    case kSetBkMode: dc_.SetBkMode(r.I32(8)); break;
    case kSetPolyFillMode: dc_.SetPolyFillMode(r.I32(8)); break;
    case kSetTextAlign: dc_.SetTextAlign(r.U32(8)); break;
    case kSetTextColor: dc_.SetTextColor(r.U32(8)); break;
    case kSetBkColor: dc_.SetBkColor(r.U32(8)); break;
    case kIntersectClipRect: dc_.IntersectClip(r.I32(8), r.I32(12), r.I32(16), r.I32(20)); break;
    case kSaveDC: dc_.SaveDC(); break;
    case kRestoreDC: dc_.RestoreDC(r.I32(8)); break;
    case kMoveTo: dc_.MoveTo(r.I32(8), r.I32(12)); break;
    case kLineTo:
      if (!r.Has(8, 8)) return false;
      dc_.LineTo(r.I32(8), r.I32(12));
      break;
    case kSetPixel: {
      const double x = r.I32(8), y = r.I32(12);
      const uint32_t c = r.U32(16);
      if (!r.Ok()) return false;
      dc_.SetPixel(x, y, c);
      break;
    }
    case kSelectObject: Select(r.U32(8)); break;
    case kDeleteObject: dc_.DeleteObject(r.U32(8)); break;
    case kCreatePen: {
      TMfObject o;
      o.Kind = okPen;
      o.Pen = TMfPen{static_cast<int>(r.U32(12) & 0xFF), double(r.I32(16)), r.U32(24)};
      if (r.Ok()) dc_.PutObject(r.U32(8), o);
      break;
    }
    case kExtCreatePen: {
      TMfObject o;
      o.Kind = okPen;
      o.Pen = TMfPen{static_cast<int>(r.U32(28) & 0xFF), double(r.U32(32) > INT32_MAX ? 0 : r.U32(32)), r.U32(40)};
      // A pen painted with a null brush draws nothing.
      if (r.U32(36) == 1) o.Pen.Style = 5;
      if (r.Ok()) dc_.PutObject(r.U32(8), o);
      break;
    }
    case kCreateBrush: {
      TMfObject o;
      o.Kind = okBrush;
      o.Brush = TMfBrush{static_cast<int>(r.U32(12)), r.U32(16), static_cast<int>(r.U32(20))};
      if (r.Ok()) dc_.PutObject(r.U32(8), o);
      break;
    }
    case kCreateFont: {
      TMfObject o;
      o.Kind = okFont;
      o.Font.Height = r.I32(12);
      o.Font.Weight = r.I32(28);
      o.Font.Italic = r.U8(32) != 0;
      o.Font.Underline = r.U8(33) != 0;
      o.Font.StrikeOut = r.U8(34) != 0;
      if (!r.Ok() || !r.Has(40, 64)) return false;
      for (size_t i = 0; i < 32; ++i) {
        const uint16_t c = r.U16(40 + 2 * i);
        if (c == 0) break;
        o.Font.Face[i] = static_cast<char>(c < 0x80 ? c : '?');
      }
      dc_.PutObject(r.U32(8), o);
      break;
    }
    case kRectangle:
    case kEllipse: {
      const double l = r.I32(8), t = r.I32(12), rt = r.I32(16), b = r.I32(20);
      if (!r.Ok()) return false;
      // Bounds in an EMF include the right and bottom edges.
      if (type == kRectangle) {
        dc_.Rectangle(l, t, rt, b);
      } else {
        dc_.Ellipse(l, t, rt, b);
      }
      break;
    }
    case kRoundRect: {
      const double l = r.I32(8), t = r.I32(12), rt = r.I32(16), b = r.I32(20), w = r.I32(24), h = r.I32(28);
      if (!r.Ok()) return false;
      dc_.RoundRect(l, t, rt, b, w, h);
      break;
    }
    case kArc:
    case kChord:
    case kPie: {
      const double l = r.I32(8), t = r.I32(12), rt = r.I32(16), b = r.I32(20);
      const double xs = r.I32(24), ys = r.I32(28), xe = r.I32(32), ye = r.I32(36);
      if (!r.Ok()) return false;
      dc_.Arc(type == kArc ? 0 : type == kPie ? 1 : 2, l, t, rt, b, xs, ys, xe, ye);
      break;
    }
    case kPolygon:
    case kPolyline:
    case kPolylineTo: return Poly(type, r, false);
    case kPolygon16:
    case kPolyline16:
    case kPolylineTo16: return Poly(type, r, true);
    case kPolyPolygon: return PolyPoly(r, false);
    case kPolyPolygon16: return PolyPoly(r, true);
    case kExtTextOutA: return Text(r, false);
    case kExtTextOutW: return Text(r, true);
    case kStretchDiBits: return Dib(r);
    default: break;  // records this player does not draw
  }
  return r.Ok();
}

}  // namespace

void PlayEmf(const uint8_t* data, size_t size, const TMetafileFrame& frame, TMetafileDC& dc, TProgressRec& progress) {
  TEmfPlayer player(dc);
  TPlayProgress report(progress, size);
  size_t pos = frame.FirstRecord;
  while (pos < size) {
    if (size - pos < 8) return SetAborting(progress, "metafile record cut short");
    const TMfRecord head(data + pos, size - pos);
    const uint32_t type = head.U32(0), bytes = head.U32(4);
    if (bytes < 8 || bytes % 4 != 0) return SetAborting(progress, "metafile record with a bad size");
    if (bytes > size - pos) return SetAborting(progress, "metafile record runs past the end");
    if (type == kEof) return;
    if (type != kHeader && !player.Play(type, TMfRecord(data + pos, bytes)))
      return SetAborting(progress, "metafile record shorter than its fields");
    pos += bytes;
    report.At(pos);
    if (Aborted(progress)) return;
  }
}
