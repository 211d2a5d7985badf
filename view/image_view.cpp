// VOviroZuZadi: construction, properties, the picture and its alpha channel, the I/O component.
#include "view/image_view.h"

#include <QWidget>

#include "image/ie_mask.h"
#include "io/image_io.h"
#include "platform/bitmap.h"
#include "platform/screen.h"

VOviroZuZadi::VOviroZuZadi(QWidget* parent) : TIEView(parent) { Init(); }

VOviroZuZadi::VOviroZuZadi(TCustomControl* parent) : TIEView(parent) { Init(); }

void VOviroZuZadi::Init() {
  // The picture and the back buffer both start as empty 24-bit bitmaps.
  bitmap_ = std::make_unique<TBitmap>();
  bitmap_->SetPixelFormat(pf24bit);
  back_ = std::make_unique<TBitmap>();
  back_->SetPixelFormat(pf24bit);
  selmask_ = std::make_unique<TIEMask>();
  // sels_ always holds at least this record, which MainSelection reads.
  sels_.emplace_back();  // the main selection
  SetBounds(Left(), Top(), 105, 105);
  SetDpi(ScreenPixelsPerInchX(), ScreenPixelsPerInchY());
  timer_.SetInterval(210);
  timer_.SetEnabled(false);
  timer_.OnTimer = [this](TTimer*) { TimerTick(); };
  IERegisterViewCursors();
  TCustomControl::SetCursor(cursor_);
  // Moves without a pressed button matter too: grips, cursors and the rubber band.
  if (QWidget* w = Widget()) w->setMouseTracking(true);
}

VOviroZuZadi::~VOviroZuZadi() {
  destroying_ = true;
  timer_.SetEnabled(false);
  // If the view dies mid-press while showing the hand cursor, the screen cursor saved at the press
  // is put back.
  if (ScreenCursor() == crHand && pressed_) SetScreenCursor(savedscreencursor_);
  io_.reset();  // unsubscribes while the view is whole
}

int VOviroZuZadi::ClientWidth() { return HasParent() ? TCustomControl::ClientWidth() : 50; }
int VOviroZuZadi::ClientHeight() { return HasParent() ? TCustomControl::ClientHeight() : 50; }

// ---- TIEView

void VOviroZuZadi::SetBackground(TColor value) {
  TIEView::SetBackground(value);
  Update();
  ImageChanged();
}

TIEMask* VOviroZuZadi::AlphaChannel() {
  // Asking for the channel creates one when none exists: 8 bits at the bitmap's size, fully
  // opaque.
  if (!alpha_) {
    alpha_ = std::make_unique<TIEMask>();
    alpha_->AllocateBits(bitmap_->Width(), bitmap_->Height(), 8);
    alpha_->Fill(255);
  }
  return alpha_.get();
}

void VOviroZuZadi::SetAlphaChannel(TIEMask* mask) {
  // The view owns mask from here on and frees the old channel; passing the current channel back
  // does nothing, so reset never frees the mask it keeps.
  if (mask == alpha_.get()) return;
  alpha_.reset(mask);
}

void VOviroZuZadi::RemoveAlphaChannel() { alpha_.reset(); }

int VOviroZuZadi::UnlockUpdate() {
  // lock_ never goes below zero. After two LockUpdate calls, the first unlock returns 1 without
  // repainting and the second returns 0 and repaints; further unlocks at zero repaint again.
  if (lock_ > 0) --lock_;
  if (lock_ == 0) Update();  // Update invalidates the window
  return lock_;
}

int VOviroZuZadi::UnlockUpdateNoRefresh() {
  if (lock_ > 0) --lock_;
  return lock_;
}

void VOviroZuZadi::ImageChanged() {
  if (OnImageChange) OnImageChange(this);
}

// ---- properties

void VOviroZuZadi::SetCenter(bool v) {
  if (v == center_) return;
  center_ = v;
  Update();
}

void VOviroZuZadi::SetZoomFilter(TResampleFilter v) {
  // savedfilter_ follows every call, even when the filter is unchanged.
  savedfilter_ = v;
  if (v == zoomfilter_) return;
  zoomfilter_ = v;
  Update();
}

void VOviroZuZadi::SetScrollBars(TScrollStyle v) {
  scrollbars_ = v;
  // Bars that the new style excludes are hidden at once; bars it allows are left to Update.
  if (v != ssVertical && v != ssBoth) {
    ShowScrollBar(sbVertical, false);
    vshown_ = false;
  }
  if (v != ssHorizontal && v != ssBoth) {
    ShowScrollBar(sbHorizontal, false);
    hshown_ = false;
  }
  Update();
}

void VOviroZuZadi::SetMouseInteract(TIEMouseInteract v) {
  if (v == mouseinteract_) return;
  // An unfinished polygon selection is ended and reported before the mode changes.
  if (polyinprogress_ && (mouseinteract_ & IEMI(miSelectPolygon))) {
    EndSelect();
    FireSelectionChange();
  }
  mouseinteract_ = IETrimMouseInteract(mouseinteract_, v);
}

void VOviroZuZadi::SetCursor(TCursor v) {
  cursor_ = v;
  TCustomControl::SetCursor(v);
}

void VOviroZuZadi::SetBackgroundStyle(TIEBackgroundStyle v) {
  backgroundstyle_ = v;
  Invalidate();
  Update();
}

void VOviroZuZadi::SetEnableAlphaChannel(bool v) {
  enablealpha_ = v;
  Update();
}

// ---- the picture

void VOviroZuZadi::Clear() {
  // Keeps the bitmap's size and fills it with the background colour; an empty bitmap is not
  // painted.
  if (!bitmap_->Empty()) {
    TCanvas& c = bitmap_->Canvas();
    c.Brush().Color = Background();
    c.Brush().Style = bsSolid;
    c.FillRect(TRect{0, 0, bitmap_->Width(), bitmap_->Height()});
  }
  RemoveAlphaChannel();
  Update();
}

void VOviroZuZadi::Blank() {
  bitmap_->SetSize(1, 1);
  Clear();
}

// True only when both width and height are below 2, as after Blank.
bool VOviroZuZadi::IsEmpty() const { return bitmap_->Width() < 2 && bitmap_->Height() < 2; }

void VOviroZuZadi::Assign(const VOviroZuZadi* source) {
  if (source == nullptr) return Clear();
  if (source == this) return;
  bitmap_->Assign(*source->bitmap_);
  RemoveAlphaChannel();
  // The source's alpha goes into a new mask of this view's own.
  if (source->alpha_) {
    alpha_ = std::make_unique<TIEMask>();
    alpha_->Assign(source->alpha_.get());
  }
  // The base setter avoids this class's repaint and change event, which happen once below.
  TIEView::SetBackground(source->Background());
  SetDpi(source->DpiX(), source->DpiY());
  Update();
  ImageChanged();
}

void VOviroZuZadi::Assign(TBitmap* source) {
  if (source == nullptr) return Clear();
  if (source == bitmap_.get()) return;
  const TPixelFormat f = source->PixelFormat();
  // 24-bit and 1-bit pictures are taken as they are; any other format is drawn onto a 24-bit
  // bitmap of the same size.
  if (f == pf24bit || f == pf1bit) {
    bitmap_->Assign(*source);
  } else {
    bitmap_->SetPixelFormat(pf24bit);
    bitmap_->SetSize(source->Width(), source->Height());
    bitmap_->Canvas().Draw(0, 0, *source);
  }
  Update();
  ImageChanged();
}

void VOviroZuZadi::SwapPicture(std::unique_ptr<TBitmap>& bitmap, std::unique_ptr<TIEMask>& alpha) {
  if (!bitmap) return;  // the view always has a bitmap
  // The renderers draw 24-bit and 1-bit pictures: other depths are converted, as Assign does.
  if (bitmap->PixelFormat() != pf24bit && bitmap->PixelFormat() != pf1bit) bitmap->SetPixelFormat(pf24bit);
  std::swap(bitmap_, bitmap);
  std::swap(alpha_, alpha);
  // The selection mask is kept at the bitmap's size, so the old selection is dropped.
  ResetSelection();
  // The I/O component wraps the bitmap object itself: it is attached again to the new one.
  NotifyBitmapReplaced();
  if (io_) io_->SetAttachedDovavOd(this);
  Update();
  ImageChanged();
}

ZIzaraRuDO& VOviroZuZadi::ImageIO() {
  // Created on first use and bound to this view; OnProgress is handed over only here.
  if (!io_) {
    io_ = std::make_unique<ZIzaraRuDO>(nullptr);
    io_->SetAttachedDovavOd(this);
    io_->OnProgress = OnProgress;
  }
  return *io_;
}
