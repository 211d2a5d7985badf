// The process-wide table of dialog words: one row per TMsgLanguage, 124 words each, UTF-8.
// Filled once at program start (InitWordTable) together with the start locale's language;
// written only at start-up, so it is not locked.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "io/msg_language.h"

constexpr int kWordCount = 124;        // word ids 0 to 123
constexpr int kWordLanguageCount = 13;  // msSystem to msUser

using TWordRow = std::array<std::string, kWordCount>;
using TWordTable = std::array<TWordRow, kWordLanguageCount>;

// The table as stored (the msSystem row stays empty).
const TWordTable& WordTable();

// Stores text at that row and id; ids outside 0..123 are ignored.
void SetWord(TMsgLanguage language, int id, std::string_view text);

// The word in that language, or the English one where that entry is empty. msSystem reads
// the row MsgLanguageForLanguageId gives for the start language and returns the entry as
// stored, without the English fallback. Ids outside 0..123 give an empty text.
std::string GetWord(int id, TMsgLanguage language);

// Fills rows msEnglish to msPolish with the built-in words, English first; msUser is left
// as it is. Runs by itself at program start; calling it again restores the built-in words.
void InitWordTable();

// The primary language id of the start locale that msSystem follows (0x09 English, 0x07
// German, ...). Read once at start from the environment.
int SystemLanguageId();

// Replaces the start language: a primary language id, or a full language identifier of
// which only the low 10 bits count; 0 counts as English.
void SetSystemLanguageId(int languageId);

// Sets the start language from a POSIX locale name ("de_DE.UTF-8"); nullptr reads the
// environment again as at start.
void InitWordTableLanguage(const char* localeName);

// The row msSystem reads for a primary language id: German, Greek, Spanish, French, Italian,
// Dutch, Portuguese and Russian have theirs; every other language, Swedish and Polish
// included, reads English.
TMsgLanguage MsgLanguageForLanguageId(int languageId);
