// Internal to the port layer: the widget behind a TCustomControl and the control's state.
#pragma once
#include <QFrame>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <array>
#include <memory>
#include <vector>

#include "platform/custom_control.h"

class QScrollBar;

// The widget behind a control: a frame whose client area is painted from a back buffer.
class TControlWidget : public QFrame {
 public:
  TControlWidget(TCustomControl* owner, QWidget* parent) : QFrame(parent), owner_(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setFrameStyle(QFrame::NoFrame);
  }
  ~TControlWidget() override;
  void Detach() { owner_ = nullptr; }

 protected:
  void showEvent(QShowEvent* e) override {
    if (owner_ != nullptr) owner_->HandleNeeded();
    QFrame::showEvent(e);
  }
  void paintEvent(QPaintEvent* e) override;
  void changeEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void enterEvent(QEnterEvent* e) override {
    QFrame::enterEvent(e);
    if (owner_ != nullptr) owner_->MouseEnter();
  }
  void leaveEvent(QEvent* e) override {
    QFrame::leaveEvent(e);
    if (owner_ != nullptr) owner_->MouseLeave();
  }
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;

 public:
  // The client area in widget coordinates: inside the frame, without the shown scroll bars.
  QRect ClientArea() const;
  // Places the scroll bars inside the frame.
  void LayoutScrollBars();

 private:
  void KeyEvent(QKeyEvent* e, bool down);
  TCustomControl* owner_;
};

// Draws into the control's back buffer, and only while Paint runs.
class TControlCanvas : public TCanvas {
 public:
  explicit TControlCanvas(TCustomControl& control) : control_(control) {}

 protected:
  QPaintDevice* BeginPaint() override;
  QImage* DirectImage() override;

 private:
  TCustomControl& control_;
};

struct TCustomControl::Impl {
  TControlWidget* widget = nullptr;  // owned; cleared when Qt deletes it with a parent widget
  bool handle = false;               // creation parameters applied at least once
  TCustomControl* parentControl = nullptr;
  QPointer<QWidget> parentWidget;
  std::vector<TCustomControl*> children;
  TRect bounds;
  bool visible = true;
  bool ctl3d = true;
  bool parentCtl3d = true;
  bool mouseIn = false;
  int recreateCount = 0;
  bool fullRedraw = true;
  QImage buffer;
  bool painting = false;
  QRect clip;
  std::unique_ptr<TControlCanvas> canvas;
  // Scroll bars, created on first use; index sbHorizontal, sbVertical.
  struct Bar {
    QScrollBar* widget = nullptr;  // child of the widget
    bool shown = false;
    bool enabled = true;
    int min = 0, max = 100, page = 0, pos = 0;
  };
  std::array<Bar, 2> bars;
  TCursor cursor = crDefault;
  bool capture = false;
};

// Creates the scroll bar widgets on demand and forwards their requests.
class TControlScrollBars {
 public:
  static QScrollBar* Ensure(TCustomControl& control, TScrollBarKind kind);
  static void Apply(TCustomControl& control, TScrollBarKind kind);
};

