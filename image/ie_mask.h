// TIEMask: a 1-bit or 8-bit plane with a bounding box: a view's selection and the alpha
// channel passed between codecs and views.
#pragma once
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/color.h"
#include "platform/types.h"

class TBitmap;
class TCanvas;

// x value of a point that separates two polygons in FillPolygons.
constexpr int32_t kIEPolygonSeparator = 0xFFFFF;

class TIEMask {
 public:
  TIEMask();
  ~TIEMask();
  TIEMask(const TIEMask&) = delete;
  TIEMask& operator=(const TIEMask&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  int BitCount() const { return bitcount_; }
  int RowLen() const { return rowlen_; }
  int X1() const { return x1_; }
  int Y1() const { return y1_; }
  int X2() const { return x2_; }
  int Y2() const { return y2_; }
  bool AllMaximum() const { return allmax_; }
  void SetAllMaximum(bool v) { allmax_ = v; }
  bool HasBits() const { return bits_ != nullptr; }

  // Bit counts other than 1 and 8 (or a non-positive size) leave the mask without a plane.
  void AllocateBits(int width, int height, int bits);
  void FreeBits();
  void Assign(const TIEMask* source);
  void SetPixel(int x, int y, int value);
  int GetPixel(int x, int y) const;
  bool IsPointInside(int x, int y) const { return GetPixel(x, y) != 0; }
  // Rows are stored bottom-up; row 0 is the top row. Null without a plane.
  uint8_t* ScanLine(int row) { return bits_ ? bits_.get() + RowOffset(row) : nullptr; }
  const uint8_t* ScanLine(int row) const { return bits_ ? bits_.get() + RowOffset(row) : nullptr; }
  void Fill(int value);
  void Clear();
  bool IsEmpty() const { return x1_ == INT_MAX; }
  // Sets x1..x2 of row y; the span is clipped to the plane, a row outside it is ignored.
  void FillSpan(int value, int x1, int y, int x2);
  // Points are (x, y) pairs; a pair whose x is kIEPolygonSeparator separates polygons.
  // Even-odd filling; spans and rows outside the plane are clipped.
  void FillPolygons(int value, const TPoint* points, int count);
  void Translate(int dx, int dy, bool clampBox);
  void EmptyBox();
  void SetBox(int x1, int y1, int x2, int y2);

  // Drawing for the view: the mask part src (mask pixels) is stretched onto the destination
  // rectangle dest (target pixels), nearest pixel. Only 1-bit masks with a non-empty box draw.
  // Inverts the destination where the mask is set (exclusive or).
  void DrawInverted(TCanvas& canvas, const TRect& dest, const TRect& src);
  // The marching outline: border pixels of the scaled selection in color1 or color2 by
  // ((x + y + phase) and 4). The bitmap form writes 24- and 32-bit targets directly (other
  // formats go through their canvas); the canvas form paints all pixels in two copies.
  void DrawOutline(TBitmap& target, const TRect& dest, const TRect& src, TColor color1, TColor color2, int phase);
  void DrawOutline(TCanvas& canvas, const TRect& dest, const TRect& src, TColor color1, TColor color2, int phase);
  // Copies source pixels into target where the mask is set, inside the box: two 24-bit or two
  // 1-bit bitmaps; the part outside either bitmap is left alone.
  void CopyThroughMask(TBitmap& target, const TBitmap& source);

 private:
  size_t RowOffset(int row) const { return static_cast<size_t>(height_ - 1 - row) * static_cast<size_t>(rowlen_); }
  bool IsMaximum(int value) const { return bitcount_ == 1 ? value != 0 : (value & 0xFF) == 255; }
  // Writes the clipped span; answers the number of pixels written.
  int64_t WriteSpan(int value, int64_t x1, int64_t y, int64_t x2);
  int64_t FillPolygon(int value, const TPoint* points, int count);
  void WidenBoxByVertex(int x, int y);
  bool CanDraw() const { return bits_ && bitcount_ == 1 && !IsEmpty(); }
  // Scales src of the plane into the outline cache (dest size) and lists its border pixels.
  void ScaleForOutline(const TRect& dest, const TRect& src);
  // Calls emit(x, y, second) for every outline pixel in destination coordinates.
  template <class Emit>
  void VisitOutline(const TRect& dest, const TRect& src, int phase, Emit&& emit);

  int width_ = 0;
  int height_ = 0;
  int bitcount_ = 0;
  int rowlen_ = 0;
  std::unique_ptr<uint8_t[]> bits_;
  int x1_ = INT_MAX, y1_ = INT_MAX, x2_ = 0, y2_ = 0;
  bool allmax_ = false;
  // Cache of the last scaled copy made for the outline (1 bit per pixel, top-down), with the
  // mask column and row of each of its columns and rows.
  std::vector<uint8_t> scaled_;
  int scaledw_ = 0, scaledh_ = 0, scaledrowlen_ = 0;
  std::vector<int> scaledcols_, scaledrows_;
};

// Copies n bits from src starting at bit sx to dst starting at bit dx (most significant bit
// first, as in 1-bit rows). The two ranges must not overlap.
void IECopyBits(const uint8_t* src, int64_t sx, uint8_t* dst, int64_t dx, int64_t n);
