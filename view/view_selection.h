// The image view's selection model: the record that holds polygons in bitmap coordinates
// (separated by a marker point), and the pure shape rules the mouse modes use: rectangles,
// ellipses, snapped polygon points, grips and grip resizing.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/color.h"
#include "platform/types.h"

enum TIESelectionOptions : uint8_t { iesoAnimated, iesoSizeable, iesoMoveable, iesoFilled, iesoCutBorders };
// Set of TIESelectionOptions, as bits 1 << option.
using TIESelectionOptionSet = uint8_t;
constexpr TIESelectionOptionSet IESO(TIESelectionOptions o) { return static_cast<TIESelectionOptionSet>(1u << o); }

enum TIESelectionBase : uint8_t { iesbClientArea, iesbBitmap };
// Whether SelectRect replaces the selection or adds a polygon to it.
enum TIESelOp : uint8_t { iespReplace, iespAdd };

// Both coordinates of the point that separates two polygons.
constexpr int32_t kIESelSeparator = 0xFFFFF;
// Points are allocated in blocks of this many.
constexpr int kIESelPointBlock = 64;

class TIESelectionRecord {
 public:
  int Count() const { return count_; }
  int Capacity() const { return capacity_; }
  const TPoint* Points() const { return points_.get(); }
  TPoint Point(int i) const { return (i >= 0 && i < count_) ? points_[i] : TPoint{}; }
  bool IsSeparator(int i) const { return i >= 0 && i < count_ && points_[i].X == kIESelSeparator; }
  void AddPoint(int x, int y);
  void AddSeparator() { AddPoint(kIESelSeparator, kIESelSeparator); }
  // Keeps the first n entries (n is limited to 0..Count); the box is recomputed.
  void Truncate(int n);
  void Clear() { Truncate(0); }
  // Index of the first point of the last polygon (Count when the record ends with a separator).
  int LastPolygonStart() const;
  // Moves every point (not the separators) and clamps it into 0..W, 0..H.
  void Offset(int dx, int dy, int W, int H);
  // The four points of one axis-aligned rectangle in the order top-left, top-right,
  // bottom-right, bottom-left; empty otherwise.
  std::optional<TRect> AsRectangle() const;
  // Bounding box of the points; all zero without points.
  TRect Box() const { return box_; }

  TColor color1 = 0;
  TColor color2 = 0xFFFFFF;
  bool animated = true;
  int phase = 0;  // animation phase 0..5
  int dashphase = 0;  // working value while drawing
  bool visible = false;
  bool sizeable = true;

 private:
  void ComputeBox();
  std::unique_ptr<TPoint[]> points_;
  int count_ = 0;
  int capacity_ = 0;
  TRect box_;
};

// The rectangle from corner (x1, y1) to (x2, y2) in bitmap coordinates of a W by H bitmap:
// a square (y2 = y1 + x2 - x1) when asked, corners clamped into the bitmap, ordered, right and
// bottom exclusive. Empty only for an empty bitmap: equal corners are refused by the caller
// before converting them, since distinct client corners may meet in one bitmap pixel.
std::optional<TRect> IESelectionRectangle(int x1, int y1, int x2, int y2, bool square, int W, int H);

// The ellipse polygon centred on (cx, cy) with radii rx, ry, points clamped into 0..W, 0..H.
std::vector<TPoint> IEEllipsePoints(int cx, int cy, int rx, int ry, int W, int H);

// A constrained polygon point: onto the vertical, horizontal or diagonal through (px, py).
TPoint IESnapPoint(int x, int y, int px, int py);

// Grip under (mx, my) of a rectangle given in client coordinates (exclusive right and bottom
// as the points are): 0..3 the corners from top-left clockwise, 4..7 the left, right, top and
// bottom sides, -1 none.
int IEGripAt(const TRect& r, int mx, int my, int gripSize);
// The rectangle after dragging grip to (bx, by) in bitmap pixels (clamped into 0..W, 0..H);
// a drag past the opposite side flips the rectangle and grip becomes the mirrored one. With
// keepRatio the proportions of start are kept.
TRect IEResizeByGrip(const TRect& r, int& grip, int bx, int by, int W, int H, bool keepRatio, const TRect& start);
