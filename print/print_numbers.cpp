/*
 * Turns edit texts into numbers and back. ParseNumber and FormatNumber are the two ends, and
 * stepping, unit conversion and SettingsFromControls are built on them. Lengths typed in a
 * centimetre unit are divided by 2.54 to give the inches the layout settings hold.
 */
#include "print/print_numbers.h"

#include <QLocale>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The locale's own conversion, without group separators (a Delphi-style StrToFloat does not
// take them, and "1,5" under a point locale must fail so that the comma retry can run).
bool LocaleToDouble(const QString& text, double& value) {
  // A default-constructed QLocale follows the application's default locale. With group separators
  // rejected, "1,000" fails instead of reading as a thousand.
  QLocale locale;
  locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
  bool ok = false;
  const double v = locale.toDouble(text.trimmed(), &ok);
  // Infinities and not-a-number are refused here, so text such as "inf" falls through to the retry
  // and then to Default.
  if (!ok || !std::isfinite(v)) return false;
  value = v;
  return true;
}

}  // namespace

double ParseNumber(const std::string& text, double Default) {
  QString s = QString::fromStdString(text);
  double v = 0;
  if (LocaleToDouble(s, v)) return v;
  // Only the first separator is swapped. In a point locale, "1,5" fails, becomes "1.5" and reads
  // as 1.5. In a comma locale, "1.5" has no comma, becomes "1,5" and reads as 1.5. "1,5,5" still
  // fails after one swap and gives Default.
  if (const qsizetype comma = s.indexOf(','); comma >= 0) {
    s[comma] = '.';
  } else if (const qsizetype point = s.indexOf('.'); point >= 0) {
    s[point] = ',';
  } else {
    return Default;
  }
  return LocaleToDouble(s, v) ? v : Default;
}

std::string FormatNumber(double value) {
  // -0 compares equal to 0, and assigning 0 clears the sign bit.
  if (value == 0) value = 0;  // no "-0"
  char buf[64];
  // %.15G writes 0.000015 as "1.5E-05" and 100000000000000000000 as "1E+20".
  std::snprintf(buf, sizeof buf, "%.15G", value);
  std::string s = buf;
  // "1.5E-05" becomes "1.5E-5", "1E+20" becomes "1E20".
  if (const size_t e = s.find('E'); e != std::string::npos) {
    std::string mantissa = s.substr(0, e), exponent = s.substr(e + 1);
    std::string sign;
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
      if (exponent[0] == '-') sign = "-";
      exponent.erase(0, 1);
    }
    // Removes the leading zeros but always keeps the last digit: "05" becomes "5", "20" stays "20"
    // and "00" becomes "0". For all zeros, find_first_not_of gives npos, and min limits the erase
    // to size - 1.
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    s = mantissa + "E" + sign + exponent;
  }
  const QString point = QLocale().decimalPoint();
  if (point != ".") {
    // The %G output has at most one point, so replacing the first one converts the whole number.
    if (const size_t p = s.find('.'); p != std::string::npos) s.replace(p, 1, point.toStdString());
  }
  return s;
}

std::string StepNumberText(const std::string& text, TUDBtnType direction, double step) {
  double v = ParseNumber(text, 0);
  v = direction == btNext ? v + step : v - step;
  // The result never goes below 0: "0.5" stepped down by 1 gives "0".
  return FormatNumber(std::max(v, 0.0));
}

bool IsCentimetres(TIEDialogsMeasureUnit unit) { return unit == ieduCm || unit == ieduSelectableDefCm; }

double UnitFactor(TIEDialogsMeasureUnit unit) { return IsCentimetres(unit) ? kCmPerInch : 1; }

std::string ConvertLengthText(const std::string& text, TIEDialogsMeasureUnit from, TIEDialogsMeasureUnit to) {
  // Between two inch units or two centimetre units the text is returned as it stands, even when it
  // cannot be parsed.
  if (IsCentimetres(from) == IsCentimetres(to)) return text;
  const double v = ParseNumber(text, 0);
  return FormatNumber(IsCentimetres(to) ? v * kCmPerInch : v * kInchPerCm);
}

TPrintVertPos VerticalPosition(const TPositionButtons& b) {
  // The bottom row is tested before the top row, so if buttons in both rows are down the result is
  // pvBottom.
  if (b.Down[6] || b.Down[7] || b.Down[8]) return pvBottom;
  if (b.Down[0] || b.Down[1] || b.Down[2]) return pvTop;
  return pvCenter;
}

TPrintHorzPos HorizontalPosition(const TPositionButtons& b) {
  TPrintHorzPos h = phCenter;
  if (b.Down[0] || b.Down[3] || b.Down[6]) h = phLeft;
  if (b.Down[2] || b.Down[5] || b.Down[8]) h = phRight;
  return h;
}

TPrintSizeMode SizeModeFromIndex(int index) {
  switch (index) {
    case 0: return psmNormal;
    case 1: return psmFitToPage;
    case 2: return psmStretchToPage;
    case 3: return psmSpecifiedSize;
    default: return psmFitToPage;
  }
}

TPrintLayoutSettings SettingsFromControls(const TPrintControlValues& values, TIEDialogsMeasureUnit unit) {
  const double u = UnitFactor(unit);
  TPrintLayoutSettings s;
  s.VerticalPos = VerticalPosition(values.Positions);
  s.HorizontalPos = HorizontalPosition(values.Positions);
  s.Size = SizeModeFromIndex(values.SizeIndex);
  // Margins default to 0 and width and height to 1 before division. For example, "2.54" in a
  // centimetre unit gives 1 inch.
  s.MarginLeft = ParseNumber(values.Left, 0) / u;
  s.MarginTop = ParseNumber(values.Top, 0) / u;
  s.MarginRight = ParseNumber(values.Right, 0) / u;
  s.MarginBottom = ParseNumber(values.Bottom, 0) / u;
  s.SpecWidth = ParseNumber(values.Width, 1) / u;
  s.SpecHeight = ParseNumber(values.Height, 1) / u;
  s.GammaCorrection = ParseNumber(values.Gamma, 1);
  return s;
}
