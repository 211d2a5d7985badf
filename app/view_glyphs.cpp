/*
 * Paints the viewer commands' small icons, each through DrawGlyph16 with a painter callback, in
 * one shared ink colour on coordinates from 0 to 16. Four helpers draw the families: magnifier,
 * arrow head, quarter-turn arrow and mirrored triangles. Each helper takes a sign, a direction or
 * an axis, and the public functions choose that argument per command; the fit and fullscreen icons
 * are drawn directly.
 */
#include "app/view_glyphs.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include "app/app_glyphs.h"

namespace {

const QColor kInk(40, 56, 96);

// A magnifier with a sign or a word in its glass.
QIcon Magnifier(const char* text) {
  return DrawGlyph16([text](QPainter& p) {
    p.setPen(QPen(kInk, 1.4));
    p.setBrush(QColor(220, 236, 255));
    p.drawEllipse(QRectF(1.5, 1.5, 10, 10));
    p.setPen(QPen(kInk, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.5, 10.5), QPointF(14.5, 14.5));
    p.setPen(QPen(kInk, 1.4));
    const QString t(text);
    // Only "+" and "-" are drawn as strokes, with a vertical bar added for "+". Any other text,
    // such as "1:1", is set in 6-pixel bold type centred in the glass.
    if (t == "+" || t == "-") {
      p.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
      if (t == "+") p.drawLine(QPointF(6.5, 4), QPointF(6.5, 9));
    } else {
      QFont f;
      f.setPixelSize(6);
      f.setBold(true);
      p.setFont(f);
      p.drawText(QRectF(1.5, 1.5, 10, 10), Qt::AlignCenter, t);
    }
  });
}

// An arrow head pointing left (-1) or right (+1).
QIcon Arrow(int dir) {
  return DrawGlyph16([dir](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    const double tip = dir > 0 ? 13 : 3, back = dir > 0 ? 5 : 11;
    const QPointF pts[] = {{tip, 8}, {back, 2}, {back, 14}};
    p.drawPolygon(pts, 3);
  });
}

// A quarter-circle arrow turning anticlockwise (-1) or clockwise (+1).
QIcon Turn(int dir) {
  return DrawGlyph16([dir](QPainter& p) {
    p.setPen(QPen(kInk, 1.8));
    p.setBrush(Qt::NoBrush);
    QPainterPath arc;
    arc.arcMoveTo(QRectF(3, 3, 10, 10), dir > 0 ? 180 : 0);
    // A negative sweep runs clockwise in Qt. For dir +1 the arc starts at the circle's left point
    // (3, 8) and turns 270° clockwise; for −1 it starts at the right point (13, 8) and turns
    // anticlockwise.
    arc.arcTo(QRectF(3, 3, 10, 10), dir > 0 ? 180 : 0, dir > 0 ? -270 : 270);
    p.drawPath(arc);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    const double x = dir > 0 ? 3 : 13;
    const QPointF pts[] = {{x - 3, 9}, {x + 3, 9}, {x, 13}};
    p.drawPolygon(pts, 3);
  });
}

// Two mirrored triangles about a horizontal or vertical axis.
QIcon Mirror(bool horizontal) {
  return DrawGlyph16([horizontal](QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kInk);
    p.save();
    if (!horizontal) {
      p.translate(16, 0);
      // The vertical flip turns the drawing a quarter and shifts it back into the square, so (x,
      // y) lands at (16 − y, x). The point (7, 3) goes to (13, 7), and the dotted axis at x 8
      // becomes the line y 8.
      p.rotate(90);
    }
    const QPointF a[] = {{7, 3}, {7, 13}, {1.5, 13}};
    p.drawPolygon(a, 3);
    p.setBrush(Qt::white);
    const QPointF b[] = {{9, 3}, {9, 13}, {14.5, 13}};
    p.drawPolygon(b, 3);
    p.setPen(QPen(kInk, 1, Qt::DotLine));
    p.drawLine(QPointF(8, 0.5), QPointF(8, 15.5));
    p.restore();
  });
}

}  // namespace

QIcon ZoomInGlyph() { return Magnifier("+"); }
QIcon ZoomOutGlyph() { return Magnifier("-"); }
QIcon ActualSizeGlyph() { return Magnifier("1:1"); }

QIcon FitGlyph() {
  return DrawGlyph16([](QPainter& p) {
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(QColor(220, 236, 255));
    p.drawRect(QRectF(1.5, 3.5, 13, 9));
    p.setPen(QPen(kInk, 1.4));
    p.drawLine(QPointF(4, 8), QPointF(12, 8));
    const QPointF l[] = {{4, 8}, {6, 6}, {6, 10}}, r[] = {{12, 8}, {10, 6}, {10, 10}};
    p.setBrush(kInk);
    p.drawPolygon(l, 3);
    p.drawPolygon(r, 3);
  });
}

QIcon FullScreenGlyph() {
  return DrawGlyph16([](QPainter& p) {
    p.setPen(QPen(kInk, 1.6));
    for (const auto& c : {QPointF(2, 2), QPointF(14, 2), QPointF(2, 14), QPointF(14, 14)}) {
      // sx and sy point each corner's two strokes inward; for example, the corner (14, 2) draws to
      // (10, 2) and to (14, 6).
      const double sx = c.x() < 8 ? 1 : -1, sy = c.y() < 8 ? 1 : -1;
      p.drawLine(c, c + QPointF(4 * sx, 0));
      p.drawLine(c, c + QPointF(0, 4 * sy));
    }
  });
}

QIcon PreviousGlyph() { return Arrow(-1); }
QIcon NextGlyph() { return Arrow(1); }
QIcon RotateLeftGlyph() { return Turn(-1); }
QIcon RotateRightGlyph() { return Turn(1); }
QIcon FlipHorizontalGlyph() { return Mirror(true); }
QIcon FlipVerticalGlyph() { return Mirror(false); }
