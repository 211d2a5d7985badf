/*
 * Translates capability, data-argument and message codes to and from their TWAIN names using three
 * fixed tables of code/name pairs built by a stringizing macro. Lookup by value falls back to a
 * hexadecimal string, so any code can be named. Lookup by name first accepts a decimal,
 * hexadecimal or octal number, then compares case-insensitively with each full name and with the
 * part after its first underscore. An unknown name yields no value.
 */
#include "twain/protocol/twain_names.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

struct TNamed {
  TW_UINT16 Value;
  const char* Name;
};

// Each entry pairs the constant's value with its own spelling as text, so a name and its value
// cannot drift apart.
#define ZX_NAME(x) {x, #x}
constexpr TNamed kCaps[] = {
    ZX_NAME(CAP_XFERCOUNT),       ZX_NAME(ICAP_COMPRESSION),    ZX_NAME(ICAP_PIXELTYPE),
    ZX_NAME(ICAP_UNITS),          ZX_NAME(ICAP_XFERMECH),       ZX_NAME(CAP_CAPTION),
    ZX_NAME(CAP_FEEDERENABLED),   ZX_NAME(CAP_FEEDERLOADED),    ZX_NAME(CAP_SUPPORTEDCAPS),
    ZX_NAME(CAP_AUTOFEED),        ZX_NAME(CAP_INDICATORS),      ZX_NAME(CAP_PAPERDETECTABLE),
    ZX_NAME(CAP_UICONTROLLABLE),  ZX_NAME(CAP_DUPLEX),          ZX_NAME(CAP_DUPLEXENABLED),
    ZX_NAME(ICAP_BRIGHTNESS),     ZX_NAME(ICAP_CONTRAST),       ZX_NAME(ICAP_GAMMA),
    ZX_NAME(ICAP_ORIENTATION),    ZX_NAME(ICAP_PHYSICALWIDTH),  ZX_NAME(ICAP_PHYSICALHEIGHT),
    ZX_NAME(ICAP_XRESOLUTION),    ZX_NAME(ICAP_YRESOLUTION),    ZX_NAME(ICAP_PIXELFLAVOR),
    ZX_NAME(ICAP_PLANARCHUNKY),   ZX_NAME(ICAP_SUPPORTEDSIZES), ZX_NAME(ICAP_THRESHOLD),
    ZX_NAME(ICAP_XSCALING),       ZX_NAME(ICAP_YSCALING),       ZX_NAME(ICAP_BITDEPTH),
    ZX_NAME(ICAP_UNDEFINEDIMAGESIZE),
};
constexpr TNamed kDats[] = {
    ZX_NAME(DAT_NULL),          ZX_NAME(DAT_CAPABILITY),   ZX_NAME(DAT_EVENT),
    ZX_NAME(DAT_IDENTITY),      ZX_NAME(DAT_PARENT),       ZX_NAME(DAT_PENDINGXFERS),
    ZX_NAME(DAT_SETUPMEMXFER),  ZX_NAME(DAT_SETUPFILEXFER), ZX_NAME(DAT_STATUS),
    ZX_NAME(DAT_USERINTERFACE), ZX_NAME(DAT_XFERGROUP),    ZX_NAME(DAT_IMAGEINFO),
    ZX_NAME(DAT_IMAGELAYOUT),   ZX_NAME(DAT_IMAGEMEMXFER), ZX_NAME(DAT_IMAGENATIVEXFER),
    ZX_NAME(DAT_IMAGEFILEXFER),
};
constexpr TNamed kMsgs[] = {
    ZX_NAME(MSG_NULL),       ZX_NAME(MSG_GET),          ZX_NAME(MSG_GETCURRENT), ZX_NAME(MSG_GETDEFAULT),
    ZX_NAME(MSG_GETFIRST),   ZX_NAME(MSG_GETNEXT),      ZX_NAME(MSG_SET),        ZX_NAME(MSG_RESET),
    ZX_NAME(MSG_QUERYSUPPORT), ZX_NAME(MSG_XFERREADY),  ZX_NAME(MSG_CLOSEDSREQ), ZX_NAME(MSG_CLOSEDSOK),
    ZX_NAME(MSG_OPENDSM),    ZX_NAME(MSG_CLOSEDSM),     ZX_NAME(MSG_OPENDS),     ZX_NAME(MSG_CLOSEDS),
    ZX_NAME(MSG_USERSELECT), ZX_NAME(MSG_DISABLEDS),    ZX_NAME(MSG_ENABLEDS),   ZX_NAME(MSG_PROCESSEVENT),
    ZX_NAME(MSG_ENDXFER),
};
#undef ZX_NAME

std::string Upper(const std::string& s) {
  std::string u = s;
  // The character goes through unsigned char first, because std::toupper is undefined for negative
  // values other than EOF.
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

template <size_t N>
std::string NameOf(const TNamed (&table)[N], TW_UINT16 value) {
  // A linear scan where the first entry with the value wins; the tables are short.
  for (const TNamed& n : table)
    if (n.Value == value) return n.Name;
  // The widest result, "0xffff", takes six characters plus the terminating zero, so eight bytes
  // always suffice.
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%04x", value);
  return buf;
}

std::optional<TW_UINT16> Number(const std::string& s) {
  // The first character must be a digit, so names, signs and leading spaces never reach strtoul.
  if (s.empty() || !std::isdigit(static_cast<unsigned char>(s[0]))) return std::nullopt;
  char* end = nullptr;
  // Base 0 lets strtoul read "0x8001" as 32769, and a leading zero as octal.
  const unsigned long v = std::strtoul(s.c_str(), &end, 0);
  // Trailing characters, as in "12abc", or values above 0xffff give no number.
  if (*end != 0 || v > 0xffff) return std::nullopt;
  return static_cast<TW_UINT16>(v);
}

// Matches the full name, or the name after its first underscore ("XRESOLUTION", "IMAGEINFO").
template <size_t N>
std::optional<TW_UINT16> ValueOf(const TNamed (&table)[N], const std::string& name) {
  // A number is tried before any name, so "1" means the value 1 even when some name could match
  // it.
  if (auto n = Number(name)) return n;
  const std::string u = Upper(name);
  for (const TNamed& n : table) {
    const std::string full = n.Name;
    // For "ICAP_XRESOLUTION" the suffix is "XRESOLUTION"; a name without an underscore gives npos
    // + 1 == 0, so the suffix is the full name.
    if (u == full || u == full.substr(full.find('_') + 1)) return n.Value;
  }
  return std::nullopt;
}

}  // namespace

std::string CapabilityName(TW_UINT16 cap) { return NameOf(kCaps, cap); }
std::optional<TW_UINT16> CapabilityByName(const std::string& name) { return ValueOf(kCaps, name); }
std::string DatName(TW_UINT16 dat) { return NameOf(kDats, dat); }
std::optional<TW_UINT16> DatByName(const std::string& name) { return ValueOf(kDats, name); }
std::string MsgName(TW_UINT16 msg) { return NameOf(kMsgs, msg); }
std::optional<TW_UINT16> MsgByName(const std::string& name) { return ValueOf(kMsgs, name); }
