/*
 * Keeps one acquisition state per I/O component and runs single-page acquisitions into that
 * component's image. Holder lazily creates a TAcquireHolder in a map keyed by the component.
 * FreeNotification makes the holder hear the component's removal, and it then erases and destroys
 * itself, taking its TIETWainParams with it. TWainParams re-points the parameters at the attached
 * view's widget on every call. Acquire goes through the busy flag and a scope guard, calls
 * AcquireImage with the component's image and parameters, and then updates DPI, the view and the
 * component.
 */
#include "acquire/io_acquire.h"

#include <map>
#include <memory>

#include "acquire/twain_params.h"
#include "image/ie_bitmap.h"
#include "io/image_io.h"
#include "io/io_params.h"
#include "viewbase/ie_view.h"

namespace {

// Holds one component's acquisition state and goes when the component goes.
class TAcquireHolder : public TComponent {
 public:
  // FreeNotification lets Notification receive opRemove when io is destroyed; the parameters get
  // io as their owner.
  explicit TAcquireHolder(ZIzaraRuDO& io) : params(&io) { FreeNotification(&io); }
  TIETWainParams params;
  bool busy = false;

 protected:
  void Notification(TComponent* component, TOperation operation) override;
};

// Keyed by the component as a TComponent: the notice arrives while it is being destroyed.
std::map<TComponent*, std::unique_ptr<TAcquireHolder>>& Holders() {
  static std::map<TComponent*, std::unique_ptr<TAcquireHolder>> holders;
  return holders;
}

void TAcquireHolder::Notification(TComponent* component, TOperation operation) {
  if (operation != opRemove) return;
  auto& holders = Holders();
  auto it = holders.find(component);
  // Comparing with this means only the holder stored under that key can erase the entry.
  if (it != holders.end() && it->second.get() == this) {
    // The holder is moved out of the map before erase, so the map no longer holds it while its
    // destructor runs.
    std::unique_ptr<TAcquireHolder> self = std::move(it->second);
    holders.erase(it);
  }  // self goes here: the parameters release the source manager
}

TAcquireHolder& Holder(ZIzaraRuDO& io) {
  // operator[] inserts an empty slot on first lookup; the next line fills it.
  auto& slot = Holders()[static_cast<TComponent*>(&io)];
  if (!slot) slot = std::make_unique<TAcquireHolder>(io);
  return *slot;
}

// The owner window: the attached view's, when there is one.
void* OwnerWindow(ZIzaraRuDO& io) {
  TIEView* view = io.AttachedDovavOd();
  return view != nullptr ? static_cast<void*>(view->Widget()) : nullptr;
}

}  // namespace

TIETWainParams& TWainParams(ZIzaraRuDO& io) {
  TIETWainParams& params = Holder(io).params;
  // The owner window is set again on each call, so it follows whichever view is attached now.
  params.SetOwnerWindow(OwnerWindow(io));
  return params;
}

bool SelectAcquireSource(ZIzaraRuDO& io) {
  TIETWainParams& params = TWainParams(io);
  std::string name;
  const bool chosen = SelectSource(params.SharedState(), params.OwnerWindow(), name);
  // An empty name after a cancel still selects: an empty prefix matches the first listed source.
  params.SelectSourceByName(name);
  return chosen;
}

void ResetAcquireBusy(ZIzaraRuDO& io) { Holder(io).busy = false; }

void DoAcquireBitmap(ZIzaraRuDO& io, TIEBitmap* page, TIOParamsVals*& params) {
  bool handled = false;
  // The handler can take the page by setting handled; the image and params are then left as they
  // were.
  if (io.OnAcquireBitmap) io.OnAcquireBitmap(&io, page, handled);
  if (handled) return;
  params = &io.Params();
  if (io.IEBitmap() != nullptr) io.IEBitmap()->Assign(page);
  if (io.AutoAdjustDPI()) io.AdjustDPI();
  io.Update();
}

bool Acquire(ZIzaraRuDO& io) {
  TAcquireHolder& holder = Holder(io);
  // A call made while another acquisition runs reports success without acquiring.
  if (holder.busy) return true;
  holder.busy = true;
  io.SetAborting(false);
  bool result = false;
  struct TFinish {
    ZIzaraRuDO& io;
    TAcquireHolder& holder;
    // The destructor runs on every return below, including the early false, so busy is cleared and
    // OnFinishWork fires once per started acquisition.
    ~TFinish() {
      holder.busy = false;
      if (io.OnFinishWork) io.OnFinishWork(&io);
    }
  } finish{io, holder};
  TIEBitmap* image = io.IEBitmap();
  if (image == nullptr) return false;
  TIETWainParams& params = TWainParams(io);
  bool aborting = false;
  TwainProgress progress;
  progress.OnProgress = io.OnProgress;
  progress.Sender = &io;
  // AcquireImage reports an abort through this local flag, which is copied back to the component
  // after the call.
  progress.Aborting = &aborting;
  result = AcquireImage(image, false, params, params.OwnerWindow(), params.SharedState(), &progress, &io.Params(),
                        nullptr);
  io.SetAborting(aborting);
  if (result) {
    if (io.AutoAdjustDPI()) io.AdjustDPI();
    if (TIEView* view = io.AttachedDovavOd()) view->SetDpi(io.Params().DpiX, io.Params().DpiY);
  }
  // Update runs whether or not a page arrived; the view DPI is set only on success.
  io.Update();
  return result;
}
