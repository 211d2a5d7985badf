#include "codecs/metafile/metafile_dc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "codecs/metafile/metafile_frame.h"
#include "image/ie_bitmap.h"
#include "io/io_params.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/gui_app.h"

namespace {

// Device coordinates are kept where the painter's arithmetic stays exact and fast; a figure
// reaching further than this is far outside any raster we make.
constexpr double kMaxCoord = 1 << 20;
// Saved states beyond this are not kept (a SaveDC loop cannot exhaust memory).
constexpr size_t kMaxSavedStates = 1024;
constexpr int kDefaultFontPixels = 16;

int ClampCoord(double d) {
  if (!(d > -kMaxCoord)) return static_cast<int>(-kMaxCoord);
  if (d > kMaxCoord) return static_cast<int>(kMaxCoord);
  return static_cast<int>(std::lround(d));
}

// Millimetres per logical unit of the fixed mapping modes.
double UnitMm(int mode) {
  switch (mode) {
    case kMmLoMetric: return 0.1;
    case kMmHiMetric: return 0.01;
    case kMmLoEnglish: return 0.254;
    case kMmHiEnglish: return 0.0254;
    case kMmTwips: return 25.4 / 1440.0;
    default: return 1;
  }
}

TColor ToColor(uint32_t colorref) { return static_cast<TColor>(colorref & 0xFFFFFF); }

TRect Intersect(const TRect& a, const TRect& b) {
  const TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
  return r.IsEmpty() ? TRect{} : r;
}

}  // namespace

TMetafileDC::TMetafileDC(TCanvas& canvas, const TMetafileFrame& frame, int width, int height)
    : canvas_(canvas), width_(width), height_(height) {
  unitsPerMmX_ = frame.UnitsPerMmX;
  unitsPerMmY_ = frame.UnitsPerMmY;
  if (frame.Enhanced) {
    // Reference-device pixels to 0.01 mm, then the frame onto the raster.
    pageScaleX_ = 100.0 / unitsPerMmX_ * width / frame.Width;
    pageScaleY_ = 100.0 / unitsPerMmY_ * height / frame.Height;
    pageOffX_ = -frame.Left * width / frame.Width;
    pageOffY_ = -frame.Top * height / frame.Height;
    s_.mode = kMmText;
  } else {
    // The bounding box is the window at first; the raster is its viewport.
    pageScaleX_ = width / std::fabs(frame.Width);
    pageScaleY_ = height / std::fabs(frame.Height);
    pageOffX_ = pageOffY_ = 0;
    s_.wox = frame.Left;
    s_.woy = frame.Top;
    s_.wex = frame.Width;
    s_.wey = frame.Height;
    s_.vex = std::fabs(frame.Width);
    s_.vey = std::fabs(frame.Height);
  }
  s_.pen.Color = 0;
  s_.brush.Color = 0xFFFFFF;
  ResetObjects(frame.Objects);
  Recompute();
}

TMetafileDC::~TMetafileDC() = default;

void TMetafileDC::Recompute() {
  double sx = 1, sy = 1;
  switch (s_.mode) {
    case kMmText: break;
    case kMmIsotropic:
    case kMmAnisotropic:
      sx = s_.vex / s_.wex;
      sy = s_.vey / s_.wey;
      if (s_.mode == kMmIsotropic) {
        const double m = std::min(std::fabs(sx), std::fabs(sy));
        sx = std::copysign(m, sx);
        sy = std::copysign(m, sy);
      }
      break;
    default:
      // Fixed modes run y upwards.
      sx = UnitMm(s_.mode) * unitsPerMmX_;
      sy = -UnitMm(s_.mode) * unitsPerMmY_;
      break;
  }
  ax_ = sx * pageScaleX_;
  bx_ = (s_.vox - s_.wox * sx) * pageScaleX_ + pageOffX_;
  ay_ = sy * pageScaleY_;
  by_ = (s_.voy - s_.woy * sy) * pageScaleY_ + pageOffY_;
}

TPoint TMetafileDC::Map(double x, double y) const { return TPoint{ClampCoord(ax_ * x + bx_), ClampCoord(ay_ * y + by_)}; }

void TMetafileDC::SetMapMode(int mode) {
  if (mode < kMmText || mode > kMmAnisotropic) return;
  s_.mode = mode;
  Recompute();
}

void TMetafileDC::SetWindowOrg(double x, double y) {
  s_.wox = x;
  s_.woy = y;
  Recompute();
}

// A zero extent would divide by zero; GDI refuses it as well.
void TMetafileDC::SetWindowExt(double x, double y) {
  if (x == 0 || y == 0) return;
  s_.wex = x;
  s_.wey = y;
  Recompute();
}

void TMetafileDC::SetViewportOrg(double x, double y) {
  s_.vox = x;
  s_.voy = y;
  Recompute();
}

void TMetafileDC::SetViewportExt(double x, double y) {
  if (x == 0 || y == 0) return;
  s_.vex = x;
  s_.vey = y;
  Recompute();
}

void TMetafileDC::ScaleWindowExt(int xn, int xd, int yn, int yd) {
  if (xd == 0 || yd == 0) return;
  SetWindowExt(s_.wex * xn / xd, s_.wey * yn / yd);
}

void TMetafileDC::ScaleViewportExt(int xn, int xd, int yn, int yd) {
  if (xd == 0 || yd == 0) return;
  SetViewportExt(s_.vex * xn / xd, s_.vey * yn / yd);
}

TRect TMetafileDC::DeviceRect(double l, double t, double r, double b) const {
  const TPoint a = Map(l, t), c = Map(r, b);
  return TRect{std::min(a.X, c.X), std::min(a.Y, c.Y), std::max(a.X, c.X), std::max(a.Y, c.Y)};
}

void TMetafileDC::IntersectClip(double x1, double y1, double x2, double y2) {
  const TRect r = DeviceRect(x1, y1, x2, y2);
  s_.clip = s_.clipped ? Intersect(s_.clip, r) : r;
  s_.clipped = true;
}

void TMetafileDC::SaveDC() {
  if (saved_.size() < kMaxSavedStates) saved_.push_back(s_);
}

void TMetafileDC::RestoreDC(int which) {
  // Negative: relative to the newest saved state; positive: the n-th saved state (1-based).
  int64_t index = which < 0 ? static_cast<int64_t>(saved_.size()) + which : int64_t{which} - 1;
  if (which == 0 || index < 0 || index >= static_cast<int64_t>(saved_.size())) return;
  s_ = saved_[static_cast<size_t>(index)];
  saved_.resize(static_cast<size_t>(index));
  Recompute();
}

// ---- objects

void TMetafileDC::ResetObjects(uint32_t count) {
  objects_.assign(count, TMfObject{});
  // Ascending order is already a min-heap.
  freeSlots_.resize(count);
  for (uint32_t i = 0; i < count; ++i) freeSlots_[i] = i;
}

void TMetafileDC::AddObject(const TMfObject& o) {
  // The heap may hold slots that an explicit put has taken since; they are dropped here, so
  // every create costs O(log n) amortised, also when the table is full.
  while (!freeSlots_.empty()) {
    std::pop_heap(freeSlots_.begin(), freeSlots_.end(), std::greater<>());
    const uint32_t slot = freeSlots_.back();
    freeSlots_.pop_back();
    if (objects_[slot].Kind == okFree) {
      objects_[slot] = o;
      return;
    }
  }
}

bool TMetafileDC::PutObject(uint32_t index, const TMfObject& o) {
  if (index >= objects_.size()) return false;
  objects_[index] = o;
  return true;
}

void TMetafileDC::SelectObject(uint32_t index) {
  if (index >= objects_.size()) return;
  const TMfObject& o = objects_[index];
  switch (o.Kind) {
    case okPen: s_.pen = o.Pen; break;
    case okBrush: s_.brush = o.Brush; break;
    case okFont: s_.font = o.Font; break;
    default: break;
  }
}

void TMetafileDC::SelectStockObject(uint32_t stock) {
  static const uint32_t kGreys[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
  if (stock <= 4) {
    s_.brush = TMfBrush{0, kGreys[stock], 0};
  } else if (stock == 5) {
    s_.brush = TMfBrush{1, 0, 0};
  } else if (stock == 6 || stock == 7) {
    s_.pen = TMfPen{0, 0, stock == 6 ? 0xFFFFFFu : 0u};
  } else if (stock == 8) {
    s_.pen = TMfPen{5, 0, 0};
  } else if (stock >= 10 && stock <= 17 && stock != 15) {
    s_.font = TMfFont{};
  }
}

void TMetafileDC::DeleteObject(uint32_t index) {
  if (index >= objects_.size() || objects_[index].Kind == okFree) return;
  objects_[index] = TMfObject{};
  freeSlots_.push_back(index);
  std::push_heap(freeSlots_.begin(), freeSlots_.end(), std::greater<>());
}

// ---- drawing

TPoint* TMetafileDC::Points(size_t count) {
  if (points_.size() < count) points_.resize(count);
  return points_.data();
}

void TMetafileDC::MapBuffer(int count) {
  for (int i = 0; i < count; ++i) points_[static_cast<size_t>(i)] = Map(points_[static_cast<size_t>(i)].X, points_[static_cast<size_t>(i)].Y);
}

void TMetafileDC::ApplyClip() {
  if (s_.clipped) {
    canvas_.SetClipRect(s_.clip);
  } else {
    canvas_.RemoveClip();
  }
}

void TMetafileDC::ApplyPen() {
  TPen& p = canvas_.Pen();
  p.Color = ToColor(s_.pen.Color);
  p.Mode = pmCopy;
  const int style = s_.pen.Style & 0x0F;
  p.Style = style >= psDash && style <= psClear ? static_cast<TPenStyle>(style) : psSolid;
  const double w = std::fabs(s_.pen.Width * ax_);
  p.Width = std::clamp(static_cast<int>(std::lround(w)), 1, std::max(width_, height_) + 1);
}

void TMetafileDC::ApplyBrush() {
  TBrush& b = canvas_.Brush();
  b.Color = ToColor(s_.brush.Color);
  switch (s_.brush.Style) {
    case 0: b.Style = bsSolid; break;
    case 1: b.Style = bsClear; break;
    case 2: b.Style = s_.brush.Hatch >= 0 && s_.brush.Hatch <= 5 ? static_cast<TBrushStyle>(bsHorizontal + s_.brush.Hatch) : bsSolid; break;
    default:
      // Pattern brushes are shown as an even grey: their bitmaps are not kept.
      b.Style = bsSolid;
      b.Color = 0x808080;
      break;
  }
}

template <class Draw>
void TMetafileDC::Filled(Draw draw) {
  ApplyClip();
  canvas_.SetPolyFillMode(s_.winding ? pfmWinding : pfmAlternate);
  if (s_.brush.Style == 2 && s_.bkMode == kOpaque) {
    // An opaque hatch shows the background colour between its lines.
    canvas_.Pen().Style = psClear;
    canvas_.Brush() = TBrush{ToColor(s_.bkColor), bsSolid};
    draw();
  }
  ApplyPen();
  ApplyBrush();
  draw();
}

void TMetafileDC::LineTo(double x, double y) {
  ApplyClip();
  ApplyPen();
  const TPoint a = Map(s_.posX, s_.posY), b = Map(x, y);
  canvas_.MoveTo(a.X, a.Y);
  canvas_.LineTo(b.X, b.Y);
  s_.posX = x;
  s_.posY = y;
}

void TMetafileDC::Polyline(int count) {
  if (count < 2) return;
  ApplyClip();
  ApplyPen();
  MapBuffer(count);
  canvas_.Polyline(points_.data(), count);
}

void TMetafileDC::PolylineTo(int count) {
  if (count < 1) return;
  const TPoint last = points_[static_cast<size_t>(count - 1)];
  Points(static_cast<size_t>(count) + 1);
  std::copy_backward(points_.begin(), points_.begin() + count, points_.begin() + count + 1);
  points_[0] = TPoint{static_cast<int32_t>(ClampCoord(s_.posX)), static_cast<int32_t>(ClampCoord(s_.posY))};
  Polyline(count + 1);
  s_.posX = last.X;
  s_.posY = last.Y;
}

void TMetafileDC::Polygon(int count) {
  if (count < 2) return;
  MapBuffer(count);
  Filled([&] { canvas_.Polygon(points_.data(), count); });
}

void TMetafileDC::PolyPolygon(int polygons) {
  if (polygons < 1) return;
  int64_t total = 0;
  for (int i = 0; i < polygons; ++i) total += counts_[static_cast<size_t>(i)];
  MapBuffer(static_cast<int>(total));
  Filled([&] { canvas_.PolyPolygon(points_.data(), counts_.data(), polygons); });
}

void TMetafileDC::Rectangle(double l, double t, double r, double b) {
  const TRect d = DeviceRect(l, t, r, b);
  Filled([&] { canvas_.Rectangle(d.Left, d.Top, d.Right, d.Bottom); });
}

void TMetafileDC::RoundRect(double l, double t, double r, double b, double w, double h) {
  const TRect d = DeviceRect(l, t, r, b);
  const int cw = ClampCoord(std::fabs(w * ax_)), ch = ClampCoord(std::fabs(h * ay_));
  Filled([&] { canvas_.RoundRect(d.Left, d.Top, d.Right, d.Bottom, cw, ch); });
}

void TMetafileDC::Ellipse(double l, double t, double r, double b) {
  const TRect d = DeviceRect(l, t, r, b);
  if (d.IsEmpty()) return;
  Filled([&] { canvas_.Ellipse(d.Left, d.Top, d.Right, d.Bottom); });
}

void TMetafileDC::Arc(int kind, double l, double t, double r, double b, double x3, double y3, double x4, double y4) {
  const TRect d = DeviceRect(l, t, r, b);
  TPoint p3 = Map(x3, y3), p4 = Map(x4, y4);
  // A mirrored mapping turns the drawing direction around.
  if ((ax_ < 0) != (ay_ < 0)) std::swap(p3, p4);
  const auto k = static_cast<TArcKind>(kind);
  if (k == akArc) {
    ApplyClip();
    ApplyPen();
    canvas_.ArcShape(k, d.Left, d.Top, d.Right, d.Bottom, p3.X, p3.Y, p4.X, p4.Y);
    return;
  }
  Filled([&] { canvas_.ArcShape(k, d.Left, d.Top, d.Right, d.Bottom, p3.X, p3.Y, p4.X, p4.Y); });
}

void TMetafileDC::SetPixel(double x, double y, uint32_t color) {
  ApplyClip();
  const TPoint p = Map(x, y);
  canvas_.SetPixel(p.X, p.Y, ToColor(color));
}

void TMetafileDC::TextOut(double x, double y, const std::string& text, uint32_t options, const double* rect) {
  ApplyClip();
  if (rect != nullptr && (options & kEtoOpaque) != 0) {
    canvas_.Brush() = TBrush{ToColor(s_.bkColor), bsSolid};
    canvas_.FillRect(DeviceRect(rect[0], rect[1], rect[2], rect[3]));
  }
  if (text.empty()) return;
  if (!GuiApplicationExists()) {
    missedText_ = true;
    return;
  }
  const bool updateCp = (s_.textAlign & 1) != 0;
  const TPoint p = updateCp ? Map(s_.posX, s_.posY) : Map(x, y);
  TFont& f = canvas_.Font();
  f.Name = s_.font.Face[0] != 0 ? s_.font.Face : "Sans Serif";
  const int limit = std::min(4000, 2 * std::max(width_, height_) + 1);
  const double h = std::fabs(s_.font.Height * ay_);
  f.PixelHeight = s_.font.Height == 0 ? kDefaultFontPixels : std::clamp(static_cast<int>(std::lround(h)), 1, limit);
  f.Bold = s_.font.Weight >= 600;
  f.Italic = s_.font.Italic;
  f.Underline = s_.font.Underline;
  f.StrikeOut = s_.font.StrikeOut;
  f.Color = ToColor(s_.textColor);
  canvas_.Brush() = s_.bkMode == kOpaque ? TBrush{ToColor(s_.bkColor), bsSolid} : TBrush{clWhite, bsClear};
  const int w = canvas_.TextWidth(text);
  int left = p.X, top = p.Y;
  switch (s_.textAlign & 6) {
    case 6: left -= w / 2; break;
    case 2: left -= w; break;
    default: break;
  }
  if ((s_.textAlign & 24) == 24) {
    top -= canvas_.TextAscent();
  } else if ((s_.textAlign & 8) != 0) {
    top -= canvas_.TextHeight(text);
  }
  canvas_.TextOut(left, top, text);
  if (updateCp && ax_ != 0) s_.posX += w / ax_;
}

void TMetafileDC::PatBlt(double x, double y, double w, double h, uint32_t rop) {
  const TRect d = DeviceRect(x, y, x + w, y + h);
  ApplyClip();
  switch (rop) {
    case 0x00F00021:  // PATCOPY
      ApplyBrush();
      canvas_.FillRect(d);
      break;
    case 0x00000042:  // BLACKNESS
    case 0x00FF0062:  // WHITENESS
      canvas_.Brush() = TBrush{rop == 0x42 ? clBlack : clWhite, bsSolid};
      canvas_.FillRect(d);
      break;
    default: break;
  }
}

// ---- text

void AppendLatin1(const uint8_t* s, size_t n, std::string& out) {
  for (size_t i = 0; i < n && s[i] != 0; ++i) {
    const uint8_t c = s[i];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
}

void AppendUtf16(const uint8_t* s, size_t units, std::string& out) {
  for (size_t i = 0; i < units; ++i) {
    uint32_t c = s[2 * i] | (s[2 * i + 1] << 8);
    if (c == 0) break;
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units) {
      const uint32_t lo = s[2 * i + 2] | (s[2 * i + 3] << 8);
      if (lo >= 0xDC00 && lo < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
        ++i;
      }
    }
    if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;  // an unpaired surrogate
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
}
