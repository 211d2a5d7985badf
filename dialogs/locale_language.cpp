/*
 * Maps a POSIX locale name to a primary language id by looking up its language part in a table
 * sorted by code, falling back to kLanguageIdEnglish for anything unknown or malformed.
 * MessagesLocaleName supplies that name from the environment.
 */
#include "dialogs/locale_language.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {

struct LanguageCode {
  const char* code;  // ISO 639 code as used in POSIX locale names
  int id;            // primary language id
};

// Sorted by code for the binary search. Old codes ("iw", "in") still appear in some locales.
constexpr LanguageCode kLanguageCodes[] = {
    {"af", 0x36}, {"am", 0x5E}, {"ar", 0x01}, {"as", 0x4D}, {"az", 0x2C}, {"be", 0x23},
    {"bg", 0x02}, {"bn", 0x45}, {"bo", 0x51}, {"bs", 0x1A}, {"ca", 0x03}, {"cs", 0x05},
    {"cy", 0x52}, {"da", 0x06}, {"de", 0x07}, {"dsb", 0x2E}, {"dv", 0x65}, {"el", 0x08},
    {"en", 0x09}, {"es", 0x0A}, {"et", 0x25}, {"eu", 0x2D}, {"fa", 0x29}, {"fi", 0x0B},
    {"fil", 0x64}, {"fo", 0x38}, {"fr", 0x0C}, {"fy", 0x62}, {"ga", 0x3C}, {"gl", 0x56},
    {"gu", 0x47}, {"ha", 0x68}, {"he", 0x0D}, {"hi", 0x39}, {"hr", 0x1A}, {"hsb", 0x2E},
    {"hu", 0x0E}, {"hy", 0x2B}, {"id", 0x21}, {"in", 0x21}, {"is", 0x0F}, {"it", 0x10},
    {"iw", 0x0D}, {"ja", 0x11}, {"ka", 0x37}, {"kk", 0x3F}, {"km", 0x53}, {"kn", 0x4B},
    {"ko", 0x12}, {"kok", 0x57}, {"ky", 0x40}, {"lo", 0x54}, {"lt", 0x27}, {"lv", 0x26},
    {"mk", 0x2F}, {"ml", 0x4C}, {"mn", 0x50}, {"mr", 0x4E}, {"ms", 0x3E}, {"mt", 0x3A},
    {"nb", 0x14}, {"ne", 0x61}, {"nl", 0x13}, {"nn", 0x14}, {"no", 0x14}, {"or", 0x48},
    {"pa", 0x46}, {"pl", 0x15}, {"ps", 0x63}, {"pt", 0x16}, {"rm", 0x17}, {"ro", 0x18},
    {"ru", 0x19}, {"sa", 0x4F}, {"se", 0x3B}, {"si", 0x5B}, {"sk", 0x1B}, {"sl", 0x24},
    {"sq", 0x1C}, {"sr", 0x1A}, {"sv", 0x1D}, {"sw", 0x41}, {"syr", 0x5A}, {"ta", 0x49},
    {"te", 0x4A}, {"tg", 0x28}, {"th", 0x1E}, {"tk", 0x42}, {"tn", 0x32}, {"tr", 0x1F},
    {"tt", 0x44}, {"uk", 0x22}, {"ur", 0x20}, {"uz", 0x43}, {"vi", 0x2A}, {"xh", 0x34},
    {"yo", 0x6A}, {"zh", 0x04}, {"zu", 0x35},
};

// Checked at compile time: each code must be strictly greater than the one before it, so an
// unsorted or repeated entry stops the build.
constexpr bool CodesSorted() {
  for (size_t i = 1; i < std::size(kLanguageCodes); ++i)
    if (std::string_view(kLanguageCodes[i - 1].code) >= std::string_view(kLanguageCodes[i].code))
      return false;
  return true;
}
static_assert(CodesSorted(), "language codes must stay sorted and unique");

}  // namespace

int LanguageIdFromLocaleName(std::string_view localeName) {
  // The language is what precedes the territory, the codeset and the modifier ("-" also
  // ends it, for tag-style names such as "de-DE").
  const size_t end = localeName.find_first_of("_.@-");
  const std::string_view language = localeName.substr(0, end);
  // Example: "de_DE.UTF-8" ends at the underscore, leaving "de"; a name with no separator is all
  // language, so "POSIX" is too long here.
  if (language.size() < 2 || language.size() > 3) return kLanguageIdEnglish;  // "C", "POSIX", ""
  std::string code;
  for (char c : language) {
    // Upper case is folded, so "EN" finds "en"; any other character, such as a digit, rejects the
    // name.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c < 'a' || c > 'z') return kLanguageIdEnglish;
    code += c;
  }
  // lower_bound relies on the sorted order checked above; the comparator compares text, not
  // pointers, because one side is a std::string.
  const auto* it = std::lower_bound(
      std::begin(kLanguageCodes), std::end(kLanguageCodes), code,
      [](const LanguageCode& entry, const std::string& key) { return entry.code < key; });
  if (it == std::end(kLanguageCodes) || it->code != code) return kLanguageIdEnglish;
  return it->id;
}

std::string MessagesLocaleName() {
  // Variables are tried in POSIX precedence, LC_ALL over LC_MESSAGES over LANG, and one set to the
  // empty string counts as unset.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  // With none of them set, the empty name maps to kLanguageIdEnglish.
  return {};
}
