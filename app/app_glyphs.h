// The application's pictures, drawn on first use: button and menu glyphs, the product picture.
#pragma once
#include <QIcon>
#include <QPixmap>
#include <functional>

class QPainter;

// A 16 by 16 glyph drawn antialiased on a transparent ground.
QIcon DrawGlyph16(const std::function<void(QPainter&)>& draw);

QIcon OpenGlyph();
QIcon ImportGlyph();
QIcon PrintGlyph();
QIcon ExitGlyph();
// 160 by 140.
QPixmap ProductPicture();
