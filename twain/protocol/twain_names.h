// Names of capabilities, data argument types and messages, for scripts and logs.
#pragma once
#include <optional>
#include <string>

#include "twain/protocol/twain.h"

// "ICAP_XRESOLUTION"; an unknown capability is named in hexadecimal ("0x8001").
std::string CapabilityName(TW_UINT16 cap);
// Accepts the name with or without its CAP_/ICAP_ prefix, any letter case, or a number.
std::optional<TW_UINT16> CapabilityByName(const std::string& name);

std::string DatName(TW_UINT16 dat);
std::optional<TW_UINT16> DatByName(const std::string& name);
std::string MsgName(TW_UINT16 msg);
std::optional<TW_UINT16> MsgByName(const std::string& name);
