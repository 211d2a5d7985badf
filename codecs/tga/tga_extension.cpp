// The TGA 2.0 footer and the parts of the extension area this library uses.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "codecs/common/byte_reader.h"
#include "codecs/tga/tga_format.h"
#include "io/io_params.h"

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Years are counted from March so that the leap day falls at the end of the year; January and
  // February belong to the year before.
  y -= m <= 2;
  // An era is 400 years (146097 days); the branch makes the division round down for negative
  // years.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Day within the March-based year: (153 * monthIndex + 2) / 5 gives the days before each month,
  // e.g. 0 for March and 31 for April.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the day number of 1970-01-01 on the March-based scale, so DaysFromCivil(1970, 1, 1)
  // is 0.
  return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil: z = 0 yields 1970-01-01.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// kEpoch is -25569, so 1970-01-01 has the date value 25569.
const int64_t kEpoch = DaysFromCivil(1899, 12, 30);

int DaysInMonth(int y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian rule: 1900 is not a leap year, 2000 is.
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

int Get16(const uint8_t* p) { return p[0] | (p[1] << 8); }
void Put16(uint8_t* p, int v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// Stops at the first NUL or after n bytes, so a field filled to its end with no terminator still
// reads.
std::string FieldText(const uint8_t* p, size_t n) {
  size_t len = 0;
  while (len < n && p[len] != 0) ++len;
  return std::string(reinterpret_cast<const char*>(p), len);
}

void PutText(uint8_t* p, size_t n, const std::string& s) {
  // This relies on the buffer being zeroed beforehand; longer strings are cut to n - 1 bytes.
  std::memcpy(p, s.data(), std::min(s.size(), n - 1));  // the last byte stays NUL
}

// A ratio as numerator / denominator of 16 bits each: Trunc(v * 10000) / 10000 when it fits,
// else the finest power-of-ten denominator that still fits.
void PutRatio(uint8_t* p, double v) {
  // Example: 1.5 gives 15000/10000; 10 gives 100000, which is too large, so it becomes 10000/1000.
  int den = 10000;
  double num = std::trunc(v * den);
  while (num > 65535 && den > 1) {
    den /= 10;
    num = std::trunc(v * den);
  }
  // Negative values and NaN store 0; a value past 65535 even at denominator 1 stores 65535.
  if (!(num >= 0)) num = 0;
  if (num > 65535) num = 65535;
  Put16(p, static_cast<int>(num));
  Put16(p + 2, den);
}

}  // namespace

double TgaEncodeDateTime(int year, int month, int day, int hour, int minute, int second) {
  // Example: 1970-01-01 12:00:00 gives 25569.5.
  return static_cast<double>(DaysFromCivil(year, month, day) - kEpoch) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

void TgaDecodeDateTime(double value, int parts[6]) {
  // A non-finite or far-off value decodes as 0, which is 1899-12-30 00:00:00.
  if (!std::isfinite(value) || std::fabs(value) > 1e7) value = 0;
  int64_t days = static_cast<int64_t>(std::floor(value));
  // floor keeps the fraction non-negative: -0.25 is day -1 plus 0.75, which gives 18:00:00.
  int64_t ms = std::llround((value - static_cast<double>(days)) * 86400000.0);
  // Rounding up to a whole day carries into the next day, so the hour stays below 24.
  if (ms >= 86400000) {
    ++days;
    ms -= 86400000;
  }
  CivilFromDays(days + kEpoch, parts[0], parts[1], parts[2]);
  const int64_t sec = ms / 1000;
  parts[3] = static_cast<int>(sec / 3600);
  parts[4] = static_cast<int>(sec / 60 % 60);
  parts[5] = static_cast<int>(sec % 60);
}

void ReadTgaExtension(TByteReader& in, int64_t start, TIOParamsVals& params) {
  // All extension fields are reset first, so a file without an extension area keeps nothing from
  // an earlier read; the date defaults to now.
  params.TgaAuthor.clear();
  params.TgaDateTime = IECurrentDate();
  params.TgaJobName.clear();
  params.TgaKeyColor = TIERGB{};
  params.TgaAspectRatio = 1.0;
  params.TgaGamma = 2.2;

  const int64_t end = in.End();
  // Data too short to hold both a header and a footer has no extension.
  if (end - start < kTgaHeaderSize + kTgaFooterSize) return;
  uint8_t foot[kTgaFooterSize];
  if (!in.SeekTo(end - kTgaFooterSize) || !in.Read(foot, kTgaFooterSize)) return;
  // Without the signature the last 26 bytes are image data, and nothing more is read.
  if (std::memcmp(foot + 8, kTgaSignature, sizeof(kTgaSignature)) != 0) return;
  // Footer bytes 0..3 hold the area's little-endian offset from start; zero fails the header-size
  // check below.
  const uint32_t offset = static_cast<uint32_t>(foot[0] | (foot[1] << 8) | (foot[2] << 16)) |
                          (static_cast<uint32_t>(foot[3]) << 24);
  // The area must lie after the header and before the footer.
  if (offset < kTgaHeaderSize || start + offset + kTgaExtensionSize > end - kTgaFooterSize) return;
  uint8_t ext[kTgaExtensionSize];
  if (!in.SeekTo(start + offset) || !in.Read(ext, kTgaExtensionSize)) return;

  // Offsets within the 495-byte area: author at 2, timestamp at 367 (month, day, year, hour,
  // minute, second), job name at 379, key colour at 471, then aspect ratio at 474 and gamma at 478
  // as 16-bit numerator/denominator pairs.
  params.TgaAuthor = FieldText(ext + 2, 41);
  int t[6];
  for (int i = 0; i < 6; ++i) t[i] = Get16(ext + 367 + 2 * i);
  const int month = t[0], day = t[1], year = t[2];
  // An all-zero or impossible timestamp, such as 31 February, keeps the current date set above.
  if (month > 0 && day > 0 && year > 0 && year < 2500 && month <= 12 && day <= DaysInMonth(year, month) &&
      t[3] < 24 && t[4] < 60 && t[5] < 60)
    params.TgaDateTime = TgaEncodeDateTime(year, month, day, t[3], t[4], t[5]);
  params.TgaJobName = FieldText(ext + 379, 41);
  params.TgaKeyColor = CreateRGB(ext[471], ext[472], ext[473]);
  const int an = Get16(ext + 474), ad = Get16(ext + 476);
  // A zero numerator or denominator means unset, and the default stays.
  if (an != 0 && ad != 0) params.TgaAspectRatio = static_cast<double>(an) / ad;
  const int gn = Get16(ext + 478), gd = Get16(ext + 480);
  if (gn != 0 && gd != 0) params.TgaGamma = static_cast<double>(gn) / gd;
}

void WriteTgaExtension(TByteWriter& out, int64_t start, const TIOParamsVals& params) {
  // The offset is taken before anything is written, relative to start, so the footer points at
  // this area.
  const int64_t offset = out.Position() - start;
  uint8_t ext[kTgaExtensionSize] = {};
  // The area's first field is its own size.
  Put16(ext, kTgaExtensionSize);
  PutText(ext + 2, 41, params.TgaAuthor);
  int t[6];
  TgaDecodeDateTime(params.TgaDateTime, t);
  // TgaDecodeDateTime gives year, month, day first; the file stores month, day, year.
  const int order[6] = {t[1], t[2], t[0], t[3], t[4], t[5]};  // month, day, year, hour, minute, second
  for (int i = 0; i < 6; ++i) Put16(ext + 367 + 2 * i, order[i] < 0 || order[i] > 65535 ? 0 : order[i]);
  PutText(ext + 379, 41, params.TgaJobName);
  ext[471] = params.TgaKeyColor.r;
  ext[472] = params.TgaKeyColor.g;
  ext[473] = params.TgaKeyColor.b;
  PutRatio(ext + 474, params.TgaAspectRatio);
  PutRatio(ext + 478, params.TgaGamma);
  out.Write(ext, sizeof(ext));

  uint8_t foot[kTgaFooterSize] = {};
  // Footer bytes 4..7 stay zero, and the signature ends the file.
  const auto off = static_cast<uint32_t>(offset);
  foot[0] = static_cast<uint8_t>(off);
  foot[1] = static_cast<uint8_t>(off >> 8);
  foot[2] = static_cast<uint8_t>(off >> 16);
  foot[3] = static_cast<uint8_t>(off >> 24);
  std::memcpy(foot + 8, kTgaSignature, sizeof(kTgaSignature));
  out.Write(foot, sizeof(foot));
}
