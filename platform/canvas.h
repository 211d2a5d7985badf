// TCanvas: the drawing surface of bitmaps, controls and printers.
// Qt stays behind this header: painting is done by QPainter in canvas.cpp.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/color.h"
#include "platform/types.h"

class QImage;
class QPaintDevice;
class QPainter;
class TBitmap;

enum TBrushStyle : uint8_t { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum TPenMode : uint8_t { pmCopy, pmNot, pmXor, pmNotXor };

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
};

struct TPen {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = psSolid;
  TPenMode Mode = pmCopy;
};

struct TFont {
  std::string Name = "Sans Serif";
  int Size = 8;  // points
  TColor Color = clBlack;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  int PixelHeight = 0;  // above 0: the em height in pixels, in place of Size
};

// Raster operations for copying bitmaps onto a canvas.
enum TCopyMode : uint8_t { cmSrcCopy, cmSrcInvert, cmSrcAnd, cmSrcPaint, cmDstInvert };

// How polygons are filled where their outline crosses itself.
enum TPolyFillMode : uint8_t { pfmAlternate, pfmWinding };

// The three arc-shaped figures of GDI: outline only, closed through the centre, closed by a chord.
enum TArcKind : uint8_t { akArc, akPie, akChord };

class TCanvas {
 public:
  TCanvas();
  virtual ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TBrush& Brush() { return brush_; }
  TPen& Pen() { return pen_; }
  TFont& Font() { return font_; }
  TCopyMode CopyMode() const { return copymode_; }
  void SetCopyMode(TCopyMode m) { copymode_ = m; }
  TPoint PenPos() const { return penpos_; }
  TPolyFillMode PolyFillMode() const { return polyfill_; }
  void SetPolyFillMode(TPolyFillMode m) { polyfill_ = m; }

  // Device capabilities: resolution in dots per inch (LOGPIXELSX/Y) and the printable area in
  // device pixels (HORZRES/VERTRES). Screen-like surfaces answer the screen's logical DPI.
  virtual int DeviceDpiX() const;
  virtual int DeviceDpiY() const;
  virtual int DeviceWidth() const { return 0; }
  virtual int DeviceHeight() const { return 0; }

  // Drawing is cut to this rectangle until the clip is removed (none at first).
  void SetClipRect(const TRect& r) {
    clip_ = r;
    clipped_ = true;
  }
  void RemoveClip() { clipped_ = false; }
  bool Clipped() const { return clipped_; }
  const TRect& ClipRect() const { return clip_; }

  // GDI conventions: right and bottom edges are excluded; LineTo does not draw its end point.
  void FillRect(const TRect& r);
  void FrameRect(const TRect& r);
  void Rectangle(int x1, int y1, int x2, int y2);
  void Ellipse(int x1, int y1, int x2, int y2);
  void MoveTo(int x, int y) { penpos_ = {x, y}; }
  void LineTo(int x, int y);
  void Polyline(const TPoint* points, int count);
  void Polygon(const TPoint* points, int count);
  // Several closed outlines filled as one shape (holes by the fill mode); counts[i] points each.
  void PolyPolygon(const TPoint* points, const int* counts, int polygons);
  // A rectangle with corners rounded by ellipses of cornerW x cornerH.
  void RoundRect(int x1, int y1, int x2, int y2, int cornerW, int cornerH);
  // Part of the ellipse in the box, counter-clockwise from the radial through (x3, y3) to the
  // radial through (x4, y4).
  void ArcShape(TArcKind kind, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  // Text needs a GUI application object (GuiApplicationExists); without one nothing is drawn
  // and the metrics answer 0.
  void TextOut(int x, int y, const std::string& text);
  int TextWidth(const std::string& text);
  int TextHeight(const std::string& text);
  // Distance from the top of the text's cell to its baseline.
  int TextAscent();
  void SetPixel(int x, int y, TColor c);
  TColor Pixel(int x, int y);
  // Nearest-pixel stretch (no smoothing) of a whole bitmap, or of a source rectangle: destination
  // pixel d takes source pixel Trunc((d + 1/2) * source size / destination size). Only the
  // part inside the device and the clip is computed.
  void StretchDraw(const TRect& dest, TBitmap& source);
  void CopyRect(const TRect& dest, TBitmap& source, const TRect& src);
  void Draw(int x, int y, TBitmap& source);

 protected:
  // Answers the device to paint on (null: nothing to paint), and is told when painting ends.
  virtual QPaintDevice* BeginPaint() = 0;
  virtual void EndPaint() {}
  // A 32-bit image (Format_RGB32) that plain one-to-one copies may write directly, bypassing
  // the painter; null when there is none or painting is not possible now.
  virtual QImage* DirectImage() { return nullptr; }
  // A painter kept active across drawing calls (a printer's page, where every begin would start a
  // new job); null: each call opens its own painter on BeginPaint's device.
  virtual QPainter* ActivePainter() { return nullptr; }

 private:
  friend class TCanvasPainter;
  TBrush brush_;
  TPen pen_;
  TFont font_;
  TCopyMode copymode_ = cmSrcCopy;
  TPoint penpos_;
  TPolyFillMode polyfill_ = pfmAlternate;
  TRect clip_;
  bool clipped_ = false;
};

// The canvas of a TBitmap. 24- and 32-bit bitmaps are painted in place; other formats
// through a temporary RGB copy that is mapped back afterwards.
class TBitmapCanvas : public TCanvas {
 public:
  explicit TBitmapCanvas(TBitmap& bitmap);
  ~TBitmapCanvas() override;

  int DeviceWidth() const override;
  int DeviceHeight() const override;

 protected:
  QPaintDevice* BeginPaint() override;
  void EndPaint() override;

 private:
  struct Impl;
  TBitmap& bitmap_;
  std::unique_ptr<Impl> impl_;
};
