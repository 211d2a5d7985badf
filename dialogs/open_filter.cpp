/*
 * Builds the dialogs' filter texts from the format registry and reads them back. BuildOpenFilter
 * and BuildSaveFilter walk the registry through AppendFormatPairs, which turns each entry's
 * ';'-separated extension list into "*.ext" patterns and gathers them into one combined list.
 * FilterPairs splits any filter text on '|' into description and pattern pairs, and FilterPattern
 * and DefaultExtFromPattern read single pairs from that for the open dialog.
 */
#include "dialogs/open_filter.h"

#include <cctype>

#include "io/format_registry.h"

namespace {

// Empty parts are kept: "a;;b" gives "a", "", "b", and an empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(sep, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// "BMP;DIB" gives "*.bmp;*.dib"; empty parts are skipped, so "tif;" gives "*.tif".
std::string Patterns(const std::string& extensionList) {
  std::string out;
  for (const std::string& ext : Split(extensionList, ';')) {
    if (ext.empty()) continue;
    if (!out.empty()) out += ';';
    out += "*.";
    for (char c : ext) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Empty patterns are skipped, so the combined list never gets ";;" or a leading ';'.
void AppendPattern(std::string& all, const std::string& patterns) {
  if (patterns.empty()) return;
  if (!all.empty()) all += ';';
  all += patterns;
}

}  // namespace

namespace {

// Appends one "|Name (EXTS)|patterns" pair per registry entry that can be read (or written),
// in registry order, and the patterns to all.
void AppendFormatPairs(bool writers, std::string& all, std::string& pairs) {
  for (int i = 0; i < FormatCount(); ++i) {
    const TIEFormatEntry* e = FormatEntryAt(i);
    if (e == nullptr || (writers ? e->Writer == nullptr : e->Reader == nullptr)) continue;
    const std::string patterns = Patterns(e->ExtensionList);
    AppendPattern(all, patterns);
    pairs += "|" + e->DisplayName + " (" + Upper(e->ExtensionList) + ")|" + patterns;
  }
}

}  // namespace

std::string BuildOpenFilter(bool withAvi, const std::string& extraFilter) {
  // The "all" pattern separates the formats' groups itself, so an unreadable last registry
  // entry cannot leave an empty pattern behind.
  std::string all, pairs;
  AppendFormatPairs(false, all, pairs);
  if (withAvi) {
    AppendPattern(all, "*.avi");
    pairs += "|Video for Windows (AVI)|*.avi";
  }
  const std::string extra = Trim(extraFilter);
  if (!extra.empty()) {
    pairs += "|" + extra;
    // The extra pairs go in as given, but their patterns are trimmed before joining the combined
    // list.
    for (const auto& [description, pattern] : FilterPairs(extra)) AppendPattern(all, Trim(pattern));
  }
  // pairs starts with '|', e.g. "All graphics|*.bmp;*.dib|Bitmap (BMP;DIB)|*.bmp;*.dib".
  return "All graphics|" + all + pairs;
}

std::string BuildSaveFilter() {
  std::string all, pairs;
  AppendFormatPairs(true, all, pairs);
  // substr(1) drops the first pair's leading '|'; with no writer the text is empty.
  return pairs.empty() ? std::string() : pairs.substr(1);
}

std::vector<std::pair<std::string, std::string>> FilterPairs(const std::string& filter) {
  std::vector<std::pair<std::string, std::string>> out;
  if (filter.empty()) return out;
  const std::vector<std::string> parts = Split(filter, '|');
  // "A|*.a|B" gives (A, *.a) and (B, "").
  for (size_t i = 0; i < parts.size(); i += 2)
    out.emplace_back(parts[i], i + 1 < parts.size() ? parts[i + 1] : std::string());
  return out;
}

std::string FilterPattern(const std::string& filter, int index) {
  const auto pairs = FilterPairs(filter);
  // Index 0, negatives and indices past the last pair give an empty pattern.
  if (index < 1 || index > static_cast<int>(pairs.size())) return {};
  return pairs[static_cast<size_t>(index - 1)].second;
}

std::string DefaultExtFromPattern(const std::string& pattern) {
  if (pattern.empty()) return {};
  const std::string rest = pattern.substr(1);
  return rest.substr(0, rest.find(';'));
}
