// ROzozuZiVAror: pictures loaded when their cells are first seen.
#include "image/ie_bitmap.h"
#include "io/image_io.h"
#include "platform/bitmap.h"
#include "view/multi_image_io.h"
#include "view/thumb_grid_record.h"
#include "view/thumb_loaders.h"

// Returns true when the cell can be drawn without counting as a failure: a picture is present,
// there is no file to load, or the load was queued. It returns false for a missing record or a
// failed load. The picture is checked before the failed flag.
bool ROzozuZiVAror::EnsurePicture(int index, bool mayQueue) {
  TImageRecord* r = Rec(index);
  if (r == nullptr) return false;
  if (r->picture != nullptr) return true;
  if (r->failed) return false;
  // Records with an image id are filled only by this event. An empty or missing bitmap marks them
  // failed, so the event is not asked again.
  if (r->id >= 0 && OnImageIDRequest) {
    TBitmap* given = nullptr;
    OnImageIDRequest(this, r->id, given);
    if (given != nullptr && !given->Empty()) {
      SetImageFromTBitmap(index, given);
      return r->picture != nullptr;
    }
    r->failed = true;
    return false;
  }
  if (r->filename.empty()) return true;  // nothing to load: an empty cell
  // The selected image, calls with mayQueue false and a pool size of zero load on this thread, so
  // the picture is there on return.
  if (mayQueue && index != selected_ && threadpoolsize_ > 0) {
    loaders_->Queue(r);
    return true;
  }
  return LoadSync(*r, index);
}

bool ROzozuZiVAror::LoadSync(TImageRecord& r, int index) {
  io_->SetBackground(r.background);
  io_->OnProgress = OnIOProgress;
  TIOParamsVals& p = io_->Params();
  if (storetype_ == ietThumb) {
    p.JpegScale = ioJpegScaleAuto;
    p.Width = thumbw_;
    p.Height = thumbh_;
  } else {
    p.JpegScale = ioJpegScaleFull;
  }
  // Aborting is cleared before the load and forced on when it throws, so the check below handles
  // exceptions and aborted loads alike.
  io_->SetAborting(false);
  try {
    io_->LoadFromFile(r.filename);
  } catch (...) {
    // A missing or unreadable file is an image that cannot be loaded.
    io_->SetAborting(true);
  }
  if (io_->Aborting() || !iobitmap_->HasStorage()) {
    r.failed = true;
    return false;
  }
  StorePicture(r, *iobitmap_, iobitmap_->Width(), iobitmap_->Height());
  if (mio_) {
    if (TIOParamsVals* mp = mio_->Params(index)) mp->Assign(io_->Params());
  }
  r.background = io_->Background();
  return r.picture != nullptr;
}

void ROzozuZiVAror::StopLoading() { loaders_->StopAll(); }

int ROzozuZiVAror::PendingLoads() const { return loaders_->Pending(); }
