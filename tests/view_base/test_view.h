// A minimal concrete view for the tests: the abstract operations kept as plain fields,
// and a Paint that fills the client area with the background colour.
#pragma once
#include <memory>

#include "image/ie_mask.h"
#include "viewbase/ie_view.h"

class TTestView : public TIEView {
 public:
  explicit TTestView(QWidget* parent = nullptr) : TIEView(parent) { SetDpi(96, 96); }

  TIEMask* AlphaChannel() override { return alpha_.get(); }
  void SetAlphaChannel(TIEMask* mask) override { alpha_.reset(mask); }
  bool HasAlphaChannel() override { return alpha_ != nullptr; }
  void RemoveAlphaChannel() override { alpha_.reset(); }
  void LockUpdate() override { ++lock_; }
  int UnlockUpdate() override { return lock_ > 0 ? --lock_ : lock_; }
  int UnlockUpdateNoRefresh() override { return lock_ > 0 ? --lock_ : lock_; }

  int backgroundSets = 0;
  void SetBackground(TColor value) override {
    ++backgroundSets;
    TIEView::SetBackground(value);
  }

 protected:
  void Paint() override {
    Canvas().Brush().Color = Background();
    Canvas().Brush().Style = bsSolid;
    Canvas().FillRect(ClientRect());
  }

 private:
  std::unique_ptr<TIEMask> alpha_;
  int lock_ = 0;
};
