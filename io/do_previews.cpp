// DoPreviews and the slot through which the dialogs library supplies the save-parameters
// form: io must not depend on widgets, so the form is reached through a plain function.
#include "image/ie_bitmap.h"
#include "io/image_io.h"

namespace {
TIEPreviewsRunner g_previews_runner = nullptr;
}  // namespace

void IESetPreviewsRunner(TIEPreviewsRunner runner) { g_previews_runner = runner; }

TIEPreviewsRunner IEPreviewsRunner() { return g_previews_runner; }

bool ZIzaraRuDO::DoPreviews(int formats) {
  if (OnDoPreviews) {
    bool handled = false;
    OnDoPreviews(this, handled);
    if (handled) return true;
  }
  // Without a form there is nothing to show, and the image must stay as it is.
  if (g_previews_runner == nullptr || iebitmap_ == nullptr) return false;
  RewrapAttached();
  if (!iebitmap_->HasStorage() || iebitmap_->Width() <= 0 || iebitmap_->Height() <= 0) return false;
  if (iebitmap_->PixelFormat() != ibf24RGB && iebitmap_->PixelFormat() != ibf1Bit)
    iebitmap_->SetPixelFormat(ibf24RGB);
  const bool ok = g_previews_runner(*this, formats);
  Update();
  return ok;
}
