// Input of a TCustomControl: mouse buttons, moves and wheel in client coordinates, keys as
// virtual key codes, the control's cursor, keyboard focus and mouse capture.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "platform/custom_control.h"
#include "platform/custom_control_impl.h"
#include "platform/screen_qt.h"

namespace {

// Example: Ctrl with the left button held gives ssCtrl | ssLeft = 4 | 8 = 12.
TShiftState ShiftOf(Qt::KeyboardModifiers m, Qt::MouseButtons b) {
  TShiftState s = 0;
  if (m & Qt::ShiftModifier) s |= ssShift;
  if (m & Qt::AltModifier) s |= ssAlt;
  if (m & Qt::ControlModifier) s |= ssCtrl;
  if (b & Qt::LeftButton) s |= ssLeft;
  if (b & Qt::RightButton) s |= ssRight;
  if (b & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

// Returns false for any other button, so the handlers below pass it to QFrame.
bool ButtonOf(Qt::MouseButton b, TMouseButton& out) {
  switch (b) {
    case Qt::LeftButton: out = mbLeft; return true;
    case Qt::RightButton: out = mbRight; return true;
    case Qt::MiddleButton: out = mbMiddle; return true;
    default: return false;
  }
}

uint16_t VirtualKey(int key) {
  switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Return:
    // Keypad Enter and main Return both become VK_RETURN.
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    default:
      // Qt's codes for 0–9 and A–Z equal their ASCII codes; a letter gives the upper-case code
      // whether Shift is held or not. Any other key maps to 0 and is ignored.
      if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return static_cast<uint16_t>(key);
      return 0;
  }
}

// Covers codes 33..40: Page Up, Page Down, End, Home and the four arrows.
bool IsNavigationKey(uint16_t vk) { return vk >= VK_PRIOR && vk <= VK_DOWN; }

}  // namespace

void TControlWidget::mousePressEvent(QMouseEvent* e) {
  TMouseButton b;
  if (owner_ == nullptr || !ButtonOf(e->button(), b)) return QFrame::mousePressEvent(e);
  // Set by any mapped press; only a release with no buttons left clears it.
  owner_->impl_->capture = true;
  // Converts to client coordinates: with a 2-pixel frame, widget point (10,5) becomes (8,3).
  const QPoint p = e->position().toPoint() - ClientArea().topLeft();
  owner_->MouseDown(b, ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
  e->accept();
}

void TControlWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  TMouseButton b;
  if (owner_ == nullptr || !ButtonOf(e->button(), b)) return QFrame::mouseDoubleClickEvent(e);
  owner_->impl_->capture = true;
  const QPoint p = e->position().toPoint() - ClientArea().topLeft();
  // A double click arrives as another MouseDown that carries ssDouble; here buttons() still
  // includes the pressed button.
  owner_->MouseDown(b, static_cast<TShiftState>(ShiftOf(e->modifiers(), e->buttons()) | ssDouble), p.x(), p.y());
  e->accept();
}

void TControlWidget::mouseMoveEvent(QMouseEvent* e) {
  if (owner_ == nullptr) return QFrame::mouseMoveEvent(e);
  const QPoint p = e->position().toPoint() - ClientArea().topLeft();
  owner_->MouseMove(ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
  e->accept();
}

void TControlWidget::mouseReleaseEvent(QMouseEvent* e) {
  TMouseButton b;
  if (owner_ == nullptr || !ButtonOf(e->button(), b)) return QFrame::mouseReleaseEvent(e);
  // Capture lasts while any other button is still down.
  if (e->buttons() == Qt::NoButton) owner_->impl_->capture = false;
  const QPoint p = e->position().toPoint() - ClientArea().topLeft();
  // By now buttons() no longer includes the released button.
  owner_->MouseUp(b, ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
  e->accept();
}

void TControlWidget::wheelEvent(QWheelEvent* e) {
  if (owner_ == nullptr) return QFrame::wheelEvent(e);
  const QPoint p = e->position().toPoint() - ClientArea().topLeft();
  // Vertical rotation is used first; horizontal scrolling counts only when there is no vertical
  // part.
  const int delta = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
  // An ignored wheel event propagates to the parent widget in Qt.
  if (delta != 0 && owner_->DoMouseWheel(ShiftOf(e->modifiers(), e->buttons()), delta, TPoint{p.x(), p.y()}))
    e->accept();
  else
    e->ignore();
}

void TControlWidget::KeyEvent(QKeyEvent* e, bool down) {
  uint16_t vk = VirtualKey(e->key());
  // Unmapped keys are ignored, which passes them to the parent.
  if (owner_ == nullptr || vk == 0) return e->ignore();
  // Unclaimed navigation keys travel on to the parent (focus movement, dialogs).
  const bool claimed = !IsNavigationKey(vk) || owner_->WantsNavigationKey(vk);
  const TShiftState shift = ShiftOf(e->modifiers(), Qt::NoButton);
  if (down)
    owner_->KeyDown(vk, shift);
  else
    owner_->KeyUp(vk, shift);
  if (claimed)
    e->accept();
  else
    e->ignore();
}

void TControlWidget::keyPressEvent(QKeyEvent* e) { KeyEvent(e, true); }
void TControlWidget::keyReleaseEvent(QKeyEvent* e) { KeyEvent(e, false); }

void TCustomControl::MouseDown(TMouseButton, TShiftState, int, int) {}
void TCustomControl::MouseMove(TShiftState, int, int) {}
void TCustomControl::MouseUp(TMouseButton, TShiftState, int, int) {}
bool TCustomControl::DoMouseWheel(TShiftState, int, TPoint) { return false; }
void TCustomControl::KeyDown(uint16_t&, TShiftState) {}
void TCustomControl::KeyUp(uint16_t&, TShiftState) {}

TCursor TCustomControl::Cursor() const { return impl_->cursor; }

void TCustomControl::SetCursor(TCursor cursor) {
  impl_->cursor = cursor;
  if (impl_->widget == nullptr) return;
  // crDefault unsets the cursor, so the widget shows its parent's cursor.
  if (cursor == crDefault)
    impl_->widget->unsetCursor();
  else
    impl_->widget->setCursor(QCursorFor(cursor));
}

bool TCustomControl::CanFocus() {
  QWidget* w = impl_->widget;
  // Needs a live widget that is visible and enabled.
  return w != nullptr && w->isVisible() && w->isEnabled();
}

void TCustomControl::SetFocus() {
  if (impl_->widget == nullptr) return;
  // ClickFocus from then on also lets mouse clicks focus the widget.
  if (impl_->widget->focusPolicy() == Qt::NoFocus) impl_->widget->setFocusPolicy(Qt::ClickFocus);
  impl_->widget->setFocus(Qt::MouseFocusReason);
}

bool TCustomControl::Focused() { return impl_->widget != nullptr && impl_->widget->hasFocus(); }

bool TCustomControl::MouseCapture() const { return impl_->capture; }
