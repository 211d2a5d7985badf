// TVectorSurface: a raster that vector drawings (metafile playback) are painted onto with
// double-precision paths, pens with caps, joins and dashes, brushes with hatches and
// patterns, clip regions, rotated text and bitmaps under raster operations. One painter
// stays open for the surface's life, so many small drawings cost no set-up each.
// Coordinates are device pixels; no smoothing (the pixels GDI would set).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A path in device coordinates: figures of lines and cubic Béziers.
class TVPath {
 public:
  enum TOp : uint8_t { opMove, opLine, opCubic, opClose };
  void MoveTo(double x, double y) { Add(opMove, x, y); }
  void LineTo(double x, double y) { Add(opLine, x, y); }
  // The two control points and the end point.
  void CubicTo(double x1, double y1, double x2, double y2, double x3, double y3) {
    Add(opCubic, x1, y1);
    xy_.push_back(x2);
    xy_.push_back(y2);
    xy_.push_back(x3);
    xy_.push_back(y3);
  }
  void Close() { ops_.push_back(opClose); }
  void Clear() {
    ops_.clear();
    xy_.clear();
  }
  bool Empty() const { return ops_.empty(); }
  size_t Elements() const { return ops_.size(); }
  const std::vector<TOp>& Ops() const { return ops_; }
  const std::vector<double>& Coords() const { return xy_; }
  // The axis-aligned box around every point (control points included); false when empty.
  bool Bounds(double& x0, double& y0, double& x1, double& y1) const;
  // Maps every point by (xx, yx, xy, yy, tx, ty): x' = xx x + xy y + tx, y' = yx x + yy y + ty.
  void Transform(const double m[6]);
  // The last point; false when empty.
  bool LastPoint(double& x, double& y) const {
    if (xy_.size() < 2) return false;
    x = xy_[xy_.size() - 2];
    y = xy_.back();
    return true;
  }
  // Drops the first element (a move that continues an open figure).
  void DropFirstMove() {
    if (ops_.empty() || ops_[0] != opMove) return;
    ops_.erase(ops_.begin());
    xy_.erase(xy_.begin(), xy_.begin() + 2);
  }
  void Append(const TVPath& other) {
    ops_.insert(ops_.end(), other.ops_.begin(), other.ops_.end());
    xy_.insert(xy_.end(), other.xy_.begin(), other.xy_.end());
  }

 private:
  void Add(TOp op, double x, double y) {
    ops_.push_back(op);
    xy_.push_back(x);
    xy_.push_back(y);
  }
  std::vector<TOp> ops_;
  std::vector<double> xy_;
};

enum TVCap : uint8_t { vcRound, vcSquare, vcFlat };
enum TVJoin : uint8_t { vjRound, vjBevel, vjMiter };
enum TVDash : uint8_t { vdSolid, vdDash, vdDot, vdDashDot, vdDashDotDot, vdNull, vdUser };

struct TVPen {
  uint32_t Color = 0;  // 0xRRGGBB
  double Width = 0;    // device pixels; 0: one-pixel cosmetic line
  TVDash Dash = vdSolid;
  TVCap Cap = vcRound;
  TVJoin Join = vjRound;
  double MiterLimit = 10;
  std::vector<double> Pattern;  // vdUser: dash and gap lengths in device pixels
};

// A bitmap as 32-bit pixels (0xAARRGGBB, not premultiplied), top row first.
struct TVImage {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;
  bool HasAlpha = false;
};

enum TVBrushKind : uint8_t { vbNone, vbSolid, vbHatch, vbPattern };

struct TVBrush {
  TVBrushKind Kind = vbSolid;
  uint32_t Color = 0xFFFFFF;  // solid colour, or the hatch lines' colour
  int Hatch = 0;              // HS_HORIZONTAL .. HS_DIAGCROSS
  bool OpaqueBack = false;    // hatches: the gaps take BackColor
  uint32_t BackColor = 0xFFFFFF;
  std::shared_ptr<const TVImage> Pattern;  // vbPattern: tiled from the device origin
};

struct TVFont {
  std::string Family;
  double PixelHeight = 16;  // em height in device pixels (cell height when CellHeight)
  bool CellHeight = false;  // the height includes internal leading (GDI's positive heights)
  double WidthScale = 1;    // horizontal stretch
  int Weight = 400;
  bool Italic = false, Underline = false, StrikeOut = false;
};

enum TVTextAlignH : uint8_t { taLeft, taCenter, taRight };
enum TVTextAlignV : uint8_t { taTop, taBaseline, taBottom };

// Raster operations of bitmap copies, in the usual GDI names.
enum TVRop : uint8_t {
  vrSrcCopy, vrSrcPaint, vrSrcAnd, vrSrcInvert, vrSrcErase, vrNotSrcCopy, vrNotSrcErase, vrMergePaint,
  vrDstInvert, vrNoOp
};

// A clip region: shared and immutable, so saved drawing states copy it for free.
class TVClip;
using TVClipRef = std::shared_ptr<const TVClip>;
enum TVClipMode : uint8_t { cmAnd = 1, cmOr, cmXor, cmDiff, cmCopy };
// current (null: no clip) combined with the path by mode; null answers "no clip" (cmCopy with
// nothing). The surface's size bounds the region.
TVClipRef CombineClip(const TVClipRef& current, const TVPath& path, bool winding, TVClipMode mode, int width, int height);
TVClipRef OffsetClip(const TVClipRef& current, double dx, double dy);
// What combining the region costs: the number of its rectangles.
size_t ClipElements(const TVClipRef& clip);

class TVectorSurface {
 public:
  // A width x height raster filled with background (0xRRGGBB).
  TVectorSurface(int width, int height, uint32_t background);
  ~TVectorSurface();
  TVectorSurface(const TVectorSurface&) = delete;
  TVectorSurface& operator=(const TVectorSurface&) = delete;

  bool Ok() const;
  int Width() const { return width_; }
  int Height() const { return height_; }

  void SetClip(const TVClipRef& clip);
  void FillPath(const TVPath& path, const TVBrush& brush, bool winding);
  void StrokePath(const TVPath& path, const TVPen& pen);
  // The outline a pen would paint along the path, as a fillable path (WidenPath).
  TVPath Widen(const TVPath& path, const TVPen& pen);
  // Fills a device rectangle with a brush under a pattern operation: copy, invert the
  // destination, or xor the brush into it.
  enum TPatOp : uint8_t { poCopy, poDstInvert, poPatInvert };
  void FillRect(double x0, double y0, double x1, double y1, const TVBrush& brush, TPatOp op);

  // Text at the reference point (device), turned angle degrees counter-clockwise, aligned by
  // h and v. advances (device pixels per character, may be null) replace the font's own.
  // opaque fills the text's cell with back first; clip (x0, y0, x1, y1, may be null) cuts the
  // text to a device rectangle. Answers the advance width drawn.
  double DrawText(double x, double y, const std::u16string& text, const TVFont& font, double angle, TVTextAlignH h,
                  TVTextAlignV v, uint32_t color, const std::vector<double>* advances, bool opaque, uint32_t back,
                  const double* clip = nullptr);
  // False when no GUI application object exists (fonts cannot be made); DrawText then draws
  // nothing.
  static bool FontsAvailable();

  // Draws the image's source rectangle onto the parallelogram whose corners (x0,y0) (top
  // left), (x1,y1) (top right) and (x2,y2) (bottom left) are given, under the operation.
  // constAlpha (0..255) scales the image's alpha; alpha is used when the image has it.
  void DrawImage(const TVImage& image, int sx, int sy, int sw, int sh, double x0, double y0, double x1, double y1,
                 double x2, double y2, TVRop rop, int constAlpha = 255);
  void SetPixel(double x, double y, uint32_t color);

  // A row of the raster as 3-byte blue, green, red pixels.
  void CopyRowBGR(int y, uint8_t* out) const;

 private:
  struct Impl;
  int width_, height_;
  std::unique_ptr<Impl> impl_;
};
