// The enhanced metafile player, split by record family over several files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "codecs/metafile/metafile_record.h"

class TMetafileDC;
struct TMfDib;

namespace emf {

enum : uint32_t {
  kHeader = 1, kPolyBezier = 2, kPolygon = 3, kPolyline = 4, kPolyBezierTo = 5, kPolylineTo = 6, kPolyPolyline = 7,
  kPolyPolygon = 8, kSetWindowExt = 9, kSetWindowOrg = 10, kSetViewportExt = 11, kSetViewportOrg = 12, kEof = 14,
  kSetPixel = 15, kSetMapMode = 17, kSetBkMode = 18, kSetPolyFillMode = 19, kSetTextAlign = 22, kSetTextColor = 24,
  kSetBkColor = 25, kOffsetClipRgn = 26, kMoveTo = 27, kExcludeClipRect = 29, kIntersectClipRect = 30,
  kScaleViewportExt = 31, kScaleWindowExt = 32, kSaveDC = 33, kRestoreDC = 34, kSetWorldTransform = 35,
  kModifyWorldTransform = 36, kSelectObject = 37, kCreatePen = 38, kCreateBrush = 39, kDeleteObject = 40,
  kAngleArc = 41, kEllipse = 42, kRectangle = 43, kRoundRect = 44, kArc = 45, kChord = 46, kPie = 47,
  kCreatePalette = 49, kLineTo = 54, kArcTo = 55, kPolyDraw = 56, kSetArcDirection = 57, kSetMiterLimit = 58,
  kBeginPath = 59, kEndPath = 60, kCloseFigure = 61, kFillPath = 62, kStrokeAndFillPath = 63, kStrokePath = 64,
  kWidenPath = 66, kSelectClipPath = 67, kAbortPath = 68, kFillRgn = 71, kPaintRgn = 74, kExtSelectClipRgn = 75,
  kBitBlt = 76, kStretchBlt = 77, kMaskBlt = 78, kSetDiBitsToDevice = 80, kStretchDiBits = 81, kCreateFont = 82,
  kExtTextOutA = 83, kExtTextOutW = 84, kPolyBezier16 = 85, kPolygon16 = 86, kPolyline16 = 87,
  kPolyBezierTo16 = 88, kPolylineTo16 = 89, kPolyPolyline16 = 90, kPolyPolygon16 = 91, kPolyDraw16 = 92,
  kCreateMonoBrush = 93, kCreateDibPatternBrush = 94, kExtCreatePen = 95, kAlphaBlend = 114, kTransparentBlt = 116,
};

class TPlayer {
 public:
  explicit TPlayer(TMetafileDC& dc) : dc_(dc) {}
  // False when the record's fields or counts run past its size.
  bool Play(uint32_t type, const TMfRecord& r);

 private:
  // Mapping, attributes, objects, clipping and the path bracket (metafile_emf.cpp).
  bool State(uint32_t type, const TMfRecord& r, bool& handled);
  bool Objects(uint32_t type, const TMfRecord& r, bool& handled);
  // Figures and text (metafile_emf_draw.cpp).
  bool Draw(uint32_t type, const TMfRecord& r, bool& handled);
  bool Points(const TMfRecord& r, size_t at, uint32_t count, bool small);
  bool Poly(uint32_t type, const TMfRecord& r, bool small);
  bool PolyPoly(uint32_t type, const TMfRecord& r, bool small);
  bool PolyDraw(const TMfRecord& r, bool small);
  bool Text(const TMfRecord& r, bool wide);
  // Bitmaps and pattern brushes (metafile_emf_bitmap.cpp).
  bool Bitmap(uint32_t type, const TMfRecord& r, bool& handled);
  // The DIB whose header and bits lie at the given offsets; false when they run past the record.
  bool DibAt(const TMfRecord& r, size_t offBmi, size_t offBits, TMfDib& out, uint32_t usage);
  // count (at most 8) consecutive 32-bit fields from at; past the record they read 0 and
  // fail the record view.
  const int32_t* Fields(const TMfRecord& r, size_t at, int count);
  // The rectangles of region data at off (RGNDATA), into rects_.
  bool Region(const TMfRecord& r, size_t off, uint64_t bytes);

  TMetafileDC& dc_;
  std::u16string text_;
  std::vector<double> dx_, rects_;
  int32_t fields_[8] = {};
};

}  // namespace emf
