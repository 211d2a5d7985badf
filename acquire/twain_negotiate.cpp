// Capability negotiation before a page is scanned, and the loader that fills the acquisition
// parameters from a newly selected source.
#include <algorithm>

#include "acquire/twain_capability_io.h"
#include "acquire/twain_params.h"
#include "twain/protocol/capability.h"

namespace {

// Units forced to inches: the read marks the offered units as changed, so they go back as an
// enumeration (current at inches) followed by the one-value.
void ForceInches(TwainConnection& c) {
  TIEIntegerList units;
  // Units are written back only when the current unit is not inches; a failed read sends nothing.
  if (ReadCapList(c, ICAP_UNITS, units) && units.CurrentValue() != TWUN_INCHES) {
    units.SetCurrentValue(TWUN_INCHES);
    WriteCapList(c, ICAP_UNITS, units);
  }
}

TW_FIX32 Fix(double v) { return DoubleToFix32(v); }

}  // namespace

void NegotiateCapabilities(TwainConnection& c) {
  // Params must be set on the connection before this runs.
  TIETWainParams& p = *c.Params;
  ForceInches(c);  // 1
  // 2: chocolate asked for; a source that keeps vanilla has its 1-bit pages inverted.
  WriteCapUint16(c, ICAP_PIXELFLAVOR, TWPF_CHOCOLATE);
  TIEIntegerList flavour;
  // A failed read leaves Invert1Bit false.
  c.Invert1Bit = ReadCapList(c, ICAP_PIXELFLAVOR, flavour) && flavour.CurrentValue() == TWPF_VANILLA;
  // Only true is ever sent; when the flag is false the source keeps its own setting.
  if (p.UndefinedImageSize()) WriteCapBool(c, ICAP_UNDEFINEDIMAGESIZE, true);  // 3
  if (p.Contrast().Changed()) WriteCapList(c, ICAP_CONTRAST, p.Contrast());  // 4
  if (p.Brightness().Changed()) WriteCapList(c, ICAP_BRIGHTNESS, p.Brightness());
  // 128 is the value that SetDefaults and a failed threshold read both use, so only other values
  // are sent.
  if (p.Threshold() != 128) WriteCapFix32(c, ICAP_THRESHOLD, p.Threshold());  // 5
  if (p.XResolution().Changed()) WriteCapList(c, ICAP_XRESOLUTION, p.XResolution());  // 6
  if (p.YResolution().Changed()) WriteCapList(c, ICAP_YRESOLUTION, p.YResolution());
  if (p.XScaling().Changed()) WriteCapList(c, ICAP_XSCALING, p.XScaling());
  if (p.YScaling().Changed()) WriteCapList(c, ICAP_YSCALING, p.YScaling());
  if (p.PixelType().CurrentValue() > 2) p.PixelType().SetCurrentValue(TWPT_RGB);  // 7
  // The pixel type is written on every negotiation, and its result gates the planar and
  // memory-transfer steps; true also when nothing was marked.
  bool pixelTypeSet = WriteCapList(c, ICAP_PIXELTYPE, p.PixelType());
  TIEIntegerList planar;  // 8
  // Chunky is requested only for RGB after the pixel type went through; its result replaces
  // pixelTypeSet, so a refused request also rules out memory transfer.
  if (ReadCapList(c, ICAP_PLANARCHUNKY, planar) && planar.CurrentValue() != TWPC_CHUNKY && pixelTypeSet &&
      p.PixelType().CurrentValue() == TWPT_RGB) {
    planar.SetCurrentValue(TWPC_CHUNKY);
    pixelTypeSet = WriteCapList(c, ICAP_PLANARCHUNKY, planar);
  }
  c.MemoryTransfer = false;  // 9
  if (pixelTypeSet && p.MemoryTransfer()) {
    TIEIntegerList mechanisms;
    bool wanted = false;
    // Memory transfer is requested only when the source lists it among its mechanisms.
    if (ReadCapList(c, ICAP_XFERMECH, mechanisms) && mechanisms.IndexOf(TWSX_MEMORY) >= 0)
      wanted = WriteCapUint16(c, ICAP_XFERMECH, TWSX_MEMORY);
    // The mechanism is read back, so MemoryTransfer is true only when the source reports memory as
    // current after the set.
    c.MemoryTransfer = wanted && ReadCapList(c, ICAP_XFERMECH, mechanisms) && mechanisms.CurrentValue() == TWSX_MEMORY;
  }
  // The feeder flag is always written; auto-feed only when the feeder is on.
  WriteCapBool(c, CAP_FEEDERENABLED, p.FeederEnabled());  // 10
  if (p.FeederEnabled()) WriteCapBool(c, CAP_AUTOFEED, p.AutoFeed());
  if (p.Orientation().Changed()) WriteCapList(c, ICAP_ORIENTATION, p.Orientation());  // 11
  if (p.StandardSizes().Changed()) WriteCapList(c, ICAP_SUPPORTEDSIZES, p.StandardSizes());
  WriteCapBool(c, CAP_INDICATORS, p.Indicators());  // 12
  WriteCapBool(c, CAP_DUPLEXENABLED, p.DuplexEnabled());
  if (p.UseAcquireFrame()) {  // 13
    TW_IMAGELAYOUT layout{};
    // Edges 0 to 3 fill Left, Top, Right and Bottom, the same order ReadCapabilities stores them
    // in.
    layout.Frame = TW_FRAME{Fix(p.AcquireFrameEdge(0)), Fix(p.AcquireFrameEdge(1)), Fix(p.AcquireFrameEdge(2)),
                            Fix(p.AcquireFrameEdge(3))};
    // The layout result is not checked.
    c.CallSource(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout);
  }
}

void ReadCapabilities(TIETWainParams& p, bool negotiateFirst, void* ownerWindow, TwainSharedState& shared) {
  // The connection goes up to state 4 and back down, with the steps retreating as far as they got
  // when one fails.
  TwainConnection c(shared, ownerWindow);
  c.Params = &p;
  c.EnsureProxyWindow();
  if (!c.LoadManager()) return;
  if (!c.OpenManager()) {
    c.UnloadManager();
    return;
  }
  if (!c.OpenSelectedSource()) {
    c.CloseManager();
    c.UnloadManager();
    return;
  }
  // When negotiating first, the values are sent and then read back, so the parameters show what
  // the source accepted.
  if (negotiateFirst) NegotiateCapabilities(c);
  // Inches are forced again so resolutions and physical sizes are read in inches.
  ForceInches(c);
  auto orEmpty = [&](TW_UINT16 cap, auto& list) {
    if (!ReadCapList(c, cap, list)) list.Clear();
  };
  orEmpty(ICAP_XRESOLUTION, p.xResolution_);
  orEmpty(ICAP_YRESOLUTION, p.yResolution_);
  // A failed scaling read leaves the single item 1.0.
  if (!ReadCapList(c, ICAP_XSCALING, p.xScaling_)) {
    p.xScaling_.Clear();
    p.xScaling_.Add(1.0);
  }
  if (!ReadCapList(c, ICAP_YSCALING, p.yScaling_)) {
    p.yScaling_.Clear();
    p.yScaling_.Add(1.0);
  }
  orEmpty(ICAP_CONTRAST, p.contrast_);
  orEmpty(ICAP_BRIGHTNESS, p.brightness_);
  double threshold = 128;
  // The threshold is truncated: 127.6 becomes 127.
  p.threshold_ = ReadCapFix32(c, ICAP_THRESHOLD, threshold) ? static_cast<int>(threshold) : 128;
  orEmpty(ICAP_PIXELTYPE, p.pixelType_);
  if (!ReadCapFix32(c, ICAP_GAMMA, p.gamma_)) p.gamma_ = 2.2;
  if (!ReadCapFix32(c, ICAP_PHYSICALHEIGHT, p.physicalHeight_)) p.physicalHeight_ = 0;
  if (!ReadCapFix32(c, ICAP_PHYSICALWIDTH, p.physicalWidth_)) p.physicalWidth_ = 0;
  auto boolOr = [&](TW_UINT16 cap, bool& field, bool fallback) {
    if (!ReadCapBool(c, cap, field)) field = fallback;
  };
  boolOr(CAP_FEEDERENABLED, p.feederEnabled_, false);
  boolOr(CAP_AUTOFEED, p.autoFeed_, false);
  boolOr(CAP_FEEDERLOADED, p.feederLoaded_, false);
  boolOr(CAP_PAPERDETECTABLE, p.paperDetectable_, false);
  boolOr(CAP_DUPLEXENABLED, p.duplexEnabled_, false);
  boolOr(CAP_DUPLEX, p.duplexSupported_, false);
  // A failed orientation read leaves the single item 0.
  if (!ReadCapList(c, ICAP_ORIENTATION, p.orientation_)) {
    p.orientation_.Clear();
    p.orientation_.Add(0);
  }
  orEmpty(ICAP_SUPPORTEDSIZES, p.standardSizes_);
  boolOr(CAP_INDICATORS, p.indicators_, true);
  // The frame is read only when the parameters use it; a failed GET keeps the previous frame.
  if (p.useAcquireFrame_) {
    TW_IMAGELAYOUT layout{};
    if (c.CallSource(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout) == TWRC_SUCCESS) {
      p.acquireFrame_ = {Fix32ToDouble(layout.Frame.Left), Fix32ToDouble(layout.Frame.Top),
                         Fix32ToDouble(layout.Frame.Right), Fix32ToDouble(layout.Frame.Bottom)};
    }
  }
  // After a plain load the change marks are cleared, so the next negotiation does not send the
  // values just read; with negotiateFirst the marks stay.
  if (!negotiateFirst) {
    for (TIEList* list : std::initializer_list<TIEList*>{&p.xResolution_, &p.yResolution_, &p.xScaling_, &p.yScaling_,
                                                         &p.pixelType_, &p.orientation_, &p.contrast_, &p.brightness_})
      list->SetChanged(0);
  }
  // The connection closes in reverse order: source, then manager, then library handle.
  c.CloseSource();
  c.CloseManager();
  c.UnloadManager();
}
