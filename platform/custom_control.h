// TCustomControl: a windowed custom control backed by a QWidget. The header stays free of
// Qt so that non-GUI libraries can include control headers; the widget lives in the .cpp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/canvas.h"
#include "platform/types.h"

class QWidget;

enum TBorderStyle : uint8_t { bsNone, bsSingle };

// The window creation parameters that matter on this platform. Only these bits are read
// when the window is (re)created: the frame and whether a resize repaints everything.
constexpr uint32_t WS_BORDER = 0x00800000;       // one-pixel flat border
constexpr uint32_t WS_EX_CLIENTEDGE = 0x00000200;  // two-pixel sunken edge
constexpr uint32_t CS_VREDRAW = 0x0001;          // repaint everything on a vertical resize
constexpr uint32_t CS_HREDRAW = 0x0002;          // repaint everything on a horizontal resize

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

  // The drawing surface of the client area; it draws only while Paint runs.
  TCanvas& Canvas();

  bool Ctl3D() const;
  void SetCtl3D(bool value);
  bool ParentCtl3D() const;
  void SetParentCtl3D(bool value);

  // True between a mouse-enter and the following mouse-leave.
  bool MouseInControl() const;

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

 private:
  struct Impl;
  friend class TControlWidget;
  friend class TControlCanvas;
  void HandleNeeded();
  void ApplyCreateParams();
  void SetCtl3DFromParent(bool value);
  void AttachTo(QWidget* widgetParent, TCustomControl* controlParent);
  std::unique_ptr<Impl> impl_;
};
