// ROzozuZiVAror: construction, the image list, storing pictures, properties and playback.
#include <QWidget>
#include <algorithm>
#include <cstring>

#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "image/ie_virtual_dib_list.h"
#include "io/image_io.h"
#include "platform/bitmap.h"
#include "platform/screen.h"
#include "view/multi_image_io.h"
#include "view/processing_component.h"
#include "view/thumb_grid_record.h"
#include "view/thumb_loaders.h"

namespace {

// Scaled copies are small and read at every repaint: a full screen of them stays mapped.
constexpr int kMappedCopies = 512;

}  // namespace

// The Qt-parent constructor; both constructors leave the view in the same state through Init.
ROzozuZiVAror::ROzozuZiVAror(QWidget* parent) : TIEView(parent) { Init(); }

ROzozuZiVAror::ROzozuZiVAror(TCustomControl* parent) : TIEView(parent) { Init(); }

// Builds two picture lists: store_ holds the pictures, with imagecachesize_ of them kept mapped;
// copies_ holds scaled copies, with kMappedCopies kept mapped. io_ is attached to iobitmap_, so
// iobitmap_ must exist first. loaders_ comes last and receives the whole view.
void ROzozuZiVAror::Init() {
  SetBounds(Left(), Top(), 180, 90);
  SetDpi(ScreenPixelsPerInchX(), ScreenPixelsPerInchY());
  store_ = std::make_unique<TIEVirtualDIBList>();
  store_->SetMaxMapped(imagecachesize_);
  copies_ = std::make_unique<TIEVirtualDIBList>();
  copies_->SetMaxMapped(kMappedCopies);
  iobitmap_ = std::make_unique<TIEBitmap>();
  io_ = std::make_unique<ZIzaraRuDO>();
  io_->SetAttachedIEBitmap(iobitmap_.get());
  back_ = std::make_unique<TBitmap>();
  back_->SetPixelFormat(pf24bit);
  current_ = std::make_unique<TBitmap>();
  wallpaper_ = std::make_unique<TBitmap>();
  playtimer_.SetEnabled(false);
  // Each tick advances playback by one frame. PlayStep switches the timer off on entry and arms it
  // again for the next frame, so ticks never overlap.
  playtimer_.OnTimer = [this](TTimer*) { PlayStep(true); };
  loaders_ = std::make_unique<TIEThumbLoaders>(*this);
}

ROzozuZiVAror::~ROzozuZiVAror() {
  // Set first, so the Update calls made by the teardown below return at once instead of laying out
  // a half-destroyed view.
  destroying_ = true;
  playtimer_.SetEnabled(false);
  selected_ = -1;
  multi_.clear();
  // Loading stops before the loaders that run it are destroyed.
  StopLoading();
  loaders_.reset();
  mio_.reset();  // both unsubscribe while the view is whole
  proc_.reset();
  // Members are destroyed in reverse declaration order, and images_ is declared first. Clearing it
  // here drops the records while the lists their picture pointers refer to still exist.
  images_.clear();
}

// ---- TIEView

void ROzozuZiVAror::SetBackground(TColor value) {
  TIEView::SetBackground(value);
  Update();
}

// RefreshCurrent copies the playing frame, or else the selected image, into current_ when it is
// stale. The answer is null when nothing is wanted or the copy failed.
TBitmap* ROzozuZiVAror::GetBitmap() {
  RefreshCurrent();
  return currentindex_ >= 0 ? current_.get() : nullptr;
}

void ROzozuZiVAror::SetAlphaChannel(TIEMask* mask) {
  // The grid keeps no alpha channel; the mask is ours to free.
  delete mask;
}

// The lock count never drops below zero. Once it reaches zero the view is laid out, even if it was
// already zero. Example: after two LockUpdate calls, the first unlock returns 1 with no layout and
// the second returns 0 and calls Update.
int ROzozuZiVAror::UnlockUpdate() {
  if (lock_ > 0) --lock_;
  if (lock_ == 0) Update();
  return lock_;
}

// Same count as UnlockUpdate, but never lays out; the caller must call Update itself.
int ROzozuZiVAror::UnlockUpdateNoRefresh() {
  if (lock_ > 0) --lock_;
  return lock_;
}

// The component is created lazily and takes the progress handler current at that moment;
// SetOnProgress keeps it in step afterwards.
DUvezoZuMIO& ROzozuZiVAror::MIO() {
  if (!mio_) {
    mio_ = std::make_unique<DUvezoZuMIO>();
    mio_->SetAttachedMView(this);
    mio_->OnProgress = onprogress_;
  }
  return *mio_;
}

DUvezoZuProc& ROzozuZiVAror::Proc() {
  if (!proc_) proc_ = std::make_unique<DUvezoZuProc>(this);
  return *proc_;
}

// Stored, so that a component created later by MIO also receives it.
void ROzozuZiVAror::SetOnProgress(TIEProgressEvent e) {
  onprogress_ = std::move(e);
  if (mio_) mio_->OnProgress = onprogress_;
}

// ---- the image list

ROzozuZiVAror::TImageRecord* ROzozuZiVAror::Rec(int index) const {
  // Out-of-range indexes give null; every per-image getter and setter leans on this to ignore bad
  // indexes.
  if (index < 0 || index >= ImageCount()) return nullptr;
  return images_[static_cast<size_t>(index)].get();
}

// A linear search by pointer, needed because a record does not store its own index; -1 when the
// record is not in the list.
int ROzozuZiVAror::IndexOf(const TImageRecord* r) const {
  const auto it = std::find_if(images_.begin(), images_.end(), [r](const auto& p) { return p.get() == r; });
  return it == images_.end() ? -1 : static_cast<int>(it - images_.begin());
}

// Only the last change is kept. Two changes before one TakeLastChange leave just the second. The
// -2 forces RefreshCurrent to copy again.
void ROzozuZiVAror::Changed(TIEListChange kind, int index) {
  lastchange_ = kind;
  lastchangeindex_ = index;
  currentindex_ = -2;
  NotifyBitmapReplaced();
}

TIEListChange ROzozuZiVAror::TakeLastChange(int& index) {
  const TIEListChange k = lastchange_;
  index = lastchangeindex_;
  lastchange_ = ilcNone;
  lastchangeindex_ = -1;
  return k;
}

// Playback stops before the list changes. The index is clamped into 0..count, so -5 inserts at the
// front and 99 into a list of 3 appends at 3. Example: inserting at 2 while image 2 is selected
// moves the selection to 3.
void ROzozuZiVAror::InsertImage(int index) {
  SetPlaying(false);
  auto r = std::make_unique<TImageRecord>();
  r->background = Background();
  // Captions of a thumbnail view take its background.
  r->toptext = std::make_unique<TIEMText>(this, 0, Background());
  r->infotext = std::make_unique<TIEMText>(this, 1, Background());
  r->bottomtext = std::make_unique<TIEMText>(this, 2, Background());
  if (index < 0) index = 0;
  if (index >= ImageCount()) index = ImageCount();
  images_.insert(images_.begin() + index, std::move(r));
  // Selection indexes follow their images.
  if (selected_ >= index) ++selected_;
  for (int& m : multi_)
    if (m >= index) ++m;
  Changed(ilcInsert, index);
  Update();
}

// Each picture goes back to the list it came from. The pointers are nulled, so a second call does
// nothing.
void ROzozuZiVAror::FreePictures(TImageRecord& r) {
  if (r.picture != nullptr) store_->DeleteImage(r.picture);
  if (r.resized != nullptr) copies_->DeleteImage(r.resized);
  r.picture = r.resized = nullptr;
}

// A bad index is ignored. The record's background load is cancelled before its pictures are freed
// and the record is erased. Multi-selection indexes above the removed one shift down by one.
void ROzozuZiVAror::DeleteImage(int index) {
  TImageRecord* r = Rec(index);
  if (r == nullptr) return;
  SetPlaying(false);
  const int was = selected_;
  selected_ = -1;
  loaders_->Cancel(r);
  FreePictures(*r);
  images_.erase(images_.begin() + index);
  multi_.erase(std::remove(multi_.begin(), multi_.end(), index), multi_.end());
  for (int& m : multi_)
    if (m > index) --m;
  // Example with 5 images: deleting 4 while 4 is selected selects 3; deleting 2 while 4 is
  // selected gives 3; deleting the only image leaves -1.
  if (was > index)
    selected_ = was - 1;
  else if (was == index)
    selected_ = std::min(index, ImageCount() - 1);
  else
    selected_ = was;
  // Only when the selected image itself was deleted: the image that takes its place becomes
  // selected and joins the multi-selection.
  if (selected_ >= 0 && std::find(multi_.begin(), multi_.end(), selected_) == multi_.end() && was == index)
    multi_.push_back(selected_);
  Changed(ilcDelete, index);
  Update();
}

void ROzozuZiVAror::Clear() {
  Deselect();
  StopLoading();
  SetPlaying(false);
  while (ImageCount() > 0) {
    // From the last: no renumbering on the way.
    const int i = ImageCount() - 1;
    images_.pop_back();
    // Since Changed keeps only the last call, TakeLastChange afterwards reports a delete at index
    // 0.
    Changed(ilcDelete, i);
  }
  // Records were popped without FreePictures; replacing both lists releases every stored picture
  // and copy at once. The new store keeps the current cache size.
  store_ = std::make_unique<TIEVirtualDIBList>();
  store_->SetMaxMapped(imagecachesize_);
  copies_ = std::make_unique<TIEVirtualDIBList>();
  copies_->SetMaxMapped(kMappedCopies);
  viewx_ = viewy_ = 0;
  currentindex_ = -2;
  Update();
}

// Non-positive sizes or counts reserve nothing. With ietThumb, IEThumbFit rewrites width and
// height to the size fitted into the cell, since that is the size StorePicture will store.
void ROzozuZiVAror::ReserveFrames(int width, int height, int count, int bitcount) {
  if (width <= 0 || height <= 0 || count <= 0) return;
  if (storetype_ == ietThumb) {
    // Stored reduced to the cell, and bilevel pictures as 24-bit grey.
    IEThumbFit(width, height, thumbw_, thumbh_, width, height);
    bitcount = 24;
  }
  store_->ReserveFrames(width, height, count, bitcount);
}

bool ROzozuZiVAror::HasPicture(int index) const {
  const TImageRecord* r = Rec(index);
  return r != nullptr && r->picture != nullptr;
}

int ROzozuZiVAror::StoredWidth(int index) const {
  const TImageRecord* r = Rec(index);
  return r != nullptr && r->picture != nullptr ? r->picture->Width : 0;
}

int ROzozuZiVAror::StoredHeight(int index) const {
  const TImageRecord* r = Rec(index);
  return r != nullptr && r->picture != nullptr ? r->picture->Height : 0;
}

// Reads size, depth and bits straight from the store. Each stored row is padded to 4 bytes: 100
// pixels at 24 bits gives (2400+31)/32*4 = 300 bytes, and at 1 bit gives (100+31)/32*4 = 16 bytes.
bool ROzozuZiVAror::CopyImage(int index, TBitmap& out) const {
  const TImageRecord* r = Rec(index);
  if (r == nullptr || r->picture == nullptr) return false;
  const int w = store_->ImageWidth(r->picture), h = store_->ImageHeight(r->picture);
  const int bc = store_->ImageBitCount(r->picture);
  const uint8_t* bits = store_->ImageBits(r->picture);
  if (bits == nullptr || w <= 0 || h <= 0) return false;
  out.SetPixelFormat(bc == 1 ? pf1bit : pf24bit);
  out.SetSize(w, h);
  if (bc == 1) {
    // Palette index 0 is black and index 1 is white.
    const TPaletteEntry bw[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    out.SetPaletteEntries(0, 2, bw);
  }
  const size_t rowLen = ((static_cast<size_t>(w) * bc + 31) / 32) * 4;
  // Never copies more than a row of out holds.
  const size_t copy = std::min(rowLen, static_cast<size_t>(out.RowLen()));
  // Row y of out takes stored row h-1-y, so the stored rows are read from last to first.
  for (int y = 0; y < h; ++y) std::memcpy(out.ScanLine(y), bits + static_cast<size_t>(h - 1 - y) * rowLen, copy);
  return true;
}

// Ignored for a bad index, a null bitmap or one without storage. When the picture is not reduced,
// StorePicture may convert the caller's own bitmap to 24-bit RGB in place.
void ROzozuZiVAror::SetImage(int index, TIEBitmap* bitmap, int origW, int origH) {
  TImageRecord* r = Rec(index);
  if (r == nullptr || bitmap == nullptr || !bitmap->HasStorage()) return;
  StorePicture(*r, *bitmap, origW > 0 ? origW : bitmap->Width(), origH > 0 ? origH : bitmap->Height());
}

// Goes through a temporary in-memory copy, so the caller's TBitmap is never altered.
void ROzozuZiVAror::SetImageFromTBitmap(int index, TBitmap* bitmap) {
  if (bitmap == nullptr || bitmap->Empty()) return;
  TIEBitmap copy;
  copy.SetStorage(ibsMemory);
  copy.CopyFromTBitmap(*bitmap);
  SetImage(index, &copy);
}

namespace {

// The picture reduced (or enlarged) to w x h: 1-bit pictures through the bilevel resampler
// into 24-bit grey, the rest with the filter (plain stretching for rfNone).
bool FitPicture(TIEBitmap& src, int w, int h, TResampleFilter filter, TIEBitmap& out) {
  // The result is always held in memory.
  out.SetStorage(ibsMemory);
  // A 1-bit picture makes a round trip through TBitmap and always uses the fast linear bilevel
  // resampler; the filter argument is not used here.
  if (src.PixelFormat() == ibf1Bit) {
    TBitmap s, d;
    src.CopyToTBitmap(s);
    d.SetPixelFormat(pf24bit);
    d.SetSize(w, h);
    ResampleBilevel(s, d, rfFastLinear);
    out.CopyFromTBitmap(d);
    return out.HasStorage();
  }
  // Converts the source itself, not a copy.
  if (src.PixelFormat() != ibf24RGB) src.SetPixelFormat(ibf24RGB);
  out.Allocate(w, h, ibf24RGB);
  if (!out.HasStorage()) return false;
  if (filter == rfNone)
    ResizeNearest(src, out);
  else if (filter == rfFastLinear)
    FastLinearIEBitmap(src, out);
  else
    ResampleIEBitmap(src, out, filter);
  return true;
}

}  // namespace

// False when there is no storage, the cell is not positive, or the fitted size equals the current
// size. In each case the caller stores the original unchanged.
bool IEReduceToCell(TIEBitmap& bitmap, int cellW, int cellH, TResampleFilter filter, TIEBitmap& out) {
  if (!bitmap.HasStorage() || cellW <= 0 || cellH <= 0) return false;
  int w = 0, h = 0;
  IEThumbFit(bitmap.Width(), bitmap.Height(), cellW, cellH, w, h);
  if (w == bitmap.Width() && h == bitmap.Height()) return false;
  return FitPicture(bitmap, w, h, filter, out);
}

// Frees any earlier picture first, so storing again replaces it. Pictures are stored as 1-bit or
// 24-bit only, which CopyImage relies on when it picks a pixel format. A store that rejects the
// picture marks the record as failed.
void ROzozuZiVAror::StorePicture(TImageRecord& r, TIEBitmap& bitmap, int origW, int origH) {
  FreePictures(r);
  TIEBitmap reduced;
  TIEBitmap* src = &bitmap;
  if (storetype_ == ietThumb && IEReduceToCell(bitmap, thumbw_, thumbh_, thumbfilter_, reduced)) src = &reduced;
  if (src->PixelFormat() != ibf1Bit && src->PixelFormat() != ibf24RGB) src->SetPixelFormat(ibf24RGB);
  r.picture = store_->AddFromBitmap(*src);
  r.origw = origW;
  r.origh = origH;
  r.failed = r.picture == nullptr;
  const int index = IndexOf(&r);
  // Only the selected or displayed image invalidates current_ and tells listeners that the bitmap
  // changed.
  if (index == selected_ || index == currentindex_) {
    currentindex_ = -2;
    NotifyBitmapReplaced();
  }
}

// Example: with selected_ 3 and currentindex_ -2, image 3 is copied and currentindex_ becomes 3; a
// second call returns at once. A failed copy leaves -1.
void ROzozuZiVAror::RefreshCurrent() {
  const int want = playing_ ? playframe_ : selected_;
  if (want == currentindex_) return;
  currentindex_ = -1;
  if (want >= 0 && CopyImage(want, *current_)) currentindex_ = want;
}

// ---- per-image fields

std::string ROzozuZiVAror::ImageFileName(int index) const {
  const TImageRecord* r = Rec(index);
  return r != nullptr ? r->filename : std::string();
}
// Giving a new file name or ID clears the failed mark that StorePicture sets.
void ROzozuZiVAror::SetImageFileName(int index, const std::string& name) {
  if (TImageRecord* r = Rec(index)) {
    r->filename = name;
    r->failed = false;
  }
}
int ROzozuZiVAror::ImageID(int index) const {
  const TImageRecord* r = Rec(index);
  return r != nullptr ? r->id : -1;
}
void ROzozuZiVAror::SetImageID(int index, int id) {
  if (TImageRecord* r = Rec(index)) {
    r->id = id;
    r->failed = false;
  }
}
// For a bad index, the answer is the view's own background.
TColor ROzozuZiVAror::ImageBackground(int index) const {
  const TImageRecord* r = Rec(index);
  return r != nullptr ? r->background : Background();
}
void ROzozuZiVAror::SetImageBackground(int index, TColor c) {
  if (TImageRecord* r = Rec(index)) {
    r->background = c;
    Update();
  }
}
int ROzozuZiVAror::ImageDelayTime(int index) const {
  const TImageRecord* r = Rec(index);
  return r != nullptr ? r->delay : 0;
}
// Milliseconds; PlayStep waits at least 10 ms whatever is set here.
void ROzozuZiVAror::SetImageDelayTime(int index, int ms) {
  if (TImageRecord* r = Rec(index)) r->delay = ms;
}
TIEMText* ROzozuZiVAror::ImageTopText(int index) {
  TImageRecord* r = Rec(index);
  return r != nullptr ? r->toptext.get() : nullptr;
}
TIEMText* ROzozuZiVAror::ImageInfoText(int index) {
  TImageRecord* r = Rec(index);
  return r != nullptr ? r->infotext.get() : nullptr;
}
TIEMText* ROzozuZiVAror::ImageBottomText(int index) {
  TImageRecord* r = Rec(index);
  return r != nullptr ? r->bottomtext.get() : nullptr;
}
// Row, column and position are filled by Update's layout; a bad index gives -1 or 0.
int ROzozuZiVAror::ImageRow(int index) const {
  const TImageRecord* r = Rec(index);
  return r != nullptr ? r->row : -1;
}
int ROzozuZiVAror::ImageCol(int index) const {
  const TImageRecord* r = Rec(index);
  return r != nullptr ? r->col : -1;
}
int ROzozuZiVAror::ImageX(int index) const {
  const TImageRecord* r = Rec(index);
  return r != nullptr ? r->left : 0;
}
int ROzozuZiVAror::ImageY(int index) const {
  const TImageRecord* r = Rec(index);
  return r != nullptr ? r->top : 0;
}
int ROzozuZiVAror::ImageOriginalWidth(int index) const {
  const TImageRecord* r = Rec(index);
  return r != nullptr ? r->origw : 0;
}
int ROzozuZiVAror::ImageOriginalHeight(int index) const {
  const TImageRecord* r = Rec(index);
  return r != nullptr ? r->origh : 0;
}

// ---- properties that change the layout

void ROzozuZiVAror::SetThumbWidth(int v) {
  // Sizes stay at least 1 and borders at least 0. This keeps the cell pitch divided by in Columns
  // and ImageAtPos positive.
  thumbw_ = std::max(1, v);
  Update();
}
void ROzozuZiVAror::SetThumbHeight(int v) {
  thumbh_ = std::max(1, v);
  Update();
}
void ROzozuZiVAror::SetHorizBorder(int v) {
  hborder_ = std::max(0, v);
  Update();
}
void ROzozuZiVAror::SetVertBorder(int v) {
  vborder_ = std::max(0, v);
  Update();
}
void ROzozuZiVAror::SetBottomGap(int v) {
  bottomgap_ = std::max(0, v);
  Update();
}
void ROzozuZiVAror::SetUpperGap(int v) {
  uppergap_ = std::max(0, v);
  Update();
}
void ROzozuZiVAror::SetVisibleSelection(bool v) {
  visibleselection_ = v;
  Update();
}
void ROzozuZiVAror::SetDisplayMode(TIEMDisplayMode v) {
  displaymode_ = v;
  Update();
}
void ROzozuZiVAror::SetGridWidth(int v) {
  // Values below -1 become -1 (as many columns as fit); 0 keeps every image on one row.
  gridwidth_ = std::max(-1, v);
  Update();
}
void ROzozuZiVAror::SetSelectionWidth(int v) {
  selectionwidth_ = std::max(0, v);
  Update();
}
void ROzozuZiVAror::SetSelectionColor(TColor v) {
  selectioncolor_ = v;
  Update();
}
void ROzozuZiVAror::SetDrawImageBackground(bool v) {
  drawimagebackground_ = v;
  Update();
}
// At least 1. Applied to the current store at once, and Clear reuses it for the new one; the
// layout does not change, so there is no Update.
void ROzozuZiVAror::SetImageCacheSize(int v) {
  imagecachesize_ = std::max(1, v);
  store_->SetMaxMapped(imagecachesize_);
}
void ROzozuZiVAror::SetStyle(TIEMStyle v) {
  style_ = v;
  Update();
}
void ROzozuZiVAror::SetSelectionStyle(TIESStyle v) {
  selectionstyle_ = v;
  Update();
}
void ROzozuZiVAror::SetThumbnailsBackground(TColor v) {
  thumbsbackground_ = v;
  Update();
}
void ROzozuZiVAror::SetThumbnailsBorderWidth(int v) {
  thumbsborderwidth_ = std::max(0, v);
  Update();
}
void ROzozuZiVAror::SetThumbnailsBorderColor(TColor v) {
  thumbsbordercolor_ = v;
  Update();
}
void ROzozuZiVAror::SetWallPaperStyle(TIEWallPaperStyle v) {
  wallpaperstyle_ = v;
  Update();
}

// ---- playback

void ROzozuZiVAror::SetPlaying(bool v) {
  // An empty list cannot play. Starting saves the display mode and selection, deselects, and shows
  // frame 0 through PlayStep(false), which arms the timer.
  if (v && ImageCount() == 0) v = false;
  if (v == playing_) return;
  if (v) {
    savedmode_ = displaymode_;
    savedselected_ = selected_;
    Deselect();
    playing_ = true;
    playframe_ = 0;
    PlayStep(false);
    return;
  }
  playtimer_.SetEnabled(false);
  playing_ = false;
  displaymode_ = savedmode_;
  currentindex_ = -2;
  // The saved selection comes back as a single selection, and only if it is still in range; the
  // earlier multi-selection is not restored.
  if (savedselected_ >= 0 && savedselected_ < ImageCount()) {
    selected_ = savedselected_;
    multi_.assign(1, selected_);
  }
  Update();
}

// Example with 3 images on frame 2: advancing makes 3, which wraps to 0. Without looping, that
// wrap stops playback, and stopping restores the saved mode and selection.
void ROzozuZiVAror::PlayStep(bool advance) {
  playtimer_.SetEnabled(false);
  if (!playing_ || ImageCount() == 0) return;
  if (advance && ++playframe_ >= ImageCount()) {
    playframe_ = 0;
    currentindex_ = -2;
    NotifyBitmapReplaced();
    if (!playloop_) {
      SetPlaying(false);
      return;
    }
  }
  // Keeps the frame inside the list before it is shown.
  playframe_ = std::min(playframe_, ImageCount() - 1);
  // Each step forces single-image mode; SetPlaying(false) restores the mode that was saved.
  displaymode_ = mdSingle;
  Update();
  Repaint();
  // The frame stays its delay; a zero delay still leaves the platform timer's minimum.
  playtimer_.SetInterval(std::max(10, ImageDelayTime(playframe_)));
  playtimer_.SetEnabled(true);
}
