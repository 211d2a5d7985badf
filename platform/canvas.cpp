/*
 * Turns TCanvas drawing calls into QPainter work on the device a subclass returns from BeginPaint,
 * keeping GDI's rule that right and bottom edges are excluded. Each drawing method makes a
 * short-lived TCanvasPainter, which opens a painter or borrows the subclass's active one, applies
 * the clip, and on destruction ends it and calls EndPaint. Pen, brush and font are copied into the
 * painter only by the methods that use them. Bitmaps reach Qt through QImageView; one-to-one
 * 24-bit copies can skip the painter and scaled copies go through StretchNearest. TBitmapCanvas
 * paints a bitmap in place, or through an RGB copy that EndPaint maps back.
 */
#include "platform/canvas.h"

#include <QImage>
#include <algorithm>
#include <cmath>

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <vector>

#include "platform/bitmap.h"
#include "platform/bitmap_qimage.h"
#include "platform/canvas_stretch.h"
#include "platform/gui_app.h"
#include "platform/system_info.h"

namespace {

// System colours are resolved by ColorToRGB first, so Qt is always given a plain red, green and
// blue triple.
QColor ToQColor(TColor c) {
  const TColor rgb = ColorToRGB(c);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// Any value not listed in the switch falls back to a solid pattern.
Qt::BrushStyle ToQt(TBrushStyle s) {
  switch (s) {
    case bsSolid: return Qt::SolidPattern;
    case bsClear: return Qt::NoBrush;
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern;
    case bsBDiagonal: return Qt::BDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
  }
  return Qt::SolidPattern;
}

// Any value not listed in the switch falls back to a solid line.
Qt::PenStyle ToQt(TPenStyle s) {
  switch (s) {
    case psSolid: return Qt::SolidLine;
    case psDash: return Qt::DashLine;
    case psDot: return Qt::DotLine;
    case psDashDot: return Qt::DashDotLine;
    case psDashDotDot: return Qt::DashDotDotLine;
    case psClear: return Qt::NoPen;
  }
  return Qt::SolidLine;
}

// The font as text metrics see it: face, size and weight.
QFont MetricsFont(const TFont& f) {
  QFont qf(QString::fromStdString(f.Name));
  // A positive pixel height wins over the point size, and a point size of 0 or less becomes 8.
  // Italic, underline and strike-out are added only by UseFont, because they do not change the
  // metrics used here.
  if (f.PixelHeight > 0) {
    qf.setPixelSize(f.PixelHeight);
  } else {
    qf.setPointSize(f.Size > 0 ? f.Size : 8);
  }
  qf.setBold(f.Bold);
  return qf;
}

}  // namespace

// The palette becomes the Qt colour table for the indexed formats. The wrapping cases hand QImage
// the bitmap's own bits, with RowLen as the stride, so the image is valid only while the bitmap
// keeps that buffer.
QImage QImageView(TBitmap& b) {
  if (b.Empty()) return QImage();
  QList<QRgb> table;
  for (int i = 0; i < b.PaletteCount(); ++i) {
    const TPaletteEntry e = b.PaletteEntry(i);
    table.append(qRgb(e.peRed, e.peGreen, e.peBlue));
  }
  switch (b.PixelFormat()) {
    case pf1bit: {
      QImage img(b.Bits(), b.Width(), b.Height(), b.RowLen(), QImage::Format_Mono);
      img.setColorTable(table);
      return img;
    }
    case pf8bit: {
      QImage img(b.Bits(), b.Width(), b.Height(), b.RowLen(), QImage::Format_Indexed8);
      img.setColorTable(table);
      return img;
    }
    case pf4bit: {
      // Qt has no 4-bit format, so each pixel is read through PixelRGB into a new RGB32 image.
      // Writes to this image never reach the bitmap.
      QImage img(b.Width(), b.Height(), QImage::Format_RGB32);
      for (int y = 0; y < b.Height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < b.Width(); ++x) {
          const uint32_t c = b.PixelRGB(x, y);
          // PixelRGB keeps red in the low byte: 0x00302010 gives red 0x10, green 0x20 and blue
          // 0x30.
          out[x] = qRgb(c & 255, (c >> 8) & 255, (c >> 16) & 255);
        }
      }
      return img;
    }
    case pf15bit: return QImage(b.Bits(), b.Width(), b.Height(), b.RowLen(), QImage::Format_RGB555);
    case pf16bit: return QImage(b.Bits(), b.Width(), b.Height(), b.RowLen(), QImage::Format_RGB16);
    case pf24bit: return QImage(b.Bits(), b.Width(), b.Height(), b.RowLen(), QImage::Format_BGR888);
    // 32-bit bitmaps and every other format not named above are read as RGB32.
    default: return QImage(b.Bits(), b.Width(), b.Height(), b.RowLen(), QImage::Format_RGB32);
  }
}

// One QPainter for one drawing call, set up from the canvas' pen, brush, font and clip. A canvas
// with a painter of its own (a printer page) lends it for the call and gets its state back.
class TCanvasPainter {
 public:
  // A borrowed painter is saved here and restored in the destructor, so the pen, brush,
  // composition mode and clip set for one call do not carry over to the next. If BeginPaint
  // answers null, painter_ stays null and Ok() is false, so the caller draws nothing.
  explicit TCanvasPainter(TCanvas& c) : canvas_(c), painter_(c.ActivePainter()) {
    if (painter_ != nullptr) {
      painter_->save();
    } else {
      device_ = c.BeginPaint();
      if (device_ == nullptr) return;
      own_.begin(device_);
      painter_ = &own_;
    }
    // Smoothing is switched off so that edges land on whole pixels, as GDI draws them.
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (c.clipped_) {
      const TRect& r = c.clip_;
      // TRect excludes its right and bottom edges, while QRect's two-corner form includes them,
      // hence the minus one. An empty clip becomes an empty QRect, so nothing is drawn.
      painter_->setClipRect(r.IsEmpty() ? QRect() : QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)));
    }
  }
  ~TCanvasPainter() {
    if (painter_ == nullptr) return;
    if (painter_ != &own_) {
      painter_->restore();
      return;
    }
    // The own painter must end before EndPaint, because TBitmapCanvas::EndPaint reads the painted
    // image back into the bitmap and then drops it.
    own_.end();
    canvas_.EndPaint();
  }
  // isActive is false when begin failed on the device.
  bool Ok() const { return painter_ != nullptr && painter_->isActive(); }
  QPainter& P() { return *painter_; }
  // The device area drawing can reach: the device cut to the clip.
  TRect Visible() const {
    const QPaintDevice* d = painter_->device();
    // A painter without a device gives an empty area.
    const TRect all{0, 0, d != nullptr ? d->width() : 0, d != nullptr ? d->height() : 0};
    return canvas_.clipped_ ? IntersectRects(all, canvas_.clip_) : all;
  }
  void UsePen() {
    const TPen& pen = canvas_.pen_;
    QPen qp(ToQColor(pen.Color));
    // Widths 0 and 1 both become Qt's cosmetic pen, which is one pixel wide. pmCopy leaves the
    // composition mode untouched.
    qp.setWidth(pen.Width <= 1 ? 0 : pen.Width);  // cosmetic one-pixel lines
    qp.setStyle(ToQt(pen.Style));
    painter_->setPen(qp);
    switch (pen.Mode) {
      case pmNot: painter_->setCompositionMode(QPainter::RasterOp_NotDestination); break;
      case pmXor: painter_->setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
      case pmNotXor: painter_->setCompositionMode(QPainter::RasterOp_NotSourceXorDestination); break;
      default: break;
    }
  }
  void UseBrush() {
    const TBrush& b = canvas_.brush_;
    painter_->setBrush(QBrush(ToQColor(b.Color), ToQt(b.Style)));
  }
  // This also replaces the pen with the font colour, so text takes that colour whatever the pen is
  // set to.
  void UseFont() {
    const TFont& f = canvas_.font_;
    QFont qf = MetricsFont(f);
    qf.setItalic(f.Italic);
    qf.setUnderline(f.Underline);
    qf.setStrikeOut(f.StrikeOut);
    painter_->setFont(qf);
    painter_->setPen(ToQColor(f.Color));
  }

 private:
  TCanvas& canvas_;
  // painter_ points either at own_ or at the painter lent by ActivePainter; device_ is set only
  // when own_ is used.
  QPainter* painter_;
  QPaintDevice* device_ = nullptr;
  QPainter own_;
};

TCanvas::TCanvas() = default;
TCanvas::~TCanvas() = default;

int TCanvas::DeviceDpiX() const { return DefaultDpiX; }
int TCanvas::DeviceDpiY() const { return DefaultDpiY; }

void TCanvas::FillRect(const TRect& r) {
  if (r.IsEmpty()) return;
  TCanvasPainter cp(*this);
  // The pen is ignored. With a clear brush the painter is still opened and closed, but nothing is
  // filled.
  if (!cp.Ok() || brush_.Style == bsClear) return;
  cp.P().fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), QBrush(ToQColor(brush_.Color), ToQt(brush_.Style)));
}

// Four one-pixel strips in the brush colour run along the inside of r. For r {0,0,4,3} that fills
// rows 0 and 2 and columns 0 and 3.
void TCanvas::FrameRect(const TRect& r) {
  if (r.IsEmpty()) return;
  TCanvasPainter cp(*this);
  if (!cp.Ok()) return;
  const QColor c = ToQColor(brush_.Color);
  QPainter& p = cp.P();
  p.fillRect(QRect(r.Left, r.Top, r.Width(), 1), c);
  p.fillRect(QRect(r.Left, r.Bottom - 1, r.Width(), 1), c);
  p.fillRect(QRect(r.Left, r.Top, 1, r.Height()), c);
  p.fillRect(QRect(r.Right - 1, r.Top, 1, r.Height()), c);
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  if (x2 <= x1 || y2 <= y1) return;
  TCanvasPainter cp(*this);
  if (!cp.Ok()) return;
  cp.UsePen();
  cp.UseBrush();
  // Qt strokes a QRect over width + 1 pixels with a one-pixel pen. Rectangle(0,0,4,3) therefore
  // passes QRect(0,0,3,2), which covers columns 0..3 and rows 0..2.
  cp.P().drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  TCanvasPainter cp(*this);
  if (!cp.Ok()) return;
  cp.UsePen();
  cp.UseBrush();
  cp.P().drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

void TCanvas::LineTo(int x, int y) {
  {
    // The inner block ends the painter before penpos_ moves, and the pen position advances even
    // when nothing could be drawn.
    TCanvasPainter cp(*this);
    if (cp.Ok()) {
      cp.UsePen();
      const int dx = x - penpos_.X, dy = y - penpos_.Y;
      if (dx != 0 || dy != 0) {
        // GDI leaves out the last pixel: stop one step short along the major axis.
        const int steps = std::max(std::abs(dx), std::abs(dy));
        // From (0,0) to (4,2): steps is 4, so the line ends at (3, 1.5) and leaves out the last
        // pixel.
        const double ex = penpos_.X + dx * double(steps - 1) / steps;
        const double ey = penpos_.Y + dy * double(steps - 1) / steps;
        cp.P().drawLine(QPointF(penpos_.X, penpos_.Y), QPointF(ex, ey));
      }
    }
  }
  penpos_ = {x, y};
}

void TCanvas::Polyline(const TPoint* points, int count) {
  if (count < 2) return;
  TCanvasPainter cp(*this);
  if (!cp.Ok()) return;
  cp.UsePen();
  QPolygon poly;
  for (int i = 0; i < count; ++i) poly << QPoint(points[i].X, points[i].Y);
  cp.P().drawPolyline(poly);
}

void TCanvas::Polygon(const TPoint* points, int count) {
  if (count < 2) return;
  TCanvasPainter cp(*this);
  if (!cp.Ok()) return;
  cp.UsePen();
  cp.UseBrush();
  QPolygon poly;
  for (int i = 0; i < count; ++i) poly << QPoint(points[i].X, points[i].Y);
  cp.P().drawPolygon(poly, polyfill_ == pfmWinding ? Qt::WindingFill : Qt::OddEvenFill);
}

void TCanvas::PolyPolygon(const TPoint* points, const int* counts, int polygons) {
  if (polygons <= 0) return;
  TCanvasPainter cp(*this);
  if (!cp.Ok()) return;
  QPainterPath path;
  path.setFillRule(polyfill_ == pfmWinding ? Qt::WindingFill : Qt::OddEvenFill);
  // points advances by every counts[i], including skipped outlines, so each outline starts right
  // after the previous one's points.
  for (int i = 0; i < polygons; points += counts[i], ++i) {
    if (counts[i] < 2) continue;
    QPolygonF poly;
    poly.reserve(counts[i] + 1);
    for (int k = 0; k < counts[i]; ++k) poly << QPointF(points[k].X, points[k].Y);
    // Repeating the first point closes each outline, so the pen also draws its last edge.
    poly << QPointF(points[0].X, points[0].Y);
    path.addPolygon(poly);
  }
  // All outlines share one path so that the fill rule decides where overlaps become holes.
  cp.UsePen();
  cp.UseBrush();
  cp.P().drawPath(path);
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int cornerW, int cornerH) {
  if (x2 <= x1 || y2 <= y1) return;
  TCanvasPainter cp(*this);
  if (!cp.Ok()) return;
  cp.UsePen();
  cp.UseBrush();
  // The corner ellipse sizes are capped at the box and halved into radii. A cornerW of 20 on a box
  // 10 wide gives rx 5.
  const double rx = std::min(std::abs(cornerW), x2 - x1) / 2.0;
  const double ry = std::min(std::abs(cornerH), y2 - y1) / 2.0;
  cp.P().drawRoundedRect(QRectF(x1, y1, x2 - x1 - 1, y2 - y1 - 1), rx, ry);
}

void TCanvas::ArcShape(TArcKind kind, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  if (x2 <= x1 || y2 <= y1) return;
  TCanvasPainter cp(*this);
  if (!cp.Ok()) return;
  cp.UsePen();
  if (kind != akArc) cp.UseBrush();
  // Angles counter-clockwise from three o'clock as the eye sees them (device y grows down).
  const double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
  const double kDeg = 180.0 / 3.14159265358979323846;
  // For the box (0,0)-(100,100), with (x3,y3) = (100,50) and (x4,y4) = (50,0): a0 is 0 and span is
  // 90, so the arc runs from three o'clock up to twelve.
  const double a0 = std::atan2(cy - y3, x3 - cx) * kDeg;
  double span = std::atan2(cy - y4, x4 - cx) * kDeg - a0;
  while (span <= 0) span += 360.0;
  const QRectF box(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
  // Qt takes angles in sixteenths of a degree: 90 degrees becomes 1440.
  const int start16 = static_cast<int>(std::lround(a0 * 16)), span16 = static_cast<int>(std::lround(span * 16));
  switch (kind) {
    case akArc: cp.P().drawArc(box, start16, span16); break;
    case akPie: cp.P().drawPie(box, start16, span16); break;
    case akChord: cp.P().drawChord(box, start16, span16); break;
  }
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  if (!GuiApplicationExists()) return;
  TCanvasPainter cp(*this);
  if (!cp.Ok()) return;
  cp.UseFont();
  const QString s = QString::fromStdString(text);
  const QFontMetrics fm(cp.P().font());
  // A brush that is not clear paints the text cell, advance by line height, before the glyphs.
  if (brush_.Style != bsClear)
    cp.P().fillRect(QRect(x, y, fm.horizontalAdvance(s), fm.height()), ToQColor(brush_.Color));
  // Qt positions text by its baseline, so adding the ascent makes (x, y) the top-left of the cell.
  cp.P().drawText(QPoint(x, y + fm.ascent()), s);
}

int TCanvas::TextWidth(const std::string& text) {
  if (!GuiApplicationExists()) return 0;
  // The metrics need no painter or device: they come from the font alone.
  return QFontMetrics(MetricsFont(font_)).horizontalAdvance(QString::fromStdString(text));
}

int TCanvas::TextHeight(const std::string&) {
  // Every string gives the font's line height, since the argument is not used.
  return GuiApplicationExists() ? QFontMetrics(MetricsFont(font_)).height() : 0;
}

int TCanvas::TextAscent() { return GuiApplicationExists() ? QFontMetrics(MetricsFont(font_)).ascent() : 0; }

void TCanvas::SetPixel(int x, int y, TColor c) {
  TCanvasPainter cp(*this);
  if (!cp.Ok()) return;
  // A 1x1 fill ignores the pen's width, style and mode.
  cp.P().fillRect(QRect(x, y, 1, 1), ToQColor(c));
}

TColor TCanvas::Pixel(int x, int y) {
  QPaintDevice* dev = BeginPaint();
  TColor result = clBlack;
  // Only QImage devices can be read. Other devices, and points outside the image, answer clBlack.
  if (auto* img = dynamic_cast<QImage*>(dev); img != nullptr && img->valid(x, y)) {
    const QRgb v = img->pixel(x, y);
    result = RGBColor(qRed(v), qGreen(v), qBlue(v));
  }
  // EndPaint is paired only with a BeginPaint that gave a device.
  if (dev != nullptr) EndPaint();
  return result;
}

namespace {

// Rows of 24-bit pixels (B, G, R) into 32-bit ones (0xFFRRGGBB).
void Widen24To32(const uint8_t* in, uint32_t* out, int count) {
  for (int x = 0; x < count; ++x, in += 3)
    out[x] = 0xFF000000u | uint32_t{in[2]} << 16 | uint32_t{in[1]} << 8 | in[0];
}

}  // namespace

void TCanvas::CopyRect(const TRect& dest, TBitmap& source, const TRect& src) {
  if (dest.IsEmpty() || src.IsEmpty() || source.Empty()) return;
  // A one-to-one copy of 24-bit pixels onto a 32-bit image (the view's buffer-to-window copy on
  // every paint) is a row conversion; the painter's general path is several times slower.
  if (QImage* direct = DirectImage(); direct != nullptr && copymode_ == cmSrcCopy && source.PixelFormat() == pf24bit &&
                                      dest.Width() == src.Width() && dest.Height() == src.Height()) {
    // The copy area is the image, cut to the clip when one is set.
    TRect box{0, 0, direct->width(), direct->height()};
    if (clipped_) box = IntersectRects(box, clip_);
    // Clip both rectangles by the same amounts to the image (and clip) and to the bitmap.
    const int cutLeft = std::max({0, box.Left - dest.Left, -src.Left});
    const int cutTop = std::max({0, box.Top - dest.Top, -src.Top});
    const int right = std::min({dest.Right, box.Right, dest.Left + (source.Width() - src.Left)});
    const int bottom = std::min({dest.Bottom, box.Bottom, dest.Top + (source.Height() - src.Top)});
    // A row is written only when some columns are left after cutting.
    for (int y = dest.Top + cutTop; y < bottom; ++y)
      if (right > dest.Left + cutLeft)
        Widen24To32(source.ScanLine(src.Top + (y - dest.Top)) + 3 * size_t(src.Left + cutLeft),
                    reinterpret_cast<uint32_t*>(direct->scanLine(y)) + dest.Left + cutLeft, right - dest.Left - cutLeft);
    return;
  }
  const QImage img = QImageView(source);
  TCanvasPainter cp(*this);
  if (!cp.Ok()) return;
  // cmSrcCopy, and any other mode not listed, keeps the painter's default source-over copy.
  switch (copymode_) {
    case cmSrcInvert: cp.P().setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case cmSrcAnd: cp.P().setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
    case cmSrcPaint: cp.P().setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
    case cmDstInvert: cp.P().setCompositionMode(QPainter::RasterOp_NotDestination); break;
    default: break;
  }
  const bool inside = src.Left >= 0 && src.Top >= 0 && src.Right <= img.width() && src.Bottom <= img.height();
  // The sizes are compared in 64 bits so that extreme coordinates cannot overflow the subtraction.
  const bool scaled = int64_t{dest.Right} - dest.Left != int64_t{src.Right} - src.Left ||
                      int64_t{dest.Bottom} - dest.Top != int64_t{src.Bottom} - src.Top;
  if (inside && scaled) {
    // Our own stretch, so that screens, bitmaps and printers (whose drivers may smooth a
    // scaled image) all get the same pixels; only the visible part is made.
    TPoint at;
    const QImage part = StretchNearest(img, src, dest, cp.Visible(), &at);
    if (!part.isNull()) cp.P().drawImage(QPoint(at.X, at.Y), part);
    return;
  }
  // In every other case drawImage copies, or scales, the source rectangle itself.
  cp.P().drawImage(QRect(dest.Left, dest.Top, dest.Width(), dest.Height()), img,
                   QRect(src.Left, src.Top, src.Width(), src.Height()));
}

void TCanvas::StretchDraw(const TRect& dest, TBitmap& source) {
  CopyRect(dest, source, TRect{0, 0, source.Width(), source.Height()});
}

void TCanvas::Draw(int x, int y, TBitmap& source) {
  // dest is the size of the bitmap, so this always takes the unscaled paths of CopyRect.
  CopyRect(TRect{x, y, x + source.Width(), y + source.Height()}, source, TRect{0, 0, source.Width(), source.Height()});
}

// ---- TBitmapCanvas

struct TBitmapCanvas::Impl {
  QImage image;
  bool converted = false;  // image is a temporary RGB copy to be mapped back
};

TBitmapCanvas::TBitmapCanvas(TBitmap& bitmap) : bitmap_(bitmap), impl_(std::make_unique<Impl>()) {}
TBitmapCanvas::~TBitmapCanvas() = default;

// A negative bitmap size is reported as 0.
int TBitmapCanvas::DeviceWidth() const { return std::max(bitmap_.Width(), 0); }
int TBitmapCanvas::DeviceHeight() const { return std::max(bitmap_.Height(), 0); }

QPaintDevice* TBitmapCanvas::BeginPaint() {
  if (bitmap_.Empty()) return nullptr;
  const TPixelFormat f = bitmap_.PixelFormat();
  // These formats are wrapped by QImageView in the bitmap's own memory, so drawing changes the
  // bitmap directly.
  if (f == pf24bit || f == pf32bit || f == pfDevice || f == pfCustom || f == pf15bit || f == pf16bit) {
    impl_->image = QImageView(bitmap_);
    impl_->converted = false;
  } else {
    // The remaining formats (1, 4 and 8 bits) are painted on an RGB32 copy that EndPaint converts
    // back.
    impl_->image = QImageView(bitmap_).convertToFormat(QImage::Format_RGB32);
    impl_->converted = true;
  }
  return &impl_->image;
}

void TBitmapCanvas::EndPaint() {
  if (impl_->converted) {
    // Map the painted colours back to the nearest palette entries.
    QList<QRgb> table;
    for (int i = 0; i < bitmap_.PaletteCount(); ++i) {
      const TPaletteEntry e = bitmap_.PaletteEntry(i);
      table.append(qRgb(e.peRed, e.peGreen, e.peBlue));
    }
    const bool mono = bitmap_.PixelFormat() == pf1bit;
    // Threshold and avoid-dither flags make each pixel take its nearest palette entry without
    // dithering.
    const QImage back = impl_->image.convertToFormat(mono ? QImage::Format_Mono : QImage::Format_Indexed8, table,
                                                     Qt::ThresholdDither | Qt::AvoidDither);
    for (int y = 0; y < bitmap_.Height(); ++y) {
      uint8_t* row = bitmap_.ScanLine(y);
      const uchar* in = back.constScanLine(y);
      if (bitmap_.PixelFormat() == pf4bit) {
        for (int x = 0; x < bitmap_.Width(); ++x) {
          const uint8_t v = in[x] & 15;
          // Two pixels are packed per byte, even x in the high nibble: x = 3 with value 7 sets the
          // low nibble of byte 1.
          row[x >> 1] = (x & 1) ? static_cast<uint8_t>((row[x >> 1] & 0xF0) | v) : static_cast<uint8_t>((row[x >> 1] & 0x0F) | (v << 4));
        }
      } else {
        // 1- and 8-bit rows are copied byte for byte, up to the shorter of the two strides.
        std::memcpy(row, in, static_cast<size_t>(std::min<qsizetype>(bitmap_.RowLen(), back.bytesPerLine())));
      }
    }
  }
  impl_->image = QImage();
  // The bitmap is marked modified after every paint, converted or not.
  bitmap_.SetModified(true);
}
