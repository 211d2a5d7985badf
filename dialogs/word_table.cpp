#include "dialogs/word_table.h"

#include "dialogs/locale_language.h"
#include "dialogs/word_table_data.h"

namespace {

constinit TWordTable gWordTable;
constinit int gSystemLanguageId = kLanguageIdEnglish;

// The start-up work: the locale's language, then the rows. A function-local static so that a
// lookup from another unit's start-up code still finds the table filled.
void EnsureStarted() {
  static const bool started = [] {
    gSystemLanguageId = LanguageIdFromLocaleName(MessagesLocaleName());
    InitWordTable();
    return true;
  }();
  (void)started;
}

// Runs the start-up work before main, so a later change of the environment has no effect.
[[maybe_unused]] const bool kStartedAtLoad = (EnsureStarted(), true);

bool ValidId(int id) { return id >= 0 && id < kWordCount; }
bool ValidLanguage(TMsgLanguage language) { return language < kWordLanguageCount; }

}  // namespace

const TWordTable& WordTable() {
  EnsureStarted();
  return gWordTable;
}

void SetWord(TMsgLanguage language, int id, std::string_view text) {
  if (!ValidLanguage(language) || !ValidId(id)) return;
  gWordTable[language][id] = text;
}

std::string GetWord(int id, TMsgLanguage language) {
  EnsureStarted();
  if (!ValidLanguage(language) || !ValidId(id)) return {};
  if (language == msSystem) return gWordTable[MsgLanguageForLanguageId(gSystemLanguageId)][id];
  const std::string& word = gWordTable[language][id];
  return word.empty() ? gWordTable[msEnglish][id] : word;
}

void InitWordTable() {
  static constexpr TMsgLanguage kFillOrder[] = {
      msEnglish, msItalian, msGerman,  msSpanish, msFrench, msPortuguese,
      msGreek,   msRussian, msDutch,   msSwedish, msPolish};
  for (TMsgLanguage language : kFillOrder) {
    const auto words = BuiltInWords(language);
    for (size_t id = 0; id < words.size(); ++id) SetWord(language, static_cast<int>(id), words[id]);
  }
}

int SystemLanguageId() {
  EnsureStarted();
  return gSystemLanguageId;
}

void SetSystemLanguageId(int languageId) {
  EnsureStarted();
  const int primary = languageId & 0x3FF;
  gSystemLanguageId = primary == 0 ? kLanguageIdEnglish : primary;
}

void InitWordTableLanguage(const char* localeName) {
  EnsureStarted();
  gSystemLanguageId =
      LanguageIdFromLocaleName(localeName != nullptr ? localeName : MessagesLocaleName());
}

TMsgLanguage MsgLanguageForLanguageId(int languageId) {
  switch (languageId) {
    case 0x07: return msGerman;
    case 0x08: return msGreek;
    case 0x0A: return msSpanish;
    case 0x0C: return msFrench;
    case 0x10: return msItalian;
    case 0x13: return msDutch;
    case 0x16: return msPortuguese;
    case 0x19: return msRussian;
    default: return msEnglish;  // Swedish and Polish too: their rows are not chosen by locale
  }
}
