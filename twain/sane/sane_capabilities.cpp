/*
 * Maps the options of a SANE device onto TWAIN capabilities and back. SyncSaneCaps reads mode,
 * depth, resolution, scan area, source, brightness and contrast into a TCapabilityTable.
 * ApplySaneCap writes one proposed value into the matching option, then calls SyncSaneCaps again,
 * because changing one option can change others. Its answer tells the table whether the device
 * took the value exactly. Scan-area conversions go through PerUnit, which reads the table's
 * ICAP_UNITS, so lengths follow whatever unit is current.
 */
#include "twain/sane/sane_capabilities.h"

#include <sane/saneopts.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Case-insensitive substring test; only the text is lowered, so part must already be in lower
// case.
bool Has(const std::string& text, const char* part) { return Lower(text).find(part) != std::string::npos; }

// Which mode string stands for a pixel type, and which source string for flatbed, feeder, duplex.
std::string ModeFor(const TSaneDevice& d, TW_UINT16 pixelType) {
  const int mode = d.Find(SANE_NAME_SCAN_MODE);
  // Returns the first of the device's mode strings that matches, so the device's own order
  // decides. The empty string means no mode of that type.
  for (const std::string& m : d.StringChoices(mode)) {
    if (pixelType == TWPT_BW && (Has(m, "lineart") || Has(m, "binary"))) return m;
    if (pixelType == TWPT_GRAY && (Has(m, "gray") || Has(m, "grey"))) return m;
    if (pixelType == TWPT_RGB && (Has(m, "color") || Has(m, "colour"))) return m;
  }
  return "";
}

enum TSourceKind { skFlatbed, skFeeder, skDuplex };

TSourceKind KindOf(const std::string& s) {
  // Duplex is tested first because a duplex source such as "ADF Duplex" also contains "adf". A
  // string matching no keyword counts as flatbed.
  if (Has(s, "duplex")) return skDuplex;
  if (Has(s, "adf") || Has(s, "feeder") || Has(s, "automatic")) return skFeeder;
  return skFlatbed;
}

std::string SourceFor(const TSaneDevice& d, TSourceKind kind) {
  for (const std::string& s : d.StringChoices(d.Find(SANE_NAME_SCAN_SOURCE)))
    if (KindOf(s) == kind) return s;
  return "";
}

// Falls back to 8 bits when there is no bit-depth option or it cannot be read.
int Depth(const TSaneDevice& d) { return static_cast<int>(d.GetNumber(d.Find(SANE_NAME_BIT_DEPTH)).value_or(8)); }

TW_UINT16 CurrentPixelType(const TSaneDevice& d) {
  // An unreadable mode reads as "Color", so RGB is the fallback. Gray at depth 1 reports as BW,
  // matching the emulation BwByDepth describes.
  const std::string mode = d.GetString(d.Find(SANE_NAME_SCAN_MODE)).value_or("Color");
  if (Has(mode, "lineart") || Has(mode, "binary")) return TWPT_BW;
  if (Has(mode, "gray") || Has(mode, "grey")) return Depth(d) == 1 ? TWPT_BW : TWPT_GRAY;
  return TWPT_RGB;
}

bool BwByDepth(const TSaneDevice& d) {
  // True only when the device has no lineart mode, has a gray mode and offers a depth of 1, so
  // that black and white can be made from gray at one bit.
  const auto depths = d.WordChoices(d.Find(SANE_NAME_BIT_DEPTH));
  return ModeFor(d, TWPT_BW).empty() && !ModeFor(d, TWPT_GRAY).empty() &&
         std::find(depths.begin(), depths.end(), 1.0) != depths.end();
}

TCapValue Bool(bool v, bool readOnly = false) {
  TCapValue c;
  c.ItemType = TWTY_BOOL;
  c.Current = c.Default = v ? 1 : 0;
  c.ReadOnly = readOnly;
  return c;
}

TCapValue Numbers(const TSaneDevice& d, int option, TW_UINT16 type, double scale) {
  TCapValue c;
  c.ItemType = type;
  // scale converts device values to TWAIN values. With no range and no word list, the capability
  // stays a ONEVALUE holding the current value.
  c.Current = c.Default = d.GetNumber(option).value_or(0) * scale;
  double min, max, quant;
  if (d.Range(option, min, max, quant)) {
    c.ConType = TWON_RANGE;
    c.Min = min * scale;
    c.Max = max * scale;
    // A quantisation of 0 means the range is continuous: the step becomes 1/65536, the smallest
    // TW_FIX32 fraction, or 1 for integer types. For example, 75..600 with quant 0 as FIX32 gives
    // Min 75, Max 600, Step 1/65536.
    c.Step = quant > 0 ? quant * scale : (type == TWTY_FIX32 ? 1.0 / 65536 : 1);
  } else if (auto words = d.WordChoices(option); !words.empty()) {
    c.ConType = TWON_ENUMERATION;
    for (double w : words) c.Values.push_back(w * scale);
  }
  return c;
}

// Millimetres (or pixels) of the scan area per unit of ICAP_UNITS.
double PerUnit(const TSaneDevice& d, const TCapabilityTable& caps) {
  const SANE_Option_Descriptor* desc = d.Descriptor(d.Find(SANE_NAME_SCAN_TL_X));
  // The scan area is in pixels here. For 300 dpi and TWAIN inches this gives 300, so a
  // bottom-right x of 2550 pixels reads as 8.5 inches.
  if (desc != nullptr && desc->unit == SANE_UNIT_PIXEL) {
    const double units = caps.CurrentOr(ICAP_UNITS, TWUN_INCHES);
    return units == TWUN_PIXELS ? 1 : units == TWUN_CENTIMETERS ? SaneResolution(d, false) / 2.54
                                                                : SaneResolution(d, false);
  }
  // The scan area is in millimetres here. A unit outside centimetres and pixels is treated as
  // inches (25.4 mm).
  switch (static_cast<int>(caps.CurrentOr(ICAP_UNITS, TWUN_INCHES))) {
    case TWUN_CENTIMETERS: return 10;
    case TWUN_PIXELS: return 25.4 / SaneResolution(d, false);
    default: return 25.4;
  }
}

// TWAIN's brightness and contrast run from -1000 to 1000; SANE's from its own range.
bool SaneToTwainScale(const TSaneDevice& d, int option, double& offset, double& scale) {
  double min, max, quant;
  if (!d.Range(option, min, max, quant) || max <= min) return false;
  // The device's midpoint maps to TWAIN 0 and its full width to 2000. For -100..100: offset 0,
  // scale 10. For 0..255: offset 127.5, scale about 7.84, so 255 maps to 1000.
  offset = (min + max) / 2;
  scale = 2000 / (max - min);
  return true;
}

void SyncLevel(const TSaneDevice& d, TCapabilityTable& caps, TW_UINT16 cap, const char* name) {
  const int option = d.Find(name);
  double offset, scale;
  // Without the option or a usable range the capability is removed rather than left stale.
  if (option < 0 || !SaneToTwainScale(d, option, offset, scale)) {
    caps.Remove(cap);
    return;
  }
  TCapValue c;
  c.ItemType = TWTY_FIX32;
  c.ConType = TWON_RANGE;
  c.Min = -1000;
  c.Max = 1000;
  c.Step = 1;
  // An unreadable value falls back to offset, so it reads as 0; the default 0 stands for the
  // device's midpoint.
  c.Current = (d.GetNumber(option).value_or(offset) - offset) * scale;
  c.Default = 0;
  caps.Put(cap, c);
}

}  // namespace

double SaneResolution(const TSaneDevice& d, bool vertical) {
  int option = d.Find(vertical ? SANE_NAME_SCAN_Y_RESOLUTION : SANE_NAME_SCAN_X_RESOLUTION);
  if (option < 0) option = d.Find(SANE_NAME_SCAN_RESOLUTION);
  const double dpi = d.GetNumber(option).value_or(72);
  // Values that are missing or not positive become 72 dpi, which also keeps PerUnit from dividing
  // by zero.
  return dpi > 0 ? dpi : 72;
}

void SyncSaneCaps(const TSaneDevice& d, TCapabilityTable& caps) {
  // Resolution: one option for both directions unless the device has one per direction.
  for (bool vertical : {false, true}) {
    int option = d.Find(vertical ? SANE_NAME_SCAN_Y_RESOLUTION : SANE_NAME_SCAN_X_RESOLUTION);
    if (option < 0) option = d.Find(SANE_NAME_SCAN_RESOLUTION);
    const TW_UINT16 cap = vertical ? ICAP_YRESOLUTION : ICAP_XRESOLUTION;
    // The capability is removed when neither the per-direction option nor the shared one exists.
    if (option < 0)
      caps.Remove(cap);
    else
      caps.Put(cap, Numbers(d, option, TWTY_FIX32, 1));
  }

  TCapValue pixelType;
  pixelType.ConType = TWON_ENUMERATION;
  for (TW_UINT16 t : {TWPT_BW, TWPT_GRAY, TWPT_RGB})
    if (!ModeFor(d, t).empty() || (t == TWPT_BW && BwByDepth(d))) pixelType.Values.push_back(t);
  pixelType.Current = pixelType.Default = CurrentPixelType(d);
  caps.Put(ICAP_PIXELTYPE, pixelType);

  // ICAP_BITDEPTH counts the bits of a pixel of the current type.
  const TW_UINT16 type = CurrentPixelType(d);
  const int samples = type == TWPT_RGB ? 3 : 1;
  TCapValue depth;
  depth.ConType = TWON_ENUMERATION;
  for (double w : d.WordChoices(d.Find(SANE_NAME_BIT_DEPTH)))
    if ((type == TWPT_BW) == (w == 1)) depth.Values.push_back(w * samples);
  if (depth.Values.empty()) depth.Values.push_back(type == TWPT_BW ? 1 : 8 * samples);
  depth.Current = depth.Default = type == TWPT_BW ? 1 : Depth(d) * samples;
  caps.Put(ICAP_BITDEPTH, depth);

  // Physical size: the largest scan area, in the current units.
  const double perUnit = PerUnit(d, caps);
  double min, max, quant;
  TCapValue physical;
  physical.ItemType = TWTY_FIX32;
  physical.ReadOnly = true;
  if (d.Range(d.Find(SANE_NAME_SCAN_BR_X), min, max, quant)) {
    // The largest bottom-right value is the physical extent. For example, 215.9 mm in inches is
    // 8.5.
    physical.Current = physical.Default = max / perUnit;
    caps.Put(ICAP_PHYSICALWIDTH, physical);
  }
  if (d.Range(d.Find(SANE_NAME_SCAN_BR_Y), min, max, quant)) {
    // The same physical value is reused for the height; Put assigns it into the map, so the width
    // entry already stored is unaffected.
    physical.Current = physical.Default = max / perUnit;
    caps.Put(ICAP_PHYSICALHEIGHT, physical);
  }

  const std::string source = d.GetString(d.Find(SANE_NAME_SCAN_SOURCE)).value_or("");
  const bool hasFeeder = !SourceFor(d, skFeeder).empty() || !SourceFor(d, skDuplex).empty();
  const bool hasDuplex = !SourceFor(d, skDuplex).empty();
  // Each enabled flag is read-only when the device has no source of that kind. A duplex source
  // also counts as a feeder.
  caps.Put(CAP_FEEDERENABLED, Bool(KindOf(source) != skFlatbed, !hasFeeder));
  caps.Put(CAP_DUPLEXENABLED, Bool(KindOf(source) == skDuplex, !hasDuplex));
  caps.Put(CAP_FEEDERLOADED, Bool(hasFeeder, true));
  TCapValue duplex;
  duplex.ReadOnly = true;
  // Reads 1 when a duplex source exists.
  duplex.Current = duplex.Default = hasDuplex ? 1 : TWDX_NONE;  // TWDX_ONEPASSDUPLEX
  caps.Put(CAP_DUPLEX, duplex);

  SyncLevel(d, caps, ICAP_BRIGHTNESS, SANE_NAME_BRIGHTNESS);
  SyncLevel(d, caps, ICAP_CONTRAST, SANE_NAME_CONTRAST);
}

TW_UINT16 ApplySaneCap(TSaneDevice& d, TCapabilityTable& caps, TW_UINT16 cap, TCapValue& proposed) {
  const double v = proposed.Current;
  bool ok = true;
  bool inexact = false;
  switch (cap) {
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION: {
      int option = d.Find(cap == ICAP_YRESOLUTION ? SANE_NAME_SCAN_Y_RESOLUTION : SANE_NAME_SCAN_X_RESOLUTION);
      if (option < 0) option = d.Find(SANE_NAME_SCAN_RESOLUTION);
      // Uses the same option fallback as SaneResolution; the device sets inexact when it rounded
      // the value.
      ok = d.SetNumber(option, v, &inexact);
      break;
    }
    case ICAP_PIXELTYPE: {
      const std::string mode = ModeFor(d, static_cast<TW_UINT16>(v));
      const int depthOption = d.Find(SANE_NAME_BIT_DEPTH);
      if (!mode.empty()) {
        ok = d.SetString(d.Find(SANE_NAME_SCAN_MODE), mode);
        // Leaving BW for a non-BW mode while the depth is 1 resets it to 8; otherwise gray at
        // depth 1 would still read back as BW.
        if (ok && v != TWPT_BW && depthOption >= 0 && Depth(d) == 1) d.SetNumber(d.Find(SANE_NAME_BIT_DEPTH), 8);
      } else if (v == TWPT_BW && BwByDepth(d)) {
        // Emulated black and white: gray mode at one bit.
        ok = d.SetString(d.Find(SANE_NAME_SCAN_MODE), ModeFor(d, TWPT_GRAY)) &&
             d.SetNumber(d.Find(SANE_NAME_BIT_DEPTH), 1);
      } else {
        ok = false;
      }
      break;
    }
    case ICAP_BITDEPTH: {
      const int samples = CurrentPixelType(d) == TWPT_RGB ? 3 : 1;
      // TWAIN counts bits per pixel, SANE per sample: RGB 24 becomes 8. A value that is not a
      // multiple of the sample count, such as 20 for RGB, is refused.
      ok = std::fmod(v, samples) == 0 && d.SetNumber(d.Find(SANE_NAME_BIT_DEPTH), v / samples, &inexact);
      break;
    }
    case CAP_FEEDERENABLED:
    case CAP_DUPLEXENABLED: {
      const bool duplexWanted = cap == CAP_DUPLEXENABLED ? v != 0 : caps.CurrentOr(CAP_DUPLEXENABLED, 0) != 0;
      const bool feederWanted = cap == CAP_FEEDERENABLED ? v != 0 : caps.CurrentOr(CAP_FEEDERENABLED, 0) != 0;
      // The requested flag is combined with the other flag's current value. Enabling duplex also
      // implies the feeder. Disabling the feeder picks flatbed even when duplex is enabled.
      TSourceKind kind = feederWanted || (cap == CAP_DUPLEXENABLED && v != 0) ? (duplexWanted ? skDuplex : skFeeder)
                                                                             : skFlatbed;
      std::string source = SourceFor(d, kind);
      const auto choices = d.StringChoices(d.Find(SANE_NAME_SCAN_SOURCE));
      // When no source string counts as flatbed, the device's first source is used.
      if (source.empty() && kind == skFlatbed && !choices.empty()) source = choices.front();
      ok = !source.empty() && d.SetString(d.Find(SANE_NAME_SCAN_SOURCE), source);
      break;
    }
    case ICAP_BRIGHTNESS:
    case ICAP_CONTRAST: {
      const int option = d.Find(cap == ICAP_BRIGHTNESS ? SANE_NAME_BRIGHTNESS : SANE_NAME_CONTRAST);
      double offset, scale;
      // The inverse of SaneToTwainScale: with -100..100 (scale 10), TWAIN 500 becomes SANE 50.
      ok = option >= 0 && SaneToTwainScale(d, option, offset, scale) && d.SetNumber(option, v / scale + offset, &inexact);
      break;
    }
    default:
      return TWRC_SUCCESS;  // a capability of the bridge itself: the table keeps it
  }
  // On refusal the table keeps its entry, and the device's other options are not re-read.
  if (!ok) return TWRC_FAILURE;
  SyncSaneCaps(d, caps);
  if (const TCapValue* now = caps.Find(cap)) {
    // A refreshed value more than 0.001 away from the request also counts as a nearby value.
    // proposed becomes the refreshed entry, which the table then commits.
    inexact = inexact || std::fabs(now->Current - v) > 1e-3;
    proposed = *now;
  }
  return inexact ? TWRC_CHECKSTATUS : TWRC_SUCCESS;
}

bool SaneFrame(const TSaneDevice& d, const TCapabilityTable& caps, TW_FRAME& frame) {
  const double perUnit = PerUnit(d, caps);
  const auto l = d.GetNumber(d.Find(SANE_NAME_SCAN_TL_X)), t = d.GetNumber(d.Find(SANE_NAME_SCAN_TL_Y));
  const auto r = d.GetNumber(d.Find(SANE_NAME_SCAN_BR_X)), b = d.GetNumber(d.Find(SANE_NAME_SCAN_BR_Y));
  // Fails unless all four corners can be read.
  if (!l || !t || !r || !b) return false;
  frame.Left = DoubleToFix32(*l / perUnit);
  frame.Top = DoubleToFix32(*t / perUnit);
  frame.Right = DoubleToFix32(*r / perUnit);
  frame.Bottom = DoubleToFix32(*b / perUnit);
  return true;
}

bool SetSaneFrame(TSaneDevice& d, const TCapabilityTable& caps, const TW_FRAME& frame) {
  const double perUnit = PerUnit(d, caps);
  // Corners are set top-left first; && stops at the first refusal, so corners already set keep
  // their new values.
  return d.SetNumber(d.Find(SANE_NAME_SCAN_TL_X), Fix32ToDouble(frame.Left) * perUnit) &&
         d.SetNumber(d.Find(SANE_NAME_SCAN_TL_Y), Fix32ToDouble(frame.Top) * perUnit) &&
         d.SetNumber(d.Find(SANE_NAME_SCAN_BR_X), Fix32ToDouble(frame.Right) * perUnit) &&
         d.SetNumber(d.Find(SANE_NAME_SCAN_BR_Y), Fix32ToDouble(frame.Bottom) * perUnit);
}
