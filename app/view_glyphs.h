// The viewer commands' glyphs for the tool bar and the View menu.
#pragma once
#include <QIcon>

QIcon ZoomInGlyph();
QIcon ZoomOutGlyph();
QIcon ActualSizeGlyph();
QIcon FitGlyph();
QIcon FullScreenGlyph();
QIcon PreviousGlyph();
QIcon NextGlyph();
QIcon RotateLeftGlyph();
QIcon RotateRightGlyph();
QIcon FlipHorizontalGlyph();
QIcon FlipVerticalGlyph();
