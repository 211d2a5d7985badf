// The view's 18 cursors, drawn here (black outlines on white, 32 by 32) and registered in the
// screen's cursor table under 1778..1795.
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <array>

#include "view/image_view.h"

namespace {

constexpr int kSize = 32;

// A 3-pixel white stroke with round caps, then a 1-pixel black stroke on the same path, gives a
// black line with a white halo. A brush set by the caller also fills the path on the first pass.
void Outlined(QPainter& p, const QPainterPath& path) {
  p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path);
  p.setPen(QPen(Qt::black, 1));
  p.drawPath(path);
}

// Each line becomes its own subpath, so no line is joined to the next.
QPainterPath Lines(std::initializer_list<QLine> lines) {
  QPainterPath path;
  for (const QLine& l : lines) {
    path.moveTo(l.p1());
    path.lineTo(l.p2());
  }
  return path;
}

void Magnifier(QPainter& p, bool plus) {
  QPainterPath path;
  // The .5 offsets put one-pixel strokes on pixel centres, since antialiasing is off. The lens
  // spans 2.5..18.5, with its centre at 10.5 near the hot spot (10, 10).
  path.addEllipse(QRectF(2.5, 2.5, 16, 16));
  path.moveTo(16, 16);
  path.lineTo(27, 27);
  path.moveTo(6, 10.5);
  path.lineTo(15, 10.5);
  if (plus) {
    path.moveTo(10.5, 6);
    path.lineTo(10.5, 15);
  }
  Outlined(p, path);
}

void Cross(QPainter& p, int gap, int box) {
  const int c = 15;
  // Four arms meet at the centre (15, 15). A gap greater than 0 leaves 2 * gap - 1 pixels open in
  // the middle on each axis.
  QPainterPath path = Lines({QLine(c, 1, c, c - gap), QLine(c, c + gap, c, 29), QLine(1, c, c - gap, c),
                             QLine(c + gap, c, 29, c)});
  // box is a half-size: Cross(p, 3, 2) adds a square from 13.5 to 17.5 around the centre.
  if (box > 0) path.addRect(QRectF(c - box + 0.5, c - box + 0.5, 2 * box, 2 * box));
  Outlined(p, path);
}

void Sign(QPainter& p, bool plus) {
  // A small minus in the bottom-right corner; plus adds the vertical bar that crosses it at (25,
  // 25).
  QPainterPath path = Lines({QLine(21, 25, 29, 25)});
  if (plus) path.addPath(Lines({QLine(25, 21, 25, 29)}));
  Outlined(p, path);
}

// A double-headed arrow from a to b.
QPainterPath Arrow(QPointF a, QPointF b) {
  QPainterPath path;
  path.moveTo(a);
  path.lineTo(b);
  // d is the unit direction scaled to 5 pixels, and n is d turned a quarter, so each head's barbs
  // end 5 pixels back and 5 pixels to each side of the tip.
  const QPointF d = (b - a) / std::hypot(b.x() - a.x(), b.y() - a.y()) * 5;
  const QPointF n(-d.y(), d.x());
  for (const auto& [tip, dir] : {std::pair{a, d}, std::pair{b, -d}}) {
    path.moveTo(tip + dir + n);
    path.lineTo(tip);
    path.lineTo(tip + dir - n);
  }
  return path;
}

void Hand(QPainter& p) {
  QPainterPath path;
  path.addRoundedRect(QRectF(8.5, 14.5, 15, 12), 4, 4);
  // Four fingers 4 pixels apart; the outer two start 3 pixels lower than the middle two.
  for (int i = 0; i < 4; ++i) path.addRoundedRect(QRectF(8.5 + 4 * i, 5.5 + (i == 0 || i == 3 ? 3 : 0), 3, 10), 1.5, 1.5);
  // Thumb on the left side of the palm.
  path.addRoundedRect(QRectF(3.5, 15.5, 6, 3), 1.5, 1.5);
  p.setBrush(Qt::white);
  Outlined(p, path);
}

void Pen(QPainter& p) {
  QPainterPath path;
  // Closed outline of the barrel, with its tip at (1, 30), which is the hot spot.
  path.moveTo(1, 30);
  path.lineTo(4, 22);
  path.lineTo(24, 2);
  path.lineTo(29, 7);
  path.lineTo(9, 27);
  path.closeSubpath();
  path.moveTo(4, 22);
  path.lineTo(9, 27);
  p.setBrush(Qt::white);
  Outlined(p, path);
}

void Eraser(QPainter& p) {
  QPainterPath path;
  path.addPolygon(QPolygonF({QPointF(2, 22), QPointF(16, 8), QPointF(26, 18), QPointF(12, 30), QPointF(2, 22)}));
  // Band across the eraser.
  path.moveTo(9, 15);
  path.lineTo(19, 25);
  p.setBrush(Qt::white);
  Outlined(p, path);
}

struct TCursorPicture {
  // Id under which the picture is registered, its hot spot, and the function that draws it.
  TCursor number;
  int hotX, hotY;
  void (*draw)(QPainter&);
};

// Lambdas without captures convert to the plain function pointer draw. The comma in Cross(...),
// Sign(...) calls both, in order.
const std::array<TCursorPicture, 18> kCursors = {{
    {crZoomOut, 10, 10, [](QPainter& p) { Magnifier(p, false); }},
    {crZoomIn, 10, 10, [](QPainter& p) { Magnifier(p, true); }},
    {crIECross, 15, 15, [](QPainter& p) { Cross(p, 0, 0); }},
    {crEraser, 2, 22, Eraser},
    {crHand, 15, 15, Hand},
    {crPen, 1, 30, Pen},
    {crCross1, 15, 15, [](QPainter& p) { Cross(p, 3, 0); }},
    {crCross3, 15, 15, [](QPainter& p) { Cross(p, 3, 2); }},
    {crMove2, 15, 15, [](QPainter& p) { Outlined(p, Arrow({4, 4}, {26, 26})); }},
    {crMoveY, 15, 15, [](QPainter& p) { Outlined(p, Arrow({15, 2}, {15, 28})); }},
    {crMove1, 15, 15, [](QPainter& p) { Outlined(p, Arrow({26, 4}, {4, 26})); }},
    {crMoveX, 15, 15, [](QPainter& p) { Outlined(p, Arrow({2, 15}, {28, 15})); }},
    {crMove, 15, 15,
     [](QPainter& p) {
       QPainterPath path = Arrow({15, 2}, {15, 28});
       path.addPath(Arrow({2, 15}, {28, 15}));
       Outlined(p, path);
     }},
    {crCross3Plus, 15, 15, [](QPainter& p) { Cross(p, 3, 2), Sign(p, true); }},
    {crCross3Minus, 15, 15, [](QPainter& p) { Cross(p, 3, 2), Sign(p, false); }},
    {crCross2, 15, 15, [](QPainter& p) { Cross(p, 5, 0); }},
    {crCross2Plus, 15, 15, [](QPainter& p) { Cross(p, 5, 0), Sign(p, true); }},
    {crCross2Minus, 15, 15, [](QPainter& p) { Cross(p, 5, 0), Sign(p, false); }},
}};

}  // namespace

void IERegisterViewCursors() {
  // The static is initialised once, so only the first call registers the cursors and later calls
  // do nothing.
  static const bool registered = [] {
    for (const TCursorPicture& c : kCursors) {
      QImage img(kSize, kSize, QImage::Format_ARGB32);
      // Pixels that no path touches stay fully transparent.
      img.fill(Qt::transparent);
      {
        // The painter lives in its own block so that painting has ended before the pixels are
        // read.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        c.draw(p);
      }
      // ARGB32 rows of 32 pixels are 128 bytes, so the bits form 32 * 32 contiguous 32-bit pixels.
      RegisterScreenCursor(c.number, kSize, kSize, reinterpret_cast<const uint32_t*>(img.constBits()), c.hotX,
                           c.hotY);
    }
    return true;
  }();
  (void)registered;
}
