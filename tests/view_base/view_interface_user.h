// What an attached component does with a view, compiled into a library that does not link
// the view library (as the I/O library is): it proves the interface needs nothing more.
#pragma once
#include <cstdint>

#include "viewbase/ie_view.h"

struct TAttachedProbe {
  TIEView* view = nullptr;
  int64_t handle = kIENoSubscription;
  int replaced = 0;
  int destroyed = 0;
};

void ProbeAttach(TAttachedProbe& probe, TIEView* view);
void ProbeDetach(TAttachedProbe& probe);
// Hands the view a new alpha channel, sets its resolution and asks it to refresh, as a
// loader does after decoding; answers whether the view reports the alpha channel.
bool ProbeDeliverImage(TAttachedProbe& probe, int dpix, int dpiy);
// Whether a control is a view, asked the way a component checks what it was given.
bool ProbeIsView(TCustomControl* control);
