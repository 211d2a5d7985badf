// Edit > Copy and Edit > Paste: the view's picture to and from the system clipboard, with
// its alpha channel when it has one.
#pragma once
#include <QImage>

class TBitmap;
class TIEMask;
class VOviroZuZadi;

// The picture as a QImage: RGB888 (or mono) without alpha, ARGB32 with it.
QImage PictureImage(const TBitmap& bitmap, const TIEMask* alpha);

// Puts the view's picture on the clipboard; false when the view shows no picture.
bool CopyPicture(VOviroZuZadi& view);
// Replaces the view's picture with the clipboard's; false (view unchanged) when the
// clipboard holds no picture.
bool PastePicture(VOviroZuZadi& view);
// The same with a given image (what Paste does with the clipboard's).
bool ShowPicture(VOviroZuZadi& view, const QImage& image);
