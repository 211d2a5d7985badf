/*
 * Drives a view only through its public interface, the way an attached component would.
 * ProbeAttach subscribes OnViewNotice with the probe as its data. The callback counts
 * replacements, and on destruction it clears the probe's view and handle, so ProbeDetach
 * unsubscribes only while a view is still recorded.
 */
#include "tests/view_base/view_interface_user.h"

#include "image/ie_mask.h"

namespace {

void OnViewNotice(void* data, TIEView* view, bool Destroying) {
  auto& probe = *static_cast<TAttachedProbe*>(data);
  // Notices from any view other than the attached one are ignored, so a stale subscription cannot
  // change the counters.
  if (view != probe.view) return;
  if (Destroying) {
    ++probe.destroyed;
    probe.view = nullptr;
    probe.handle = kIENoSubscription;
  } else {
    ++probe.replaced;
  }
}

}  // namespace

void ProbeAttach(TAttachedProbe& probe, TIEView* view) {
  probe.view = view;
  probe.handle = view->Subscribe(&OnViewNotice, &probe);
}

void ProbeDetach(TAttachedProbe& probe) {
  if (probe.view != nullptr) probe.view->Unsubscribe(probe.handle);
  probe.view = nullptr;
  probe.handle = kIENoSubscription;
}

// Any existing mask is removed before a new 4x4 one is installed. The answer is true only if the
// view then reports that same mask pointer.
bool ProbeDeliverImage(TAttachedProbe& probe, int dpix, int dpiy) {
  TIEView* v = probe.view;
  if (v == nullptr) return false;
  (void)v->GetBitmap();
  (void)v->Background();
  if (v->HasAlphaChannel()) v->RemoveAlphaChannel();
  auto* mask = new TIEMask();
  mask->AllocateBits(4, 4, 8);
  v->SetAlphaChannel(mask);
  v->SetDpi(dpix, dpiy);
  v->Update();
  v->ImageChanged();
  return v->HasAlphaChannel() && v->AlphaChannel() == mask;
}

bool ProbeIsView(TCustomControl* control) { return dynamic_cast<TIEView*>(control) != nullptr; }
