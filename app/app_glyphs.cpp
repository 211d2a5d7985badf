/*
 * Draws the application's icons and product picture in code with QPainter. Each 16 by 16 glyph
 * goes through DrawGlyph16, which prepares a transparent antialiased pixmap and lets a lambda
 * paint on it. The product picture is a 160 by 140 scene of sky, sun and hills inside a white
 * frame.
 */
#include "app/app_glyphs.h"

#include <QLinearGradient>
#include <QPainter>
#include <functional>

QIcon DrawGlyph16(const std::function<void(QPainter&)>& draw) {
  QPixmap pm(16, 16);
  // A new QPixmap has undefined contents, so it is cleared to transparent first.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  draw(p);
  return QIcon(pm);
}

QIcon OpenGlyph() {
  return DrawGlyph16([](QPainter& p) {
    p.setPen(QColor(128, 96, 0));
    p.setBrush(QColor(240, 200, 80));
    // Half-pixel coordinates put 1-pixel outlines on pixel centres, so antialiasing leaves them
    // sharp.
    p.drawRect(QRectF(1.5, 4.5, 12, 9));
    p.setBrush(QColor(255, 228, 128));
    const QPointF lid[] = {{3.5, 7.5}, {15.5, 7.5}, {13.5, 13.5}, {1.5, 13.5}};
    p.drawPolygon(lid, 4);
  });
}

QIcon ImportGlyph() {
  return DrawGlyph16([](QPainter& p) {
    p.setPen(QColor(64, 64, 64));
    p.setBrush(QColor(200, 200, 208));
    p.drawRect(QRectF(1.5, 7.5, 13, 6));
    p.setBrush(QColor(120, 170, 230));
    p.drawRect(QRectF(3.5, 2.5, 9, 5));
    p.setPen(QPen(QColor(0, 128, 0), 1.5));
    p.drawLine(QPointF(4, 10.5), QPointF(12, 10.5));
  });
}

QIcon PrintGlyph() {
  return DrawGlyph16([](QPainter& p) {
    p.setPen(QColor(64, 64, 64));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(QColor(176, 176, 176));
    p.drawRect(QRectF(1.5, 6.5, 13, 6));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 10.5, 7, 4));
  });
}

QIcon ExitGlyph() {
  return DrawGlyph16([](QPainter& p) {
    p.setPen(QColor(96, 48, 16));
    p.setBrush(QColor(176, 112, 48));
    p.drawRect(QRectF(3.5, 1.5, 8, 13));
    p.setBrush(QColor(255, 220, 0));
    p.drawEllipse(QRectF(8.5, 7.5, 2, 2));
  });
}

QPixmap ProductPicture() {
  QPixmap pm(160, 140);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 140);
  sky.setColorAt(0, QColor(70, 130, 200));
  sky.setColorAt(1, QColor(200, 225, 250));
  // The gradient covers the whole pixmap, so no clearing is needed here.
  p.fillRect(pm.rect(), sky);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 210, 60));
  p.drawEllipse(QPointF(118, 36), 16, 16);
  p.setBrush(QColor(60, 120, 60));
  const QPointF hills[] = {{0, 140}, {0, 100}, {40, 70}, {80, 105}, {115, 80}, {160, 110}, {160, 140}};
  p.drawPolygon(hills, 7);
  p.setPen(QPen(Qt::white, 3));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(12, 12, 136, 116));
  return pm;
}
