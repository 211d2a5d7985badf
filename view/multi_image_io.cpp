/*
 * Loads the frames of GIF, TIFF and AVI files into an attached thumbnail grid, one image per frame
 * from the grid's selected index on, and keeps one parameters record per grid image. The grid
 * reports through a subscription; each notice takes its last change, inserts or erases the
 * matching record, then pads or trims to the image count and renumbers. GIF and TIFF frames are
 * decoded one at a time into frame_ by the reader, rereading the stream from its start for each;
 * AVI frames arrive through callbacks. A failure sets aborting_ and keeps only the first reason.
 */
#include "view/multi_image_io.h"

#include <algorithm>
#include <cmath>

#include "codecs/avi/avi_frames.h"
#include "io/extension_table.h"
#include "platform/stream.h"
#include "platform/system_info.h"
#include "view/thumb_grid.h"

namespace {

TColor RGBToColor(const TIERGB& c) { return RGBColor(c.r, c.g, c.b); }

// Bits per sample and samples per pixel by a video frame's bit count.
void SamplesOf(int bitCount, int32_t& bits, int32_t& samples) {
  // Bit count 15 becomes three 5-bit samples; any unlisted count, 24 or 32 for instance, falls to
  // three 8-bit samples.
  switch (bitCount) {
    case 1: bits = 1, samples = 1; break;
    case 4: bits = 4, samples = 1; break;
    case 8: bits = 8, samples = 1; break;
    case 15: bits = 5, samples = 3; break;
    default: bits = 8, samples = 3; break;
  }
}

}  // namespace

DUvezoZuMIO::DUvezoZuMIO(TComponent* owner) : TComponent(owner) {
  // frame_ keeps its pixels in memory and the reader decodes into it, so every GIF or TIFF frame
  // passes through frame_.
  frame_.SetStorage(ibsMemory);
  reader_.SetAttachedIEBitmap(&frame_);
}

DUvezoZuMIO::~DUvezoZuMIO() { Detach(); }

TIEView* DUvezoZuMIO::AttachedMView() const { return view_; }

void DUvezoZuMIO::SetAttachedMView(TIEView* view) {
  // Detaching first drops the old subscription; a view that is not a thumbnail grid leaves the
  // component detached.
  Detach();
  view_ = dynamic_cast<ROzozuZiVAror*>(view);
  if (view_ == nullptr) return;
  subscription_ = view_->Subscribe(&DUvezoZuMIO::ViewNotice, this);
  // Syncing at once gives one record per existing image.
  SyncWithView();
}

void DUvezoZuMIO::Detach() {
  if (view_ != nullptr) view_->Unsubscribe(subscription_);
  view_ = nullptr;
  subscription_ = -1;
}

void DUvezoZuMIO::ViewNotice(void* data, TIEView* view, bool Destroying) {
  auto* self = static_cast<DUvezoZuMIO*>(data);
  if (view != self->view_) return;
  // A destroying view is forgotten without calling Unsubscribe on it.
  if (Destroying) {
    self->view_ = nullptr;
    self->subscription_ = -1;
    return;
  }
  self->SyncWithView();
}

void DUvezoZuMIO::SyncWithView() {
  int index = -1;
  const TIEListChange change = view_->TakeLastChange(index);
  const int count = view_->ImageCount();
  // An insert at an index in 0..count copies the record now at that index, or the previous one
  // when appended: with 3 records, an insert at 3 copies record 2 and an insert at 0 copies the
  // old first.
  if (change == ilcInsert && index >= 0 && index <= ParamsCount()) {
    auto p = std::make_unique<TIOParamsVals>(nullptr);
    // A new image starts from its neighbour's parameters.
    const int from = index < ParamsCount() ? index : index - 1;
    if (from >= 0) p->Assign(*params_[static_cast<size_t>(from)]);
    params_.insert(params_.begin() + index, std::move(p));
  } else if (change == ilcDelete && index >= 0 && index < ParamsCount()) {
    params_.erase(params_.begin() + index);
  }
  // Attaching, or changes made while detached: one record per image in any case.
  while (ParamsCount() < count) params_.push_back(std::make_unique<TIOParamsVals>(nullptr));
  if (ParamsCount() > count) params_.resize(static_cast<size_t>(count));
  // Each record's page and frame index are set to its position.
  Renumber();
}

void DUvezoZuMIO::Renumber() {
  for (int i = 0; i < ParamsCount(); ++i) {
    params_[static_cast<size_t>(i)]->TiffPageIndex = i;
    params_[static_cast<size_t>(i)]->GifImageIndex = i;
  }
}

TIOParamsVals* DUvezoZuMIO::Params(int index) {
  if (index < 0 || index >= ParamsCount()) return nullptr;
  return params_[static_cast<size_t>(index)].get();
}

void DUvezoZuMIO::Fail(const std::string& reason) {
  aborting_ = true;
  // Only the first reason is kept; later failures just keep aborting_ set.
  if (reason_.empty()) reason_ = reason;
}

void DUvezoZuMIO::LoadFromFile(const std::string& FileName) {
  const std::string ext = IELowerExtension(FileName);
  if (ext == ".gif")
    LoadFromFileGIF(FileName);
  else if (ext == ".tif" || ext == ".tiff")
    LoadFromFileTIFF(FileName);
  else if (ext == ".avi")
    LoadFromFileAVI(FileName);
}

void DUvezoZuMIO::LoadFromFileGIF(const std::string& FileName) {
  if (view_ == nullptr) return;
  TFileStream s(FileName, fmOpenRead);
  LoadFromStreamGIF(s);
}

void DUvezoZuMIO::LoadFromFileTIFF(const std::string& FileName) {
  if (view_ == nullptr) return;
  TFileStream s(FileName, fmOpenRead);
  LoadFromStreamTIFF(s);
}

void DUvezoZuMIO::LoadFromStreamGIF(TStream& Stream) { LoadFrames(Stream, ftGIF); }

void DUvezoZuMIO::LoadFromStreamTIFF(TStream& Stream) { LoadFrames(Stream, ftTIFF); }

void DUvezoZuMIO::LoadFrames(TStream& Stream, TIEFileType type) {
  if (view_ == nullptr) return;
  aborting_ = false;
  reason_.clear();
  // The start is kept because every frame is read by rereading the stream from there with a new
  // frame index.
  const int64_t start = Stream.Position();
  int index = std::max(0, view_->SelectedImage());
  // GIF delays are in hundredths of a second, so times ten gives milliseconds; 10 applies to
  // frames before any delay is seen.
  int lastDelay = 10;
  reader_.SetAutoAdjustDPI(autoadjustdpi_);
  reader_.SetFilteredAdjustDPI(filteredadjustdpi_);
  for (int i = 0;; ++i) {
    // The image is inserted before reading; on failure or when no frames remain it is deleted
    // again.
    view_->InsertImage(index);
    Stream.SetPosition(start);
    reader_.SetAborting(false);
    TIOParamsVals& rp = reader_.Params();
    rp.GifImageIndex = rp.TiffPageIndex = i;
    if (type == ftGIF)
      reader_.LoadFromStreamGIF(Stream);
    else
      reader_.LoadFromStreamTIFF(Stream);
    // A read that aborts or leaves frame_ without storage removes the inserted image and ends the
    // load with a reason.
    if (reader_.Aborting() || !frame_.HasStorage()) {
      view_->DeleteImage(index);
      Fail(reader_.AbortReason().empty() ? "a frame cannot be read" : reader_.AbortReason());
      break;
    }
    TIOParamsVals* p = Params(index);
    if (p != nullptr) {
      p->Assign(rp);
      // The record's indexes hold the grid position, not the frame number in the file.
      p->GifImageIndex = p->TiffPageIndex = index;
      p->FileType = type;
      p->FileName.clear();
    }
    // The frame count is known only after a read; zero ends the loop.
    const int frames = type == ftGIF ? rp.GifImageCount : rp.TiffImageCount;
    if (frames <= 0) {
      view_->DeleteImage(index);
      break;
    }
    view_->SetImage(index, &frame_);
    if (type == ftGIF) {
      view_->SetImageBackground(index, RGBToColor(rp.GifBackground));
      // A frame without a delay keeps the previous frame's.
      if (rp.GifDelay > 0) lastDelay = rp.GifDelay * 10;
      view_->SetImageDelayTime(index, lastDelay);
    } else {
      view_->SetImageDelayTime(index, 100);
    }
    // Progress is the percent before this frame: frame 2 of 4 reports 50.
    if (OnProgress) OnProgress(this, static_cast<int>(std::trunc(i * 100.0 / frames)));
    ++index;
    // Stops after the last frame.
    if (i + 1 >= frames) break;
  }
  view_->Update();
}

void DUvezoZuMIO::LoadFromFileAVI(const std::string& FileName) {
  if (view_ == nullptr) return;
  aborting_ = false;
  reason_.clear();
  int index = std::max(0, view_->SelectedImage());
  TIEAviStreamInfo info;
  auto begin = [&](const TIEAviStreamInfo& i) {
    // begin keeps the stream info that the frame callback reads.
    info = i;
    return true;
  };
  auto frame = [&](int i, TIEBitmap& bmp) {
    // Each decoded frame is inserted at index; returning false stops the read once aborting_ is
    // set.
    view_->InsertImage(index);
    view_->SetImage(index, &bmp, info.width, info.height);
    // On the first frame the grid reserves room for the rest, as 1 bit for 1-bit frames and 24 for
    // any other format.
    if (i == 0 && info.frames > 1)
      view_->ReserveFrames(bmp.Width(), bmp.Height(), info.frames - 1, bmp.PixelFormat() == ibf1Bit ? 1 : 24);
    view_->SetImageDelayTime(index, info.delayMs);
    if (TIOParamsVals* p = Params(index)) {
      SamplesOf(info.bitCount, p->BitsPerSample, p->SamplesPerPixel);
      p->DpiX = DefaultDpiX;
      p->DpiY = DefaultDpiY;
      p->Width = info.width;
      p->Height = info.height;
      p->FileName = FileName;
      p->FileType = ftUnknown;
      p->GifImageIndex = p->TiffPageIndex = index;
    }
    ++index;
    if (OnProgress && info.frames > 0) OnProgress(this, static_cast<int>(std::trunc(i * 100.0 / info.frames)));
    return !aborting_;
  };
  std::string reason;
  // A thumbnail store keeps frames at the cell's size: they may arrive reduced.
  const bool thumb = view_->StoreType() == ietThumb;
  if (!IEReadAviFrames(FileName, begin, frame, reason, thumb ? view_->ThumbWidth() : 0, thumb ? view_->ThumbHeight() : 0))
    Fail(reason);
  view_->Update();
}

void DUvezoZuMIO::DoAcquireBitmap(TIEBitmap* ABitmap, bool& Handled) {
  // The handler may take the page itself; otherwise it is inserted at acquired_, which counts
  // pages since ResetAcquireBusy.
  if (OnAcquireBitmap) OnAcquireBitmap(this, ABitmap, Handled);
  if (Handled || view_ == nullptr || ABitmap == nullptr) return;
  view_->InsertImage(acquired_);
  if (autoadjustdpi_) {
    // Squared through the reader, which owns the correction.
    frame_.Assign(ABitmap);
    // The reader takes the image's record so the DPI correction works from it; the corrected
    // frame_ is then set on the grid.
    if (TIOParamsVals* p = Params(acquired_)) reader_.Params().Assign(*p);
    reader_.AdjustDPI();
    view_->SetImage(acquired_, &frame_);
  } else {
    view_->SetImage(acquired_, ABitmap);
  }
  view_->SetImageDelayTime(acquired_, 100);
  ++acquired_;
}
