// The parameters' size and resolution defaults come from what their component has attached.
#include "io/image_io.h"
#include "io/io_params.h"
#include "platform/bitmap.h"
#include "viewbase/ie_view.h"

void IEApplyAttachedDefaults(ZIzaraRuDO* owner, TIOParamsVals& params) {
  if (owner == nullptr) return;
  if (TBitmap* b = owner->AttachedBitmap()) {
    params.Width = b->Width();
    params.Height = b->Height();
  }
  if (TIEView* v = owner->AttachedDovavOd()) {
    params.DpiX = v->DpiX();
    params.DpiY = v->DpiY();
  }
}
