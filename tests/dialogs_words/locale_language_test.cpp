// From the environment to the row msSystem reads: locale names to primary language ids,
// the order in which the locale variables count, and ids to rows.
#include <gtest/gtest.h>

#include "dialogs/locale_language.h"
#include "dialogs/word_table.h"
#include "tests/dialogs_words/word_test_util.h"

namespace {

// A locale name and the primary language id expected from LanguageIdFromLocaleName.
struct NameCase {
  const char* name;
  int id;
};

// The parser accepts territory, codeset and modifier suffixes, a hyphen as separator and an
// upper-case language part, as in "DE_de". Three-letter codes such as hsb and fil get their own
// ids. Every name without a recognised language falls back to 0x09.
const NameCase kNameCases[] = {
    // The languages with a row of their own, with territories, codesets and modifiers.
    {"de_DE.UTF-8", 0x07}, {"de_DE.UTF-8@euro", 0x07}, {"de_AT", 0x07}, {"de", 0x07},
    {"de.UTF-8", 0x07},    {"de@euro", 0x07},          {"DE_de", 0x07}, {"de-DE", 0x07},
    {"el_GR", 0x08},       {"el_GR.UTF-8", 0x08},      {"el_CY.ISO-8859-7", 0x08},
    {"es_ES", 0x0A},       {"es_MX.utf8", 0x0A},       {"fr_FR.UTF-8", 0x0C},
    {"fr_CA", 0x0C},       {"it_IT@euro", 0x10},       {"it_CH.UTF-8", 0x10},
    {"nl_NL", 0x13},       {"nl_BE.UTF-8@euro", 0x13}, {"pt_BR.utf8", 0x16},
    {"pt_PT", 0x16},       {"ru_RU.KOI8-R", 0x19},     {"ru_UA", 0x19},
    {"sv_SE", 0x1D},       {"sv_FI.UTF-8", 0x1D},      {"pl_PL.ISO-8859-2", 0x15},
    {"en_US.UTF-8", 0x09}, {"en_GB", 0x09},
    // Other languages keep their own ids (they read English through msSystem).
    {"ja_JP.eucJP", 0x11}, {"zh_CN.GB18030", 0x04},    {"nb_NO", 0x14}, {"nn_NO", 0x14},
    {"sr_RS@latin", 0x1A}, {"fi_FI", 0x0B},            {"uk_UA.UTF-8", 0x22},
    {"hsb_DE", 0x2E},      {"fil_PH", 0x64},
    // No language: the C locale, empty names, unknown or malformed codes.
    {"C", 0x09},           {"C.UTF-8", 0x09},          {"POSIX", 0x09}, {"", 0x09},
    {"xx_YY", 0x09},       {"d", 0x09},                {"german", 0x09}, {"d1_DE", 0x09},
    {"_DE", 0x09},         {".UTF-8", 0x09},
};

// The name is printed in quotes so that an empty name stays visible in a failure message.
TEST(LocaleLanguageTest, NamesMapToPrimaryLanguageIds) {
  for (const NameCase& c : kNameCases)
    EXPECT_EQ(LanguageIdFromLocaleName(c.name), c.id) << '"' << c.name << '"';
}

struct RowCase {
  int id;
  TMsgLanguage row;
};

// Only eight ids choose a row of their own. 0x1D and 0x15 give msEnglish even though the word
// table has Swedish and Polish rows, and so do 0, 0x3FF and any other id.
TEST(LocaleLanguageTest, PrimaryLanguagesChooseRows) {
  const RowCase cases[] = {
      {0x07, msGerman},  {0x08, msGreek},   {0x0A, msSpanish}, {0x0C, msFrench},
      {0x10, msItalian}, {0x13, msDutch},   {0x16, msPortuguese}, {0x19, msRussian},
      {0x09, msEnglish}, {0x1D, msEnglish}, {0x15, msEnglish}, {0x11, msEnglish},
      {0x00, msEnglish}, {0x3FF, msEnglish},
  };
  for (const RowCase& c : cases)
    EXPECT_EQ(MsgLanguageForLanguageId(c.id), c.row) << std::hex << c.id;
}

// A null field leaves that variable unset; an empty string sets it to empty.
struct EnvCase {
  const char* lcAll;  // nullptr: unset
  const char* lcMessages;
  const char* lang;
  const char* expected;
};

// LC_ALL wins over LC_MESSAGES, which wins over LANG, and an empty value counts as unset. "C" in
// LC_ALL still wins although it names no language. With nothing set, the result is the empty
// string.
TEST(LocaleLanguageTest, FirstNonEmptyOfLcAllLcMessagesLang) {
  const EnvCase cases[] = {
      {"de_DE.UTF-8", "fr_FR.UTF-8", "it_IT.UTF-8", "de_DE.UTF-8"},
      {nullptr, "fr_FR.UTF-8", "it_IT.UTF-8", "fr_FR.UTF-8"},
      {"", "fr_FR.UTF-8", "it_IT.UTF-8", "fr_FR.UTF-8"},
      {nullptr, nullptr, "it_IT.UTF-8", "it_IT.UTF-8"},
      {"", "", "it_IT.UTF-8", "it_IT.UTF-8"},
      {"C", "fr_FR.UTF-8", "it_IT.UTF-8", "C"},
      {"sv_SE", nullptr, "ru_RU", "sv_SE"},
      {nullptr, nullptr, nullptr, ""},
      {"", "", "", ""},
  };
  for (const EnvCase& c : cases) {
    // The guard lives for one iteration, so each case's variables are undone before the next case
    // sets its own.
    LocaleEnvGuard env;
    LocaleEnvGuard::Set("LC_ALL", c.lcAll);
    LocaleEnvGuard::Set("LC_MESSAGES", c.lcMessages);
    LocaleEnvGuard::Set("LANG", c.lang);
    EXPECT_EQ(MessagesLocaleName(), c.expected)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

// Checks that the guard restores the environment, which the other tests here rely on to keep their
// settings from leaking.
TEST(LocaleLanguageTest, EnvironmentGuardRestores) {
  const std::string before = MessagesLocaleName();
  {
    LocaleEnvGuard env;
    LocaleEnvGuard::Set("LC_ALL", "pl_PL");
    EXPECT_EQ(MessagesLocaleName(), "pl_PL");
  }
  EXPECT_EQ(MessagesLocaleName(), before);
}

}  // namespace
