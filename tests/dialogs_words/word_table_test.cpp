// Lookup, replacement and start-up behaviour of the process-wide word table. Every test
// leaves the table and the start language as it found them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dialogs/word_table.h"
#include "tests/dialogs_words/word_test_util.h"

namespace {

// Each test gets this fixture's guard, which copies every row of the table and the start language
// id when it is built and writes them all back when it is destroyed, so a test may change entries
// freely.
class WordLookupTest : public ::testing::Test {
 protected:
  WordTableGuard guard_;
};

TEST_F(WordLookupTest, GreekPreviewIsTheGreekWord) {
  EXPECT_EQ(GetWord(0, msGreek), "Προεπισκόπηση");
  EXPECT_NE(GetWord(0, msGreek), GetWord(0, msEnglish));
}

// The Polish row stores nothing at id 123, so lookup falls back to the English row's entry there,
// while id 122, which Polish does store, stays Polish.
TEST_F(WordLookupTest, PolishRateFallsBackToEnglish) {
  EXPECT_TRUE(WordTable()[msPolish][123].empty());
  EXPECT_EQ(GetWord(123, msPolish), "Rate");
  // Its neighbour is Polish.
  EXPECT_EQ(GetWord(122, msPolish), "Jednostki");
}

// The user row starts with every entry empty, so each lookup takes the English word; the non-empty
// check also shows the English row has no gaps to fall back into.
TEST_F(WordLookupTest, UntouchedUserRowGivesEnglishWordByWord) {
  for (int id = 0; id < kWordCount; ++id) {
    EXPECT_TRUE(WordTable()[msUser][id].empty()) << id;
    EXPECT_EQ(GetWord(id, msUser), WordTable()[msEnglish][id]) << id;
    EXPECT_FALSE(GetWord(id, msUser).empty()) << id;
  }
}

// Only the ids written to the user row give its own words; ids 1 and 86 were never set, so they
// come from English.
TEST_F(WordLookupTest, UserRowMixesOwnWordsWithEnglish) {
  SetWord(msUser, 0, "Anteprima utente");
  SetWord(msUser, 87, "Play");
  EXPECT_EQ(GetWord(0, msUser), "Anteprima utente");
  EXPECT_EQ(GetWord(87, msUser), "Play");
  EXPECT_EQ(GetWord(1, msUser), "Original");
  EXPECT_EQ(GetWord(86, msUser), "Reset");
}

// Clearing one entry of any row makes that word (and only that word) English.
TEST_F(WordLookupTest, EmptiedEntryFallsBackToEnglish) {
  struct Case {
    TMsgLanguage language;
    int id;
    const char* english;
  };
  // Each case names a row, an id where that row stores a word other than English, and the English
  // word expected once the entry is cleared.
  const Case cases[] = {
      {msItalian, 0, "Preview"},       {msGerman, 4, "Cancel"},
      {msSpanish, 58, "Colors"},       {msFrench, 99, "Fit to page"},
      {msPortuguese, 102, "Gamma correction"}, {msGreek, 4, "Cancel"},
      {msRussian, 0, "Preview"},       {msDutch, 105, "Left Margin"},
      {msSwedish, 99, "Fit to page"},  {msPolish, 122, "Units"},
      {msItalian, 123, "Rate"},
  };
  for (const Case& c : cases) {
    // A guard per case puts the cleared entry back before the next case, so Italian 0 and Italian
    // 123 are each tested against an intact row.
    WordTableGuard restore;
    const std::string before = GetWord(c.id, c.language);
    // If the stored word already equalled the English one, clearing it would prove nothing about
    // fallback.
    ASSERT_NE(before, c.english) << c.language << "/" << c.id;
    // The neighbour is id - 1, except for id 0, where -1 would be outside the table, so 1 is used;
    // for Polish 122 it is 121.
    const int neighbour = c.id == 0 ? 1 : c.id - 1;
    const std::string neighbourBefore = GetWord(neighbour, c.language);
    SetWord(c.language, c.id, "");
    EXPECT_EQ(GetWord(c.id, c.language), c.english) << c.language << "/" << c.id;
    EXPECT_EQ(GetWord(neighbour, c.language), neighbourBefore) << c.language << "/" << neighbour;
  }
}

// Fallback is a single step: with both the German and the English entry empty, German and user
// lookups return an empty string rather than any further default, and id 32 is untouched.
TEST_F(WordLookupTest, EmptyEnglishEntryLeavesNothingToFallBackTo) {
  SetWord(msEnglish, 31, "");
  SetWord(msGerman, 31, "");
  EXPECT_EQ(GetWord(31, msGerman), "");
  EXPECT_EQ(GetWord(31, msUser), "");
  EXPECT_EQ(GetWord(32, msUser), "Height");
}

TEST_F(WordLookupTest, SetWordReplacesOneEntry) {
  SetWord(msGerman, 0, "Vorab");
  EXPECT_EQ(GetWord(0, msGerman), "Vorab");
  EXPECT_EQ(WordTable()[msGerman][0], "Vorab");
  EXPECT_EQ(GetWord(0, msEnglish), "Preview");
  EXPECT_EQ(GetWord(4, msGerman), "Abbrechen");
}

// kWordLanguageCount is one past the last row; writes with an out-of-range id or row change
// nothing, and reads with them give an empty string in every row, msSystem included.
TEST_F(WordLookupTest, IdsOutsideTheTableAreIgnored) {
  SetWord(msUser, -1, "x");
  SetWord(msUser, kWordCount, "x");
  SetWord(static_cast<TMsgLanguage>(kWordLanguageCount), 0, "x");
  for (int id : {-1, kWordCount, 1000}) {
    EXPECT_EQ(GetWord(id, msEnglish), "") << id;
    EXPECT_EQ(GetWord(id, msUser), "") << id;
    EXPECT_EQ(GetWord(id, msSystem), "") << id;
  }
  EXPECT_EQ(GetWord(0, static_cast<TMsgLanguage>(kWordLanguageCount)), "");
  for (int id = 0; id < kWordCount; ++id) EXPECT_TRUE(WordTable()[msUser][id].empty()) << id;
}

TEST_F(WordLookupTest, InitWordTableRestoresBuiltInRowsAndKeepsUserRow) {
  SetWord(msGerman, 0, "Vorab");
  SetWord(msPolish, 123, "Tempo");
  SetWord(msEnglish, 4, "Abort");
  SetWord(msUser, 0, "Mine");
  // Rewrites the built-in rows from their built-in words, undoing the German and English edits,
  // but leaves the user row as it is.
  InitWordTable();
  EXPECT_EQ(GetWord(0, msGerman), "Vorschau");
  EXPECT_EQ(GetWord(4, msEnglish), "Cancel");
  EXPECT_EQ(GetWord(0, msUser), "Mine");
  // Filling writes only the words a row has, so Polish 123 keeps what was stored there.
  EXPECT_EQ(GetWord(123, msPolish), "Tempo");
  // The msSystem row itself is never filled; its lookups come from whichever row the start
  // language picked.
  for (int id = 0; id < kWordCount; ++id) EXPECT_TRUE(WordTable()[msSystem][id].empty()) << id;
}

// The locale rows that msSystem follows; Swedish and Polish have rows but are not chosen.
struct SystemCase {
  const char* locale;
  int languageId;
  TMsgLanguage row;
  const char* preview;  // word 0
};

// The locale string fed to InitWordTableLanguage, the language id it should yield, and the row
// msSystem should then mirror; C, POSIX and an empty string give 0x09, while sv, pl and ja keep
// their own ids but still use the English row.
const SystemCase kSystemCases[] = {
    {"de_DE.UTF-8", 0x07, msGerman, "Vorschau"},
    {"el_GR.UTF-8", 0x08, msGreek, "Προεπισκόπηση"},
    {"es_ES", 0x0A, msSpanish, "Vista Previa"},
    {"fr_FR.UTF-8", 0x0C, msFrench, "Prévisualisation"},
    {"it_IT@euro", 0x10, msItalian, "Anteprima"},
    {"nl_NL", 0x13, msDutch, "Voorbeeld"},
    {"pt_BR.utf8", 0x16, msPortuguese, "Visualizar"},
    {"ru_RU.UTF-8", 0x19, msRussian, "Просмотр"},
    {"sv_SE", 0x1D, msEnglish, "Preview"},
    {"pl_PL.UTF-8", 0x15, msEnglish, "Preview"},
    {"en_US.UTF-8", 0x09, msEnglish, "Preview"},
    {"ja_JP.UTF-8", 0x11, msEnglish, "Preview"},
    {"C", 0x09, msEnglish, "Preview"},
    {"POSIX", 0x09, msEnglish, "Preview"},
    {"", 0x09, msEnglish, "Preview"},
};

TEST_F(WordLookupTest, SystemFollowsTheStartLocale) {
  for (const SystemCase& c : kSystemCases) {
    InitWordTableLanguage(c.locale);
    EXPECT_EQ(SystemLanguageId(), c.languageId) << c.locale;
    EXPECT_EQ(GetWord(0, msSystem), c.preview) << c.locale;
    // Compares with the raw stored entry, not GetWord on that row, and stops at the first mismatch
    // so one wrong row does not print every word.
    for (int id = 0; id < kWordCount; ++id)
      ASSERT_EQ(GetWord(id, msSystem), WordTable()[c.row][id]) << c.locale << " word " << id;
  }
}

TEST_F(WordLookupTest, SwedishLocaleGivesEnglishWhileSwedishRowStaysSwedish) {
  InitWordTableLanguage("sv_SE.UTF-8");
  int differing = 0;
  for (int id = 0; id < kWordCount; ++id) {
    EXPECT_EQ(GetWord(id, msSystem), GetWord(id, msEnglish)) << id;
    if (GetWord(id, msSwedish) != GetWord(id, msEnglish)) ++differing;
  }
  // More than 100 differing words shows the Swedish row really is translated, so the English
  // answers from msSystem come from the row choice, not from an empty row.
  EXPECT_GT(differing, 100);
  EXPECT_EQ(GetWord(0, msSystem), "Preview");
  EXPECT_EQ(GetWord(0, msSwedish), "Granska");
  EXPECT_EQ(GetWord(99, msSystem), "Fit to page");
  EXPECT_EQ(GetWord(99, msSwedish), "Exakt");
}

TEST_F(WordLookupTest, GermanLocaleGivesVorschau) {
  InitWordTableLanguage("de_DE.UTF-8");
  EXPECT_EQ(GetWord(0, msSystem), "Vorschau");
  EXPECT_EQ(GetWord(99, msSystem), "Druckbereich auf Seite anpassen");
}

// msSystem returns the chosen row's entry as stored, without the English fallback.
TEST_F(WordLookupTest, SystemReturnsTheEntryAsStored) {
  InitWordTableLanguage("de_DE.UTF-8");
  // After this, msSystem gives the German entry as stored (empty), while msGerman falls back to
  // English.
  SetWord(msGerman, 5, "");
  EXPECT_EQ(GetWord(5, msSystem), "");
  EXPECT_EQ(GetWord(5, msGerman), "Lock preview");
  InitWordTableLanguage("pl_PL");
  EXPECT_EQ(GetWord(123, msSystem), "Rate");  // the English row, not Polish
}

TEST_F(WordLookupTest, SystemLanguageIdKeepsTheLowTenBits) {
  struct Case {
    int id;
    int expected;
    const char* preview;
  };
  // Only the low ten bits are kept: 0x0407 & 0x3FF = 0x07 and 0x0816 gives 0x16; 0 is recorded as
  // 0x09, and 0x041D becomes Swedish 0x1D, which shows English.
  const Case cases[] = {
      {0x07, 0x07, "Vorschau"},        {0x0407, 0x07, "Vorschau"},
      {0x0C07, 0x07, "Vorschau"},      {0x0419, 0x19, "Просмотр"},
      {0x0816, 0x16, "Visualizar"},    {0x041D, 0x1D, "Preview"},
      {0, 0x09, "Preview"},            {0x0409, 0x09, "Preview"},
  };
  for (const Case& c : cases) {
    SetSystemLanguageId(c.id);
    EXPECT_EQ(SystemLanguageId(), c.expected) << std::hex << c.id;
    EXPECT_EQ(GetWord(0, msSystem), c.preview) << std::hex << c.id;
  }
}

TEST_F(WordLookupTest, LaterLocaleChangeDoesNotMoveSystem) {
  LocaleEnvGuard env;
  const int startId = SystemLanguageId();
  const std::string startWord = GetWord(0, msSystem);
  // The other locale is picked so that it always differs from the start language: German when the
  // start is Russian, Russian otherwise.
  const char* other = startId == 0x19 ? "de_DE.UTF-8" : "ru_RU.UTF-8";
  LocaleEnvGuard::Set("LC_ALL", other);
  LocaleEnvGuard::Set("LANG", other);
  // Changing the environment alone leaves the language read at start in place.
  EXPECT_EQ(SystemLanguageId(), startId);
  EXPECT_EQ(GetWord(0, msSystem), startWord);
  // Only an explicit re-read follows the environment.
  InitWordTableLanguage(nullptr);
  EXPECT_EQ(GetWord(0, msSystem), startId == 0x19 ? "Vorschau" : "Просмотр");
}

TEST_F(WordLookupTest, ExplicitReReadFollowsEnvironmentPrecedence) {
  LocaleEnvGuard env;
  // An empty LC_ALL counts as unset, so LC_MESSAGES (Greek) wins over LANG (German), giving 0x08
  // and the Greek word for Cancel.
  LocaleEnvGuard::Set("LC_ALL", "");
  LocaleEnvGuard::Set("LC_MESSAGES", "el_GR.UTF-8");
  LocaleEnvGuard::Set("LANG", "de_DE.UTF-8");
  InitWordTableLanguage(nullptr);
  EXPECT_EQ(SystemLanguageId(), 0x08);
  EXPECT_EQ(GetWord(4, msSystem), "Άκυρο");
}

// The start read happens before main: a fresh process started with a given environment.
struct StartCase {
  const char* lcAll;
  const char* lcMessages;
  const char* lang;
  int languageId;
  const char* preview;
};

// A nullptr field leaves that variable unset; LC_ALL sv_SE beats the French settings, an empty
// LC_ALL passes to LC_MESSAGES, C in LC_ALL gives 0x09 despite Italian elsewhere, and nothing set
// gives 0x09.
const StartCase kStartCases[] = {
    {"de_DE.UTF-8", nullptr, nullptr, 0x07, "Vorschau"},
    {nullptr, nullptr, "ru_RU.UTF-8", 0x19, "Просмотр"},
    {"sv_SE.UTF-8", "fr_FR", "fr_FR", 0x1D, "Preview"},
    {"", "el_GR.UTF-8", "de_DE", 0x08, "Προεπισκόπηση"},
    {"C", "it_IT", "it_IT", 0x09, "Preview"},
    {nullptr, nullptr, nullptr, 0x09, "Preview"},
};

TEST(WordTableStartTest, FreshProcessReadsTheLocaleOnceAtStart) {
  // The threadsafe style runs the child by re-executing the test binary rather than forking, so
  // its start-up read sees the environment set below instead of inheriting the parent's table.
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // re-executes the program: a real start
  for (const StartCase& c : kStartCases) {
    LocaleEnvGuard env;
    LocaleEnvGuard::Set("LC_ALL", c.lcAll);
    LocaleEnvGuard::Set("LC_MESSAGES", c.lcMessages);
    LocaleEnvGuard::Set("LANG", c.lang);
    // The child exits 0 only if the start language, msSystem word 0 and the built-in German and
    // Polish entries all match; the message names the three variables, with "-" for unset.
    EXPECT_EXIT(
        {
          const bool ok = SystemLanguageId() == c.languageId && GetWord(0, msSystem) == c.preview &&
                          GetWord(0, msGerman) == "Vorschau" && GetWord(123, msPolish) == "Rate";
          std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

}  // namespace
