/*
 * Parses the text forms of colours and lists. Colours may be written as #RRGGBB, as r,g,b, or as a
 * plain number. ParseColorText hands the r,g,b form to ParseListText, and ParseColourText narrows
 * the result to plain red, green and blue. ParseListText strips optional brackets, then splits on
 * commas; items in quotes are read by QuotedItem.
 */
#include "tools/param_text.h"

#include <cctype>
#include <charconv>
#include <cstdint>

namespace {

// The casts to unsigned char keep isspace defined for bytes above 127.
std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

bool ParseUnsigned(const std::string& t, int base, uint64_t& out) {
  const char* b = t.data();
  const char* e = b + t.size();
  const auto r = std::from_chars(b, e, out, base);
  // Empty text is rejected outright; from_chars refuses signs and leading spaces, and the end
  // check refuses trailing characters.
  return !t.empty() && r.ec == std::errc() && r.ptr == e;
}

// One quoted item from s[i] (the opening quote); i ends after the closing quote.
bool QuotedItem(const std::string& s, size_t& i, std::string& out) {
  for (++i; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') {
      ++i;
      return true;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash at the very end, or any escape other than \n, \t, \" and \\, fails the item;
    // running out of text before a closing quote fails too.
    if (++i >= s.size()) return false;
    switch (s[i]) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case '"':
      case '\\': out += s[i]; break;
      default: return false;
    }
  }
  return false;
}

}  // namespace

bool ParseColorText(const std::string& text, TColor& out) {
  const std::string t = Trim(text);
  uint64_t v = 0;
  // For example, #FF8000 parses to 0xFF8000, giving red 0xFF, green 0x80 and blue 0x00.
  if (t.size() == 7 && t[0] == '#') {
    if (!ParseUnsigned(t.substr(1), 16, v)) return false;
    out = RGBColor(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v));
    return true;
  }
  // Any comma selects the r,g,b form: exactly three decimal items, each 0 to 255, with brackets
  // allowed because ParseListText removes them.
  if (t.find(',') != std::string::npos) {
    std::vector<std::string> parts;
    if (!ParseListText(t, parts) || parts.size() != 3) return false;
    uint64_t c[3];
    for (int i = 0; i < 3; ++i)
      if (!ParseUnsigned(parts[i], 10, c[i]) || c[i] > 255) return false;
    out = RGBColor(static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2]));
    return true;
  }
  const bool hex = t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X');
  // Otherwise the text is a plain number, decimal or 0x-prefixed hex, stored as the TColor value
  // as it stands; anything above 32 bits fails.
  if (!ParseUnsigned(hex ? t.substr(2) : t, hex ? 16 : 10, v) || v > 0xFFFFFFFF) return false;
  out = static_cast<TColor>(v);
  return true;
}

bool ParseColourText(const std::string& text, TIERGB& out) {
  TColor c = 0;
  // Values above 0xFFFFFF, which carry a top byte, are refused here.
  if (!ParseColorText(text, c) || static_cast<uint32_t>(c) > 0xFFFFFF) return false;
  out = CreateRGB(GetRValue(c), GetGValue(c), GetBValue(c));
  return true;
}

bool ParseListText(const std::string& text, std::vector<std::string>& items) {
  items.clear();
  std::string s = Trim(text);
  if (!s.empty() && s.front() == '[') {
    if (s.size() < 2 || s.back() != ']') return false;  // an array that is never closed
    s = Trim(s.substr(1, s.size() - 2));
  }
  // Empty text or "[]" gives zero items and succeeds.
  if (s.empty()) return true;
  size_t i = 0;
  while (true) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    std::string item;
    if (i < s.size() && s[i] == '"') {
      if (!QuotedItem(s, i, item)) return false;
      while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
      if (i < s.size() && s[i] != ',') return false;  // text after a closing quote
    } else {
      // An unquoted item runs to the next comma and is trimmed; "a," yields "a" and then an empty
      // item, since the loop runs once more after the comma.
      const size_t comma = s.find(',', i);
      item = Trim(s.substr(i, comma == std::string::npos ? std::string::npos : comma - i));
      i = comma == std::string::npos ? s.size() : comma;
    }
    items.push_back(item);
    if (i >= s.size()) return true;
    ++i;  // the comma
  }
}
