// TIEView: the common base of the display controls and the interface through which
// attached components (I/O, processing) reach the displayed bitmap, its alpha channel,
// the repaint lock and the resolution, and learn of a replaced bitmap or a destroyed view.
//
// Every virtual member is defined here, so that the class has no key function and its type information is emitted wherever it is needed
// (the sanitizers' vptr checks and dynamic_cast ask for it).
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/color.h"
#include "platform/custom_control.h"

class TBitmap;
class TIEMask;
class TIEView;

// Told when the displayed bitmap was replaced (Destroying false) or the view goes away.
using TIEViewNotify = void (*)(void* data, TIEView* view, bool Destroying);

struct TIEViewSubscriber {
  TIEViewNotify callback = nullptr;
  void* data = nullptr;
};

class TIEView : public TCustomControl {
 public:
  explicit TIEView(QWidget* parent = nullptr);
  explicit TIEView(TCustomControl* parent);
  ~TIEView() override {
    // The record leaves the list before its callback runs, so a subscriber that unsubscribes
    // itself from inside the callback does not free it twice.
    while (!subscribers_.empty()) {
      std::unique_ptr<TIEViewSubscriber> record = std::move(subscribers_.front());
      subscribers_.erase(subscribers_.begin());
      if (record->callback != nullptr) record->callback(record->data, this, true);
    }
  }

  // Virtual operations, in the order descendants rely on.
  virtual void SetBackground(TColor value) { background_ = value; }
  virtual TBitmap* GetBitmap() { return nullptr; }
  virtual TIEMask* AlphaChannel() = 0;
  // Takes ownership of the mask.
  virtual void SetAlphaChannel(TIEMask* mask) = 0;
  virtual bool HasAlphaChannel() = 0;
  virtual void RemoveAlphaChannel() = 0;
  virtual void LockUpdate() = 0;
  virtual int UnlockUpdate() = 0;
  virtual int UnlockUpdateNoRefresh() = 0;
  // A zero resolution leaves the stored value.
  virtual void SetDpiX(int value) {
    if (value != 0) dpix_ = value;
  }
  virtual void SetDpiY(int value) {
    if (value != 0) dpiy_ = value;
  }
  virtual void SetDpi(int x, int y) {
    SetDpiX(x);
    SetDpiY(y);
  }
  virtual void ImageChanged() {}

  TColor Background() const { return background_; }
  int DpiX() const { return dpix_; }
  int DpiY() const { return dpiy_; }

  TBorderStyle BorderStyle() const { return borderstyle_; }
  void SetBorderStyle(TBorderStyle value);

  // Answers the subscription handle: the record's address.
  int64_t Subscribe(TIEViewNotify callback, void* data) {
    auto record = std::make_unique<TIEViewSubscriber>();
    record->callback = callback;
    record->data = data;
    const auto handle = static_cast<int64_t>(reinterpret_cast<intptr_t>(record.get()));
    subscribers_.push_back(std::move(record));
    return handle;
  }
  // Negative handles and handles not in the list are ignored.
  void Unsubscribe(int64_t handle) {
    if (handle < 0) return;
    const auto it = std::find_if(subscribers_.begin(), subscribers_.end(), [handle](const auto& r) {
      return static_cast<int64_t>(reinterpret_cast<intptr_t>(r.get())) == handle;
    });
    if (it != subscribers_.end()) subscribers_.erase(it);
  }
  int SubscriberCount() const { return static_cast<int>(subscribers_.size()); }
  // Tells every subscriber, in subscription order, that GetBitmap answers a new object.
  void NotifyBitmapReplaced();

  std::function<void(TIEView* Sender)> OnMouseEnter;
  std::function<void(TIEView* Sender)> OnMouseLeave;

 protected:
  void CreateParams(TCreateParams& params) override {
    TCustomControl::CreateParams(params);
    if (borderstyle_ == bsSingle) {
      if (NewStyleControls && Ctl3D())
        params.ExStyle |= WS_EX_CLIENTEDGE;
      else
        params.Style |= WS_BORDER;
    }
    // The views repaint only what changed.
    params.WindowClassStyle &= ~(CS_VREDRAW | CS_HREDRAW);
  }
  void MouseEnter() override {
    TCustomControl::MouseEnter();
    if (OnMouseEnter) OnMouseEnter(this);
  }
  void MouseLeave() override {
    TCustomControl::MouseLeave();
    if (OnMouseLeave) OnMouseLeave(this);
  }
  void Ctl3DChanged() override {
    TCustomControl::Ctl3DChanged();
    RecreateWnd();
  }

  TBorderStyle borderstyle_ = bsSingle;
  std::vector<std::unique_ptr<TIEViewSubscriber>> subscribers_;
  TColor background_ = clBtnFace;
  int dpix_ = 0;  // set by the descendant's constructor
  int dpiy_ = 0;

 private:
  void Init();
};

constexpr int64_t kIENoSubscription = -1;
