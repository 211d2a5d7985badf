// Scroll bars of a TCustomControl: child scroll bars inside the frame that report requests to
// the control and show only the positions the control sets.
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>

#include "platform/custom_control.h"
#include "platform/custom_control_impl.h"

namespace {

// The scroll bar thickness that the widget's style reports.
int BarExtent(const QWidget* w) { return w->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w); }

// Shows a position without reporting it back as a request.
void ShowPosition(QScrollBar* sb, int pos) {
  // Blocks the bar's signals while the position is set, so the control gets no request from it.
  const QSignalBlocker block(sb);
  // Setting both keeps the thumb and the value in agreement.
  sb->setSliderPosition(pos);
  sb->setValue(pos);
}

}  // namespace

QRect TControlWidget::ClientArea() const {
  QRect cr = contentsRect();
  if (owner_ == nullptr) return cr;
  const auto& bars = owner_->impl_->bars;
  const int ext = BarExtent(this);
  // Example: a 100x50 widget with a 2-pixel frame and a 16-pixel vertical bar gives a contents
  // rect at (2,2) sized 96x46, reduced to a width of 80.
  if (bars[sbVertical].shown) cr.setRight(cr.right() - ext);
  if (bars[sbHorizontal].shown) cr.setBottom(cr.bottom() - ext);
  // Very small widgets would otherwise give negative sizes.
  if (cr.width() < 0) cr.setWidth(0);
  if (cr.height() < 0) cr.setHeight(0);
  return cr;
}

void TControlWidget::LayoutScrollBars() {
  if (owner_ == nullptr) return;
  auto& bars = owner_->impl_->bars;
  const QRect inner = contentsRect();
  const int ext = BarExtent(this);
  const bool h = bars[sbHorizontal].shown, v = bars[sbVertical].shown;
  if (QScrollBar* b = bars[sbHorizontal].widget) {
    // When both bars are shown, each one is shortened by the extent, leaving the corner square
    // that paintEvent fills. Bars not yet created are skipped.
    b->setGeometry(inner.left(), inner.bottom() + 1 - ext, std::max(0, inner.width() - (v ? ext : 0)), ext);
    b->setVisible(h);
  }
  if (QScrollBar* b = bars[sbVertical].widget) {
    b->setGeometry(inner.right() + 1 - ext, inner.top(), ext, std::max(0, inner.height() - (h ? ext : 0)));
    b->setVisible(v);
  }
}

QScrollBar* TControlScrollBars::Ensure(TCustomControl& control, TScrollBarKind kind) {
  TCustomControl::Impl& d = *control.impl_;
  auto& bar = d.bars[kind];
  // Returns null while the control has no widget.
  if (bar.widget != nullptr || d.widget == nullptr) return bar.widget;
  auto* sb = new QScrollBar(kind == sbHorizontal ? Qt::Horizontal : Qt::Vertical, d.widget);
  sb->setObjectName(kind == sbHorizontal ? "HorzScrollBar" : "VertScrollBar");
  // A click on the bar leaves the keyboard focus where it was.
  sb->setFocusPolicy(Qt::NoFocus);
  sb->hide();
  bar.widget = sb;
  TCustomControl* owner = &control;
  // Requests only: after the control has handled one, the bar shows the position the control
  // set, except while the user drags the thumb.
  QObject::connect(sb, &QAbstractSlider::actionTriggered, sb, [owner, kind, sb](int action) {
    TScrollCode code;
    switch (action) {
      case QAbstractSlider::SliderSingleStepSub: code = scLineUp; break;
      case QAbstractSlider::SliderSingleStepAdd: code = scLineDown; break;
      case QAbstractSlider::SliderPageStepSub: code = scPageUp; break;
      case QAbstractSlider::SliderPageStepAdd: code = scPageDown; break;
      case QAbstractSlider::SliderToMinimum: code = scTop; break;
      case QAbstractSlider::SliderToMaximum: code = scBottom; break;
      // A thumb move while it is held is a drag (scTrack); any other thumb move is reported as
      // scPosition.
      case QAbstractSlider::SliderMove: code = sb->isSliderDown() ? scTrack : scPosition; break;
      default: return;
    }
    const int pos = sb->sliderPosition();
    owner->ScrollMessage(kind, code, pos);
    // The control decides the position: a request it leaves unanswered makes the thumb snap back
    // to the stored pos.
    if (code != scTrack) ShowPosition(sb, owner->impl_->bars[kind].pos);
  });
  QObject::connect(sb, &QAbstractSlider::sliderReleased, sb, [owner, kind, sb] {
    // A release reports the final spot as scPosition, then scEndScroll, and then shows the
    // position the control kept.
    owner->ScrollMessage(kind, scPosition, sb->sliderPosition());
    owner->ScrollMessage(kind, scEndScroll, 0);
    ShowPosition(sb, owner->impl_->bars[kind].pos);
  });
  return sb;
}

void TControlScrollBars::Apply(TCustomControl& control, TScrollBarKind kind) {
  auto& bar = control.impl_->bars[kind];
  QScrollBar* sb = bar.widget;
  if (sb == nullptr) return;
  const QSignalBlocker block(sb);
  const int page = std::max(bar.page, 0);
  // Example: min 0, max 99 and page 10 give a top of 90 and a page step of 10; page 0 gives a top
  // of 99 and a page step of 1.
  const int top = std::max(bar.min, bar.max - std::max(page - 1, 0));
  sb->setRange(bar.min, top);
  sb->setPageStep(std::max(page, 1));
  sb->setSingleStep(1);
  // Only the displayed value is clamped; the stored pos is not changed here.
  sb->setValue(std::clamp(bar.pos, bar.min, top));
  sb->setSliderPosition(std::clamp(bar.pos, bar.min, top));
  sb->setEnabled(bar.enabled);
}

void TCustomControl::ShowScrollBar(TScrollBarKind kind, bool show) {
  auto& bar = impl_->bars[kind];
  // Only showing creates the bar; hiding a bar that was never created makes none.
  if (show) TControlScrollBars::Ensure(*this, kind);
  if (bar.shown == show) return;
  bar.shown = show;
  if (impl_->widget != nullptr) {
    impl_->widget->LayoutScrollBars();
    impl_->widget->update();
  }
}

bool TCustomControl::ScrollBarVisible(TScrollBarKind kind) const { return impl_->bars[kind].shown; }

void TCustomControl::SetScrollRange(TScrollBarKind kind, int min, int max) {
  auto& bar = impl_->bars[kind];
  bar.min = min;
  // A max below min is raised to min.
  bar.max = std::max(min, max);
  TControlScrollBars::Ensure(*this, kind);
  TControlScrollBars::Apply(*this, kind);
}

void TCustomControl::SetScrollPage(TScrollBarKind kind, int page) {
  impl_->bars[kind].page = std::max(page, 0);
  TControlScrollBars::Ensure(*this, kind);
  TControlScrollBars::Apply(*this, kind);
}

void TCustomControl::SetScrollPos(TScrollBarKind kind, int pos) {
  auto& bar = impl_->bars[kind];
  // Uses the same top as Apply: with range 0..99 and page 10, pos 95 is stored as 90.
  const int top = std::max(bar.min, bar.max - std::max(bar.page - 1, 0));
  bar.pos = std::clamp(pos, bar.min, top);
  // Without a bar widget only the stored value changes; Apply returns early.
  TControlScrollBars::Apply(*this, kind);
}

int TCustomControl::ScrollPos(TScrollBarKind kind) const { return impl_->bars[kind].pos; }
int TCustomControl::ScrollPage(TScrollBarKind kind) const { return impl_->bars[kind].page; }
int TCustomControl::ScrollMax(TScrollBarKind kind) const { return impl_->bars[kind].max; }

void TCustomControl::EnableScrollBar(TScrollBarKind kind, bool enabled) {
  // Stored even without a bar widget; Ensure does not call Apply, so a bar created later starts at
  // Qt's defaults until the next setter call.
  impl_->bars[kind].enabled = enabled;
  TControlScrollBars::Apply(*this, kind);
}

bool TCustomControl::ScrollBarEnabled(TScrollBarKind kind) const { return impl_->bars[kind].enabled; }
