// VOviroZuZadi selection by mouse: rectangle, ellipse, polygon, lasso, magic wand and zoom
// rectangle, moving a selection and resizing a rectangle by its grips.
#include <algorithm>
#include <cstdlib>

#include "image/ie_mask.h"
#include "platform/bitmap.h"
#include "view/image_view.h"

namespace {

// One cursor per grip index 0..7; the index from GripAtClient or activegrip_ picks it directly.
constexpr TCursor kGripCursors[8] = {crMove2, crMove1, crMove2, crMove1, crMoveX, crMoveX, crMoveY, crMoveY};

// These are cursors this code sets itself, so a free move resets only these to the stored cursor;
// the range test relies on the order of the cursor values.
bool IsSelectionCursor(TCursor c) { return c == crMove || (c >= crMove2 && c <= crMoveX); }

// The modes in which a press inside a movable selection drags it.
constexpr TIEMouseInteract kMoveModes = IEMI(miSelect) | IEMI(miSelectCircle) | IEMI(miSelectMagicWand);

}  // namespace

void VOviroZuZadi::StartPolygon(bool add, bool lasso) {
  // Without add every selection goes; with add a separator opens a new polygon unless the last
  // entry already is one.
  if (!add)
    Deselect();
  else if (sels_.front().Count() > 0 && !sels_.front().IsSeparator(sels_.front().Count() - 1))
    sels_.front().AddSeparator();
  // selpresscount_ marks where this polygon's points begin, so snapping needs a point placed after
  // it.
  selpresscount_ = sels_.front().Count();
  (lasso ? lassoinprogress_ : polyinprogress_) = true;
}

void VOviroZuZadi::AddPolygonPoint(int x, int y, bool constrain) {
  const TIESelectionRecord& s = sels_.front();
  // With constrain and a previous point of this polygon, the new point is snapped against it in
  // client coordinates before conversion.
  if (constrain && s.Count() > selpresscount_) {
    const TPoint prev = s.Point(s.Count() - 1);
    const TPoint p = IESnapPoint(x, y, BitmapToClientX(prev.X), BitmapToClientY(prev.Y));
    x = p.X;
    y = p.Y;
  }
  // Converted to bitmap pixels and clamped to the bitmap by AddPointBitmap.
  AddPointBitmap(ClientToBitmapX(x), ClientToBitmapY(y));
}

// The rectangle or ellipse of the drag from the press point to (x, y); with Shift only the
// polygon of this drag is replaced.
void VOviroZuZadi::UpdateShapeDrag(int x, int y, bool shift, bool constrain) {
  TIESelectionRecord& s = sels_.front();
  const int W = bitmap_->Width(), H = bitmap_->Height();
  if (rectdrag_) {
    // A drag with zero width or height keeps the previous shape.
    if (x == pressx_ || y == pressy_) return;
    const int bx1 = ClientToBitmapX(pressx_), by1 = ClientToBitmapY(pressy_);
    const int bx2 = ClientToBitmapX(x), by2 = ClientToBitmapY(y);
    // With Shift the points added since the press are dropped and the rectangle appended again, so
    // earlier polygons stay.
    if (shift) s.Truncate(selpresscount_);
    SetRectPoints(bx1, by1, bx2, by2, constrain, shift);
    return;
  }
  // Radii are client distances scaled by g_.izf to bitmap pixels; constrain takes the larger. A 30
  // by 10 drag at izf 0.5 gives 15 and 5, constrained 15 and 15.
  int rx = IETrunc(std::abs(x - pressx_) * g_.izf), ry = IETrunc(std::abs(y - pressy_) * g_.izf);
  if (constrain) rx = ry = IETrunc(std::max(std::abs(x - pressx_), std::abs(y - pressy_)) * g_.izf);
  const std::vector<TPoint> pts =
      IEEllipsePoints(ClientToBitmapX(pressx_), ClientToBitmapY(pressy_), rx, ry, W, H);
  if (shift) {
    s.Truncate(selpresscount_);
    if (s.Count() > 0) s.AddSeparator();
  } else {
    s.Clear();
  }
  for (const TPoint& p : pts) s.AddPoint(p.X, p.Y);
  s.visible = true;
}

void VOviroZuZadi::SelectionMouseDown(TShiftState Shift, int X, int Y) {
  // The press point is read from pressx_ and pressy_; X and Y serve only the grip hit test.
  if (!SelectionMode()) return;
  const bool shift = (Shift & ssShift) != 0;
  const bool constrain = (Shift & ssAlt) || forceconstraint_;
  const TIEMouseInteract mi = mouseinteract_;
  // Reset on every press; a held move sets it, and the release uses it to tell a click from a
  // drag.
  seldragged_ = false;
  selprevx_ = pressx_;
  selprevy_ = pressy_;
  if (mi & IEMI(miSelectPolygon)) {
    if (Shift & ssDouble) {
      // The second press of a double click adds no point: it ends the polygon.
      if (!polyinprogress_) return;
      polyinprogress_ = false;
      rubber_ = false;
      MakeMask(!shift);
      FireSelectionChange();
      return;
    }
    // The first press starts the polygon; each press adds a point and hides the rubber line until
    // the next move.
    if (!polyinprogress_) StartPolygon(shift, false);
    rubber_ = false;
    AddPolygonPoint(pressx_, pressy_, constrain);
    SelectionChanged();
    FireSelectionChanging();
    return;
  }
  if (mi & IEMI(miSelectLasso)) {
    // A lasso starts over at every press and collects points while the button is held.
    StartPolygon(shift, true);
    AddPolygonPoint(pressx_, pressy_, false);
    SelectionChanged();
    FireSelectionChanging();
    return;
  }
  if (mi & IEMI(miSelect)) {
    // In rectangle mode a press on a grip starts a resize; resizestart_ keeps the rectangle as it
    // was at the press.
    const int grip = GripAtClient(X, Y);
    if (grip >= 0) {
      activegrip_ = grip;
      resizestart_ = *sels_.front().AsRectangle();
      return;
    }
  }
  // In the modes of kMoveModes, a press inside a movable selection starts a move instead of a new
  // shape.
  if ((mi & kMoveModes) && CanMoveAt(ClientToBitmapX(pressx_), ClientToBitmapY(pressy_))) {
    movestate_ = 0;
    return;
  }
  // Rectangle and zoom modes drag a rectangle, circle mode an ellipse; the magic wand acts at the
  // release.
  if (mi & (IEMI(miSelect) | IEMI(miSelectZoom)))
    rectdrag_ = true;
  else if (mi & IEMI(miSelectCircle))
    ellipsedrag_ = true;
  else
    return;
  // Without Shift the drag replaces the polygons (the mask follows at the release).
  if (!shift) sels_.front().Clear();
  // Points from here on belong to this drag, so Shift can truncate back to this count.
  selpresscount_ = sels_.front().Count();
}

void VOviroZuZadi::SelectionMouseMove(TShiftState Shift, int X, int Y) {
  const int bx = ClientToBitmapX(X), by = ClientToBitmapY(Y);
  // The pointer is tested against the mask in every mode, for OnMouseInSel.
  const bool inSel = selmask_->IsPointInside(bx, by);
  if (SelectionMode()) {
    // Without the button held under capture, a move only updates the cursor, the rubber line and
    // the grip event.
    const bool held = pressed_ && MouseCapture() && (Shift & ssLeft);
    if (!held) {
      const int grip = (mouseinteract_ & IEMI(miSelect)) ? GripAtClient(X, Y) : -1;
      if (grip >= 0)
        TCustomControl::SetCursor(kGripCursors[grip]);
      else if ((mouseinteract_ & kMoveModes) && CanMoveAt(bx, by))
        TCustomControl::SetCursor(crMove);
      else if (IsSelectionCursor(TCustomControl::Cursor()))
        TCustomControl::SetCursor(cursor_);  // other cursors (the Shift variants) stay
      if (polyinprogress_) {
        rubber_ = true;
        rubberx_ = X;
        rubbery_ = Y;
        Repaint();
      }
      // Fired on every free move, with -1 off the grips.
      if (OnMouseInResizingGrip) OnMouseInResizingGrip(this, GripAtClient(X, Y));
    } else {
      seldragged_ = true;
      // Only during an operation does the view scroll as the pointer leaves the image; position
      // and shift state are kept so the timer can repeat the step.
      if (MouseOperationActive()) {
        autox_ = X;
        autoy_ = Y;
        autoshift_ = Shift;
        AutoScrollStep(X, Y);
      }
      SelectionDragTo(Shift, X, Y);
    }
  }
  if (inSel && OnMouseInSel) OnMouseInSel(this);
}

bool VOviroZuZadi::AutoScrollStep(int x, int y) {
  const int L = g_.imageLeft, T = g_.imageTop, R = L + g_.visibleW, B = T + g_.visibleH;
  // dx and dy are how far the pointer lies outside the visible image area: with the area spanning
  // 10..410 in x, a pointer at 430 gives dx 20.
  const int dx = x < L ? x - L : (x > R ? x - R : 0);
  const int dy = y < T ? y - T : (y > B ? y - B : 0);
  autoscroll_ = dx != 0 || dy != 0;
  if (!autoscroll_) return false;
  const int ox = g_.originX, oy = g_.originY;
  SetViewOrigin(ox + dx, oy + dy);
  // The stored client points keep pointing at the same bitmap pixels.
  const int sx = g_.originX - ox, sy = g_.originY - oy;
  pressx_ -= sx;
  pressy_ -= sy;
  selprevx_ -= sx;
  selprevy_ -= sy;
  // The shift is measured from the origin after SetViewOrigin rather than taken from dx and dy, so
  // the press points follow what actually moved; the result says whether a drag step is needed.
  return sx != 0 || sy != 0;
}

void VOviroZuZadi::AutoScrollTick() {
  // Autoscroll stops as soon as the button, the capture or the operation ends.
  if (!autoscroll_ || !pressed_ || !MouseCapture() || !MouseOperationActive()) {
    autoscroll_ = false;
    return;
  }
  if (AutoScrollStep(autox_, autoy_)) SelectionDragTo(autoshift_, autox_, autoy_);
}

void VOviroZuZadi::SelectionDragTo(TShiftState Shift, int X, int Y) {
  const bool shift = (Shift & ssShift) != 0;
  const bool constrain = (Shift & ssAlt) || forceconstraint_;
  const int bx = ClientToBitmapX(X), by = ClientToBitmapY(Y);
  bool changed = true;
  // The resize rebuilds the rectangle from the grip, the pointer's bitmap point and resizestart_,
  // bounded by the bitmap size; the mask waits for the release.
  if (activegrip_ >= 0 && sels_.front().AsRectangle()) {
    const TRect r = IEResizeByGrip(*sels_.front().AsRectangle(), activegrip_, bx, by, bitmap_->Width(),
                                   bitmap_->Height(), constrain, resizestart_);
    TIESelectionRecord& s = sels_.front();
    s.Clear();
    s.AddPoint(r.Left, r.Top);
    s.AddPoint(r.Right, r.Top);
    s.AddPoint(r.Right, r.Bottom);
    s.AddPoint(r.Left, r.Bottom);
    TCustomControl::SetCursor(kGripCursors[activegrip_]);
  } else if (movestate_ == 0) {
    // The move is the difference of two converted points, so over many steps the total equals the
    // converted distance from the press.
    MoveSelectionBy(bx - ClientToBitmapX(selprevx_), by - ClientToBitmapY(selprevy_));
  } else if (rectdrag_ || ellipsedrag_) {
    UpdateShapeDrag(X, Y, shift, constrain);
  } else if (polyinprogress_ || lassoinprogress_) {
    AddPolygonPoint(X, Y, constrain);
  } else {
    changed = false;
  }
  // Every step records its point, even when nothing changed, for the next delta.
  selprevx_ = X;
  selprevy_ = Y;
  if (changed) {
    SelectionChanged();
    FireSelectionChanging();
  }
}

void VOviroZuZadi::SelectionMouseUp(TShiftState Shift, int X, int Y) {
  autoscroll_ = false;
  if (!SelectionMode()) return;
  const bool shift = (Shift & ssShift) != 0;
  const bool constrain = (Shift & ssAlt) || forceconstraint_;
  // A click is a release at the press point with no drag in between.
  const bool click = !seldragged_ && X == pressx_ && Y == pressy_;
  if (activegrip_ >= 0) {
    activegrip_ = -1;
    // Ending a resize builds the mask afresh from the new rectangle.
    MakeMask(true);
    FireSelectionChange();
    return;
  }
  if (movestate_ == 0) {
    movestate_ = -1;
    FireSelectionChange();
    return;
  }
  if (rectdrag_ || ellipsedrag_ || lassoinprogress_) {
    // A click in a shape or lasso mode clears the selection.
    if (click) {
      Deselect();
      FireSelectionChange();
      return;
    }
    // The shape is recomputed at the release point; a lasso already holds its points.
    if (!lassoinprogress_) UpdateShapeDrag(X, Y, shift, constrain);
    // Zoom is decided before the flags are cleared; ZoomToSelection then drops the selection.
    const bool zoom = rectdrag_ && (mouseinteract_ & IEMI(miSelectZoom));
    rectdrag_ = ellipsedrag_ = lassoinprogress_ = false;
    MakeMask(!shift);
    if (zoom) ZoomToSelection();
    FireSelectionChange();
    return;
  }
  if (mouseinteract_ & IEMI(miSelectMagicWand)) {
    // The wand acts at the release point, Shift adding to the selection; the hourglass shows while
    // it runs and the earlier screen cursor comes back.
    const TCursor saved = ScreenCursor();
    SetScreenCursor(crHourGlass);
    MagicWandAt(ClientToBitmapX(X), ClientToBitmapY(Y), shift);
    SetScreenCursor(saved);
    FireSelectionChange();
  }
}
