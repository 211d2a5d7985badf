// ZIzaraRuDO: construction, attaching, the view's notices, background and updates.
#include "io/image_io.h"

#include <thread>

#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "io/io_thread.h"
#include "platform/bitmap.h"
#include "viewbase/ie_view.h"

// The component starts with a bitmap of its own; iebitmap_ always points either at that bitmap or
// at a caller's TIEBitmap.
ZIzaraRuDO::ZIzaraRuDO(TComponent* owner)
    : TComponent(owner),
      own_bitmap_(std::make_unique<TIEBitmap>()),
      params_(std::make_unique<TIOParamsVals>(this)) {
  iebitmap_ = own_bitmap_.get();
}

ZIzaraRuDO::~ZIzaraRuDO() {
  // Background operations must end before anything they use goes away.
  for (;;) {
    {
      // The lock is held only for the check, so other threads can take it while this one yields.
      std::lock_guard<std::mutex> lock(threads_lock_);
      if (threads_.empty()) break;
    }
    std::this_thread::yield();
  }
  DetachView();
  if (timage_ != nullptr) RemoveFreeNotification(timage_);
}

void ZIzaraRuDO::ViewNotice(void* data, TIEView* view, bool Destroying) {
  auto* self = static_cast<ZIzaraRuDO*>(data);
  // Notices from any view other than the attached one are ignored.
  if (view != self->view_) return;
  if (Destroying) {
    self->view_subscription_ = -1;  // the view frees the record itself
    self->view_ = nullptr;
    self->attached_bitmap_ = nullptr;
    self->alpha_.Borrow(nullptr);
    // A caller's TIEBitmap is left as it is; only the component's own bitmap stops wrapping the
    // view's bitmap.
    if (self->owns_bitmap_) self->iebitmap_->WrapTBitmap(nullptr);
    return;
  }
  // Any other notice re-reads the view's bitmap and alpha mask, which the view may have replaced.
  self->attached_bitmap_ = view->GetBitmap();
  self->alpha_.Borrow(view->HasAlphaChannel() ? view->AlphaChannel() : nullptr);
}

void ZIzaraRuDO::DetachView() {
  // The component unsubscribes only while a subscription is live; ViewNotice has already set it to
  // -1 when the view was destroyed.
  if (view_ != nullptr && view_subscription_ >= 0) view_->Unsubscribe(view_subscription_);
  view_subscription_ = -1;
  view_ = nullptr;
}

void ZIzaraRuDO::SetAttachedDovavOd(TIEView* view) {
  DetachView();
  if (view == nullptr) {
    attached_bitmap_ = nullptr;
    alpha_.Borrow(nullptr);
    // Detaching frees the image of whichever bitmap iebitmap_ points at, the caller's included.
    if (iebitmap_ != nullptr) iebitmap_->FreeImage();
    return;
  }
  // A view always works through the component's own bitmap, so an attached TIEBitmap is dropped
  // here.
  if (!owns_bitmap_) {
    own_bitmap_ = std::make_unique<TIEBitmap>();
    iebitmap_ = own_bitmap_.get();
    owns_bitmap_ = true;
  }
  view_ = view;
  attached_bitmap_ = view->GetBitmap();
  iebitmap_->WrapTBitmap(attached_bitmap_);
  if (timage_ != nullptr) RemoveFreeNotification(timage_);
  timage_ = nullptr;
  // The subscription is made after the bitmap is wrapped; ViewNotice then keeps attached_bitmap_
  // and the alpha slot in step with the view.
  view_subscription_ = view->Subscribe(&ZIzaraRuDO::ViewNotice, this);
  alpha_.Borrow(view->HasAlphaChannel() ? view->AlphaChannel() : nullptr);
}

void ZIzaraRuDO::SetAttachedTImage(TImage* image) {
  DetachView();
  if (timage_ != nullptr) RemoveFreeNotification(timage_);
  timage_ = image;
  alpha_.Borrow(nullptr);
  if (image == nullptr) {
    attached_bitmap_ = nullptr;
    if (iebitmap_ != nullptr) iebitmap_->FreeImage();
    return;
  }
  if (!owns_bitmap_) {
    own_bitmap_ = std::make_unique<TIEBitmap>();
    iebitmap_ = own_bitmap_.get();
    owns_bitmap_ = true;
  }
  attached_bitmap_ = &image->Picture();
  iebitmap_->WrapTBitmap(attached_bitmap_);
  // FreeNotification makes Notification clear timage_ when the image is removed.
  FreeNotification(image);
}

void ZIzaraRuDO::SetAttachedBitmap(TBitmap* bmp) {
  // A null bitmap is ignored while a view or TImage is attached; clearing those goes through their
  // own setters.
  if (bmp == nullptr && (view_ != nullptr || timage_ != nullptr)) return;
  DetachView();
  if (timage_ != nullptr) RemoveFreeNotification(timage_);
  timage_ = nullptr;
  alpha_.Borrow(nullptr);
  if (!owns_bitmap_) {
    own_bitmap_ = std::make_unique<TIEBitmap>();
    iebitmap_ = own_bitmap_.get();
    owns_bitmap_ = true;
  }
  attached_bitmap_ = bmp;
  iebitmap_->WrapTBitmap(bmp);
}

void ZIzaraRuDO::SetAttachedIEBitmap(TIEBitmap* bitmap) {
  if (bitmap == nullptr && (view_ != nullptr || timage_ != nullptr)) return;
  DetachView();
  if (timage_ != nullptr) RemoveFreeNotification(timage_);
  timage_ = nullptr;
  alpha_.Borrow(nullptr);
  attached_bitmap_ = nullptr;
  if (bitmap == nullptr) {
    // Back to a bitmap of our own rather than none at all.
    own_bitmap_ = std::make_unique<TIEBitmap>();
    iebitmap_ = own_bitmap_.get();
    owns_bitmap_ = true;
    return;
  }
  // The caller keeps ownership of the bitmap; the component's own one is freed.
  own_bitmap_.reset();
  owns_bitmap_ = false;
  iebitmap_ = bitmap;
}

void ZIzaraRuDO::Notification(TComponent* component, TOperation operation) {
  if (operation != opRemove) return;
  if (component == timage_) {
    timage_ = nullptr;
    attached_bitmap_ = nullptr;
    if (owns_bitmap_) iebitmap_->WrapTBitmap(nullptr);
  }
}

void ZIzaraRuDO::RewrapAttached() {
  if (attached_bitmap_ != nullptr && iebitmap_ != nullptr) iebitmap_->WrapTBitmap(attached_bitmap_);
}

TColor ZIzaraRuDO::Background() const { return view_ != nullptr ? view_->Background() : own_background_; }

void ZIzaraRuDO::SetBackground(TColor c) {
  // While a view is attached, the colour is the view's and setting it is ignored.
  if (view_ == nullptr) own_background_ = c;
}

void ZIzaraRuDO::Update() {
  if (view_ != nullptr) {
    view_->Update();
    view_->ImageChanged();
  } else if (attached_bitmap_ != nullptr) {
    attached_bitmap_->SetModified(true);
  }
}

void ZIzaraRuDO::BeginOperation(TProgressRec& rec) {
  aborting_ = false;
  // Each operation starts with a cleared flag and reason, so AbortReason reports only this
  // operation's first failure.
  abort_reason_.clear();
  rec.Aborting = &aborting_;
  rec.fOnProgress = OnProgress;
  rec.Sender = this;
}

void ZIzaraRuDO::EndOperation(const TProgressRec& rec) {
  // The text is copied into the component, and only when no reason is held yet.
  if (rec.Reason != nullptr && abort_reason_.empty()) abort_reason_ = rec.Reason;
}

void ZIzaraRuDO::Operate(const std::function<void(TProgressRec&)>& body) {
  TProgressRec rec;
  BeginOperation(rec);
  try {
    body(rec);
  } catch (...) {
    // On a throw the reason is still kept, and OnFinishWork fires before the exception goes on to
    // the caller.
    EndOperation(rec);
    FireFinishWork();
    throw;
  }
  EndOperation(rec);
  FireFinishWork();
}

void ZIzaraRuDO::FireFinishWork() {
  if (OnFinishWork) OnFinishWork(this);
}

bool ZIzaraRuDO::IsInsideThread() {
  const std::thread::id me = std::this_thread::get_id();
  std::lock_guard<std::mutex> lock(threads_lock_);
  for (TIEIOThread* t : threads_)
    if (t->ThreadId() == me) return true;
  return false;
}

int ZIzaraRuDO::RunningThreads() {
  std::lock_guard<std::mutex> lock(threads_lock_);
  return static_cast<int>(threads_.size());
}

bool ZIzaraRuDO::HandOffToThread(int kind, std::function<void()> call) {
  // Work is handed off only for a caller's TIEBitmap with AsyncMode set, and never from inside one
  // of this component's own threads; true means the call was given to TIEIOThread::Start.
  if (owns_bitmap_ || !async_mode_ || IsInsideThread()) return false;
  TIEIOThread::Start(*this, kind, std::move(call));
  return true;
}
