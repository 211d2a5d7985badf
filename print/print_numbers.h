// The arithmetic of the print dialogs, free of widgets: reading and writing the numbers in
// their edits, stepping them, converting between inches and centimetres, and turning the
// position buttons and the size-mode list into the layout settings of the print layout.
#pragma once
#include <string>

#include "io/image_io.h"

// Reads a number as the user typed it: with the locale's decimal separator; failing that,
// with the first comma read as a point (or, when there is no comma, the first point read as a
// comma); failing that, Default. Group separators, infinities and not-a-number are refused.
double ParseNumber(const std::string& text, double Default);

// The shortest general decimal form (up to 15 significant digits) with the locale's decimal
// separator; exponents as "1E-5" or "1E20".
std::string FormatNumber(double value);

enum TUDBtnType : uint8_t { btNext, btPrev };

// One step of an up-down button: the value plus (btNext) or minus (btPrev) step, kept at 0 or
// above, formatted by FormatNumber. Unparsable text counts as 0.
std::string StepNumberText(const std::string& text, TUDBtnType direction, double step);

// The factor the numbers of a dialog are divided by to give inches: 2.54 for the centimetre
// units, 1 for the inch units.
double UnitFactor(TIEDialogsMeasureUnit unit);
bool IsCentimetres(TIEDialogsMeasureUnit unit);

constexpr double kCmPerInch = 2.54;
constexpr double kInchPerCm = 0.3937007874015748;  // 1 / 2.54

// A length edit's text converted from the unit `from` to the unit `to` (unchanged text when
// both are inches or both centimetres).
std::string ConvertLengthText(const std::string& text, TIEDialogsMeasureUnit from, TIEDialogsMeasureUnit to);

// Which of the nine position buttons (0 top-left .. 8 bottom-right, row by row) are down.
struct TPositionButtons {
  bool Down[9] = {false, false, false, false, true, false, false, false, false};
};
// Bottom row down: pvBottom, top row: pvTop, else pvCenter.
TPrintVertPos VerticalPosition(const TPositionButtons& b);
// Left column down: phLeft; right column (tested last): phRight; else phCenter.
TPrintHorzPos HorizontalPosition(const TPositionButtons& b);
// List index 0..3 to psmNormal..psmSpecifiedSize; any other index psmFitToPage.
TPrintSizeMode SizeModeFromIndex(int index);

// Everything the print layout needs, in inches (gamma without unit).
struct TPrintLayoutSettings {
  double MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
  TPrintVertPos VerticalPos = pvCenter;
  TPrintHorzPos HorizontalPos = phCenter;
  TPrintSizeMode Size = psmFitToPage;
  double SpecWidth = 1, SpecHeight = 1;
  double GammaCorrection = 1;
};

// The texts of a dialog's edits and the state of its other controls.
struct TPrintControlValues {
  std::string Left, Top, Right, Bottom, Width, Height, Gamma;
  TPositionButtons Positions;
  int SizeIndex = 1;
};

// The settings those controls stand for in the given unit: lengths parsed (default 0 for the
// margins, 1 for width and height) and divided by the unit factor, gamma parsed (default 1).
TPrintLayoutSettings SettingsFromControls(const TPrintControlValues& values, TIEDialogsMeasureUnit unit);
