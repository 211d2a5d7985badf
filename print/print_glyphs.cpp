/*
 * Draws the 16x16 button icons with QPainter on transparent pixmaps. PrinterGlyph and
 * PrinterSetupGlyph share DrawPrinter, and the setup version adds a yellow circle at the lower
 * right. Each painter is ended before the pixmap is wrapped in a QIcon, so the painting is
 * complete when the icon is made.
 */
#include "print/print_glyphs.h"

#include <QPainter>
#include <QPixmap>

namespace {

QPixmap Blank() {
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  return p;
}

void DrawPrinter(QPainter& g) {
  g.setPen(QColor(40, 40, 40));
  g.setBrush(Qt::white);
  g.drawRect(4, 1, 8, 5);  // the sheet going in
  g.setBrush(QColor(170, 170, 170));
  g.drawRect(1, 6, 14, 6);  // the body
  g.setBrush(Qt::white);
  g.drawRect(4, 10, 8, 5);  // the sheet coming out
  g.fillRect(12, 8, 2, 1, QColor(0, 160, 0));
}

}  // namespace

QIcon PositionGlyph(int position) {
  QPixmap pix = Blank();
  QPainter g(&pix);
  g.setPen(QColor(60, 60, 60));
  g.setBrush(Qt::white);
  g.drawRect(2, 1, 11, 13);
  // Position 5, for example, gives col 2 and row 1, so the 3x3 block lands at (10, 7), inside the
  // page rectangle drawn from (2, 1).
  const int col = position % 3, row = position / 3;
  g.fillRect(4 + 3 * col, 3 + 4 * row, 3, 3, QColor(0, 0, 160));
  g.end();
  return QIcon(pix);
}

QIcon PrinterGlyph() {
  QPixmap pix = Blank();
  QPainter g(&pix);
  DrawPrinter(g);
  g.end();
  return QIcon(pix);
}

QIcon PrinterSetupGlyph() {
  QPixmap pix = Blank();
  QPainter g(&pix);
  DrawPrinter(g);
  g.setPen(QColor(0, 0, 160));
  g.setBrush(QColor(255, 220, 0));
  g.drawEllipse(9, 9, 6, 6);
  g.end();
  return QIcon(pix);
}
