// VOviroZuZadi layout: automatic zoom, scroll range and bars, placement, zoom and origin.
#include "image/ie_mask.h"
#include "platform/bitmap.h"
#include "view/image_view.h"

namespace {

// Showing or hiding a bar changes the client size and asks for another pass; a fitted zoom
// could make the bars come and go for ever, so the passes are bounded.
constexpr int kMaxLayoutPasses = 4;
// Each bar always spans 0..65535. The per-bar scale converts pixels to these units.
constexpr double kBarUnits = 65536;

}  // namespace

void VOviroZuZadi::FireViewChange(int change) {
  // Change code 1 follows a zoom change and 0 an origin change.
  if (OnViewChange) OnViewChange(this, change);
}

void VOviroZuZadi::Update() {
  if (destroying_) return;
  // Passes repeat while UpdatePass asks to. The last pass gets mayRerun false, so it always
  // finishes placement.
  for (int pass = 0; pass < kMaxLayoutPasses; ++pass)
    if (!UpdatePass(pass + 1 < kMaxLayoutPasses)) break;
}

bool VOviroZuZadi::UpdatePass(bool mayRerun) {
  g_.W = bitmap_->Width();
  g_.H = bitmap_->Height();
  const bool parent = HasParent();
  // Automatic zoom applies only to a bitmap with both sides non-zero. A 1 by 1 bitmap keeps 100,
  // and any result is raised to at least 1 percent.
  if ((autostretch_ || autoshrink_ || autofit_) && g_.W != 0 && g_.H != 0) {
    const TPoint m = IEBackgroundMargins(backgroundstyle_);
    double z = 100;
    if (g_.W > 1 || g_.H > 1)
      z = AutoZoom(ClientWidth() - 2 * m.X, ClientHeight() - 2 * m.Y, autostretch_ || autofit_,
                   autoshrink_ || autofit_);
    if (z < 1) z = 1;
    g_.SetZoomValue(z);
    FireViewChange(1);
  }
  // A change in bitmap size against the cached size resets the selection and alpha before the
  // range is computed.
  if (g_.W != cachedw_ || g_.H != cachedh_) SizeChanged();

  const int cw = ClientWidth(), ch = ClientHeight();
  const TPoint max = GetMaxViewOrigin();
  const int ox = g_.originX, oy = g_.originY;
  // Only an origin past its maximum is pulled back here. Change code 0 is sent only if that moved
  // it.
  if (g_.originX > max.X) g_.originX = max.X;
  if (g_.originY > max.Y) g_.originY = max.Y;
  if (g_.originX != ox || g_.originY != oy) FireViewChange(0);
  if (parent) {
    UpdateScrollBars(max);
    // When showing or hiding a bar changed the client size, this pass stops before placement.
    // Update then runs a fresh pass with the new size.
    if (mayRerun && (ClientWidth() != cw || ClientHeight() != ch)) return true;
  }

  // After placement the buffer is stale and the whole window must be copied, so the next paint
  // renders everything.
  IEPlace(g_, ClientWidth(), ClientHeight(), center_);
  stale_ = true;
  wholewindow_ = true;
  if (parent) Invalidate();
  return false;
}

void VOviroZuZadi::SizeChanged() {
  cachedw_ = g_.W;
  cachedh_ = g_.H;
  // A selection of the old picture means nothing for the new one.
  selmask_->AllocateBits(g_.W, g_.H, 1);
  ResetSelection();
  // Alpha is reallocated only when its size differs. It is filled with 255, fully opaque.
  if (alpha_ && (alpha_->Width() != g_.W || alpha_->Height() != g_.H)) {
    alpha_->AllocateBits(g_.W, g_.H, 8);
    alpha_->Fill(255);
  }
}

void VOviroZuZadi::UpdateScrollBars(TPoint max) {
  if (scrollbars_ == ssHorizontal || scrollbars_ == ssBoth)
    UpdateBar(sbHorizontal, max.X, ClientWidth(), g_.originX, hscale_, hshown_);
  if (scrollbars_ == ssVertical || scrollbars_ == ssBoth)
    UpdateBar(sbVertical, max.Y, ClientHeight(), g_.originY, vscale_, vshown_);
}

// With client 400 and maxOrigin 1200, scale is 1600/65536. The page is then trunc(400*65536/1600)
// = 16384, and origin 600 gives position 24576.
void VOviroZuZadi::UpdateBar(TScrollBarKind kind, int maxOrigin, int clientSize, int origin, double& scale,
                             bool& shown) {
  if (maxOrigin >= 1) {
    shown = true;
    scale = (clientSize + maxOrigin) / kBarUnits;
    SetScrollRange(kind, 0, 65535);
    SetScrollPage(kind, IETrunc(clientSize / scale));
    SetScrollPos(kind, IETrunc(origin / scale));
    EnableScrollBar(kind, true);
    ShowScrollBar(kind, true);
  } else if (showdisabledbars_) {
    shown = true;
    EnableScrollBar(kind, false);
    ShowScrollBar(kind, true);
  } else {
    shown = false;
    ShowScrollBar(kind, false);
  }
}

double VOviroZuZadi::AutoZoom(int availableWidth, int availableHeight, bool stretch, bool shrink) {
  return IEAutoZoom(bitmap_->Width(), bitmap_->Height(), availableWidth, availableHeight, stretch, shrink,
                    GetFitZoom());
}

double VOviroZuZadi::GetFitZoom() {
  const TPoint m = IEBackgroundMargins(backgroundstyle_);
  // The fit uses the whole control size, not the client size, less the background margins.
  return IEFitZoom(Width(), Height(), m.X, m.Y, bitmap_->Width(), bitmap_->Height());
}

void VOviroZuZadi::FitToWindow() {
  if (bitmap_->Width() != 0 && bitmap_->Height() != 0) SetZoom(GetFitZoom());
}

TPoint VOviroZuZadi::GetMaxViewOrigin() {
  // The cached bitmap size is refreshed first, so the range never uses stale dimensions.
  g_.W = bitmap_->Width();
  g_.H = bitmap_->Height();
  return IEMaxViewOrigin(g_, ClientWidth(), ClientHeight(), Width(), Height());
}

void VOviroZuZadi::ComputeVisibleRects() {
  g_.W = bitmap_->Width();
  g_.H = bitmap_->Height();
  IEComputeVisibleRects(g_);
}

void VOviroZuZadi::ArmDelay() {
  // delay_ 2 makes RenderGeneral draw without the filter until Tick counts it down to zero. The
  // filter is then used on the next Update.
  if (delayzoomfilter_ && zoomfilter_ != rfNone && g_.zoom != 100) delay_ = 2;
  suppress_ = 2;
}

void VOviroZuZadi::SetZoom(double z) {
  // Non-positive or unchanged zooms are ignored.
  if (z <= 0 || z == g_.zoom) return;
  ArmDelay();  // with the zoom still in force
  LockUpdate();
  const double f = z / 100;
  const int nx = IEOriginKeepingCentre(g_.originX, ClientWidth(), g_.imageLeft, g_.izf, f);
  const int ny = IEOriginKeepingCentre(g_.originY, ClientHeight(), g_.imageTop, g_.izf, f);
  // The new origins are clamped to the old zoom's range because the zoom is set afterwards. Update
  // then clamps them again to the new range.
  const TPoint max = GetMaxViewOrigin();  // the range of the old zoom
  g_.originX = IEClampOrigin(nx, max.X);
  g_.originY = IEClampOrigin(ny, max.Y);
  g_.SetZoomValue(z);
  Update();
  UnlockUpdateNoRefresh();
  // A repaint runs between two locked updates, and the second update settles the layout after it.
  Repaint();
  LockUpdate();
  Update();
  UnlockUpdateNoRefresh();
  FireViewChange(1);
}

void VOviroZuZadi::ZoomAt(int x, int y, double z) {
  LockUpdate();
  // Bitmap coordinates are read before the zoom changes; afterwards the client mapping differs.
  const int bx = ClientToBitmapX(x), by = ClientToBitmapY(y);
  SetZoom(z);
  const double f = g_.zoom / 100;
  SetViewOrigin(IETrunc(bx * f - ClientWidth() / 2), IETrunc(by * f - ClientHeight() / 2));
  UnlockUpdate();
}

void VOviroZuZadi::SetViewOrigin(int x, int y) {
  if (x == g_.originX && y == g_.originY) return;
  const TPoint max = GetMaxViewOrigin();
  const int nx = IEClampOrigin(x, max.X), ny = IEClampOrigin(y, max.Y);
  const bool h = nx != g_.originX, v = ny != g_.originY;
  // A request that clamps back to the current origin does nothing.
  if (!h && !v) return;
  g_.originX = nx;
  g_.originY = ny;
  OriginChanged(true, true);
}

void VOviroZuZadi::SetViewOriginX(int x) {
  if (x == g_.originX) return;
  const int nx = IEClampOrigin(x, GetMaxViewOrigin().X);
  if (nx == g_.originX) return;
  g_.originX = nx;
  OriginChanged(true, false);
}

void VOviroZuZadi::SetViewOriginY(int y) {
  if (y == g_.originY) return;
  const int ny = IEClampOrigin(y, GetMaxViewOrigin().Y);
  if (ny == g_.originY) return;
  g_.originY = ny;
  OriginChanged(false, true);
}

void VOviroZuZadi::OriginChanged(bool horizontal, bool vertical) {
  ArmDelay();
  stale_ = true;
  wholewindow_ = true;
  // The repaint happens immediately rather than waiting for an invalidation. The notification and
  // thumb moves follow it.
  Repaint();
  FireViewChange(0);
  if (horizontal) MoveThumb(sbHorizontal);
  if (vertical) MoveThumb(sbVertical);
}

void VOviroZuZadi::MoveThumb(TScrollBarKind kind) {
  // A thumb moves only on a bar enabled by scrollbars_.
  const bool allowed = scrollbars_ == ssBoth || scrollbars_ == (kind == sbHorizontal ? ssHorizontal : ssVertical);
  const double scale = kind == sbHorizontal ? hscale_ : vscale_;
  // A bar that never had a range has no scale yet.
  if (!allowed || scale <= 0) return;
  SetScrollPos(kind, IETrunc((kind == sbHorizontal ? g_.originX : g_.originY) / scale));
}
