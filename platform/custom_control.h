// TCustomControl: a windowed custom control backed by a QWidget. The header stays free of
// Qt so that non-GUI libraries can include control headers; the widget lives in the .cpp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/canvas.h"
#include "platform/screen.h"
#include "platform/types.h"

class QWidget;

enum TBorderStyle : uint8_t { bsNone, bsSingle };

// The window creation parameters that matter on this platform. Only these bits are read
// when the window is (re)created: the frame and whether a resize repaints everything.
constexpr uint32_t WS_BORDER = 0x00800000;       // one-pixel flat border
constexpr uint32_t WS_EX_CLIENTEDGE = 0x00000200;  // two-pixel sunken edge
constexpr uint32_t CS_VREDRAW = 0x0001;          // repaint everything on a vertical resize
constexpr uint32_t CS_HREDRAW = 0x0002;          // repaint everything on a horizontal resize

enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };
// Modifier keys and mouse buttons held during an input event, as bits.
using TShiftState = uint16_t;
constexpr TShiftState ssShift = 1;
constexpr TShiftState ssAlt = 2;
constexpr TShiftState ssCtrl = 4;
constexpr TShiftState ssLeft = 8;
constexpr TShiftState ssRight = 16;
constexpr TShiftState ssMiddle = 32;
constexpr TShiftState ssDouble = 64;

// Virtual key codes delivered to KeyDown and KeyUp (letters and digits are their ASCII codes).
constexpr uint16_t VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18,
                   VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36,
                   VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_INSERT = 45, VK_DELETE = 46;

enum TScrollBarKind : uint8_t { sbHorizontal, sbVertical };
// Requests a scroll bar sends to its control; scTrack while the thumb is dragged, scPosition
// when it is released (with the thumb position).
enum TScrollCode : uint8_t { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };

// Qt always draws three-dimensional frames.
constexpr bool NewStyleControls = true;

struct TCreateParams {
  uint32_t Style = 0;
  uint32_t ExStyle = 0;
  uint32_t WindowClassStyle = CS_VREDRAW | CS_HREDRAW;
};

class TCustomControl {
 public:
  explicit TCustomControl(QWidget* parent = nullptr);
  explicit TCustomControl(TCustomControl* parent);
  virtual ~TCustomControl();
  TCustomControl(const TCustomControl&) = delete;
  TCustomControl& operator=(const TCustomControl&) = delete;

  // The widget, created frame included on first request (the toolkit's window handle).
  // Null once Qt has destroyed it together with a parent widget.
  QWidget* Widget();
  bool HandleAllocated() const;

  // The parent control; null when the parent is a plain widget or there is none.
  TCustomControl* Parent() const;
  QWidget* ParentWidget() const;
  void SetParent(QWidget* parent);
  void SetParent(TCustomControl* parent);
  void SetParent(std::nullptr_t) { SetParent(static_cast<QWidget*>(nullptr)); }

  virtual void SetBounds(int left, int top, int width, int height);
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  // The area inside the border.
  int ClientWidth();
  int ClientHeight();
  TRect ClientRect();

  // A control without a parent shows nothing until it is parented (or shown explicitly).
  bool Visible() const;
  void SetVisible(bool visible);
  void Invalidate();
  // Repaints now when the widget is visible.
  void Repaint();
  // Recomputes what the control shows; the toolkit delivers pending paints by itself.
  virtual void Update() {}
  // Told when the colours the control draws with may have changed (the toolkit's palette, which
  // system colours resolve from).
  virtual void PaletteChanged() { Invalidate(); }

  // The drawing surface of the client area; it draws only while Paint runs.
  TCanvas& Canvas();

  bool Ctl3D() const;
  void SetCtl3D(bool value);
  bool ParentCtl3D() const;
  void SetParentCtl3D(bool value);

  // True between a mouse-enter and the following mouse-leave.
  bool MouseInControl() const;

  // ---- scroll bars inside the frame; a shown bar takes its room from the client area.
  // The thumb position runs from Min to Max - Page + 1, as on the desktop platform.
  void ShowScrollBar(TScrollBarKind kind, bool show);
  bool ScrollBarVisible(TScrollBarKind kind) const;
  void SetScrollRange(TScrollBarKind kind, int min, int max);
  void SetScrollPage(TScrollBarKind kind, int page);
  void SetScrollPos(TScrollBarKind kind, int pos);
  int ScrollPos(TScrollBarKind kind) const;
  int ScrollPage(TScrollBarKind kind) const;
  int ScrollMax(TScrollBarKind kind) const;
  // Enables or disables both arrows (and the thumb).
  void EnableScrollBar(TScrollBarKind kind, bool enabled);
  bool ScrollBarEnabled(TScrollBarKind kind) const;

  // ---- cursor, focus, capture
  TCursor Cursor() const;
  void SetCursor(TCursor cursor);
  bool CanFocus();
  void SetFocus();
  bool Focused();
  // True between a button press in the control and the release of the last button.
  bool MouseCapture() const;

  // Applies new creation parameters to an existing widget (no-op before the first one).
  void RecreateWnd();
  int RecreateCount() const;

 protected:
  virtual void CreateParams(TCreateParams& params);
  // Paints the client area through Canvas(), whole; the blit keeps to the exposed part.
  virtual void Paint() {}
  // While Paint runs: the exposed part of the client area (client coordinates).
  TRect PaintClipRect() const;
  // Told after the widget changed size.
  virtual void Resize() {}
  virtual void MouseEnter();
  virtual void MouseLeave();
  // Told when the effective Ctl3D value changes (own setter or the parent's).
  virtual void Ctl3DChanged() {}
  // Mouse input in client coordinates.
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  // WheelDelta is positive when the wheel rolls away from the user (120 a notch); MousePos in
  // client coordinates. Answers whether it was handled; unhandled wheels go to the parent.
  virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
  virtual void KeyDown(uint16_t& Key, TShiftState Shift);
  virtual void KeyUp(uint16_t& Key, TShiftState Shift);
  // Whether the control wants a navigation key (arrows, Page Up/Down, Home, End) for itself
  // instead of letting it move the focus.
  virtual bool WantsNavigationKey(uint16_t Key) {
    (void)Key;
    return false;
  }
  virtual void ScrollMessage(TScrollBarKind Kind, TScrollCode Code, int Pos) {
    (void)Kind;
    (void)Code;
    (void)Pos;
  }

 private:
  struct Impl;
  friend class TControlWidget;
  friend class TControlCanvas;
  friend class TControlScrollBars;
  void HandleNeeded();
  void ApplyCreateParams();
  void SetCtl3DFromParent(bool value);
  void AttachTo(QWidget* widgetParent, TCustomControl* controlParent);
  std::unique_ptr<Impl> impl_;
};
