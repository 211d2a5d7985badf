// Texts inside TW_IDENTITY: fixed 34-byte fields, zero-terminated when shorter.
#pragma once
#include <algorithm>
#include <cstring>
#include <string>

#include "twain/protocol/twain.h"

// The Id by value: the structure is packed, so a reference to the field may be misaligned.
inline TW_UINT32 IdOf(const TW_IDENTITY& identity) { return identity.Id; }

inline std::string TwainText(const TW_STR32& field) {
  const void* end = std::memchr(field, 0, sizeof(TW_STR32));
  return std::string(field, end ? static_cast<const char*>(end) - field : sizeof(TW_STR32));
}

// Cut to 33 characters so the field always ends with a zero.
inline void SetTwainText(TW_STR32& field, const std::string& text) {
  std::memset(field, 0, sizeof(TW_STR32));
  std::memcpy(field, text.data(), std::min(text.size(), sizeof(TW_STR32) - 1));
}
