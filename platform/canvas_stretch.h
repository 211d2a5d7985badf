// Internal to the port layer: the nearest-pixel stretch behind TCanvas::CopyRect (the
// platform's DIB stretchers), computed only where the result can be seen.
#pragma once
#include <QImage>

#include "platform/types.h"

// Stretches the rectangle src of image onto dest, nearest pixel: destination pixel d takes
// source pixel src.Left + Trunc((2 d + 1) * src width / (2 * dest width)), indices kept inside
// the image. Only dest cut to visible is produced; *at receives its top-left corner. The
// result has the image's format and colour table (1-bit stays 1-bit); null when nothing of
// dest is visible or a rectangle is empty.
QImage StretchNearest(const QImage& image, const TRect& src, const TRect& dest, const TRect& visible, TPoint* at);

// The common part of two rectangles (empty when they do not meet).
TRect IntersectRects(const TRect& a, const TRect& b);
