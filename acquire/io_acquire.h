// Acquisition through an I/O component: its acquisition parameters, the source choice and
// one page into its image, as the Import command uses them.
#pragma once

class TIEBitmap;
class TIETWainParams;
class TIOParamsVals;
class ZIzaraRuDO;

// The component's acquisition parameters, created on first use with the component as owner
// and freed with it.
TIETWainParams& TWainParams(ZIzaraRuDO& io);
// Shows the source manager's dialog; whatever the outcome, selects by the name it returned.
// True when the user chose a source.
bool SelectAcquireSource(ZIzaraRuDO& io);
// One page into the component's image and parameters; true when a page arrived. While an
// acquisition of the component runs (its busy flag), answers true at once.
bool Acquire(ZIzaraRuDO& io);
void ResetAcquireBusy(ZIzaraRuDO& io);
// The page handler: OnAcquireBitmap first; unless it handled the page, the page becomes the
// component's image and params names the component's parameters.
void DoAcquireBitmap(ZIzaraRuDO& io, TIEBitmap* page, TIOParamsVals*& params);
