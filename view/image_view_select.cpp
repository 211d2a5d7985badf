// VOviroZuZadi selections: the operations on the polygons and the mask, the magic wand, the
// zoom to a selection, and drawing the outlines, grips and filled mask.
#include <algorithm>
#include <climits>
#include <cstring>

#include "image/ie_mask.h"
#include "platform/bitmap.h"
#include "view/image_view.h"
#include "view/view_magic_wand.h"
#include "view/view_selection_draw.h"

// ---- properties

void VOviroZuZadi::SetSelectionOptions(TIESelectionOptionSet v) {
  // The option flags are copied onto the first record, the one the mouse and mask operations edit;
  // the other records keep their own animated and sizeable flags.
  selopts_ = v;
  sels_.front().animated = (v & IESO(iesoAnimated)) != 0;
  sels_.front().sizeable = (v & IESO(iesoSizeable)) != 0;
  Update();
}

void VOviroZuZadi::SetSelectionColor1(TColor v) {
  // The colour is kept both as the default and on the first record, which is what the outline
  // drawing reads.
  selcolor1_ = v;
  sels_.front().color1 = v;
  SelectionChanged();
}

void VOviroZuZadi::SetSelectionColor2(TColor v) {
  selcolor2_ = v;
  sels_.front().color2 = v;
  SelectionChanged();
}

// ---- state

bool VOviroZuZadi::SelectionMode() const {
  // True when any of the selecting bits is set in the interaction set, whatever other bits it also
  // holds.
  return (mouseinteract_ & (IEMI(miSelect) | IEMI(miSelectPolygon) | IEMI(miSelectCircle) | IEMI(miSelectZoom) |
                            IEMI(miSelectMagicWand) | IEMI(miSelectLasso))) != 0;
}

bool VOviroZuZadi::MouseOperationActive() const {
  // A rectangle or ellipse drag, an unfinished polygon or lasso, a held grip or a move in progress
  // (movestate_ 0) counts as active; while active the mask outline is not drawn and the animation
  // phase does not advance.
  return rectdrag_ || ellipsedrag_ || polyinprogress_ || lassoinprogress_ || activegrip_ >= 0 || movestate_ == 0;
}

void VOviroZuZadi::ResetSelection() {
  // Every record loses its points and is hidden, and every drag, grip and move state is dropped,
  // so no mouse operation outlives a reset.
  for (TIESelectionRecord& r : sels_) {
    r.Clear();
    r.visible = false;
  }
  if (selmask_) selmask_->Clear();
  selected_ = false;
  polyinprogress_ = lassoinprogress_ = rectdrag_ = ellipsedrag_ = false;
  activegrip_ = -1;
  movestate_ = -1;
  rubber_ = false;
  // stale_ is raised only when the filled option is set, the same rule SelectionChanged keeps.
  if (selopts_ & IESO(iesoFilled)) stale_ = true;
}

void VOviroZuZadi::SelectionChanged() {
  // Every selection edit ends here: the filled drawing is flagged, the timer is started if it is
  // off and a visible record is animated, and the view repaints.
  if (selopts_ & IESO(iesoFilled)) stale_ = true;
  if (!timer_.Enabled() && SelectionAnimating()) timer_.SetEnabled(true);
  Repaint();
}

void VOviroZuZadi::FireSelectionChanging() {
  if (OnSelectionChanging) OnSelectionChanging(this);
}

void VOviroZuZadi::FireSelectionChange() {
  if (OnSelectionChange) OnSelectionChange(this);
}

// ---- operations

void VOviroZuZadi::Deselect() {
  ResetSelection();
  // The stored cursor is put back, since a grip or move cursor may be showing.
  TCustomControl::SetCursor(cursor_);
  SelectionChanged();
}

bool VOviroZuZadi::SetRectPoints(int bx1, int by1, int bx2, int by2, bool square, bool add) {
  // The corners are in bitmap pixels and are checked against the bitmap size; when no rectangle
  // comes back the polygons stay untouched and false is returned.
  const std::optional<TRect> r =
      IESelectionRectangle(bx1, by1, bx2, by2, square, bitmap_->Width(), bitmap_->Height());
  if (!r) return false;
  TIESelectionRecord& s = sels_.front();
  // Adding appends the rectangle as a new polygon after a separator; otherwise every polygon of
  // the first record is replaced. With no points yet, add acts as replace.
  if (add && s.Count() > 0)
    s.AddSeparator();
  else
    s.Clear();
  // The corners go left-top, right-top, right-bottom, left-bottom, the same order the grip resize
  // writes.
  s.AddPoint(r->Left, r->Top);
  s.AddPoint(r->Right, r->Top);
  s.AddPoint(r->Right, r->Bottom);
  s.AddPoint(r->Left, r->Bottom);
  s.visible = true;
  return true;
}

void VOviroZuZadi::SelectRect(int x1, int y1, int x2, int y2, TIESelOp op) {
  // A zero-width or zero-height rectangle is ignored, judged in the caller's coordinates before
  // any conversion.
  if (x1 == x2 || y1 == y2) return;
  if (selbase_ == iesbClientArea) {
    x1 = ClientToBitmapX(x1);
    x2 = ClientToBitmapX(x2);
    y1 = ClientToBitmapY(y1);
    y2 = ClientToBitmapY(y2);
  }
  // Add appends the polygon and fills onto the mask; replace clears the mask first; any other
  // operation replaces the polygons but fills onto the existing mask without clearing it.
  if (!SetRectPoints(x1, y1, x2, y2, forceconstraint_, op == iespAdd)) return;
  MakeMask(op == iespReplace);
}

void VOviroZuZadi::AddPointBitmap(int bx, int by) {
  TIESelectionRecord& s = sels_.front();
  // Points are clamped to 0..Width and 0..Height, one past the last pixel included; in a 100-wide
  // bitmap x 150 becomes 100 and x -5 becomes 0. The max with 0 keeps the range ordered for an
  // empty bitmap.
  s.AddPoint(std::clamp(bx, 0, std::max(bitmap_->Width(), 0)), std::clamp(by, 0, std::max(bitmap_->Height(), 0)));
  s.visible = true;
}

void VOviroZuZadi::AddSelectionPoint(int x, int y) {
  if (selbase_ == iesbClientArea) {
    x = ClientToBitmapX(x);
    y = ClientToBitmapY(y);
  }
  AddPointBitmap(x, y);
  const TIESelectionRecord& s = sels_.front();
  // From the third point on the polygon has area, so the mask is rebuilt from all points of the
  // first record; with one or two points only the outline changes.
  if (s.Count() > 2) {
    selmask_->Clear();
    selmask_->FillPolygons(1, s.Points(), s.Count());
    selected_ = !selmask_->IsEmpty();
  }
  SelectionChanged();
}

void VOviroZuZadi::MakeMask(bool clearFirst) {
  // The first record's polygons are filled into the mask, optionally after clearing it; selected_
  // follows whether any pixel is set, and an empty result also drops the polygons so no outline is
  // left behind.
  TIESelectionRecord& s = sels_.front();
  if (clearFirst) selmask_->Clear();
  if (s.Count() > 0) selmask_->FillPolygons(1, s.Points(), s.Count());
  selected_ = !selmask_->IsEmpty();
  if (!selected_) s.Clear();
  s.visible = selected_;
  SelectionChanged();
}

void VOviroZuZadi::EndSelect() {
  // Any polygon or lasso input ends and the mask is rebuilt from scratch from the polygons.
  polyinprogress_ = lassoinprogress_ = false;
  rubber_ = false;
  MakeMask(true);
}

void VOviroZuZadi::MoveSelection(int dx, int dy) { MoveSelectionBy(dx, dy); }

void VOviroZuZadi::MoveSelectionBy(int dx, int dy) {
  TIEMask& m = *selmask_;
  if (!selected_ || m.IsEmpty()) return;
  const int W = bitmap_->Width(), H = bitmap_->Height();
  // With iesoCutBorders the move is not limited, and Translate is told to cut what leaves the
  // bitmap.
  const bool cut = (selopts_ & IESO(iesoCutBorders)) != 0;
  if (!cut) {
    // The move stops where the mask's box meets the border.
    dx = std::clamp(dx, -m.X1(), std::max(W - 1 - m.X2(), -m.X1()));
    dy = std::clamp(dy, -m.Y1(), std::max(H - 1 - m.Y2(), -m.Y1()));
  }
  if (dx == 0 && dy == 0) return;
  m.Translate(dx, dy, cut);
  // The polygons shift by the same amount so outline and mask stay in step.
  sels_.front().Offset(dx, dy, W, H);
  // Cut off entirely: nothing is left to select.
  if (m.IsEmpty()) ResetSelection();
  SelectionChanged();
}

void VOviroZuZadi::MagicWand(int x, int y, bool add) {
  if (selbase_ == iesbClientArea) {
    x = ClientToBitmapX(x);
    y = ClientToBitmapY(y);
  }
  MagicWandAt(x, y, add);
}

void VOviroZuZadi::MagicWandAt(int bx, int by, bool add) {
  // Mode 2 is global: the region search covers the whole bitmap and the region is never dilated.
  const bool global = wandmode_ == 2;
  TIEWandRegion region = IEWandRegion(*bitmap_, bx, by, wandtolerance_, global);
  // A zero-width region means nothing was found at the point, and the selection stays as it was.
  if (region.W == 0) return;
  if (!global && wanddilate_) IEWandDilate(region);
  TIESelectionRecord& s = sels_.front();
  // Mode 1 and global mode write the region straight into the mask without touching the polygons
  // beyond clearing them; the outline is then drawn from the mask.
  if (wandmode_ == 1 || global) {
    if (!add) {
      s.Clear();
      selmask_->Clear();
    }
    IEWandToMask(region, *selmask_);
    selected_ = !selmask_->IsEmpty();
    s.visible = selected_;
    SelectionChanged();
    return;
  }
  // Other modes trace the region's contour into a polygon and build the mask from it as a drawn
  // selection would; without add the mask is rebuilt from scratch.
  const std::vector<TPoint> contour = IEWandContour(region);
  if (add && s.Count() > 0)
    s.AddSeparator();
  else
    s.Clear();
  for (const TPoint& p : contour) AddPointBitmap(p.X, p.Y);
  MakeMask(!add);
}

void VOviroZuZadi::ZoomToSelection() {
  if (!selected_) return;
  const TRect b = SelectionBox();
  // Sizes are inclusive and computed in 64 bits so Right + 1 cannot overflow; a box under 2 pixels
  // on a side is not zoomed.
  const int64_t bw = int64_t{b.Right} + 1 - b.Left, bh = int64_t{b.Bottom} + 1 - b.Top;
  if (bw < 2 || bh < 2) return;
  // Updates are locked so the zoom and origin change paint once; the selection is dropped because
  // the view now shows just its area.
  LockUpdate();
  ResetSelection();
  // The zoom percent is the smaller of the two fits: a 200x100 box in a 400x400 client gives
  // min(400 / 1, 400 / 2) = 200.
  SetZoom(std::min(Height() / (bh / 100.0), Width() / (bw / 100.0)));
  // g_.zoom is read back after SetZoom, so the percent actually set is used. The origin centres
  // the box: at 200 a box at x 50, 200 wide, in a 400-wide client gives 100 - (400 - 400) / 2 =
  // 100.
  const double f = g_.zoom / 100;
  SetViewOrigin(IETrunc(b.Left * f) - (ClientWidth() - IETrunc(static_cast<double>(bw) * f)) / 2,
                IETrunc(b.Top * f) - (ClientHeight() - IETrunc(static_cast<double>(bh) * f)) / 2);
  UnlockUpdate();
}

TRect VOviroZuZadi::SelectionBox() const {
  // During a mouse operation the mask is not yet rebuilt, so the polygons' box is used; otherwise
  // the mask's bounds.
  if (MouseOperationActive()) return sels_.front().Box();
  return TRect{selmask_->X1(), selmask_->Y1(), selmask_->X2(), selmask_->Y2()};
}

// ---- grips and moving

bool VOviroZuZadi::GripsExist() const {
  const TIESelectionRecord& s = sels_.front();
  // Grips show only for a visible, sizeable first record whose points form a rectangle, and not
  // while a rectangle is being dragged.
  return s.visible && s.sizeable && !rectdrag_ && s.AsRectangle().has_value();
}

int VOviroZuZadi::GripAtClient(int x, int y) const {
  if (!GripsExist()) return -1;
  const TRect r = *sels_.front().AsRectangle();
  // The corners go to client coordinates so the hit test compares with the mouse; the returned
  // index picks the cursor and drives the resize.
  const TRect c{BitmapToClientX(r.Left), BitmapToClientY(r.Top), BitmapToClientX(r.Right), BitmapToClientY(r.Bottom)};
  return IEGripAt(c, x, y, gripsize_);
}

bool VOviroZuZadi::CanMoveAt(int bx, int by) const {
  // A move can start only with the movable option, a selection, and the bitmap point inside the
  // mask.
  return (selopts_ & IESO(iesoMoveable)) && selected_ && selmask_->IsPointInside(bx, by);
}

// ---- drawing

bool VOviroZuZadi::SelectionAnimating() const {
  for (const TIESelectionRecord& r : sels_)
    if (r.animated && r.visible) return true;
  return false;
}

bool VOviroZuZadi::SelectionOverlayNeeded() const {
  for (const TIESelectionRecord& r : sels_)
    if (r.visible) return true;
  // A visible record, or the rubber line of an unfinished polygon, needs the overlay repainted on
  // each tick.
  return polyinprogress_ && rubber_;
}

void VOviroZuZadi::DrawFilledSelection(const TIEPixelTarget& target) {
  if (!(selopts_ & IESO(iesoFilled)) || !selected_) return;
  // The mask is inverted over the image through a nearest-neighbour mapping built from the current
  // view geometry g_.
  const TIENearestJob job{g_.imageLeft, g_.imageTop, g_.destW, g_.destH, g_.srcX, g_.srcY, g_.srcW, g_.srcH};
  IEInvertMaskNearest(target, *selmask_, job);
}

TBitmap& VOviroZuZadi::ComposeSelection() {
  // front_ is created once as 24 bit and resized only when the back buffer's size changes; each
  // frame starts as a row copy of w * 3 bytes.
  if (!front_) {
    front_ = std::make_unique<TBitmap>();
    front_->SetPixelFormat(pf24bit);
  }
  const int w = back_->Width(), h = back_->Height();
  if (front_->Width() != w || front_->Height() != h) front_->SetSize(w, h);
  for (int y = 0; y < h; ++y) std::memcpy(front_->ScanLine(y), back_->ScanLine(y), static_cast<size_t>(w) * 3);
  std::vector<uint8_t*> rows = IERowTable(*front_);
  const TIEPixelTarget t = IEPixelTarget(rows, *front_);
  const bool active = MouseOperationActive();
  std::vector<TPoint> pts;
  for (size_t i = 0; i < sels_.size(); ++i) {
    TIESelectionRecord& r = sels_[i];
    if (!r.visible) continue;
    const bool main = i == 0;
    // The first record, once settled, is drawn from the mask's outline through the view's
    // source-to-dest mapping rather than from its polygons; suppress_ above 0 sends it down the
    // polygon path.
    if (main && selected_ && !selmask_->IsEmpty() && !active && suppress_ <= 0) {
      const TRect dest{g_.imageLeft, g_.imageTop, g_.imageLeft + g_.destW, g_.imageTop + g_.destH};
      const TRect src{g_.srcX, g_.srcY, g_.srcX + g_.srcW, g_.srcY + g_.srcH};
      selmask_->DrawOutline(*front_, dest, src, r.color1, r.color2, r.phase);
      continue;
    }
    pts.clear();
    for (int k = 0; k < r.Count(); ++k) {
      const TPoint p = r.Point(k);
      // Separator entries stay as they are so the drawing can split polygons at kIESelSeparator;
      // other points go to client coordinates.
      pts.push_back(r.IsSeparator(k) ? p : TPoint{BitmapToClientX(p.X), BitmapToClientY(p.Y)});
    }
    r.dashphase = r.phase;
    // The flag passed is false only for the first record while a polygon or lasso is in progress.
    const bool drawing = main && (polyinprogress_ || lassoinprogress_);
    IEDrawDashedPolygons(t, pts, kIESelSeparator, !drawing, IEColorToBGR(r.color1), IEColorToBGR(r.color2),
                         r.dashphase);
  }
  if (GripsExist()) {
    const TIEGripStyle style{gripsize_, IEColorToBGR(grippen_), IEColorToBGR(gripbrush_), gripbrushstyle_};
    const TRect r = *sels_.front().AsRectangle();
    const int l = BitmapToClientX(r.Left), tp = BitmapToClientY(r.Top);
    const int rt = BitmapToClientX(r.Right), bt = BitmapToClientY(r.Bottom);
    // Corner grips come first; with extragrips_ the four edge midpoints follow.
    for (const TPoint& p : {TPoint{l, tp}, TPoint{rt, tp}, TPoint{rt, bt}, TPoint{l, bt}}) IEDrawGrip(t, p.X, p.Y, style);
    if (extragrips_) {
      const int mx = (l + rt) / 2, my = (tp + bt) / 2;
      for (const TPoint& p : {TPoint{mx, tp}, TPoint{mx, bt}, TPoint{l, my}, TPoint{rt, my}})
        IEDrawGrip(t, p.X, p.Y, style);
    }
  }
  const TIESelectionRecord& s = sels_.front();
  // The rubber line runs from the last placed point to the mouse, drawn by inversion; it is
  // skipped when the last entry is a separator.
  if (polyinprogress_ && rubber_ && s.Count() > 0 && !s.IsSeparator(s.Count() - 1)) {
    const TPoint last = s.Point(s.Count() - 1);
    IEInvertLine(t, BitmapToClientX(last.X), BitmapToClientY(last.Y), rubberx_, rubbery_);
  }
  return *front_;
}

void VOviroZuZadi::TimerTick() {
  AutoScrollTick();
  // Phases cycle 0..5 for animated visible records, only while no mouse operation runs; tickpaint_
  // is set just for the repaint.
  if (!MouseOperationActive())
    for (TIESelectionRecord& r : sels_)
      if (r.animated && r.visible) r.phase = r.phase >= 5 ? 0 : r.phase + 1;
  if (SelectionOverlayNeeded() && HasParent()) {
    tickpaint_ = true;
    Repaint();
    tickpaint_ = false;
  }
  Tick();
}
