// The pictures of a folder as Next and Previous walk them: every file whose extension a
// registered reader claims, in the order a file manager shows them.
#pragma once
#include <QString>
#include <QStringList>

// Lower-case extensions (no dot) of every registered format that can be read.
QStringList ReadablePictureExtensions();
// Whether a reader claims the file's extension.
bool IsReadablePictureName(const QString& fileName);
// Natural order, as file managers sort: digit runs by value, case ignored ("img2" < "img10").
bool NaturalLess(const QString& a, const QString& b);
// Absolute paths of the folder's readable pictures in natural order (no sub-folders).
QStringList PicturesInFolder(const QString& folder);
