// The device context's state: mapping and world transform, saved states, clipping and the
// object table.
#include "codecs/metafile/metafile_dc.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "codecs/metafile/metafile_frame.h"
#include "image/ie_bitmap.h"
#include "io/io_params.h"

namespace {

// Device coordinates are kept where the painter's arithmetic stays exact and fast; a figure
// reaching further than this is far outside any raster we make.
constexpr double kMaxCoord = 1 << 20;
// Saved states beyond this are not kept (a SaveDC loop cannot exhaust memory).
constexpr size_t kMaxSavedStates = 1024;
// Object handles are 16-bit in both formats.
constexpr uint32_t kMaxObjects = 65536;
// Work charged per rectangle or outline element taking part in a clip-region operation.
constexpr double kWorkPerClipRect = 64;

double ClampCoord(double d) {
  if (!(d > -kMaxCoord)) return -kMaxCoord;
  if (d > kMaxCoord) return kMaxCoord;
  return std::nearbyint(d);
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

// a then b, for transforms as (m11, m12, m21, m22, dx, dy).
void Multiply(const double a[6], const double b[6], double out[6]) {
  const double r[6] = {a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3], a[2] * b[0] + a[3] * b[2],
                       a[2] * b[1] + a[3] * b[3], a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]};
  std::copy(r, r + 6, out);
}

bool Finite(const double m[6]) {
  for (int i = 0; i < 6; ++i)
    if (!std::isfinite(m[i]) || std::fabs(m[i]) > 1e12) return false;
  return true;
}

}  // namespace

TMetafileDC::TMetafileDC(TVectorSurface& surface, const TMetafileFrame& frame, int width, int height)
    : surface_(surface), width_(width), height_(height) {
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
  // Page space to device, then the world transform in front of it.
  const double ax = sx * pageScaleX_, bx = (s_.vox - s_.wox * sx) * pageScaleX_ + pageOffX_;
  const double ay = sy * pageScaleY_, by = (s_.voy - s_.woy * sy) * pageScaleY_ + pageOffY_;
  const double page[6] = {ax, 0, 0, ay, bx, by};
  Multiply(s_.world, page, m_);
}

void TMetafileDC::MapPoint(double x, double y, double& dx, double& dy) const {
  dx = ClampCoord(m_[0] * x + m_[2] * y + m_[4]);
  dy = ClampCoord(m_[1] * x + m_[3] * y + m_[5]);
}

double TMetafileDC::Scale() const { return std::sqrt(std::fabs(m_[0] * m_[3] - m_[1] * m_[2])); }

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

// A zero extent would divide by zero; GDI refuses it as well. Extents only count in the
// scaled modes, but are kept in every mode for a later switch.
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

void TMetafileDC::SetWorldTransform(const double m[6]) {
  // A singular or absurd transform is refused, as GDI refuses it.
  if (!Finite(m) || m[0] * m[3] - m[1] * m[2] == 0) return;
  std::copy(m, m + 6, s_.world);
  Recompute();
}

void TMetafileDC::ModifyWorldTransform(const double m[6], int mode) {
  static const double kIdentity[6] = {1, 0, 0, 1, 0, 0};
  double next[6];
  switch (mode) {
    case 1: std::copy(kIdentity, kIdentity + 6, next); break;
    case 2: Multiply(m, s_.world, next); break;
    case 3: Multiply(s_.world, m, next); break;
    case 4: std::copy(m, m + 6, next); break;
    default: return;
  }
  SetWorldTransform(next);
}

void TMetafileDC::SaveDC() {
  if (saved_.size() < kMaxSavedStates) saved_.push_back(s_);
}

void TMetafileDC::RestoreDC(int which) {
  // Negative: relative to the newest saved state; positive: the n-th saved state (1-based).
  const int64_t index = which < 0 ? static_cast<int64_t>(saved_.size()) + which : int64_t{which} - 1;
  if (which == 0 || index < 0 || index >= static_cast<int64_t>(saved_.size())) return;
  s_ = saved_[static_cast<size_t>(index)];
  saved_.resize(static_cast<size_t>(index));
  Recompute();
}

// ---- clipping

void TMetafileDC::LogicalRectPath(double l, double t, double r, double b, TVPath& out) const {
  out.Clear();
  double x, y;
  MapPoint(l, t, x, y);
  out.MoveTo(x, y);
  MapPoint(r, t, x, y);
  out.LineTo(x, y);
  MapPoint(r, b, x, y);
  out.LineTo(x, y);
  MapPoint(l, b, x, y);
  out.LineTo(x, y);
  out.Close();
}

void TMetafileDC::Combine(const TVPath& path, bool winding, int mode) {
  // Region arithmetic grows with the region's rectangles and an outline is rasterised over
  // its box: a stream of region records pays for both.
  budget_ -= kWorkPerClipRect * double(ClipElements(s_.clip) + path.Elements());
  double x0, y0, x1, y1;
  if (path.Bounds(x0, y0, x1, y1)) SpendArea(x0, y0, x1, y1);
  if (Exhausted()) return;
  s_.clip = CombineClip(s_.clip, path, winding, static_cast<TVClipMode>(mode), surface_.Width(), surface_.Height());
}

void TMetafileDC::IntersectClip(double l, double t, double r, double b) {
  LogicalRectPath(l, t, r, b, figure_);
  Combine(figure_, false, cmAnd);
}

void TMetafileDC::ExcludeClip(double l, double t, double r, double b) {
  LogicalRectPath(l, t, r, b, figure_);
  Combine(figure_, false, cmDiff);
}

void TMetafileDC::OffsetClip(double dx, double dy) {
  s_.clip = ::OffsetClip(s_.clip, m_[0] * dx + m_[2] * dy, m_[1] * dx + m_[3] * dy);
}

void TMetafileDC::SelectClipRects(const std::vector<double>& rects, int mode) {
  if (mode < cmAnd || mode > cmCopy) return;
  figure_.Clear();
  for (size_t i = 0; i + 3 < rects.size(); i += 4) {
    const double l = ClampCoord(rects[i] * pageScaleX_ + pageOffX_), t = ClampCoord(rects[i + 1] * pageScaleY_ + pageOffY_);
    const double r = ClampCoord(rects[i + 2] * pageScaleX_ + pageOffX_), b = ClampCoord(rects[i + 3] * pageScaleY_ + pageOffY_);
    figure_.MoveTo(l, t);
    figure_.LineTo(r, t);
    figure_.LineTo(r, b);
    figure_.LineTo(l, b);
    figure_.Close();
  }
  // Rectangles of a region do not overlap: winding fill is their union.
  Combine(figure_, true, mode);
}

void TMetafileDC::SelectClipPath(int mode) {
  if (mode < cmAnd || mode > cmCopy || path_.Empty()) return;
  Combine(path_, s_.winding, mode);
  path_.Clear();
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
  // Writers that under-count their handles in the header are common; the table grows up to
  // the largest index a handle can have.
  if (index >= kMaxObjects) return false;
  if (index >= objects_.size()) objects_.resize(size_t{index} + 1);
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
    s_.brush = TMfBrush{kBsSolid, kGreys[stock], 0, nullptr};
  } else if (stock == 5) {
    s_.brush = TMfBrush{kBsNull, 0, 0, nullptr};
  } else if (stock == 6 || stock == 7) {
    s_.pen = TMfPen{0, 0, stock == 6 ? 0xFFFFFFu : 0u, {}};
  } else if (stock == 8) {
    s_.pen = TMfPen{kPsNull, 0, 0, {}};
  } else if (stock == 18) {  // DC_BRUSH: white until set
    s_.brush = TMfBrush{kBsSolid, 0xFFFFFF, 0, nullptr};
  } else if (stock == 19) {  // DC_PEN: black until set
    s_.pen = TMfPen{0, 0, 0, {}};
  } else if (stock >= 10 && stock <= 17 && stock != 15) {
    s_.font = TMfFont{};
    if (stock == 11 || stock == 16) s_.font.Face = "monospace";
  }
}

void TMetafileDC::DeleteObject(uint32_t index) {
  if (index >= objects_.size() || objects_[index].Kind == okFree) return;
  objects_[index] = TMfObject{};
  freeSlots_.push_back(index);
  std::push_heap(freeSlots_.begin(), freeSlots_.end(), std::greater<>());
}
