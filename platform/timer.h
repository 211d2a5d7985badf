// TTimer: a repeating timer delivering its ticks on the thread that owns it (the GUI thread).
#pragma once
#include <functional>
#include <memory>

class TTimer {
 public:
  TTimer();
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  int Interval() const { return interval_; }
  void SetInterval(int ms);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Runs the tick handler now, as the toolkit would on expiry (deterministic tests).
  void Fire();

  std::function<void(TTimer* Sender)> OnTimer;

 private:
  struct Impl;
  void Apply();
  int interval_ = 1000;
  bool enabled_ = false;
  std::unique_ptr<Impl> impl_;
};
