// The application's pictures, drawn on first use: button and menu glyphs, the product picture.
#pragma once
#include <QIcon>
#include <QPixmap>

QIcon OpenGlyph();
QIcon ImportGlyph();
QIcon PrintGlyph();
QIcon ExitGlyph();
// 160 by 140.
QPixmap ProductPicture();
