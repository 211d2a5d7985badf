// The dialogs' arithmetic: reading typed numbers under point and comma locales, the shortest
// form they are written back in, up-down steps, unit conversion, and the settings the
// position buttons and the size-mode list stand for.
#include <gtest/gtest.h>

#include <QLocale>

#include "print/print_numbers.h"

namespace {

// Runs the test body under another default locale and restores the previous one.
struct LocaleScope {
  // saved is initialised from the current default before the body replaces it, so the destructor
  // can restore it.
  explicit LocaleScope(const QLocale& l) : saved(QLocale()) { QLocale::setDefault(l); }
  ~LocaleScope() { QLocale::setDefault(saved); }
  QLocale saved;
};

}  // namespace

// A comma is taken as the decimal point even under C, so "1,000" is 1.0, not a thousand. Malformed
// text ("1.5.2", "1,5,5"), empty text and "inf" give the default. Surrounding blanks are ignored
// and an exponent is accepted.
TEST(PrintNumbers, ParseUnderAPointLocale) {
  LocaleScope scope(QLocale::c());
  struct Case {
    const char* text;
    double def, want;
  } cases[] = {
      {"1.5", 0, 1.5},   {"1,5", 0, 1.5},    {" 2.25 ", 0, 2.25}, {"abc", 0, 0},     {"abc", 1, 1},
      {"", 1, 1},        {"-0.5", 0, -0.5},  {"1,000", 0, 1.0},  {"1.5.2", 0, 0},   {"1e-2", 0, 0.01},
      {"inf", 1, 1},     {"nan", 0, 0},      {"1,5,5", 7, 7},
  };
  // EXPECT_DOUBLE_EQ compares within four units in the last place, so 1e-2 matches 0.01.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ParseNumber(c.text, c.def), c.want) << c.text;
}

TEST(PrintNumbers, ParseAndFormatUnderACommaLocale) {
  // The German locale uses a comma as its decimal separator.
  LocaleScope scope(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_DOUBLE_EQ(ParseNumber("1,5", 0), 1.5);
  EXPECT_DOUBLE_EQ(ParseNumber("1.5", 0), 1.5);  // the point retried as a comma
  EXPECT_DOUBLE_EQ(ParseNumber("x", 1), 1);
  // FormatNumber writes the separator of the current default locale.
  EXPECT_EQ(FormatNumber(2.54), "2,54");
  EXPECT_EQ(StepNumberText("1", btNext, 0.1), "1,1");
}

TEST(PrintNumbers, ShortestGeneralForm) {
  LocaleScope scope(QLocale::c());
  struct Case {
    double v;
    const char* want;
  } cases[] = {{1, "1"},         {1.01, "1.01"},  {2.54, "2.54"},      {15.24, "15.24"}, {0, "0"},
               {-0.0, "0"},      {0.1 + 0.2, "0.3"}, {1e-5, "1E-5"},    {1.5e20, "1.5E20"}, {123456789012.5, "123456789012.5"}};
  for (const Case& c : cases) EXPECT_EQ(FormatNumber(c.v), c.want) << c.v;
}

TEST(PrintNumbers, UpDownStepsStopAtZero) {
  LocaleScope scope(QLocale::c());
  EXPECT_EQ(StepNumberText("1", btNext, 0.01), "1.01");
  EXPECT_EQ(StepNumberText("0.005", btPrev, 0.01), "0");
  EXPECT_EQ(StepNumberText("1", btNext, 0.1), "1.1");
  EXPECT_EQ(StepNumberText("1", btPrev, 0.1), "0.9");
  EXPECT_EQ(StepNumberText("junk", btNext, 0.01), "0.01");
  EXPECT_EQ(StepNumberText("-3", btNext, 0.01), "0");
}

TEST(PrintNumbers, UnitsConvertBackAndForth) {
  LocaleScope scope(QLocale::c());
  EXPECT_DOUBLE_EQ(UnitFactor(ieduInches), 1);
  EXPECT_DOUBLE_EQ(UnitFactor(ieduSelectableDefInches), 1);
  EXPECT_DOUBLE_EQ(UnitFactor(ieduCm), 2.54);
  EXPECT_DOUBLE_EQ(UnitFactor(ieduSelectableDefCm), 2.54);
  EXPECT_EQ(ConvertLengthText("1", ieduSelectableDefInches, ieduSelectableDefCm), "2.54");
  EXPECT_EQ(ConvertLengthText("6", ieduSelectableDefInches, ieduSelectableDefCm), "15.24");
  EXPECT_EQ(ConvertLengthText("15.24", ieduSelectableDefCm, ieduSelectableDefInches), "6");
  EXPECT_EQ(ConvertLengthText("2.54", ieduCm, ieduInches), "1");
  // Equal factors return the text unchanged rather than reformatted.
  EXPECT_EQ(ConvertLengthText("1.5", ieduInches, ieduSelectableDefInches), "1.5");  // same unit: as typed
  // Unreadable text converts as 0.
  EXPECT_EQ(ConvertLengthText("x", ieduInches, ieduCm), "0");
}

// Button k stands for row k / 3 (top, centre, bottom) and column k % 3 (left, centre, right); for
// example, button 5 gives pvCenter and phRight.
TEST(PrintNumbers, PositionButtonsAndSizeModes) {
  struct Case {
    int down;
    TPrintVertPos v;
    TPrintHorzPos h;
  } cases[] = {{0, pvTop, phLeft},    {1, pvTop, phCenter},    {2, pvTop, phRight},
               {3, pvCenter, phLeft}, {4, pvCenter, phCenter}, {5, pvCenter, phRight},
               {6, pvBottom, phLeft}, {7, pvBottom, phCenter}, {8, pvBottom, phRight}};
  for (const Case& c : cases) {
    TPositionButtons b;
    for (bool& d : b.Down) d = false;
    b.Down[c.down] = true;
    EXPECT_EQ(VerticalPosition(b), c.v) << c.down;
    EXPECT_EQ(HorizontalPosition(b), c.h) << c.down;
  }
  // With no button down, both axes fall back to centre.
  TPositionButtons none;
  for (bool& d : none.Down) d = false;
  EXPECT_EQ(VerticalPosition(none), pvCenter);
  EXPECT_EQ(HorizontalPosition(none), phCenter);
  // Bottom wins over top, right over left.
  TPositionButtons both = none;
  both.Down[0] = both.Down[8] = true;
  EXPECT_EQ(VerticalPosition(both), pvBottom);
  EXPECT_EQ(HorizontalPosition(both), phRight);

  // The list order is normal, fit, stretch, specified. Any index outside 0..3 falls back to fit to
  // page.
  const TPrintSizeMode modes[] = {psmNormal, psmFitToPage, psmStretchToPage, psmSpecifiedSize};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(SizeModeFromIndex(i), modes[i]);
  EXPECT_EQ(SizeModeFromIndex(-1), psmFitToPage);
  EXPECT_EQ(SizeModeFromIndex(4), psmFitToPage);
}

TEST(PrintNumbers, SettingsFromControlsUseTheUnitAndTheDefaults) {
  LocaleScope scope(QLocale::c());
  // Left, top, right, bottom, width, height, gamma; centre; specified size.
  const TPrintControlValues v{"2.54", "5.08", "bad", "0", "", "10.16", "2,5", TPositionButtons{}, 3};
  // Lengths are divided by the unit factor to give inches: 2.54 / 2.54 = 1, 5.08 / 2.54 = 2, 10.16
  // / 2.54 = 4.
  const TPrintLayoutSettings cm = SettingsFromControls(v, ieduCm);
  EXPECT_DOUBLE_EQ(cm.MarginLeft, 1);
  EXPECT_DOUBLE_EQ(cm.MarginTop, 2);
  EXPECT_DOUBLE_EQ(cm.MarginRight, 0);
  EXPECT_DOUBLE_EQ(cm.MarginBottom, 0);
  EXPECT_DOUBLE_EQ(cm.SpecWidth, 1 / 2.54);  // the default 1 is in the dialog's unit too
  EXPECT_DOUBLE_EQ(cm.SpecHeight, 4);
  EXPECT_DOUBLE_EQ(cm.GammaCorrection, 2.5);  // gamma has no unit
  EXPECT_EQ(cm.Size, psmSpecifiedSize);
  // With inches as the unit the factor is 1, so lengths pass through unchanged.
  const TPrintLayoutSettings in = SettingsFromControls(v, ieduSelectableDefInches);
  EXPECT_DOUBLE_EQ(in.MarginLeft, 2.54);
  EXPECT_DOUBLE_EQ(in.SpecWidth, 1);
  EXPECT_DOUBLE_EQ(in.GammaCorrection, 2.5);
}
