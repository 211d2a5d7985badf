/*
 * Wraps a toolkit timer that fires repeatedly while enabled with a positive interval; setters
 * reapply the state only on change, and ticks reach OnTimer through Fire.
 */
#include "platform/timer.h"

#include <QTimer>

struct TTimer::Impl {
  QTimer timer;
};

TTimer::TTimer() : impl_(std::make_unique<Impl>()) {
  impl_->timer.setTimerType(Qt::CoarseTimer);
  // Capturing this is sound because the timer lives inside impl_ and dies with the object.
  QObject::connect(&impl_->timer, &QTimer::timeout, [this] { Fire(); });
}

TTimer::~TTimer() = default;

void TTimer::SetInterval(int ms) {
  if (ms == interval_) return;
  interval_ = ms;
  Apply();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Apply();
}

// Restarting with start() also resets the countdown; an interval of 0 or less stops the timer even
// when enabled.
void TTimer::Apply() {
  if (enabled_ && interval_ > 0)
    impl_->timer.start(interval_);
  else
    impl_->timer.stop();
}

void TTimer::Fire() {
  if (OnTimer) OnTimer(this);
}
