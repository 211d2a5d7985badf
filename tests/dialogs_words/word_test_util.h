// Helpers shared by the word table tests: restoring the process-wide table, the start
// language and the locale environment after each test.
#pragma once
#include <cstdlib>
#include <optional>
#include <string>

#include "dialogs/word_table.h"

// Puts back every entry and the start language as they were when it was made.
class WordTableGuard {
 public:
  WordTableGuard() : table_(WordTable()), languageId_(SystemLanguageId()) {}
  ~WordTableGuard() {
    for (int language = 0; language < kWordLanguageCount; ++language)
      for (int id = 0; id < kWordCount; ++id)
        SetWord(static_cast<TMsgLanguage>(language), id, table_[language][id]);
    SetSystemLanguageId(languageId_);
  }

 private:
  TWordTable table_;
  int languageId_;
};

// Saves LC_ALL, LC_MESSAGES and LANG and restores them (set or unset) on destruction.
class LocaleEnvGuard {
 public:
  LocaleEnvGuard() {
    for (int i = 0; i < 3; ++i) {
      const char* value = std::getenv(kNames[i]);
      if (value != nullptr) saved_[i] = value;
    }
  }
  ~LocaleEnvGuard() {
    for (int i = 0; i < 3; ++i) Set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
  }
  // nullptr unsets the variable.
  static void Set(const char* name, const char* value) {
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }

 private:
  static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::optional<std::string> saved_[3];
};
