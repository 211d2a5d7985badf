// Enhanced metafile records that draw figures and text.
#include <cstdint>

#include "codecs/metafile/metafile_dc.h"
#include "codecs/metafile/metafile_emf_player.h"

namespace emf {

// Copies count points into the DC's point buffer as interleaved x, y doubles. Small points are
// pairs of 16-bit values (4 bytes each); others are pairs of 32-bit values (8 bytes each). The
// whole span is checked before anything is written, and `each` is 64-bit, so count * each cannot
// wrap: for example, 3 small points need 12 bytes.
bool TPlayer::Points(const TMfRecord& r, size_t at, uint32_t count, bool small) {
  const uint64_t each = small ? 4 : 8;
  if (!r.Has(at, count * each)) return false;
  double* p = dc_.Points(count);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t o = at + i * each;
    p[2 * size_t{i}] = small ? r.I16(o) : r.I32(o);
    p[2 * size_t{i} + 1] = small ? r.I16(o + 2) : r.I32(o + 4);
  }
  return true;
}

bool TPlayer::Poly(uint32_t type, const TMfRecord& r, bool small) {
  // The point count is at 24 and the points start at 28.
  const uint32_t n = r.U32(24);
  if (!r.Ok() || !Points(r, 28, n, small)) return false;
  const int count = static_cast<int>(n);
  switch (type) {
    case kPolygon:
    case kPolygon16: dc_.Polygon(count); break;
    case kPolyline:
    case kPolyline16: dc_.Polyline(count); break;
    case kPolyBezier:
    case kPolyBezier16: dc_.PolyBezier(count); break;
    case kPolyBezierTo:
    case kPolyBezierTo16: dc_.PolyBezierTo(count); break;
    // kPolylineTo and kPolylineTo16 reach this default.
    default: dc_.PolylineTo(count); break;
  }
  return true;
}

bool TPlayer::PolyPoly(uint32_t type, const TMfRecord& r, bool small) {
  // The polygon count is at 24 and the total point count at 28. The per-polygon counts start at
  // 32, and the points follow them.
  const uint32_t polys = r.U32(24), total = r.U32(28);
  if (!r.Ok() || !r.Has(32, uint64_t{polys} * 4)) return false;
  std::vector<int>& counts = dc_.Counts();
  counts.resize(polys);
  uint64_t sum = 0;
  for (uint32_t i = 0; i < polys; ++i) {
    const uint32_t c = r.U32(32 + size_t{i} * 4);
    // Each count is clamped to the total before the sum check, while the unclamped values are
    // summed in 64 bits. Counts 3 and 4 with total 7 pass; counts 3 and 5 with total 7 fail.
    counts[i] = static_cast<int>(c > total ? total : c);
    sum += c;
  }
  if (sum != total) return false;
  if (!Points(r, 32 + size_t{polys} * 4, total, small)) return false;
  if (type == kPolyPolygon || type == kPolyPolygon16) {
    dc_.PolyPolygon(static_cast<int>(polys));
  } else {
    dc_.PolyPolyline(static_cast<int>(polys));
  }
  return true;
}

bool TPlayer::PolyDraw(const TMfRecord& r, bool small) {
  const uint32_t n = r.U32(24);
  const uint64_t pointBytes = uint64_t{n} * (small ? 4 : 8);
  // The n point-type bytes follow the points directly, and both must fit in the record.
  if (!r.Ok() || !Points(r, 28, n, small) || !r.Has(28 + pointBytes, n)) return false;
  dc_.PolyDraw(static_cast<int>(n), r.Data() + 28 + pointBytes);
  return true;
}

bool TPlayer::Text(const TMfRecord& r, bool wide) {
  // Fields of the text part start at 36: the reference point, then the character count at 44, the
  // string offset at 48, the options at 52, the rectangle at 56–68 and the advances offset at 72.
  // All offsets are from the record start.
  const double x = r.I32(36), y = r.I32(40);
  const uint32_t n = r.U32(44), off = r.U32(48), options = r.U32(52), offDx = r.U32(72);
  double rect[4] = {double(r.I32(56)), double(r.I32(60)), double(r.I32(64)), double(r.I32(68))};
  // The whole string must lie in the record. The Append helpers stop at the first NUL, so text_
  // may hold fewer than n characters.
  if (!r.Ok() || !r.Has(off, uint64_t{n} * (wide ? 2 : 1))) return false;
  text_.clear();
  if (wide) {
    AppendUtf16(r.Data() + off, n, text_);
  } else {
    AppendLatin1(r.Data() + off, n, text_);
  }
  // Advances: one per character (two with vertical ones); absent or short: the font's own.
  const uint64_t step = (options & kEtoPdy) ? 8 : 4;
  const bool haveDx = offDx != 0 && r.Has(offDx, uint64_t{n} * step);
  dx_.clear();
  if (haveDx)
    for (uint32_t i = 0; i < n && i < text_.size(); ++i) dx_.push_back(r.I32(offDx + i * step));
  dc_.TextOut(x, y, text_, options, rect, haveDx && dx_.size() == text_.size() ? &dx_ : nullptr);
  return true;
}

// Dispatches drawing records. The polyline, polypolygon, polydraw and text helpers return their
// own results; the other cases return r.Ok().
bool TPlayer::Draw(uint32_t type, const TMfRecord& r, bool& handled) {
  handled = true;
  switch (type) {
    case kLineTo: {
      const double x = r.I32(8), y = r.I32(12);
      if (!r.Ok()) return false;
      dc_.LineTo(x, y);
      break;
    }
    case kSetPixel: {
      const double x = r.I32(8), y = r.I32(12);
      const uint32_t c = r.U32(16);
      if (!r.Ok()) return false;
      dc_.SetPixel(x, y, c);
      break;
    }
    case kRectangle:
    case kEllipse: {
      const double l = r.I32(8), t = r.I32(12), rt = r.I32(16), b = r.I32(20);
      if (!r.Ok()) return false;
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
    case kPie:
    case kArcTo: {
      const double l = r.I32(8), t = r.I32(12), rt = r.I32(16), b = r.I32(20);
      const double xs = r.I32(24), ys = r.I32(28), xe = r.I32(32), ye = r.I32(36);
      if (!r.Ok()) return false;
      // The arc kinds are mapped as Arc 0, Pie 1, Chord 2 and ArcTo 3.
      dc_.Arc(type == kArc ? 0 : type == kPie ? 1 : type == kChord ? 2 : 3, l, t, rt, b, xs, ys, xe, ye);
      break;
    }
    case kAngleArc: {
      const double x = r.I32(8), y = r.I32(12), radius = r.U32(16), start = r.F32(20), sweep = r.F32(24);
      if (!r.Ok()) return false;
      dc_.AngleArc(x, y, radius, start, sweep);
      break;
    }
    case kPolygon:
    case kPolyline:
    case kPolylineTo:
    case kPolyBezier:
    case kPolyBezierTo: return Poly(type, r, false);
    case kPolygon16:
    case kPolyline16:
    case kPolylineTo16:
    case kPolyBezier16:
    case kPolyBezierTo16: return Poly(type, r, true);
    case kPolyPolygon:
    case kPolyPolyline: return PolyPoly(type, r, false);
    case kPolyPolygon16:
    case kPolyPolyline16: return PolyPoly(type, r, true);
    case kPolyDraw: return PolyDraw(r, false);
    case kPolyDraw16: return PolyDraw(r, true);
    case kExtTextOutA: return Text(r, false);
    case kExtTextOutW: return Text(r, true);
    case kFillRgn:
    case kPaintRgn: {
      const bool fill = type == kFillRgn;
      // FillRgn holds a brush index at 28 and its region at 32. PaintRgn has no brush, so its
      // region starts at 28 and it fills with the selected brush.
      const uint32_t bytes = r.U32(24), brush = fill ? r.U32(28) : 0;
      if (!r.Ok() || !Region(r, fill ? 32 : 28, bytes)) return false;
      dc_.FillRects(rects_, fill ? brush : TMetafileDC::kSelectedBrush);
      break;
    }
    default: handled = false; break;
  }
  return r.Ok();
}

}  // namespace emf
