// The device context a metafile is played into: the GDI state its records change (mapping,
// world transform, colours, modes, selected pen, brush and font, clip region, the object
// table, saved states, the path bracket) and the drawing operations, mapped from logical
// coordinates onto a vector surface of the target size.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vector_surface.h"

class TIEBitmap;
class TIOParamsVals;
struct TMetafileFrame;

// A COLORREF (0x00BBGGRR) as 0xRRGGBB.
inline uint32_t ColorRefToRgb(uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// GDI constants shared by both record sets.
enum : int { kMmText = 1, kMmLoMetric, kMmHiMetric, kMmLoEnglish, kMmHiEnglish, kMmTwips, kMmIsotropic, kMmAnisotropic };
enum : int { kTransparent = 1, kOpaque = 2 };
enum : uint32_t { kEtoOpaque = 2, kEtoClipped = 4, kEtoPdy = 0x2000 };
// Brush styles.
enum : int { kBsSolid = 0, kBsNull = 1, kBsHatched = 2, kBsPattern = 3, kBsDibPattern = 5, kBsDibPatternPt = 6 };
// Pen styles: the style in the low bits, then end cap, join and type.
enum : uint32_t { kPsNull = 5, kPsInsideFrame = 6, kPsUserStyle = 7, kPsAlternate = 8, kPsGeometric = 0x10000 };

struct TMfPen {
  uint32_t Style = 0;  // PS_* with cap, join and type bits
  double Width = 0;    // logical units; 0: one pixel
  uint32_t Color = 0;  // COLORREF
  std::vector<double> Dashes;  // PS_USERSTYLE lengths, logical units
};
struct TMfBrush {
  int Style = kBsSolid;
  uint32_t Color = 0xFFFFFF;
  int Hatch = 0;
  std::shared_ptr<const TVImage> Pattern;
};
struct TMfFont {
  double Height = 0;  // logical units; negative: character height, positive: cell height
  double Width = 0;   // average character width, logical units; 0: the font's own
  int Escapement = 0;  // tenths of a degree
  int Weight = 400;
  bool Italic = false, Underline = false, StrikeOut = false;
  std::string Face;
};
enum TMfObjectKind : uint8_t { okFree, okPen, okBrush, okFont, okOther };
struct TMfObject {
  TMfObjectKind Kind = okFree;
  TMfPen Pen;
  TMfBrush Brush;
  TMfFont Font;
};

// A DIB inside a record: header (with colour table) and pixel bits, which may be split.
struct TMfDib {
  const uint8_t* Info = nullptr;
  size_t InfoBytes = 0;
  const uint8_t* Bits = nullptr;  // null: packed, right after the colour table
  size_t BitsBytes = 0;
  bool PaletteIndices = false;  // DIB_PAL_COLORS: the colour table holds palette indices
};

// Where a bitmap goes: the source rectangle (in the bitmap's pixels; sy from the bottom when
// FromBottom) onto the logical destination rectangle, under a raster operation.
struct TMfBlit {
  double Dx = 0, Dy = 0, Dw = 0, Dh = 0;
  int Sx = 0, Sy = 0, Sw = 0, Sh = 0;
  bool FromBottom = false;
  uint32_t Rop = 0x00CC0020;  // SRCCOPY
  int ConstAlpha = -1;        // 0..255: an alpha blend with this constant alpha
  bool SourceAlpha = false;   // the bitmap's own (premultiplied) alpha is used
  int64_t TransparentColor = -1;  // COLORREF: source pixels of this colour are left out
  // MaskBlt: where the one-bit mask (at MaskX, MaskY for the source's corner) is 0, the
  // destination stays.
  const TMfDib* Mask = nullptr;
  int MaskX = 0, MaskY = 0;
};

class TMetafileDC {
 public:
  // Draws onto surface, whose picture area is width x height pixels (the surface may be one
  // pixel smaller each way).
  TMetafileDC(TVectorSurface& surface, const TMetafileFrame& frame, int width, int height);
  ~TMetafileDC();
  TMetafileDC(const TMetafileDC&) = delete;
  TMetafileDC& operator=(const TMetafileDC&) = delete;

  // ---- mapping
  void SetMapMode(int mode);
  void SetWindowOrg(double x, double y);
  void SetWindowExt(double x, double y);
  void SetViewportOrg(double x, double y);
  void SetViewportExt(double x, double y);
  void OffsetWindowOrg(double dx, double dy) { SetWindowOrg(s_.wox + dx, s_.woy + dy); }
  void OffsetViewportOrg(double dx, double dy) { SetViewportOrg(s_.vox + dx, s_.voy + dy); }
  void ScaleWindowExt(int xn, int xd, int yn, int yd);
  void ScaleViewportExt(int xn, int xd, int yn, int yd);
  // World transform (eM11, eM12, eM21, eM22, eDx, eDy); modes of ModifyWorldTransform:
  // 1 identity, 2 left multiply, 3 right multiply, 4 set.
  void SetWorldTransform(const double m[6]);
  void ModifyWorldTransform(const double m[6], int mode);

  // ---- attributes
  void SetTextColor(uint32_t c) { s_.textColor = c & 0xFFFFFF; }
  void SetBkColor(uint32_t c) { s_.bkColor = c & 0xFFFFFF; }
  void SetBkMode(int m) { if (m == kTransparent || m == kOpaque) s_.bkMode = m; }
  void SetPolyFillMode(int m) { if (m == 1 || m == 2) s_.winding = m == 2; }
  void SetTextAlign(uint32_t a) { s_.textAlign = a; }
  void SetArcDirection(int d) { if (d == 1 || d == 2) s_.clockwise = d == 2; }
  void SetMiterLimit(double m) { if (m >= 1) s_.miterLimit = m; }
  void SaveDC();
  void RestoreDC(int which);

  // ---- clipping (logical rectangles; regions in reference-device units)
  void IntersectClip(double l, double t, double r, double b);
  void ExcludeClip(double l, double t, double r, double b);
  void OffsetClip(double dx, double dy);
  // rects: left, top, right, bottom each, in reference-device units; mode RGN_AND 1 .. RGN_COPY 5.
  void SelectClipRects(const std::vector<double>& rects, int mode);
  void SelectClipPath(int mode);

  // ---- objects
  void ResetObjects(uint32_t count);
  // WMF: the object goes into the lowest free slot (dropped when the table is full).
  void AddObject(const TMfObject& o);
  // EMF: the object goes into the given slot (the table grows to hold it); false past the
  // largest handle.
  bool PutObject(uint32_t index, const TMfObject& o);
  void SelectObject(uint32_t index);
  void SelectStockObject(uint32_t stock);
  void DeleteObject(uint32_t index);
  // A pattern brush's bitmap; null when the DIB does not hold up.
  std::shared_ptr<const TVImage> PatternImage(const TMfDib& dib);

  // ---- paths
  void BeginPath();
  void EndPath() { inPath_ = false; }
  void AbortPath();
  void CloseFigure();
  void StrokePath();
  void FillPath();
  void StrokeAndFillPath();
  void WidenPath();

  // ---- drawing; points are logical (x, y pairs) in the point buffer
  double* Points(size_t count);
  std::vector<int>& Counts() { return counts_; }
  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void Polyline(int count);
  // From the current position through the points; the position ends at the last.
  void PolylineTo(int count);
  void Polygon(int count);
  void PolyPolygon(int polygons);
  void PolyPolyline(int polylines);
  // Bézier splines: a start point and three points per curve (To: from the current position).
  void PolyBezier(int count);
  void PolyBezierTo(int count);
  // Points with PT_MOVETO 6, PT_LINETO 2, PT_BEZIERTO 4 types, PT_CLOSEFIGURE 1 flags.
  void PolyDraw(int count, const uint8_t* types);
  void Rectangle(double l, double t, double r, double b);
  void RoundRect(double l, double t, double r, double b, double w, double h);
  void Ellipse(double l, double t, double r, double b);
  // kind 0 arc, 1 pie, 2 chord, 3 arc-to (a line from the current position first).
  void Arc(int kind, double l, double t, double r, double b, double x3, double y3, double x4, double y4);
  void AngleArc(double x, double y, double radius, double start, double sweep);
  void SetPixel(double x, double y, uint32_t color);
  // UTF-16 text at the reference point; rect (logical) is filled with the background colour
  // when options ask for it; dx (logical advances, one per unit) may be null.
  void TextOut(double x, double y, const std::u16string& text, uint32_t options, const double* rect,
               const std::vector<double>* dx);
  // A logical rectangle under a pattern raster operation (PATCOPY, PATINVERT, DSTINVERT,
  // BLACKNESS, WHITENESS).
  void PatBlt(double x, double y, double w, double h, uint32_t rop);
  // False when the bitmap's headers do not hold up. A missing bitmap is a PatBlt.
  bool Blit(const TMfDib& dib, const TMfBlit& blit);
  // Fills the rectangles (logical units) with the brush in the given slot, or with the
  // selected brush (kSelectedBrush).
  static constexpr uint32_t kSelectedBrush = 0xFFFFFFFFu;
  void FillRects(const std::vector<double>& rects, uint32_t brushIndex);

  // ---- bookkeeping
  // True when text was left out because fonts cannot be used (no GUI application object).
  bool MissedText() const { return missedText_; }
  // The work drawing may do, in pixels touched; once spent, Exhausted() answers true and
  // drawing stops.
  void SetWorkBudget(double pixels) { budget_ = pixels; }
  bool Exhausted() const { return budget_ < 0; }

 private:
  struct State {
    int mode = kMmAnisotropic;
    double wox = 0, woy = 0, wex = 1, wey = 1, vox = 0, voy = 0, vex = 1, vey = 1;
    double world[6] = {1, 0, 0, 1, 0, 0};
    uint32_t textColor = 0, bkColor = 0xFFFFFF, textAlign = 0;
    int bkMode = kOpaque;
    bool winding = false, clockwise = false;
    double miterLimit = 10;
    double posX = 0, posY = 0;
    TMfPen pen;
    TMfBrush brush;
    TMfFont font;
    TVClipRef clip;
  };
  void Recompute();
  void MapPoint(double x, double y, double& dx, double& dy) const;
  // The device length of a logical one (the transform's mean scale).
  double Scale() const;
  bool AxisAligned() const { return m_[1] == 0 && m_[2] == 0; }
  // The clip region combined with a device path by mode (RGN_AND 1 .. RGN_COPY 5).
  void Combine(const TVPath& path, bool winding, int mode);
  void LogicalRectPath(double l, double t, double r, double b, TVPath& out) const;
  TVPen DevicePen() const;
  TVBrush DeviceBrush() const;
  // Takes the figure just built: into the open path, or filled and/or stroked now.
  void Emit(TVPath& figure, bool fill, bool stroke);
  void Spend(const TVPath& path, double penWidth, bool fill);
  void SpendArea(double x0, double y0, double x1, double y1);
  void BoxFigure(int shape, double l, double t, double r, double b, double a, double c, TVPath& out) const;
  void ArcPoints(int kind, double l, double t, double r, double b, double x3, double y3, double x4, double y4,
                 TVPath& out, bool connect) const;
  void PolyPoints(int from, int count, bool move, TVPath& out) const;
  // figure_ restarted at the current position; a Bézier through points i..i+2 added to it;
  // the current position moved to point i.
  void StartAtPosition();
  // Several figures of Counts() points each: polygons (closed and filled) or polylines.
  void PolyFigures(int figures, bool closed);
  void CubicThrough(int i);
  void PositionAt(int i);
  void Decode(const TMfDib& dib, TVImage& out, bool& ok);
  // The pixels a transparent colour or a mask leaves out get alpha 0 in image_.
  void KeyOut(const TMfBlit& b, int top);

  TVectorSurface& surface_;
  bool missedText_ = false;
  int width_, height_;
  double pageScaleX_, pageScaleY_, pageOffX_, pageOffY_;  // page units to device pixels
  double unitsPerMmX_, unitsPerMmY_;
  double m_[6] = {1, 0, 0, 1, 0, 0};  // logical to device
  State s_;
  std::vector<State> saved_;
  std::vector<TMfObject> objects_;
  std::vector<uint32_t> freeSlots_;  // min-heap of free slots (may hold stale ones)
  std::vector<double> points_;
  std::vector<int> counts_;
  bool inPath_ = false;
  TVPath path_, figure_;
  double budget_ = 1e18;
  // Scratch for bitmaps, reused from record to record.
  std::vector<uint8_t> dibFile_;
  std::unique_ptr<TIEBitmap> dib_;
  std::unique_ptr<TIOParamsVals> dibParams_;
  TVImage image_, mask_;
};

// 8-bit text (Windows-1252 treated as Latin-1) and UTF-16LE text, appended to out.
void AppendLatin1(const uint8_t* s, size_t n, std::u16string& out);
void AppendUtf16(const uint8_t* s, size_t units, std::u16string& out);
