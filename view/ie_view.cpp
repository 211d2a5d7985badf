/*
 * Implements the base view control. It handles border and 3-D styling of the native window, DPI
 * values, and mouse enter and leave events. It also keeps a list of subscribers, which are called
 * with false when the bitmap is replaced and with true when the view is destroyed. GetBitmap here
 * answers null, and ImageChanged does nothing.
 */
#include "view/ie_view.h"

TIEView::TIEView(QWidget* parent) : TCustomControl(parent) { Init(); }

TIEView::TIEView(TCustomControl* parent) : TCustomControl(parent) { Init(); }

void TIEView::Init() {
  OnMouseEnter = nullptr;
  OnMouseLeave = nullptr;
  background_ = clBtnFace;
  borderstyle_ = bsSingle;
  SetCtl3D(true);
}

TIEView::~TIEView() {
  // The record leaves the list before its callback runs, so a subscriber that unsubscribes
  // itself from inside the callback does not free it twice.
  while (!subscribers_.empty()) {
    std::unique_ptr<TIEViewSubscriber> record = std::move(subscribers_.front());
    subscribers_.erase(subscribers_.begin());
    if (record->callback != nullptr) record->callback(record->data, this, true);
  }
}

void TIEView::SetBackground(TColor value) { background_ = value; }

TBitmap* TIEView::GetBitmap() { return nullptr; }

void TIEView::SetDpiX(int value) {
  // Zero is ignored and the previous DPI is kept.
  if (value != 0) dpix_ = value;
}

void TIEView::SetDpiY(int value) {
  if (value != 0) dpiy_ = value;
}

void TIEView::SetDpi(int x, int y) {
  SetDpiX(x);
  SetDpiY(y);
}

void TIEView::ImageChanged() {}

void TIEView::SetBorderStyle(TBorderStyle value) {
  // Takes effect only through a recreated window, because CreateParams reads borderstyle_ when the
  // window is built.
  if (value == borderstyle_) return;
  borderstyle_ = value;
  RecreateWnd();
}

void TIEView::NotifyBitmapReplaced() {
  // Callbacks may subscribe or unsubscribe; call only records still in the list.
  std::vector<TIEViewSubscriber*> snapshot;
  snapshot.reserve(subscribers_.size());
  for (const auto& r : subscribers_) snapshot.push_back(r.get());
  for (TIEViewSubscriber* r : snapshot) {
    // Checked against the live list, so a record removed by an earlier callback is skipped.
    const bool present = std::any_of(subscribers_.begin(), subscribers_.end(),
                                     [r](const auto& s) { return s.get() == r; });
    if (present && r->callback != nullptr) r->callback(r->data, this, false);
  }
}

void TIEView::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  if (borderstyle_ == bsSingle) {
    // A single border becomes a client edge for 3-D new-style controls, and a plain window border
    // otherwise.
    if (NewStyleControls && Ctl3D())
      params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      params.Style |= WS_BORDER;
  }
  // The views repaint only what changed.
  params.WindowClassStyle &= ~(CS_VREDRAW | CS_HREDRAW);
}

void TIEView::MouseEnter() {
  TCustomControl::MouseEnter();
  if (OnMouseEnter) OnMouseEnter(this);
}

void TIEView::MouseLeave() {
  TCustomControl::MouseLeave();
  if (OnMouseLeave) OnMouseLeave(this);
}

void TIEView::Ctl3DChanged() {
  TCustomControl::Ctl3DChanged();
  // The 3-D flag changes which border CreateParams picks, so the window is rebuilt.
  RecreateWnd();
}
