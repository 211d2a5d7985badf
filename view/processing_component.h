// DUvezoZuProc: the processing component a view hands out through Proc. Image processing
// is not part of this system; the component only keeps its view, and lets go of it when the
// view goes away.
#pragma once
#include <cstdint>

#include "platform/component.h"
#include "viewbase/ie_view.h"

class DUvezoZuProc : public TComponent {
 public:
  explicit DUvezoZuProc(TIEView* view) : view_(view) {
    if (view_ != nullptr) subscription_ = view_->Subscribe(&DUvezoZuProc::ViewNotice, this);
  }
  ~DUvezoZuProc() override {
    if (view_ != nullptr) view_->Unsubscribe(subscription_);
  }
  TIEView* AttachedView() const { return view_; }

 private:
  static void ViewNotice(void* data, TIEView* view, bool Destroying) {
    auto* self = static_cast<DUvezoZuProc*>(data);
    if (Destroying && view == self->view_) self->view_ = nullptr;
  }
  TIEView* view_ = nullptr;
  int64_t subscription_ = kIENoSubscription;
};
