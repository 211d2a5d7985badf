/*
 * Sets the view control's default background and border, recreates the window on a border change,
 * and notifies subscribers when the bitmap is replaced.
 */
#include "viewbase/ie_view.h"

TIEView::TIEView(QWidget* parent) : TCustomControl(parent) { Init(); }

TIEView::TIEView(TCustomControl* parent) : TCustomControl(parent) { Init(); }

void TIEView::Init() {
  OnMouseEnter = nullptr;
  OnMouseLeave = nullptr;
  background_ = clBtnFace;
  borderstyle_ = bsSingle;
  SetCtl3D(true);
}

void TIEView::SetBorderStyle(TBorderStyle value) {
  if (value == borderstyle_) return;
  borderstyle_ = value;
  RecreateWnd();
}

void TIEView::NotifyBitmapReplaced() {
  // Callbacks may subscribe or unsubscribe; call only records still in the list.
  std::vector<TIEViewSubscriber*> snapshot;
  snapshot.reserve(subscribers_.size());
  for (const auto& r : subscribers_) snapshot.push_back(r.get());
  // A callback may change subscribers_, so a snapshot is iterated and each record is rechecked:
  // one removed earlier is skipped, one added waits for the next notice.
  for (TIEViewSubscriber* r : snapshot) {
    const bool present = std::any_of(subscribers_.begin(), subscribers_.end(),
                                     [r](const auto& s) { return s.get() == r; });
    if (present && r->callback != nullptr) r->callback(r->data, this, false);
  }
}
