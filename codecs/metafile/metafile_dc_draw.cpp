// The device context's figures: lines, polygons, Béziers, box figures and arcs built as
// device paths, the path bracket, and the work each drawing spends.
#include <algorithm>
#include <cmath>

#include "codecs/metafile/metafile_dc.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
enum : int { kShapeRect, kShapeEllipse, kShapeRound };

// GDI's hatch lines are cosmetic: the device brush draws them one pixel wide.
TVDash DashOf(uint32_t style) {
  switch (style & 0x0F) {
    case 1: return vdDash;
    case 2:
    case kPsAlternate: return vdDot;
    case 3: return vdDashDot;
    case 4: return vdDashDotDot;
    case kPsNull: return vdNull;
    case kPsUserStyle: return vdUser;
    default: return vdSolid;
  }
}

// Appends the elliptical arc of the box (cx, cy, rx, ry) from angle a over sweep (radians,
// positive: counter-clockwise as y grows downwards) as cubic Béziers of at most 90 degrees.
void AddArc(TVPath& out, double cx, double cy, double rx, double ry, double a, double sweep) {
  const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 2) - 1e-9)));
  const double step = sweep / n, k = 4.0 / 3.0 * std::tan(step / 4);
  for (int i = 0; i < n; ++i) {
    const double a0 = a + step * i, a1 = a0 + step;
    const double x0 = cx + rx * std::cos(a0), y0 = cy - ry * std::sin(a0);
    const double x3 = cx + rx * std::cos(a1), y3 = cy - ry * std::sin(a1);
    out.CubicTo(x0 - k * rx * std::sin(a0), y0 - k * ry * std::cos(a0), x3 + k * rx * std::sin(a1),
                y3 + k * ry * std::cos(a1), x3, y3);
  }
}

}  // namespace

TVPen TMetafileDC::DevicePen() const {
  TVPen p;
  p.Color = ColorRefToRgb(s_.pen.Color);
  p.Dash = DashOf(s_.pen.Style);
  const double w = s_.pen.Width * Scale();
  p.Width = s_.pen.Width <= 0 || w < 1.5 ? 0 : std::min(w, 4.0 * std::max(width_, height_));
  const bool geometric = (s_.pen.Style & kPsGeometric) != 0;
  // Cosmetic-style wide pens draw solid; only geometric pens dash at width.
  if (!geometric && p.Width > 0 && p.Dash != vdNull) p.Dash = vdSolid;
  p.Cap = static_cast<TVCap>(std::min<uint32_t>((s_.pen.Style >> 8) & 0x0F, 2));
  p.Join = static_cast<TVJoin>(std::min<uint32_t>((s_.pen.Style >> 12) & 0x0F, 2));
  p.MiterLimit = s_.miterLimit;
  if (p.Dash == vdUser) {
    for (double d : s_.pen.Dashes) p.Pattern.push_back(std::fabs(d * Scale()));
    if (p.Pattern.empty()) p.Dash = vdSolid;
  }
  return p;
}

TVBrush TMetafileDC::DeviceBrush() const {
  TVBrush b;
  b.Color = ColorRefToRgb(s_.brush.Color);
  b.BackColor = ColorRefToRgb(s_.bkColor);
  switch (s_.brush.Style) {
    case kBsSolid: b.Kind = vbSolid; break;
    case kBsNull: b.Kind = vbNone; break;
    case kBsHatched:
      b.Kind = s_.brush.Hatch >= 0 && s_.brush.Hatch <= 5 ? vbHatch : vbSolid;
      b.Hatch = s_.brush.Hatch;
      b.OpaqueBack = s_.bkMode == kOpaque;
      break;
    default:
      // A pattern whose bitmap did not hold up is shown as an even grey.
      b.Kind = vbPattern;
      b.Pattern = s_.brush.Pattern;
      if (!b.Pattern) b.Color = 0x808080;
      break;
  }
  return b;
}

void TMetafileDC::SpendArea(double x0, double y0, double x1, double y1) {
  x0 = std::clamp(x0, 0.0, double(width_));
  x1 = std::clamp(x1, 0.0, double(width_));
  y0 = std::clamp(y0, 0.0, double(height_));
  y1 = std::clamp(y1, 0.0, double(height_));
  budget_ -= (x1 - x0 + 1) * (y1 - y0 + 1);
}

void TMetafileDC::Spend(const TVPath& path, double penWidth, bool fill) {
  double x0, y0, x1, y1;
  if (!path.Bounds(x0, y0, x1, y1)) return;
  budget_ -= static_cast<double>(path.Elements());
  if (fill) return SpendArea(x0, y0, x1, y1);
  // A stroke touches about its length times its width; the box's perimeter stands in for it.
  const double w = std::max(penWidth, 1.0);
  budget_ -= 2 * (std::min(x1 - x0, double(width_)) + std::min(y1 - y0, double(height_)) + 2) * w;
}

void TMetafileDC::Emit(TVPath& figure, bool fill, bool stroke) {
  if (inPath_) {
    // A figure continuing from where the open one ended joins it (LineTo, PolylineTo, ...).
    double lx, ly;
    const auto& ops = figure.Ops();
    if (!ops.empty() && ops[0] == TVPath::opMove && !path_.Empty() && path_.Ops().back() != TVPath::opClose &&
        path_.LastPoint(lx, ly) && lx == figure.Coords()[0] && ly == figure.Coords()[1])
      figure.DropFirstMove();
    path_.Append(figure);
    return;
  }
  if (Exhausted() || figure.Empty()) return;
  surface_.SetClip(s_.clip);
  if (fill && s_.brush.Style != kBsNull) {
    Spend(figure, 0, true);
    surface_.FillPath(figure, DeviceBrush(), s_.winding);
  }
  if (stroke && (s_.pen.Style & 0x0F) != kPsNull) {
    const TVPen pen = DevicePen();
    Spend(figure, pen.Width, false);
    surface_.StrokePath(figure, pen);
  }
}

// ---- points and lines

double* TMetafileDC::Points(size_t count) {
  if (points_.size() < 2 * count) points_.resize(2 * count);
  return points_.data();
}

void TMetafileDC::PolyPoints(int from, int count, bool move, TVPath& out) const {
  for (int i = 0; i < count; ++i) {
    double x, y;
    MapPoint(points_[2 * size_t(from + i)], points_[2 * size_t(from + i) + 1], x, y);
    if (i == 0 && move) {
      out.MoveTo(x, y);
    } else {
      out.LineTo(x, y);
    }
  }
}

void TMetafileDC::MoveTo(double x, double y) {
  s_.posX = x;
  s_.posY = y;
}

void TMetafileDC::LineTo(double x, double y) {
  StartAtPosition();
  double a, b;
  MapPoint(x, y, a, b);
  figure_.LineTo(a, b);
  s_.posX = x;
  s_.posY = y;
  Emit(figure_, false, true);
}

void TMetafileDC::Polyline(int count) {
  if (count < 2) return;
  figure_.Clear();
  PolyPoints(0, count, true, figure_);
  Emit(figure_, false, true);
}

void TMetafileDC::StartAtPosition() {
  figure_.Clear();
  double x, y;
  MapPoint(s_.posX, s_.posY, x, y);
  figure_.MoveTo(x, y);
}

void TMetafileDC::CubicThrough(int i) {
  double c[6];
  for (int k = 0; k < 3; ++k) MapPoint(points_[2 * size_t(i + k)], points_[2 * size_t(i + k) + 1], c[2 * k], c[2 * k + 1]);
  figure_.CubicTo(c[0], c[1], c[2], c[3], c[4], c[5]);
}

void TMetafileDC::PositionAt(int i) {
  s_.posX = points_[2 * size_t(i)];
  s_.posY = points_[2 * size_t(i) + 1];
}

void TMetafileDC::PolylineTo(int count) {
  if (count < 1) return;
  StartAtPosition();
  PolyPoints(0, count, false, figure_);
  PositionAt(count - 1);
  Emit(figure_, false, true);
}

void TMetafileDC::Polygon(int count) {
  if (count < 2) return;
  figure_.Clear();
  PolyPoints(0, count, true, figure_);
  figure_.Close();
  Emit(figure_, true, true);
}

void TMetafileDC::PolyFigures(int figures, bool closed) {
  figure_.Clear();
  int at = 0;
  for (int i = 0; i < figures; ++i) {
    const int n = counts_[size_t(i)];
    if (n >= 2) {
      PolyPoints(at, n, true, figure_);
      if (closed) figure_.Close();
    }
    at += n;
  }
  Emit(figure_, closed, true);
}

void TMetafileDC::PolyPolygon(int polygons) { PolyFigures(polygons, true); }

void TMetafileDC::PolyPolyline(int polylines) { PolyFigures(polylines, false); }

void TMetafileDC::PolyBezier(int count) {
  if (count < 4) return;
  figure_.Clear();
  double x, y;
  MapPoint(points_[0], points_[1], x, y);
  figure_.MoveTo(x, y);
  for (int i = 1; i + 2 < count; i += 3) CubicThrough(i);
  Emit(figure_, false, true);
}

void TMetafileDC::PolyBezierTo(int count) {
  if (count < 3) return;
  StartAtPosition();
  const int used = count - count % 3;
  for (int i = 0; i + 2 < used; i += 3) CubicThrough(i);
  PositionAt(used - 1);
  Emit(figure_, false, true);
}

void TMetafileDC::PolyDraw(int count, const uint8_t* types) {
  StartAtPosition();
  for (int i = 0; i < count; ++i) {
    const uint8_t t = types[i] & 6;
    if (t == 4 && i + 2 < count) {  // PT_BEZIERTO: three points
      CubicThrough(i);
      i += 2;
    } else {
      double x, y;
      MapPoint(points_[2 * size_t(i)], points_[2 * size_t(i) + 1], x, y);
      if (t == 6) {
        figure_.MoveTo(x, y);
      } else {
        figure_.LineTo(x, y);
      }
    }
    PositionAt(i);
    if (types[i] & 1) figure_.Close();
  }
  Emit(figure_, false, true);
}

// ---- box figures

// Builds a rectangle, ellipse or rounded rectangle (corner ellipse a x c) of the logical box.
// Under an axis-aligned mapping it is built on device pixels, the right and bottom edges left
// out as GDI does; under a rotation it is built in logical space and mapped.
void TMetafileDC::BoxFigure(int shape, double l, double t, double r, double b, double a, double c, TVPath& out) const {
  out.Clear();
  const bool aligned = AxisAligned();
  double x0 = l, y0 = t, x1 = r, y1 = b, ca = std::fabs(a), cc = std::fabs(c);
  if (aligned) {
    MapPoint(l, t, x0, y0);
    MapPoint(r, b, x1, y1);
    ca *= std::fabs(m_[0]);
    cc *= std::fabs(m_[3]);
  }
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  if (aligned) {
    if (x1 > x0) x1 -= 1;
    if (y1 > y0) y1 -= 1;
  }
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, rx = (x1 - x0) / 2, ry = (y1 - y0) / 2;
  if (shape == kShapeRect || (shape == kShapeRound && (ca == 0 || cc == 0))) {
    out.MoveTo(x0, y0);
    out.LineTo(x1, y0);
    out.LineTo(x1, y1);
    out.LineTo(x0, y1);
  } else if (shape == kShapeEllipse) {
    out.MoveTo(cx + rx, cy);
    AddArc(out, cx, cy, rx, ry, 0, 2 * kPi);
  } else {
    const double ex = std::min(ca, x1 - x0) / 2, ey = std::min(cc, y1 - y0) / 2;
    out.MoveTo(x1, y0 + ey);
    AddArc(out, x1 - ex, y0 + ey, ex, ey, 0, kPi / 2);
    out.LineTo(x0 + ex, y0);
    AddArc(out, x0 + ex, y0 + ey, ex, ey, kPi / 2, kPi / 2);
    out.LineTo(x0, y1 - ey);
    AddArc(out, x0 + ex, y1 - ey, ex, ey, kPi, kPi / 2);
    out.LineTo(x1 - ex, y1);
    AddArc(out, x1 - ex, y1 - ey, ex, ey, 3 * kPi / 2, kPi / 2);
  }
  out.Close();
  if (!aligned) out.Transform(m_);
}

void TMetafileDC::Rectangle(double l, double t, double r, double b) {
  BoxFigure(kShapeRect, l, t, r, b, 0, 0, figure_);
  Emit(figure_, true, true);
}

void TMetafileDC::RoundRect(double l, double t, double r, double b, double w, double h) {
  BoxFigure(kShapeRound, l, t, r, b, w, h, figure_);
  Emit(figure_, true, true);
}

void TMetafileDC::Ellipse(double l, double t, double r, double b) {
  BoxFigure(kShapeEllipse, l, t, r, b, 0, 0, figure_);
  Emit(figure_, true, true);
}

// The arc of the box's ellipse from the radial through (x3, y3) to the radial through (x4, y4),
// counter-clockwise in logical space unless the arc direction says clockwise.
void TMetafileDC::ArcPoints(int kind, double l, double t, double r, double b, double x3, double y3, double x4,
                            double y4, TVPath& out, bool connect) const {
  const bool aligned = AxisAligned();
  double x0 = l, y0 = t, x1 = r, y1 = b;
  if (aligned) {
    MapPoint(l, t, x0, y0);
    MapPoint(r, b, x1, y1);
    MapPoint(x3, y3, x3, y3);
    MapPoint(x4, y4, x4, y4);
  }
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  if (aligned) {
    if (x1 > x0) x1 -= 1;
    if (y1 > y0) y1 -= 1;
  }
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, rx = (x1 - x0) / 2, ry = (y1 - y0) / 2;
  if (rx <= 0 || ry <= 0) return;
  // Angles of the radials on the ellipse (scaled to a circle first).
  const double a0 = std::atan2(-(y3 - cy) / ry, (x3 - cx) / rx), a1 = std::atan2(-(y4 - cy) / ry, (x4 - cx) / rx);
  // Built on device pixels, a mirrored mapping turns the direction around.
  bool ccw = !s_.clockwise;
  if (aligned && (m_[0] < 0) != (m_[3] < 0)) ccw = !ccw;
  double sweep = a1 - a0;
  if (ccw) {
    while (sweep <= 1e-12) sweep += 2 * kPi;
  } else {
    while (sweep >= -1e-12) sweep -= 2 * kPi;
  }
  TVPath arc;
  const double sx = cx + rx * std::cos(a0), sy = cy - ry * std::sin(a0);
  if (kind == 1) {
    arc.MoveTo(cx, cy);
    arc.LineTo(sx, sy);
  } else {
    arc.MoveTo(sx, sy);
  }
  AddArc(arc, cx, cy, rx, ry, a0, sweep);
  if (kind == 1 || kind == 2) arc.Close();
  if (!aligned) arc.Transform(m_);
  if (connect) {
    // ArcTo: a line from the current position to the arc's start, then the arc.
    double px, py;
    MapPoint(s_.posX, s_.posY, px, py);
    out.MoveTo(px, py);
    arc.DropFirstMove();
    double ax = sx, ay = sy;
    if (!aligned) {
      ax = sx * m_[0] + sy * m_[2] + m_[4];
      ay = sx * m_[1] + sy * m_[3] + m_[5];
    }
    out.LineTo(ax, ay);
  }
  out.Append(arc);
}

void TMetafileDC::Arc(int kind, double l, double t, double r, double b, double x3, double y3, double x4, double y4) {
  figure_.Clear();
  ArcPoints(kind, l, t, r, b, x3, y3, x4, y4, figure_, kind == 3);
  if (kind == 3) {
    // The position moves to the arc's end, on the ellipse (its logical point).
    const double cx = (l + r) / 2, cy = (t + b) / 2, rx = std::fabs(r - l) / 2, ry = std::fabs(b - t) / 2;
    const double a = std::atan2(-(y4 - cy) / (ry > 0 ? ry : 1), (x4 - cx) / (rx > 0 ? rx : 1));
    s_.posX = cx + rx * std::cos(a);
    s_.posY = cy - ry * std::sin(a);
  }
  Emit(figure_, kind == 1 || kind == 2, true);
}

void TMetafileDC::AngleArc(double x, double y, double radius, double start, double sweep) {
  const double a0 = start * kPi / 180, a1 = (start + sweep) * kPi / 180;
  // A line from the position to the arc's start, then the arc, in logical space.
  StartAtPosition();
  TVPath arc;
  arc.MoveTo(x + radius * std::cos(a0), y - radius * std::sin(a0));
  if (sweep != 0) AddArc(arc, x, y, radius, radius, a0, std::clamp(sweep, -3600.0, 3600.0) * kPi / 180);
  arc.Transform(m_);
  double sx, sy;
  MapPoint(x + radius * std::cos(a0), y - radius * std::sin(a0), sx, sy);
  arc.DropFirstMove();
  figure_.LineTo(sx, sy);
  figure_.Append(arc);
  s_.posX = x + radius * std::cos(a1);
  s_.posY = y - radius * std::sin(a1);
  Emit(figure_, false, true);
}

void TMetafileDC::SetPixel(double x, double y, uint32_t color) {
  if (inPath_ || Exhausted()) return;
  double dx, dy;
  MapPoint(x, y, dx, dy);
  surface_.SetClip(s_.clip);
  budget_ -= 1;
  surface_.SetPixel(dx, dy, ColorRefToRgb(color));
}

// ---- the path bracket

void TMetafileDC::BeginPath() {
  path_.Clear();
  inPath_ = true;
}

void TMetafileDC::AbortPath() {
  path_.Clear();
  inPath_ = false;
}

void TMetafileDC::CloseFigure() {
  if (inPath_ && !path_.Empty() && path_.Ops().back() != TVPath::opClose) path_.Close();
}

void TMetafileDC::StrokePath() {
  inPath_ = false;
  Emit(path_, false, true);
  path_.Clear();
}

void TMetafileDC::FillPath() {
  inPath_ = false;
  Emit(path_, true, false);
  path_.Clear();
}

void TMetafileDC::StrokeAndFillPath() {
  inPath_ = false;
  Emit(path_, true, true);
  path_.Clear();
}

void TMetafileDC::WidenPath() {
  if (inPath_ || path_.Empty()) return;
  TVPen pen = DevicePen();
  if (pen.Dash == vdNull) return;
  path_ = surface_.Widen(path_, pen);
}
