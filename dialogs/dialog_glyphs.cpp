/*
 * Paints the two 16x16 button icons with antialiased QPainter strokes on a transparent pixmap.
 */
#include "dialogs/dialog_glyphs.h"

#include <QPainter>
#include <QPixmap>

namespace {

QPixmap Canvas16() {
  QPixmap pm(16, 16);
  // A new QPixmap holds undefined pixels, so it is cleared to transparent before anything is
  // drawn.
  pm.fill(Qt::transparent);
  return pm;
}

}  // namespace

QIcon PreviewGlyph() {
  // A magnifying glass.
  QPixmap pm = Canvas16();
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0, 0, 128), 2));
  p.setBrush(QColor(200, 230, 255));
  p.drawEllipse(QRectF(2, 2, 8, 8));
  p.setPen(QPen(QColor(96, 64, 0), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(10.5, 10.5), QPointF(14, 14));
  return QIcon(pm);
}

QIcon PlayGlyph() {
  // A green triangle pointing right.
  QPixmap pm = Canvas16();
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(0, 96, 0));
  p.setBrush(QColor(0, 176, 0));
  // The points are the top left, the tip at mid-height on the right and the bottom left.
  const QPointF tri[] = {{4, 2}, {13, 8}, {4, 14}};
  p.drawPolygon(tri, 3);
  return QIcon(pm);
}
