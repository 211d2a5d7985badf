// The device context a metafile is played into: the GDI state its records change (mapping,
// colours, modes, selected pen, brush and font, the object table, saved states) and the
// drawing operations, mapped from logical coordinates onto a canvas of the target size.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"

class TCanvas;
class TIEBitmap;
class TBitmap;
class TIOParamsVals;
struct TMetafileFrame;

// GDI constants shared by both record sets.
enum : int { kMmText = 1, kMmLoMetric, kMmHiMetric, kMmLoEnglish, kMmHiEnglish, kMmTwips, kMmIsotropic, kMmAnisotropic };
enum : int { kTransparent = 1, kOpaque = 2 };
enum : uint32_t { kEtoOpaque = 2, kEtoClipped = 4 };

struct TMfPen {
  int Style = 0;       // PS_* (low byte)
  double Width = 0;    // logical units; 0: one pixel
  uint32_t Color = 0;  // COLORREF
};
struct TMfBrush {
  int Style = 0;  // BS_SOLID 0, BS_NULL 1, BS_HATCHED 2, patterns 3 and up
  uint32_t Color = 0xFFFFFF;
  int Hatch = 0;
};
struct TMfFont {
  double Height = 0;  // logical units; negative: character height, positive: cell height
  int Weight = 400;
  bool Italic = false, Underline = false, StrikeOut = false;
  char Face[33] = {};
};
enum TMfObjectKind : uint8_t { okFree, okPen, okBrush, okFont, okOther };
struct TMfObject {
  TMfObjectKind Kind = okFree;
  TMfPen Pen;
  TMfBrush Brush;
  TMfFont Font;
};

class TMetafileDC {
 public:
  // Draws onto canvas, whose picture area is width x height pixels.
  TMetafileDC(TCanvas& canvas, const TMetafileFrame& frame, int width, int height);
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
  TPoint Map(double x, double y) const;

  // ---- attributes
  void SetTextColor(uint32_t c) { s_.textColor = c & 0xFFFFFF; }
  void SetBkColor(uint32_t c) { s_.bkColor = c & 0xFFFFFF; }
  void SetBkMode(int m) { if (m == kTransparent || m == kOpaque) s_.bkMode = m; }
  void SetPolyFillMode(int m) { if (m == 1 || m == 2) s_.winding = m == 2; }
  void SetTextAlign(uint32_t a) { s_.textAlign = a; }
  void IntersectClip(double x1, double y1, double x2, double y2);
  void SaveDC();
  void RestoreDC(int which);

  // ---- objects
  void ResetObjects(uint32_t count);
  // WMF: the object goes into the lowest free slot (dropped when the table is full).
  void AddObject(const TMfObject& o);
  // EMF: the object goes into the given slot; false when the slot does not exist.
  bool PutObject(uint32_t index, const TMfObject& o);
  void SelectObject(uint32_t index);
  void SelectStockObject(uint32_t stock);
  void DeleteObject(uint32_t index);

  // ---- drawing; points are logical and mapped in place in the point buffer
  TPoint* Points(size_t count);
  std::vector<int>& Counts() { return counts_; }
  void MoveTo(double x, double y) { s_.posX = x; s_.posY = y; }
  void LineTo(double x, double y);
  void Polyline(int count);
  // Draws from the current position through the points and leaves the position at the last.
  void PolylineTo(int count);
  void Polygon(int count);
  void PolyPolygon(int polygons);
  void Rectangle(double l, double t, double r, double b);
  void RoundRect(double l, double t, double r, double b, double w, double h);
  void Ellipse(double l, double t, double r, double b);
  void Arc(int kind, double l, double t, double r, double b, double x3, double y3, double x4, double y4);
  void SetPixel(double x, double y, uint32_t color);
  // Text in UTF-8 at the reference point; rect (logical) is filled with the background colour
  // when options ask for it.
  void TextOut(double x, double y, const std::string& text, uint32_t options, const double* rect);
  // True when text was left out because fonts cannot be used (no GUI application object).
  bool MissedText() const { return missedText_; }
  // Fills the rectangle by the raster operation of a pattern blit (PATCOPY, BLACKNESS, WHITENESS).
  void PatBlt(double x, double y, double w, double h, uint32_t rop);
  // A packed or split device-independent bitmap stretched from its source rectangle onto the
  // logical destination rectangle. False when the bitmap's headers do not hold up.
  bool StretchDib(const uint8_t* bmi, size_t bmiBytes, const uint8_t* bits, size_t bitsBytes, double dx, double dy,
                  double dw, double dh, int sx, int sy, int sw, int sh, uint32_t rop);

 private:
  struct State {
    int mode = kMmAnisotropic;
    double wox = 0, woy = 0, wex = 1, wey = 1, vox = 0, voy = 0, vex = 1, vey = 1;
    uint32_t textColor = 0, bkColor = 0xFFFFFF, textAlign = 0;
    int bkMode = kOpaque;
    bool winding = false;
    double posX = 0, posY = 0;
    TMfPen pen;
    TMfBrush brush;
    TMfFont font;
    bool clipped = false;
    TRect clip;
  };
  void Recompute();
  double ScaleX() const { return ax_; }
  double ScaleY() const { return ay_; }
  void MapBuffer(int count);
  void ApplyPen();
  void ApplyBrush();
  void ApplyClip();
  // Runs a filled drawing: first the hatch background when it is opaque, then the figure.
  template <class Draw>
  void Filled(Draw draw);
  TRect DeviceRect(double l, double t, double r, double b) const;

  TCanvas& canvas_;
  bool missedText_ = false;
  int width_, height_;
  double pageScaleX_, pageScaleY_, pageOffX_, pageOffY_;  // page units to device pixels
  double unitsPerMmX_, unitsPerMmY_;
  double ax_ = 1, bx_ = 0, ay_ = 1, by_ = 0;                // logical to device
  State s_;
  std::vector<State> saved_;
  std::vector<TMfObject> objects_;
  std::vector<uint32_t> freeSlots_;  // min-heap of free slots (may hold stale ones)
  std::vector<TPoint> points_;
  std::vector<int> counts_;
  // Scratch for bitmaps, reused from record to record.
  std::vector<uint8_t> dibFile_;
  std::unique_ptr<TIEBitmap> dib_;
  std::unique_ptr<TIOParamsVals> dibParams_;
  std::unique_ptr<TBitmap> dibOut_;
};

// 8-bit text (Windows-1252 treated as Latin-1) and UTF-16LE text into UTF-8, appended to out.
void AppendLatin1(const uint8_t* s, size_t n, std::string& out);
void AppendUtf16(const uint8_t* s, size_t units, std::string& out);
