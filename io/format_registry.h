// The process-wide file-format registry: one entry per format with its type, names and
// routines. Filled with the built-in formats on first use; written only from the UI thread.
#pragma once
#include <cstdint>
#include <string>

#include "io/codec_types.h"

struct TIEFormatEntry {
  int32_t FileType = 0;
  std::string DisplayName;    // at most 80 characters
  std::string ExtensionList;  // at most 80 characters: upper case, no dots, ";"-separated
  TIEReadProc Reader = nullptr;    // null: cannot be read
  TIEWriteProc Writer = nullptr;   // null: cannot be written
  TIEProbeProc Probe = nullptr;    // null: no content test
};

constexpr size_t kIEFormatTextMax = 80;

// Appends a copy of the entry, its texts cut to 80 characters.
void RegisterFormat(const TIEFormatEntry& entry);
// Removes the most recently registered entry of that type (for a plug-in that goes away);
// answers whether one was removed.
bool UnregisterFormat(int32_t FileType);
// The first entry with that type, or null. Valid until the registry changes.
TIEFormatEntry* FindFormatByType(int32_t FileType);
// The first entry, in list order, with an extension equal to ext (no dot), ignoring case.
TIEFormatEntry* FindFormatByExtension(const std::string& ext);
int FormatExtensionCount(int32_t FileType);
// The index-th extension (0-based) of the type's entry; empty when there is none.
std::string FormatExtension(int32_t FileType, int index);
// Entries in list order, for building dialog filters.
int FormatCount();
TIEFormatEntry* FormatEntryAt(int index);
// GIF can be read only with a default LZW decoder and written only with a default encoder.
void RefreshGIFEntry();
