/*
 * Binds each TCustomControl to a TControlWidget, a QFrame that it owns through Impl and that
 * passes Qt events back to the control through its owner pointer. Each side clears the link when
 * it goes away: the control detaches the widget before deleting it, and a widget deleted by Qt
 * nulls the control's widget pointer. Creation parameters (frame style, full or partial redraw)
 * are applied once by HandleNeeded, queued after construction so the virtual CreateParams reaches
 * the derived class, and again by RecreateWnd. A paint resizes a back buffer to the client area
 * and marks it as drawable while Paint runs. Ctl3D flows down the children list to every child
 * that still follows its parent.
 */
#include "platform/custom_control.h"

#include "platform/custom_control_impl.h"

#include <QEnterEvent>
#include <QFrame>
#include <QImage>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QResizeEvent>
#include <algorithm>
#include <vector>

TControlWidget::~TControlWidget() {
  // Runs when Qt deletes the widget along with its parent widget; the control stays alive and
  // later treats the widget as gone.
  if (owner_ != nullptr) owner_->impl_->widget = nullptr;
}

void TControlWidget::paintEvent(QPaintEvent* e) {
  if (owner_ == nullptr) return;
  // Creation parameters must be applied before ClientArea is measured, because they set the frame
  // width.
  owner_->HandleNeeded();
  TCustomControl::Impl& d = *owner_->impl_;
  QPainter p(this);
  const QRect cr = ClientArea();
  if (!cr.isEmpty()) {
    // The buffer is recreated only when the client size changes, so its pixels persist between
    // paints; a new buffer is filled with the window colour rather than left undefined.
    if (d.buffer.size() != cr.size()) {
      d.buffer = QImage(cr.size(), QImage::Format_RGB32);
      d.buffer.fill(palette().color(QPalette::Window));
    }
    // Example: client area at (2,2) sized 100x50 and exposed rect (0,0) 10x10 gives (-2,-2) 10x10,
    // cut to (0,0) 8x8 in client coordinates.
    d.clip = e->rect().translated(-cr.topLeft()) & QRect(QPoint(0, 0), cr.size());
    // The canvas hands out the buffer only while this flag is set.
    d.painting = true;
    owner_->Paint();
    d.painting = false;
    // Reset so that PaintClipRect is empty outside Paint.
    d.clip = QRect();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The whole buffer is drawn, but Qt limits the painter to the exposed region of the event.
    p.drawImage(cr.topLeft(), d.buffer);
  }
  const auto& bars = d.bars;
  // Each bar is shortened by the other's extent, which leaves an uncovered square in the
  // bottom-right corner.
  if (bars[sbHorizontal].shown && bars[sbVertical].shown)  // the square between the two bars
    p.fillRect(QRect(cr.right() + 1, cr.bottom() + 1, width() - cr.right() - 1 - frameWidth(),
                     height() - cr.bottom() - 1 - frameWidth()),
               palette().color(QPalette::Window));
  // Drawn last so the frame lies over the buffer's edges.
  drawFrame(&p);
}

void TControlWidget::changeEvent(QEvent* e) {
  QFrame::changeEvent(e);
  // Lets the control invalidate; the default PaletteChanged calls Invalidate.
  if (owner_ != nullptr && e->type() == QEvent::PaletteChange) owner_->PaletteChanged();
}

void TControlWidget::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  if (owner_ == nullptr) return;
  // The bars are laid out again first, since their places depend on the new size.
  LayoutScrollBars();
  const int fw = frameWidth();
  if (owner_->impl_->fullRedraw) {
    update();
  } else if (fw > 0) {
    // Qt exposes only the uncovered area of static contents, but a frame edge that moved
    // must be repainted where it was and where it is now.
    const QSize old = e->oldSize();
    QRegion r;
    // Example: width 100 to 120 with fw 2 repaints the new right edge at x 118..119 and the old
    // one at x 98..99, which is now inside the client area. With no valid old size, only the new
    // edges are added.
    if (!old.isValid() || old.width() != width()) {
      r += QRect(width() - fw, 0, fw, height());
      if (old.isValid()) r += QRect(old.width() - fw, 0, fw, old.height());
    }
    if (!old.isValid() || old.height() != height()) {
      r += QRect(0, height() - fw, width(), fw);
      if (old.isValid()) r += QRect(0, old.height() - fw, old.width(), fw);
    }
    update(r);
  }
  // Called last, after layout and the repaint request.
  owner_->Resize();
}

QPaintDevice* TControlCanvas::BeginPaint() {
  TCustomControl::Impl& d = *control_.impl_;
  // Returns null outside Paint or before the first buffer exists (a default QImage is null).
  return d.painting && !d.buffer.isNull() ? &d.buffer : nullptr;
}

QImage* TControlCanvas::DirectImage() {
  TCustomControl::Impl& d = *control_.impl_;
  // A default QImage has an invalid format, so this also returns null before the first buffer.
  return d.painting && d.buffer.format() == QImage::Format_RGB32 ? &d.buffer : nullptr;
}

TCustomControl::TCustomControl(QWidget* parent) : impl_(std::make_unique<Impl>()) {
  impl_->canvas = std::make_unique<TControlCanvas>(*this);
  impl_->widget = new TControlWidget(this, parent);
  impl_->parentWidget = parent;
  // Creation parameters are virtual: apply them once construction is over, unless
  // something asks for the widget earlier.
  QMetaObject::invokeMethod(impl_->widget, [this] { HandleNeeded(); }, Qt::QueuedConnection);
}

TCustomControl::TCustomControl(TCustomControl* parent)
    : TCustomControl(parent != nullptr ? parent->impl_->widget : static_cast<QWidget*>(nullptr)) {
  if (parent == nullptr) return;
  impl_->parentControl = parent;
  parent->impl_->children.push_back(this);
  // A new child starts with its parent's value; parentCtl3d defaults to true, so it keeps
  // following the parent.
  impl_->ctl3d = parent->Ctl3D();
}

TCustomControl::~TCustomControl() {
  Impl& d = *impl_;
  // Our widget takes the children's widgets with it; the controls themselves live on.
  for (TCustomControl* child : d.children) child->impl_->parentControl = nullptr;
  // Keeps the parent's list free of a destroyed control, so Ctl3D propagation and the parent's
  // destructor never touch it.
  if (d.parentControl != nullptr) std::erase(d.parentControl->impl_->children, this);
  if (d.widget != nullptr) {
    // Detached first, so that the widget's destructor and any events during deletion no longer
    // reach this control.
    d.widget->Detach();
    delete d.widget;
  }
}

QWidget* TCustomControl::Widget() {
  HandleNeeded();
  return impl_->widget;
}

// The handle flag stays set after Qt destroys the widget, hence the extra null test.
bool TCustomControl::HandleAllocated() const { return impl_->handle && impl_->widget != nullptr; }

TCustomControl* TCustomControl::Parent() const { return impl_->parentControl; }
QWidget* TCustomControl::ParentWidget() const { return impl_->parentWidget.data(); }

void TCustomControl::SetParent(QWidget* parent) { AttachTo(parent, nullptr); }

void TCustomControl::SetParent(TCustomControl* parent) {
  AttachTo(parent != nullptr ? parent->impl_->widget : nullptr, parent);
}

void TCustomControl::AttachTo(QWidget* widgetParent, TCustomControl* controlParent) {
  Impl& d = *impl_;
  // The control moves from the old parent's children list to the new one's, so a control is never
  // listed twice.
  if (d.parentControl != nullptr) std::erase(d.parentControl->impl_->children, this);
  d.parentControl = controlParent;
  d.parentWidget = widgetParent;
  if (controlParent != nullptr) controlParent->impl_->children.push_back(this);
  if (d.widget != nullptr) {
    HandleNeeded();
    d.widget->setParent(widgetParent);  // hides the widget
    // Shown again only when the control wants to be visible.
    if (widgetParent != nullptr && d.visible) d.widget->show();
  }
  // Inherits the new parent's value only while ParentCtl3D is set.
  if (controlParent != nullptr && d.parentCtl3d) SetCtl3DFromParent(controlParent->Ctl3D());
}

void TCustomControl::SetBounds(int left, int top, int width, int height) {
  // Stored as edges: (10, 20, 100, 50) becomes {10, 20, 110, 70}. The getters below read the
  // widget when there is one and fall back to these.
  impl_->bounds = TRect{left, top, left + width, top + height};
  if (impl_->widget != nullptr) impl_->widget->setGeometry(left, top, width, height);
}

int TCustomControl::Left() const { return impl_->widget ? impl_->widget->x() : impl_->bounds.Left; }
int TCustomControl::Top() const { return impl_->widget ? impl_->widget->y() : impl_->bounds.Top; }
int TCustomControl::Width() const { return impl_->widget ? impl_->widget->width() : impl_->bounds.Width(); }
int TCustomControl::Height() const { return impl_->widget ? impl_->widget->height() : impl_->bounds.Height(); }

int TCustomControl::ClientWidth() { return ClientRect().Right; }
int TCustomControl::ClientHeight() { return ClientRect().Bottom; }

TRect TCustomControl::ClientRect() {
  HandleNeeded();
  // Without a widget there is no frame or bar to subtract.
  if (impl_->widget == nullptr) return TRect{0, 0, Width(), Height()};
  const QRect cr = impl_->widget->ClientArea();
  return TRect{0, 0, std::max(0, cr.width()), std::max(0, cr.height())};
}

bool TCustomControl::Visible() const { return impl_->visible; }

void TCustomControl::SetVisible(bool visible) {
  // Stored even without a widget, so HandleNeeded and AttachTo can show it later.
  impl_->visible = visible;
  HandleNeeded();
  if (impl_->widget != nullptr) impl_->widget->setVisible(visible);
}

void TCustomControl::Invalidate() {
  if (impl_->widget != nullptr) impl_->widget->update();
}

void TCustomControl::Repaint() {
  HandleNeeded();
  // Paints synchronously, and only when Qt considers the widget visible.
  if (impl_->widget != nullptr && impl_->widget->isVisible()) impl_->widget->repaint();
}

TCanvas& TCustomControl::Canvas() { return *impl_->canvas; }

TRect TCustomControl::PaintClipRect() const {
  const QRect& c = impl_->clip;
  if (c.isEmpty()) return TRect{};
  // QRect's right edge is inclusive and TRect's is exclusive, so the width is added: QRect (0,0)
  // 8x8 becomes {0, 0, 8, 8}.
  return TRect{c.left(), c.top(), c.left() + c.width(), c.top() + c.height()};
}

bool TCustomControl::Ctl3D() const { return impl_->ctl3d; }

void TCustomControl::SetCtl3D(bool value) {
  // An unchanged value returns here before parentCtl3d is cleared.
  if (impl_->ctl3d == value) return;
  impl_->parentCtl3d = false;
  SetCtl3DFromParent(value);
}

bool TCustomControl::ParentCtl3D() const { return impl_->parentCtl3d; }

void TCustomControl::SetParentCtl3D(bool value) {
  if (impl_->parentCtl3d == value) return;
  impl_->parentCtl3d = value;
  // Turning inheritance on takes the parent's current value; turning it off keeps the current one.
  if (value && impl_->parentControl != nullptr) SetCtl3DFromParent(impl_->parentControl->Ctl3D());
}

void TCustomControl::SetCtl3DFromParent(bool value) {
  if (impl_->ctl3d == value) return;
  impl_->ctl3d = value;
  Ctl3DChanged();
  // Iterates over a copy, since Ctl3DChanged overrides may reparent controls and change the list.
  // Propagation stops at children that set their own value and at children that already hold it.
  const std::vector<TCustomControl*> children = impl_->children;
  for (TCustomControl* child : children)
    if (child->impl_->parentCtl3d) child->SetCtl3DFromParent(value);
}

bool TCustomControl::MouseInControl() const { return impl_->mouseIn; }
void TCustomControl::MouseEnter() { impl_->mouseIn = true; }
// Overrides that skip the base call leave MouseInControl unchanged.
void TCustomControl::MouseLeave() { impl_->mouseIn = false; }

// Default: no border, and any resize repaints everything.
void TCustomControl::CreateParams(TCreateParams& params) { params = TCreateParams{}; }

void TCustomControl::HandleNeeded() {
  Impl& d = *impl_;
  // Runs once per control; later calls return at once.
  if (d.handle || d.widget == nullptr) return;
  d.handle = true;
  ApplyCreateParams();
  // A child widget can be hidden at this point, for example after setParent, even though the
  // control should be visible.
  if (d.visible && d.widget->parentWidget() != nullptr && d.widget->isHidden()) d.widget->show();
}

void TCustomControl::RecreateWnd() {
  // Does nothing before the first HandleNeeded or once the widget is gone.
  if (!HandleAllocated()) return;
  ++impl_->recreateCount;
  ApplyCreateParams();
}

int TCustomControl::RecreateCount() const { return impl_->recreateCount; }

void TCustomControl::ApplyCreateParams() {
  TCreateParams p;
  CreateParams(p);
  TControlWidget* w = impl_->widget;
  // A client edge wins when both the client edge and the border bit are set.
  if (p.ExStyle & WS_EX_CLIENTEDGE) {
    w->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);  // always two pixels
  } else if (p.Style & WS_BORDER) {
    w->setFrameStyle(QFrame::Box | QFrame::Plain);
    w->setLineWidth(1);
  } else {
    w->setFrameStyle(QFrame::NoFrame);
  }
  // The frame width changes contentsRect, so the bars move.
  w->LayoutScrollBars();
  impl_->fullRedraw = (p.WindowClassStyle & (CS_HREDRAW | CS_VREDRAW)) != 0;
  // With static contents, a growing widget gets paint events only for newly exposed areas;
  // resizeEvent adds the frame edges to these.
  w->setAttribute(Qt::WA_StaticContents, !impl_->fullRedraw);
  w->update();
}
