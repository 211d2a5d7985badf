// Internal to the port layer and the widget code: a QImage view of a TBitmap.
#pragma once
#include <QImage>

#include "platform/bitmap.h"

// Shares the bitmap's memory where Qt has a matching format (1, 8, 15, 16, 24, 32 bits);
// 4-bit bitmaps are converted into a new image.
QImage QImageView(TBitmap& bitmap);
