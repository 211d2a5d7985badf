/*
 * Caches a source list and the selected source's capability values for acquisition. The source
 * list is filled once through EnsureSourceList. Each value accessor calls EnsureCapabilities,
 * which loads every value from the selected source once per selection through ReadCapabilities.
 * Changing the selection by index or by name clears that mark and reloads at once. The shared
 * TWAIN state (library, proxy window) lives as long as the object and is released in the
 * destructor.
 */
#include "acquire/twain_params.h"

#include <cctype>

#include "twain/protocol/identity.h"

TIETWainParams::TIETWainParams(TComponent* owner, bool multiImageOwner)
    : owner_(owner), multiImageOwner_(multiImageOwner) {
  SetDefaults();
}

TIETWainParams::~TIETWainParams() {
  // TWAIN is released before the fields are reset.
  ReleaseTwain(shared_, OwnerWindow());
  SetDefaults();
}

void* TIETWainParams::OwnerWindow() const { return ownerWindow_; }

void TIETWainParams::SetDefaults() {
  sources_.clear();
  sourcesListed_ = false;
  capabilitiesLoaded_ = false;
  // Index 0 selects the first listed source.
  selectedSourceIndex_ = 0;
  showSourceUI_ = true;
  for (TIEList* list : std::initializer_list<TIEList*>{&xResolution_, &yResolution_, &xScaling_, &yScaling_, &pixelType_,
                                                       &orientation_, &contrast_, &brightness_, &standardSizes_})
    list->Clear();
  gamma_ = 2.2;
  physicalHeight_ = physicalWidth_ = 0;
  threshold_ = 128;
  // Feeder, duplex and auto-feed default to the multiImageOwner flag.
  feederEnabled_ = duplexEnabled_ = autoFeed_ = multiImageOwner_;
  useAcquireFrame_ = false;
  indicators_ = true;
  acquireFrame_[0] = acquireFrame_[1] = 0;  // Right and Bottom keep their values
  // Memory transfer is requested by default; NegotiateCapabilities still confirms it with the
  // source.
  memoryTransfer_ = true;
  undefinedImageSize_ = false;
  AppVersionInfo.clear();
  AppManufacturer.clear();
  AppProductFamily.clear();
  AppProductName.clear();
}

void TIETWainParams::EnsureSourceList() {
  // The list is filled once; an enumeration that finds nothing still counts as listed until
  // SetDefaults runs.
  if (sourcesListed_) return;
  EnumerateSources(sources_, shared_, OwnerWindow());
  sourcesListed_ = true;
}

std::string TIETWainParams::SourceName(int index) {
  EnsureSourceList();
  // An out-of-range index yields an empty string.
  if (index < 0 || static_cast<size_t>(index) >= sources_.size()) return "";
  return TwainText(sources_[static_cast<size_t>(index)].ProductName);
}

bool TIETWainParams::SelectSourceByName(const std::string& name) {
  EnsureSourceList();
  // Upper-casing only affects ASCII letters, which makes the match case-insensitive for them.
  auto upper = [](std::string s) {
    for (char& ch : s)
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return s;
  };
  const std::string wanted = upper(name);
  for (size_t i = 0; i < sources_.size(); ++i) {
    // This is a prefix match: "abc" matches "ABC Device". The first source in list order wins, and
    // an empty name matches the first source.
    if (upper(TwainText(sources_[i].ProductName)).compare(0, wanted.size(), wanted) != 0) continue;
    // Re-selecting the current index is skipped, so no reload happens.
    if (static_cast<int>(i) != selectedSourceIndex_) SetSelectedSourceIndex(static_cast<int>(i));
    return true;
  }
  // With no match the selection is unchanged.
  return false;
}

void TIETWainParams::SetSelectedSourceIndex(int index) {
  if (index == selectedSourceIndex_) return;
  selectedSourceIndex_ = index;
  capabilitiesLoaded_ = false;
  // Capabilities reload immediately instead of waiting for the next accessor.
  EnsureCapabilities();
}

void TIETWainParams::EnsureCapabilities() {
  if (capabilitiesLoaded_) return;
  capabilitiesLoaded_ = true;  // a failed read is not repeated until the selection changes
  ReadCapabilities(*this, false, OwnerWindow(), shared_);
}

TIEDoubleList& TIETWainParams::XResolution() { EnsureCapabilities(); return xResolution_; }
TIEDoubleList& TIETWainParams::YResolution() { EnsureCapabilities(); return yResolution_; }
TIEDoubleList& TIETWainParams::XScaling() { EnsureCapabilities(); return xScaling_; }
TIEDoubleList& TIETWainParams::YScaling() { EnsureCapabilities(); return yScaling_; }
TIEIntegerList& TIETWainParams::PixelType() { EnsureCapabilities(); return pixelType_; }
TIEDoubleList& TIETWainParams::Contrast() { EnsureCapabilities(); return contrast_; }
TIEDoubleList& TIETWainParams::Brightness() { EnsureCapabilities(); return brightness_; }
TIEIntegerList& TIETWainParams::Orientation() { EnsureCapabilities(); return orientation_; }
TIEIntegerList& TIETWainParams::StandardSizes() { EnsureCapabilities(); return standardSizes_; }
int TIETWainParams::Threshold() { EnsureCapabilities(); return threshold_; }
bool TIETWainParams::FeederEnabled() { EnsureCapabilities(); return feederEnabled_; }
bool TIETWainParams::AutoFeed() { EnsureCapabilities(); return autoFeed_; }
bool TIETWainParams::DuplexEnabled() { EnsureCapabilities(); return duplexEnabled_; }
bool TIETWainParams::UseAcquireFrame() { EnsureCapabilities(); return useAcquireFrame_; }
bool TIETWainParams::Indicators() { EnsureCapabilities(); return indicators_; }

double TIETWainParams::AcquireFrameEdge(int edge) {
  EnsureCapabilities();
  // Edges outside 0 to 3 read as 0.
  return edge >= 0 && edge < 4 ? acquireFrame_[static_cast<size_t>(edge)] : 0;
}

void TIETWainParams::SetAcquireFrameEdge(int edge, double v) {
  // Setting an edge loads nothing, and out-of-range edges are ignored.
  if (edge >= 0 && edge < 4) acquireFrame_[static_cast<size_t>(edge)] = v;
}
