// VOviroZuZadi interaction: scroll-bar requests, the wheel, mouse zoom and drag scrolling,
// the Shift cursor swaps.
#include <algorithm>

#include "view/image_view.h"

// Asks IEScrollRequestOrigin for the new origin on one axis from the bar code and position, the
// current origin, its limit, the client size, zoom and the bar's scale. An empty result leaves the
// view untouched. Otherwise the axis setter clamps the value to the current range and repaints.
void VOviroZuZadi::ScrollMessage(TScrollBarKind Kind, TScrollCode Code, int Pos) {
  const bool h = Kind == sbHorizontal;
  const TPoint max = GetMaxViewOrigin();
  const std::optional<int> origin =
      IEScrollRequestOrigin(Code, Pos, h ? g_.originX : g_.originY, h ? max.X : max.Y, h ? ClientWidth() : ClientHeight(),
                            g_.zf, h ? hscale_ : vscale_, h ? horzparams_ : vertparams_);
  if (!origin) return;
  if (h)
    SetViewOriginX(*origin);
  else
    SetViewOriginY(*origin);
}

bool VOviroZuZadi::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  // With no wheel action the base control handles the event. Every other path returns true, so the
  // wheel counts as handled.
  if (wheelparams_.WheelAction() == waNone) return TIEView::DoMouseWheel(Shift, WheelDelta, MousePos);
  const int d = IEWheelDirection(WheelDelta, wheelparams_);
  if (wheelparams_.WheelAction() == waScroll) {
    // Scroll mode only ever moves the vertical origin. SetViewOriginY clamps the sum to the valid
    // range.
    SetViewOriginY(g_.originY + IEWheelScrollAmount(d, wheelparams_, g_.zf, ClientHeight()));
  } else {
    const double target = IEWheelZoomTarget(d, wheelparams_, g_.zoom);
    // ZoomAt brings the bitmap point under the pointer to the client centre. For example, bitmap x
    // 100 at 200 percent with a 400-pixel client gives origin x 100*2-200 = 0.
    if (wheelparams_.ZoomAtCursor())
      ZoomAt(MousePos.X, MousePos.Y, target);
    else
      SetZoom(target);
  }
  return true;
}

void VOviroZuZadi::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TIEView::MouseDown(Button, Shift, X, Y);
  if (CanFocus()) SetFocus();
  // Only a left press, or any press while zoom interaction is on, is recorded. Other presses leave
  // pressed_ unset, so MouseUp ignores their release.
  if (Button != mbLeft && !(mouseinteract_ & IEMI(miZoom))) return;
  // Drawing during the press stays fast; the filter comes back at the release.
  savedfilter_ = zoomfilter_;
  if (!(mouseinteract_ & IEMI(miScroll))) zoomfilter_ = rfNone;
  // The press point is clamped to the visible image. With imageLeft 50, a press at x 10 is stored
  // as 50. A release at x 10 then fails the click test in MouseUp and zooms nothing.
  pressx_ = std::clamp(X, g_.imageLeft, g_.imageLeft + g_.visibleW);
  pressy_ = std::clamp(Y, g_.imageTop, g_.imageTop + g_.visibleH);
  pressoriginx_ = g_.originX;
  pressoriginy_ = g_.originY;
  // pressed_ gates both the drag in MouseMove and all release handling in MouseUp.
  pressed_ = true;
  if (Button == mbLeft && (mouseinteract_ & IEMI(miScroll))) {
    savedscreencursor_ = ScreenCursor();
    SetScreenCursor(crHand);
  }
  if (Button == mbLeft) SelectionMouseDown(Shift, X, Y);
}

void VOviroZuZadi::MouseMove(TShiftState Shift, int X, int Y) {
  TIEView::MouseMove(Shift, X, Y);
  // The view moves opposite to the pointer from the origin saved at the press. A press at x 100
  // moved to x 60 adds 40 to the saved origin, so the picture follows the pointer.
  if (pressed_ && MouseCapture() && (mouseinteract_ & IEMI(miScroll)))
    SetViewOrigin(pressoriginx_ + pressx_ - X, pressoriginy_ + pressy_ - Y);
  SelectionMouseMove(Shift, X, Y);
}

void VOviroZuZadi::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TIEView::MouseUp(Button, Shift, X, Y);
  if (!pressed_) return;
  pressed_ = false;
  // Restoring a different filter marks the buffer stale, so the next paint renders it again in
  // full.
  if (zoomfilter_ != savedfilter_) {
    zoomfilter_ = savedfilter_;
    stale_ = true;
    Invalidate();
  }
  if (Button == mbLeft) SelectionMouseUp(Shift, X, Y);
  const bool scroll = (mouseinteract_ & IEMI(miScroll)) != 0;
  // A release exactly at the clamped press point is a click. Left zooms in, right zooms out, and
  // any other button does nothing. The drag finish below is then skipped.
  if ((mouseinteract_ & IEMI(miZoom)) && X == pressx_ && Y == pressy_) {
    if (Button == mbLeft) {
      if (scroll) SetScreenCursor(savedscreencursor_);
      MouseZoom(true, X, Y);
    } else if (Button == mbRight) {
      MouseZoom(false, X, Y);
    }
    return;
  }
  if (Button == mbLeft && scroll) {
    // The drag's final offset is applied once more from the release point before the cursor comes
    // back.
    SetViewOrigin(pressoriginx_ + pressx_ - X, pressoriginy_ + pressy_ - Y);
    SetScreenCursor(savedscreencursor_);
  }
}

void VOviroZuZadi::MouseZoom(bool zoomIn, int x, int y) {
  double target = zoomIn ? IEZoomInTarget(g_.zoom) : IEZoomOutTarget(g_.zoom);
  const TIEZoomEvent& handler = zoomIn ? OnZoomIn : OnZoomOut;
  // The handler, when set, runs with the proposed target before the compare. ZoomAt runs only when
  // the target differs from the current zoom.
  if (handler) handler(this, target);
  if (target != g_.zoom) ZoomAt(x, y, target);
}

void VOviroZuZadi::KeyDown(uint16_t& Key, TShiftState Shift) {
  TIEView::KeyDown(Key, Shift);
  if (Key != VK_SHIFT) return;
  // Only the two cross cursors get their Plus form. KeyUp undoes exactly these two swaps and
  // leaves every other cursor as it is.
  if (TCustomControl::Cursor() == crCross3)
    TCustomControl::SetCursor(crCross3Plus);
  else if (TCustomControl::Cursor() == crCross2)
    TCustomControl::SetCursor(crCross2Plus);
}

void VOviroZuZadi::KeyUp(uint16_t& Key, TShiftState Shift) {
  TIEView::KeyUp(Key, Shift);
  if (Key != VK_SHIFT) return;
  if (TCustomControl::Cursor() == crCross3Plus)
    TCustomControl::SetCursor(crCross3);
  else if (TCustomControl::Cursor() == crCross2Plus)
    TCustomControl::SetCursor(crCross2);
}
