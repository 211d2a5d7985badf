// The built-in rows: the English reference row, the words every translation must carry
// exactly, completeness, that rows are translations rather than copies of English, and that
// each row stays within the letters of its language's 8-bit code page.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "dialogs/word_table.h"
#include "tests/dialogs_words/word_test_util.h"

namespace {

struct LanguageInfo {
  TMsgLanguage language;
  const char* name;
};

const LanguageInfo kTranslated[] = {
    {msItalian, "Italian"}, {msGerman, "German"},   {msSpanish, "Spanish"},
    {msFrench, "French"},   {msPortuguese, "Portuguese"}, {msGreek, "Greek"},
    {msRussian, "Russian"}, {msDutch, "Dutch"},     {msSwedish, "Swedish"},
    {msPolish, "Polish"},
};

class WordRowsTest : public ::testing::Test {
 protected:
  // A test that runs after others must still see the built-in rows.
  void SetUp() override { InitWordTable(); }
  WordTableGuard guard_;
};

const char* const kEnglishRow[kWordCount] = {
    /*   0 */ "Preview", "Original", "Result", "OK",
    /*   4 */ "Cancel", "Lock preview", "Copy Result to Original", "Contrast",
    /*   8 */ "Brightness", "Hue", "Saturation", "Value",
    /*  12 */ "Base color", "New color", "Luminosity", "Red",
    /*  16 */ "Green", "Blue", "Filter values", "Presets",
    /*  20 */ "Divisor", "Load", "Save", "Equalization",
    /*  24 */ "Threshold", "Equalize", "Histogram", "Gray",
    /*  28 */ "Light", "Left", "Top", "Width",
    /*  32 */ "Height", "Color", "Original image quantity", "Lens",
    /*  36 */ "Refraction", "Parameters Preview", "Quality", "DCT method",
    /*  40 */ "Smoothing factor", "Gray scale", "Optimal Huffman", "Original size",
    /*  44 */ "Compressed size", "Advanced", "Progressive", "Compression",
    /*  48 */ "Image index", "Photometric", "Scanned document info", "Name",
    /*  52 */ "Description", "Page name", "Page number", "of",
    /*  56 */ "Horiz. Position (inch)", "Vert. Position (inch)", "Colors", "Transparent",
    /*  60 */ "Transparent color", "Interlaced", "Background", "Horiz. Position",
    /*  64 */ "Vert. Position", "Delay time", "Filter", "Wave",
    /*  68 */ "Amplitude", "Wave length", "Phase", "Reflective",
    /*  72 */ "User filter", "Morphing filters", "Window size", "Maximum",
    /*  76 */ "Minimum", "Opening", "Closing", "Rotate",
    /*  80 */ "Flip", "Horizontal", "Vertical", "Frequency domain image",
    /*  84 */ "Select the region to clean", "Clear", "Reset", "Animate",
    /*  88 */ "Load filter", "Save filter", "Bump map", "Print",
    /*  92 */ "Margins", "inches", "Right", "Bottom",
    /*  96 */ "Position", "Size", "Normal", "Fit to page",
    /* 100 */ "Stretch to page", "Specified size", "Gamma correction", "Value",
    /* 104 */ "Print Setup", "Left Margin", "Top Margin", "Right Margin",
    /* 108 */ "Bottom Margin", "Location/size", "Top Left", "Top Center",
    /* 112 */ "Top Right", "Center Left", "Center", "Center Right",
    /* 116 */ "Bottom Left", "Bottom Center", "Bottom Right", "Close",
    /* 120 */ "Apply", "Measure Units", "Units", "Rate",
};

TEST_F(WordRowsTest, EnglishRowIsTheReferenceRow) {
  for (int id = 0; id < kWordCount; ++id) {
    EXPECT_EQ(WordTable()[msEnglish][id], kEnglishRow[id]) << id;
    EXPECT_EQ(GetWord(id, msEnglish), kEnglishRow[id]) << id;
  }
}

struct TellingWord {
  int id;
  TMsgLanguage language;
  const char* text;
};

const TellingWord kTellingWords[] = {
    {0, msItalian, "Anteprima"},     {0, msGerman, "Vorschau"},
    {0, msSpanish, "Vista Previa"},  {0, msFrench, "Prévisualisation"},
    {0, msPortuguese, "Visualizar"}, {0, msGreek, "Προεπισκόπηση"},
    {0, msRussian, "Просмотр"},      {0, msDutch, "Voorbeeld"},
    {0, msSwedish, "Granska"},       {0, msPolish, "Podglad"},
    {4, msItalian, "Annulla"},       {4, msGerman, "Abbrechen"},
    {4, msSpanish, "Cancelar"},      {4, msFrench, "Annuler"},
    {4, msPortuguese, "Cancelar"},   {4, msGreek, "Άκυρο"},
    {4, msRussian, "Отмена"},        {4, msDutch, "Annuleren"},
    {4, msSwedish, "Avbryt"},        {4, msPolish, "Rezygnuj"},
    {58, msItalian, "Colori"},       {58, msGerman, "Farben"},
    {58, msSpanish, "Colores"},      {58, msFrench, "Couleurs"},
    {58, msPortuguese, "Cores"},     {58, msGreek, "Χρώματα"},
    {58, msRussian, "Цвета"},        {58, msDutch, "Kleuren"},
    {58, msSwedish, "Färger"},       {58, msPolish, "Kolory"},
    {99, msItalian, "Adatta alla pagina"},
    {99, msGerman, "Druckbereich auf Seite anpassen"},
    {99, msSpanish, "Ajustar a la página"},
    {99, msFrench, "Adapter à la page"},
    {99, msPortuguese, "Ajustar à página"},
    {99, msGreek, "Εφαρμόστε στήν σελίδα"},
    {99, msRussian, "Fit to page"},
    {99, msDutch, "Passend in pagina"},
    {99, msSwedish, "Exakt"},
    {99, msPolish, "Dopasuj do strony"},
};

TEST_F(WordRowsTest, TellingWordsAreExact) {
  for (const TellingWord& w : kTellingWords) {
    EXPECT_EQ(WordTable()[w.language][w.id], w.text) << w.language << "/" << w.id;
    EXPECT_EQ(GetWord(w.id, w.language), w.text) << w.language << "/" << w.id;
  }
}

// Words the rows keep in English on purpose.
TEST_F(WordRowsTest, KeptEnglishWordsAreWhereTheyBelong) {
  for (const LanguageInfo& l : kTranslated) {
    const bool keepsAnimate =
        l.language == msPortuguese || l.language == msGreek || l.language == msRussian;
    EXPECT_EQ(GetWord(87, l.language) == "Animate", keepsAnimate) << l.name;
    if (l.language == msItalian) {
      EXPECT_NE(WordTable()[l.language][123], "Rate");
      EXPECT_FALSE(WordTable()[l.language][123].empty());
    } else {
      EXPECT_EQ(GetWord(123, l.language), "Rate") << l.name;
    }
  }
}

TEST_F(WordRowsTest, EveryBuiltInRowIsCompleteButPolishRate) {
  for (int id = 0; id < kWordCount; ++id) {
    EXPECT_TRUE(WordTable()[msSystem][id].empty()) << id;
    EXPECT_FALSE(WordTable()[msEnglish][id].empty()) << id;
    for (const LanguageInfo& l : kTranslated) {
      const bool expectEmpty = l.language == msPolish && id == 123;
      EXPECT_EQ(WordTable()[l.language][id].empty(), expectEmpty) << l.name << " " << id;
    }
  }
}

// Each row differs from English except in the listed words: international words that the
// language writes the same way, and the words kept in English on purpose.
struct SameAsEnglish {
  TMsgLanguage language;
  std::set<int> ids;
};

constexpr size_t kMaxSameAsEnglish = 15;

const SameAsEnglish kSameAsEnglish[] = {
    // OK
    {msItalian, {3}},
    // Original, OK, Name, Transparent, Horiz./Vert. Position, Filter, Amplitude, Phase,
    // Maximum, Minimum, Horizontal, Position, Normal, Rate
    {msGerman, {1, 3, 51, 59, 63, 64, 66, 68, 70, 75, 76, 81, 96, 98, 123}},
    // Original, Divisor, Color, Horizontal, Vertical, Normal, Rate
    {msSpanish, {1, 20, 33, 81, 82, 98, 123}},
    // Original, OK, Saturation, Compression, Description, Transparent, Amplitude, Phase,
    // Maximum, Minimum, Horizontal, Vertical, Position, Normal, Rate
    {msFrench, {1, 3, 10, 47, 52, 59, 68, 70, 75, 76, 81, 82, 96, 98, 123}},
    // Original, OK, Divisor, Amplitude, Horizontal, Vertical, Animate, Normal, Rate
    {msPortuguese, {1, 3, 20, 68, 81, 82, 87, 98, 123}},
    // OK, Animate, Rate
    {msGreek, {3, 87, 123}},
    // OK, Animate, Fit to page, Rate
    {msRussian, {3, 87, 99, 123}},
    // OK, Contrast, Histogram, Lens, Filter, Amplitude, Maximum, Minimum, Opening, Rate
    {msDutch, {3, 7, 26, 35, 66, 68, 75, 76, 77, 123}},
    // Original, OK, Histogram, Filter, Maximum, Minimum, Normal, Rate
    {msSwedish, {1, 3, 26, 66, 75, 76, 98, 123}},
    // OK, Histogram, Minimum (and 123, which is empty)
    {msPolish, {3, 26, 76}},
};

TEST_F(WordRowsTest, RowsAreTranslationsNotCopies) {
  for (const SameAsEnglish& row : kSameAsEnglish) {
    EXPECT_LE(row.ids.size(), kMaxSameAsEnglish) << row.language;
    std::set<int> same;
    for (int id = 0; id < kWordCount; ++id)
      if (WordTable()[row.language][id] == WordTable()[msEnglish][id]) same.insert(id);
    EXPECT_EQ(same, row.ids) << "language " << row.language;
  }
}

// Decodes UTF-8; false on a malformed sequence.
bool DecodeUtf8(const std::string& text, std::vector<char32_t>& out) {
  out.clear();
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<uint8_t>(text[i]);
    int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2
              : (lead & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || i + extra >= text.size()) return false;
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto cont = static_cast<uint8_t>(text[i + k]);
      if ((cont & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cont & 0x3F);
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return true;
}

bool IsGreekCodePageLetter(char32_t c) { return c == 0x0386 || (c >= 0x0388 && c <= 0x03CE); }
bool IsRussianCodePageLetter(char32_t c) {
  return c == 0x0401 || c == 0x0451 || (c >= 0x0410 && c <= 0x044F);
}

// Greek in code page 1253, Russian in 1251, the rest in 1252, Polish with "ó" only: in UTF-8
// that is plain ASCII plus the letters of that script.
TEST_F(WordRowsTest, RowsStayWithinTheirCodePage) {
  std::vector<char32_t> chars;
  for (const LanguageInfo& l : kTranslated) {
    bool sawNonAscii = false;
    for (int id = 0; id < kWordCount; ++id) {
      const std::string& word = WordTable()[l.language][id];
      ASSERT_TRUE(DecodeUtf8(word, chars)) << l.name << " " << id;
      for (char32_t c : chars) {
        if (c >= 0x20 && c < 0x7F) continue;
        sawNonAscii = true;
        bool allowed = false;
        switch (l.language) {
          case msGreek: allowed = IsGreekCodePageLetter(c); break;
          case msRussian: allowed = IsRussianCodePageLetter(c); break;
          case msPolish: allowed = c == U'ó'; break;
          default: allowed = c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7; break;
        }
        EXPECT_TRUE(allowed) << l.name << " word " << id << " U+" << std::hex
                             << static_cast<uint32_t>(c);
      }
    }
    EXPECT_TRUE(sawNonAscii) << l.name;  // each of these languages needs some letter beyond ASCII
  }
  for (int id = 0; id < kWordCount; ++id) {
    for (char ch : WordTable()[msEnglish][id])
      EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << "English word " << id;
  }
}

TEST(Utf8DecodeTest, DecoderRejectsMalformedInput) {
  std::vector<char32_t> chars;
  EXPECT_TRUE(DecodeUtf8("Άκυρο", chars));
  EXPECT_EQ(chars.size(), 5u);
  EXPECT_EQ(chars[0], U'Ά');
  EXPECT_FALSE(DecodeUtf8(std::string("\xCE"), chars));
  EXPECT_FALSE(DecodeUtf8(std::string("\xCE\x41"), chars));
  EXPECT_FALSE(DecodeUtf8(std::string("\xFF"), chars));
}

}  // namespace
