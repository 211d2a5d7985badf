/*
 * Renders vector drawing onto an RGB32 image through a QPainter, converting its own path, pen,
 * brush and image types to the toolkit's. Clip regions are immutable shared values: CombineClip
 * and OffsetClip build new ones from paths, and SetClip installs one on a surface. A surface whose
 * image could not be made stays inactive, and every drawing call then returns at once. Finished
 * rows are read out as BGR bytes through CopyRowBGR.
 */
#include "platform/vector_surface.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRegion>
#include <algorithm>
#include <cmath>

#include "platform/gui_app.h"

// A clip region as a set of pixel rectangles: region arithmetic stays linear in their number,
// whatever outlines went into it (outlines are rasterised first, as an aliased clip would be).
class TVClip {
 public:
  QRegion Region;
};

namespace {

// Takes colours packed as 0xRRGGBB; the top byte is ignored.
QColor Rgb(uint32_t c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

// Walks the ops and the flat coordinate list in step: a move or line consumes two coordinates, a
// cubic six, a close none.
QPainterPath ToQt(const TVPath& p, bool winding) {
  QPainterPath q;
  q.setFillRule(winding ? Qt::WindingFill : Qt::OddEvenFill);
  const std::vector<double>& c = p.Coords();
  size_t k = 0;
  for (TVPath::TOp op : p.Ops()) {
    switch (op) {
      case TVPath::opMove: q.moveTo(c[k], c[k + 1]); k += 2; break;
      case TVPath::opLine: q.lineTo(c[k], c[k + 1]); k += 2; break;
      case TVPath::opCubic: q.cubicTo(c[k], c[k + 1], c[k + 2], c[k + 3], c[k + 4], c[k + 5]); k += 6; break;
      case TVPath::opClose: q.closeSubpath(); break;
    }
  }
  return q;
}

// The toolkit stores a cubic as a curve element followed by two data elements, so all three are
// read together and the loop skips ahead by two.
TVPath FromQt(const QPainterPath& q) {
  TVPath p;
  for (int i = 0; i < q.elementCount(); ++i) {
    const QPainterPath::Element e = q.elementAt(i);
    if (e.isMoveTo()) {
      p.MoveTo(e.x, e.y);
    } else if (e.isLineTo()) {
      p.LineTo(e.x, e.y);
    } else if (e.isCurveTo() && i + 2 < q.elementCount()) {
      const QPainterPath::Element b = q.elementAt(i + 1), d = q.elementAt(i + 2);
      p.CubicTo(e.x, e.y, b.x, b.y, d.x, d.y);
      i += 2;
    }
  }
  return p;
}

// Widths below 1.5 become cosmetic (width 0, one pixel whatever the transform). Toolkit dash
// lengths are multiples of the pen width, so cosmetic pens get larger numbers to dash in pixels.
QPen ToQt(const TVPen& pen) {
  if (pen.Dash == vdNull) return QPen(Qt::NoPen);
  QPen q(Rgb(pen.Color));
  q.setWidthF(pen.Width >= 1.5 ? pen.Width : 0);
  q.setCapStyle(pen.Cap == vcRound ? Qt::RoundCap : pen.Cap == vcSquare ? Qt::SquareCap : Qt::FlatCap);
  q.setJoinStyle(pen.Join == vjRound ? Qt::RoundJoin : pen.Join == vjBevel ? Qt::BevelJoin : Qt::MiterJoin);
  q.setMiterLimit(pen.MiterLimit);
  // Qt counts dashes in pen widths. Cosmetic pens dash in pixels, wide ones in widths.
  const bool cosmetic = pen.Width < 1.5;
  switch (pen.Dash) {
    case vdDash: q.setDashPattern(cosmetic ? QList<qreal>{18, 6} : QList<qreal>{3, 1}); break;
    case vdDot: q.setDashPattern(cosmetic ? QList<qreal>{3, 3} : QList<qreal>{1, 1}); break;
    case vdDashDot: q.setDashPattern(cosmetic ? QList<qreal>{9, 6, 3, 6} : QList<qreal>{3, 1, 1, 1}); break;
    case vdDashDotDot:
      q.setDashPattern(cosmetic ? QList<qreal>{9, 3, 3, 3, 3, 3} : QList<qreal>{3, 1, 1, 1, 1, 1});
      break;
    case vdUser: {
      QList<qreal> d;
      // User lengths are divided by the width (at least 1) to become pixels, floored at 0.1 so no
      // dash vanishes; an odd count is padded by repeating the last length, since dashes come in
      // on/off pairs.
      const double unit = std::max(pen.Width, 1.0);
      for (double v : pen.Pattern) d.append(std::max(v / unit, 0.1));
      if (d.size() % 2 != 0) d.append(d.back());
      if (!d.isEmpty()) q.setDashPattern(d);
      break;
    }
    default: break;
  }
  return q;
}

// Rows are packed with a stride of Width * 4 bytes; alpha is honoured only when HasAlpha is set.
QImage ToQt(const TVImage& img) {
  return QImage(reinterpret_cast<const uchar*>(img.Pixels.data()), img.Width, img.Height, img.Width * 4,
                img.HasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

QPainter::CompositionMode ToQt(TVRop rop) {
  switch (rop) {
    case vrSrcPaint: return QPainter::RasterOp_SourceOrDestination;
    case vrSrcAnd: return QPainter::RasterOp_SourceAndDestination;
    case vrSrcInvert: return QPainter::RasterOp_SourceXorDestination;
    case vrSrcErase: return QPainter::RasterOp_SourceAndNotDestination;
    case vrNotSrcCopy: return QPainter::RasterOp_NotSource;
    case vrNotSrcErase: return QPainter::RasterOp_NotSourceAndNotDestination;
    case vrMergePaint: return QPainter::RasterOp_NotSourceOrDestination;
    case vrDstInvert: return QPainter::RasterOp_NotDestination;
    default: return QPainter::CompositionMode_SourceOver;
  }
}

}  // namespace

// Spans every stored coordinate, cubic control points included, so the box may enclose more than
// the drawn curve.
bool TVPath::Bounds(double& x0, double& y0, double& x1, double& y1) const {
  if (xy_.empty()) return false;
  x0 = x1 = xy_[0];
  y0 = y1 = xy_[1];
  for (size_t i = 2; i + 1 < xy_.size(); i += 2) {
    x0 = std::min(x0, xy_[i]);
    x1 = std::max(x1, xy_[i]);
    y0 = std::min(y0, xy_[i + 1]);
    y1 = std::max(y1, xy_[i + 1]);
  }
  return true;
}

// m is the affine matrix [a b c d e f] with x' = a*x + c*y + e and y' = b*x + d*y + f.
void TVPath::Transform(const double m[6]) {
  for (size_t i = 0; i + 1 < xy_.size(); i += 2) {
    const double x = xy_[i], y = xy_[i + 1];
    xy_[i] = m[0] * x + m[2] * y + m[4];
    xy_[i + 1] = m[1] * x + m[3] * y + m[5];
  }
}

namespace {

// The path as pixel rectangles when it is nothing but axis-aligned rectangles on whole pixels
// (each a move, three lines and a close); false otherwise.
bool AsRectangles(const TVPath& p, bool winding, QRegion& out) {
  const auto& ops = p.Ops();
  const auto& c = p.Coords();
  // Each rectangle takes five ops and eight coordinates. Example: move (0,0), lines (10,0),
  // (10,5), (0,5), close passes the horizontal-first test and yields a 10x5 region at the origin.
  if (ops.size() % 5 != 0) return false;
  out = QRegion();
  for (size_t i = 0, k = 0; i < ops.size(); i += 5, k += 8) {
    if (ops[i] != TVPath::opMove || ops[i + 1] != TVPath::opLine || ops[i + 2] != TVPath::opLine ||
        ops[i + 3] != TVPath::opLine || ops[i + 4] != TVPath::opClose)
      return false;
    const double* q = c.data() + k;
    for (int j = 0; j < 8; ++j)
      if (q[j] != std::floor(q[j]) || std::fabs(q[j]) > (1 << 24)) return false;
    const bool horizontalFirst = q[1] == q[3] && q[2] == q[4] && q[5] == q[7] && q[6] == q[0];
    const bool verticalFirst = q[0] == q[2] && q[3] == q[5] && q[4] == q[6] && q[7] == q[1];
    if (!horizontalFirst && !verticalFirst) return false;
    const int x0 = static_cast<int>(std::min(q[0], q[4])), x1 = static_cast<int>(std::max(q[0], q[4]));
    const int y0 = static_cast<int>(std::min(q[1], q[5])), y1 = static_cast<int>(std::max(q[1], q[5]));
    // A zero-area rectangle adds nothing but does not disqualify the path.
    if (x1 <= x0 || y1 <= y0) continue;
    const QRegion r(x0, y0, x1 - x0, y1 - y0);
    // Nonzero filling unites the rectangles; even-odd filling XORs them, so an overlap cancels
    // out.
    out = winding ? out.united(r) : out.xored(r);
  }
  return true;
}

}  // namespace

namespace {

// The pixels whose centres the filled path covers, inside the surface, as row spans.
QRegion Rasterise(const TVPath& path, bool winding, int width, int height) {
  double x0, y0, x1, y1;
  if (!path.Bounds(x0, y0, x1, y1)) return QRegion();
  // The box is the path's bounds clamped to the surface and rounded outward; a path wholly outside
  // gives an empty region.
  const QRect box = QRect(QPoint(static_cast<int>(std::floor(std::max(x0, 0.0))), static_cast<int>(std::floor(std::max(y0, 0.0)))),
                          QPoint(static_cast<int>(std::ceil(std::min(x1, double(width)))),
                                 static_cast<int>(std::ceil(std::min(y1, double(height))))));
  if (box.width() <= 0 || box.height() <= 0) return QRegion();
  QImage mask(box.width(), box.height(), QImage::Format_Grayscale8);
  if (mask.isNull()) return QRegion();
  mask.fill(0);
  {
    QPainter p(&mask);
    p.translate(-box.left(), -box.top());
    // The painter is not antialiased here, so pixels are either filled or not, and the threshold
    // of 128 picks out the covered ones.
    p.fillPath(ToQt(path, winding), Qt::white);
  }
  QList<QRect> spans;
  for (int y = 0; y < mask.height(); ++y) {
    const uchar* row = mask.constScanLine(y);
    for (int x = 0; x < mask.width();) {
      if (row[x] < 128) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < mask.width() && row[x] >= 128) ++x;
      // Each run of covered pixels in a row becomes a rectangle one pixel high, shifted back to
      // surface coordinates.
      spans.append(QRect(box.left() + start, box.top() + y, x - start, 1));
    }
  }
  QRegion r;
  r.setRects(spans.constData(), static_cast<int>(spans.size()));
  return r;
}

}  // namespace

// Copying an empty path means "no clip" and answers null. Rectangle-only paths skip the raster
// mask. The result is a new object, and current is never modified.
TVClipRef CombineClip(const TVClipRef& current, const TVPath& path, bool winding, TVClipMode mode, int width,
                      int height) {
  if (mode == cmCopy && path.Empty()) return nullptr;
  QRegion next;
  if (!AsRectangles(path, winding, next)) next = Rasterise(path, winding, width, height);
  // Without a clip everything is inside: the region is the whole surface.
  const QRegion now = current ? current->Region : QRegion(0, 0, width, height);
  auto out = std::make_shared<TVClip>();
  switch (mode) {
    case cmAnd: out->Region = now.intersected(next); break;
    case cmOr: out->Region = now.united(next); break;
    case cmXor: out->Region = now.xored(next); break;
    case cmDiff: out->Region = now.subtracted(next); break;
    case cmCopy: out->Region = next; break;
  }
  return out;
}

// Counts the rectangles in the region, 0 when there is no clip.
size_t ClipElements(const TVClipRef& clip) { return clip ? static_cast<size_t>(clip->Region.rectCount()) : 0; }

// Offsets are clamped to ±1e7 and rounded to whole pixels before the copy is shifted.
TVClipRef OffsetClip(const TVClipRef& current, double dx, double dy) {
  if (!current) return nullptr;
  auto out = std::make_shared<TVClip>(*current);
  out->Region.translate(static_cast<int>(std::lround(std::clamp(dx, -1e7, 1e7))),
                        static_cast<int>(std::lround(std::clamp(dy, -1e7, 1e7))));
  return out;
}

struct TVectorSurface::Impl {
  QImage image;
  QPainter painter;
  // The raw pointer is compared by SetClip to skip reinstalling the same clip; clipHold keeps that
  // clip alive.
  const TVClip* clip = nullptr;
  TVClipRef clipHold;
};

TVectorSurface::TVectorSurface(int width, int height, uint32_t background)
    : width_(width), height_(height), impl_(std::make_unique<Impl>()) {
  // A nonpositive size or a failed allocation leaves the painter inactive, so Ok() is false.
  if (width <= 0 || height <= 0) return;
  impl_->image = QImage(width, height, QImage::Format_RGB32);
  if (impl_->image.isNull()) return;
  impl_->image.fill(Rgb(background));
  impl_->painter.begin(&impl_->image);
  impl_->painter.setRenderHint(QPainter::Antialiasing, false);
  impl_->painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

TVectorSurface::~TVectorSurface() {
  if (impl_->painter.isActive()) impl_->painter.end();
}

bool TVectorSurface::Ok() const { return impl_->painter.isActive(); }

// Installing null turns clipping off entirely.
void TVectorSurface::SetClip(const TVClipRef& clip) {
  if (!Ok() || clip.get() == impl_->clip) return;
  impl_->clipHold = clip;
  impl_->clip = clip.get();
  if (clip) {
    impl_->painter.setClipRegion(clip->Region);
  } else {
    impl_->painter.setClipping(false);
  }
}

void TVectorSurface::FillPath(const TVPath& path, const TVBrush& brush, bool winding) {
  if (!Ok() || path.Empty() || brush.Kind == vbNone) return;
  QPainter& p = impl_->painter;
  const QPainterPath q = ToQt(path, winding);
  switch (brush.Kind) {
    case vbSolid: p.fillPath(q, Rgb(brush.Color)); break;
    case vbHatch: {
      static const Qt::BrushStyle kHatch[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern, Qt::BDiagPattern,
                                              Qt::CrossPattern, Qt::DiagCrossPattern};
      if (brush.OpaqueBack) p.fillPath(q, Rgb(brush.BackColor));
      // Hatch indices outside 0..5 are clamped, and an opaque background is filled first so the
      // hatch lines sit on it.
      p.fillPath(q, QBrush(Rgb(brush.Color), kHatch[std::clamp(brush.Hatch, 0, 5)]));
      break;
    }
    case vbPattern:
      // A missing or zero-width pattern falls back to a solid fill in the brush colour.
      if (brush.Pattern && brush.Pattern->Width > 0) {
        p.fillPath(q, QBrush(ToQt(*brush.Pattern)));
      } else {
        p.fillPath(q, Rgb(brush.Color));
      }
      break;
    default: break;
  }
}

void TVectorSurface::StrokePath(const TVPath& path, const TVPen& pen) {
  if (!Ok() || path.Empty() || pen.Dash == vdNull) return;
  QPainter& p = impl_->painter;
  // The brush is cleared so drawPath only outlines; the fill rule is irrelevant for a stroke.
  p.setBrush(Qt::NoBrush);
  p.setPen(ToQt(pen));
  p.drawPath(ToQt(path, false));
}

TVPath TVectorSurface::Widen(const TVPath& path, const TVPen& pen) {
  QPainterPathStroker s(ToQt(pen));
  // The stroker needs a real width, so a cosmetic pen (toolkit width 0) is widened as if 1 pixel
  // wide; simplified() merges the overlapping stroke pieces.
  s.setWidth(std::max(pen.Width, 1.0));
  return FromQt(s.createStroke(ToQt(path, false)).simplified());
}

void TVectorSurface::FillRect(double x0, double y0, double x1, double y1, const TVBrush& brush, TPatOp op) {
  if (!Ok()) return;
  QPainter& p = impl_->painter;
  const QRectF r(QPointF(std::min(x0, x1), std::min(y0, y1)), QPointF(std::max(x0, x1), std::max(y0, y1)));
  // poDstInvert inverts the destination whatever the brush; poPatInvert XORs the brush into it.
  // The composition mode is reset afterwards, so later calls draw normally.
  if (op == poDstInvert) {
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.fillRect(r, Qt::white);
  } else {
    if (op == poPatInvert) p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    TVPath path;
    path.MoveTo(r.left(), r.top());
    path.LineTo(r.right(), r.top());
    path.LineTo(r.right(), r.bottom());
    path.LineTo(r.left(), r.bottom());
    path.Close();
    FillPath(path, brush, false);
  }
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

bool TVectorSurface::FontsAvailable() { return GuiApplicationExists(); }

double TVectorSurface::DrawText(double x, double y, const std::u16string& text, const TVFont& font, double angle,
                                TVTextAlignH h, TVTextAlignV v, uint32_t color, const std::vector<double>* advances,
                                bool opaque, uint32_t back, const double* clip) {
  if (!Ok() || text.empty() || !FontsAvailable()) return 0;
  QFont f(QString::fromStdString(font.Family));
  const double px = std::clamp(font.PixelHeight, 1.0, 8000.0);
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
  // Weights are rounded down to a multiple of 10 and clamped to 100..900, so 455 becomes 450 and
  // 50 becomes 100.
  f.setWeight(static_cast<QFont::Weight>(std::clamp(font.Weight / 10 * 10, 100, 900)));
  f.setItalic(font.Italic);
  f.setUnderline(font.Underline);
  f.setStrikeOut(font.StrikeOut);
  if (font.CellHeight) {
    // The cell height (ascent + descent) is what was asked for: shrink the em to match.
    const QFontMetricsF m(f);
    const double cell = m.ascent() + m.descent();
    // Example: a requested 20 px with a measured cell of 25 px gives an em of 20 * 20 / 25 = 16
    // px.
    if (cell > 0) f.setPixelSize(std::max(1, static_cast<int>(std::lround(px * px / cell))));
  }
  // Stretch is set only when the scale differs from 1 by more than 2%, in percent clamped to
  // 1..4000.
  if (font.WidthScale > 0.05 && std::fabs(font.WidthScale - 1) > 0.02)
    f.setStretch(std::clamp(static_cast<int>(std::lround(font.WidthScale * 100)), 1, 4000));
  const QFontMetricsF m(f);
  const QString s = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
  double width = 0;
  // Advances are used only when there is one for each UTF-16 unit; their sum is then the width.
  const bool spaced = advances != nullptr && advances->size() >= text.size();
  if (spaced) {
    for (size_t i = 0; i < text.size(); ++i) width += (*advances)[i];
  } else {
    width = m.horizontalAdvance(s);
  }
  // Alignment offsets apply in the rotated text frame: centring shifts left by half the width,
  // taTop moves the baseline down by the ascent, and the bottom case moves it up by the descent.
  const double dx = h == taLeft ? 0 : h == taCenter ? -width / 2 : -width;
  const double dy = v == taBaseline ? 0 : v == taTop ? m.ascent() : -m.descent();
  QPainter& p = impl_->painter;
  p.save();
  // The text clip is intersected with any clip already set; save/restore undoes it together with
  // the transform.
  if (clip != nullptr)
    p.setClipRect(QRectF(QPointF(std::min(clip[0], clip[2]), std::min(clip[1], clip[3])),
                         QPointF(std::max(clip[0], clip[2]), std::max(clip[1], clip[3]))),
                  p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  p.translate(x, y);
  // With y pointing down, rotating by -angle turns positive angles counter-clockwise on screen.
  p.rotate(-angle);
  p.translate(dx, dy);
  // The opaque box spans the line from ascent above the baseline to descent below it, across the
  // computed width.
  if (opaque) p.fillRect(QRectF(0, -m.ascent(), width, m.ascent() + m.descent()), Rgb(back));
  p.setFont(f);
  p.setPen(Rgb(color));
  if (spaced) {
    double at = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
      // A surrogate pair is drawn whole at its first unit's place.
      const qsizetype n = s.at(i).isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
      p.drawText(QPointF(at, 0), s.mid(i, n));
      for (qsizetype k = 0; k < n; ++k) at += (*advances)[static_cast<size_t>(i + k)];
      i += n - 1;
    }
  } else {
    p.drawText(QPointF(0, 0), s);
  }
  p.restore();
  // Answers the unrotated width in pixels, which is 0 when nothing was drawn.
  return width;
}

void TVectorSurface::DrawImage(const TVImage& image, int sx, int sy, int sw, int sh, double x0, double y0, double x1,
                               double y1, double x2, double y2, TVRop rop, int constAlpha) {
  if (!Ok() || image.Width <= 0 || image.Height <= 0 || sw == 0 || sh == 0 || rop == vrNoOp) return;
  QPainter& p = impl_->painter;
  p.save();
  // Source pixel space onto the parallelogram.
  const QTransform t((x1 - x0) / sw, (y1 - y0) / sw, (x2 - x0) / sh, (y2 - y0) / sh, x0 - (x1 - x0) / sw * sx - (x2 - x0) / sh * sy,
                     y0 - (y1 - y0) / sw * sx - (y2 - y0) / sh * sy);
  p.setTransform(t);
  p.setCompositionMode(ToQt(rop));
  // constAlpha 0..254 scales opacity, and 255 or more draws fully opaque.
  if (constAlpha < 255) p.setOpacity(std::max(constAlpha, 0) / 255.0);
  // The source rectangle is normalised, so a negative sw or sh still selects the same pixels.
  const QRectF src(std::min(sx, sx + sw), std::min(sy, sy + sh), std::abs(sw), std::abs(sh));
  if (rop == vrDstInvert) {
    p.fillRect(src, Qt::white);
  } else {
    p.drawImage(src, ToQt(image), src);
  }
  p.restore();
}

void TVectorSurface::SetPixel(double x, double y, uint32_t color) {
  if (!Ok()) return;
  // Fills the whole pixel cell that contains the point.
  impl_->painter.fillRect(QRectF(std::floor(x), std::floor(y), 1, 1), Rgb(color));
}

// Each RGB32 pixel reads as 0xffRRGGBB, so its low byte is blue. out must hold 3 * width bytes; a
// row outside the image leaves out untouched.
void TVectorSurface::CopyRowBGR(int y, uint8_t* out) const {
  if (impl_->image.isNull() || y < 0 || y >= height_) return;
  const auto* in = reinterpret_cast<const uint32_t*>(impl_->image.constScanLine(y));
  for (int x = 0; x < width_; ++x, out += 3) {
    out[0] = static_cast<uint8_t>(in[x]);
    out[1] = static_cast<uint8_t>(in[x] >> 8);
    out[2] = static_cast<uint8_t>(in[x] >> 16);
  }
}
