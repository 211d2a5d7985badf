// The options of the open-file dialog, as bits 1 << option.
#pragma once
#include <cstdint>

// Declaration order sets the bit: ofReadOnly is bit 0, ofExtensionDifferent bit 7,
// ofForceShowHidden bit 21, so all 22 fit TOpenOptions.
enum TOpenOption : uint8_t {
  ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate, ofAllowMultiSelect,
  ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt, ofShareAware, ofNoReadOnlyReturn,
  ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog, ofNoDereferenceLinks,
  ofEnableIncludeNotify, ofEnableSizing, ofDontAddToRecent, ofForceShowHidden
};
using TOpenOptions = uint32_t;
// OF(ofHideReadOnly) is 4; options join with | and are tested with &.
constexpr TOpenOptions OF(TOpenOption o) { return TOpenOptions{1} << o; }
