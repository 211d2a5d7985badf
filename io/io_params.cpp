/*
 * Implements TIOParamsVals: resetting, clearing per-image metadata, copying, keeping the palette,
 * bounded access to the EXIF arrays and a one-line format description. Reset and copy both assign
 * the TIOParamsFields base slice in one step, then restore the few fields that must survive and
 * handle the owned members (thumbnail, JPEG markers, IPTC), which live outside that slice.
 * ColorMapCount is kept equal to ColorMap's size by SetColorMap, FreeColorMap and Assign. The
 * constructor runs ResetDefaults, so owner_ is already set when IEApplyAttachedDefaults receives
 * it.
 */
#include "io/io_params.h"

#include <chrono>
#include <ctime>

#include "image/ie_bitmap.h"
#include "io/format_registry.h"

namespace {

// The Delphi date-time epoch, 1899-12-30, in days relative to 1970-01-01.
constexpr int64_t kEpochOffsetDays = 25569;

// Any index below 0 or at or above N reads a value-initialised T, which is 0 for the numeric
// arrays used here.
template <typename T, size_t N>
T ReadAt(const std::array<T, N>& a, int index) {
  return index >= 0 && static_cast<size_t>(index) < N ? a[index] : T{};
}

// An out-of-range index is ignored without any error.
template <typename T, size_t N>
void WriteAt(std::array<T, N>& a, int index, T value) {
  if (index >= 0 && static_cast<size_t>(index) < N) a[index] = value;
}

// Uppercases ASCII letters only; every other byte passes through unchanged, whatever the locale.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// An out-of-range index yields an empty string, so the description simply gets no suffix.
template <size_t N>
const char* Pick(const char* const (&names)[N], int index) {
  return index >= 0 && static_cast<size_t>(index) < N ? names[index] : "";
}

}  // namespace

// The local calendar date becomes days since 1970-01-01 through sys_days and is then shifted by
// kEpochOffsetDays. For example, 1970-01-02 gives 1 + 25569 = 25570. The time of day is dropped,
// so the result is always a whole number. The TgaDateTime initialiser calls this on every reset.
double IECurrentDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::chrono::year_month_day ymd{std::chrono::year{local.tm_year + 1900},
                                        std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                        std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
  return static_cast<double>(std::chrono::sys_days{ymd}.time_since_epoch().count() + kEpochOffsetDays);
}

TIOParamsVals::TIOParamsVals(ZIzaraRuDO* owner) : owner_(owner) { ResetDefaults(); }

TIOParamsVals::~TIOParamsVals() = default;

void TIOParamsVals::ResetDefaults() {
  // The size and resolution are not reset: they come from the owner's attachment.
  const int32_t width = Width, height = Height, dpiX = DpiX, dpiY = DpiY;
  // Because TIOParamsFields derives from TIEExifFields, this resets the EXIF group too. The four
  // attachment fields are saved beforehand and put back afterwards, and IEApplyAttachedDefaults
  // may then overwrite them.
  static_cast<TIOParamsFields&>(*this) = TIOParamsFields{};
  Width = width;
  Height = height;
  DpiX = dpiX;
  DpiY = dpiY;
  ExifThumbnail.reset();
  JpegMarkers.Clear();
  IPTC.Clear();
  if (owner_ != nullptr) IEApplyAttachedDefaults(owner_, *this);
}

void TIOParamsVals::ClearMetadata() {
  IPTC.Clear();
  JpegMarkers.Clear();
  // Resets only the EXIF slice; every other field of the base keeps its value.
  static_cast<TIEExifFields&>(*this) = TIEExifFields{};
  ExifThumbnail.reset();
  GifComments.clear();
  TiffDocumentName.clear();
  TiffImageDescription.clear();
  TiffPageName.clear();
  TgaImageID.clear();
  TgaAuthor.clear();
  TgaJobName.clear();
  PxmComments.clear();
}

void TIOParamsVals::Assign(const TIOParamsVals& source) {
  if (&source == this) return;
  // The JPEG warning fields are saved and restored around the slice copy. ColorMapCount is then
  // recomputed from the copied vector rather than taken from source.
  const int32_t warningTotal = JpegWarningTotal, warningCode = JpegWarningCode;
  static_cast<TIOParamsFields&>(*this) = source;
  JpegWarningTotal = warningTotal;
  JpegWarningCode = warningCode;
  ColorMapCount = static_cast<int32_t>(ColorMap.size());
  JpegMarkers.Assign(source.JpegMarkers);
  IPTC.Assign(source.IPTC);
  // A thumbnail left from an earlier image would describe a different picture.
  if (source.ExifThumbnail == nullptr) {
    ExifThumbnail.reset();
  } else {
    // An existing thumbnail object is reused and only a missing one is allocated.
    if (ExifThumbnail == nullptr) ExifThumbnail = std::make_unique<TIEBitmap>();
    ExifThumbnail->Assign(source.ExifThumbnail.get());
  }
}

void TIOParamsVals::SetColorMap(const TIERGB* entries, int count) {
  // A null pointer or a count of zero or less frees the palette. Otherwise count entries are read
  // from entries.
  if (entries == nullptr || count <= 0) {
    FreeColorMap();
    return;
  }
  ColorMap.assign(entries, entries + count);
  ColorMapCount = count;
}

void TIOParamsVals::FreeColorMap() {
  ColorMap.clear();
  // shrink_to_fit asks the vector to give back its capacity, not just to become empty.
  ColorMap.shrink_to_fit();
  ColorMapCount = 0;
}

double TIOParamsVals::GetExifWhitePoint(int index) const { return ReadAt(ExifWhitePoint, index); }
void TIOParamsVals::SetExifWhitePoint(int index, double value) { WriteAt(ExifWhitePoint, index, value); }
double TIOParamsVals::GetExifPrimaryChromaticities(int index) const {
  return ReadAt(ExifPrimaryChromaticities, index);
}
void TIOParamsVals::SetExifPrimaryChromaticities(int index, double value) {
  WriteAt(ExifPrimaryChromaticities, index, value);
}
double TIOParamsVals::GetExifYCbCrCoefficients(int index) const { return ReadAt(ExifYCbCrCoefficients, index); }
void TIOParamsVals::SetExifYCbCrCoefficients(int index, double value) {
  WriteAt(ExifYCbCrCoefficients, index, value);
}
double TIOParamsVals::GetExifReferenceBlackWhite(int index) const {
  return ReadAt(ExifReferenceBlackWhite, index);
}
void TIOParamsVals::SetExifReferenceBlackWhite(int index, double value) {
  WriteAt(ExifReferenceBlackWhite, index, value);
}
int32_t TIOParamsVals::GetExifISOSpeedRatings(int index) const { return ReadAt(ExifISOSpeedRatings, index); }
void TIOParamsVals::SetExifISOSpeedRatings(int index, int32_t value) {
  WriteAt(ExifISOSpeedRatings, index, value);
}

// The suffix arrays are indexed by the enum ordinals; for example, TiffCompression ioTiffLZW (5)
// appends " LZW". ioTiffOther, ioJpegRGB and indexes past an array add nothing, while TGA always
// appends one of its two words.
std::string TIOParamsVals::FormatDescription() const {
  const TIEFormatEntry* entry = FindFormatByType(FileType);
  if (entry == nullptr) return {};
  std::string text = entry->DisplayName + " (" + Upper(FormatExtension(FileType, 0)) + ")";
  switch (FileType) {
    case ftTIFF: {
      static const char* const kNames[] = {" Uncompressed", " Huffman", " Group 3 Fax", " Group 3 Fax 2D",
                                           " Group 4 Fax",  " LZW",     " Jpeg v.5",    " Jpeg",
                                           " PackBits RLE", "",         " Deflate"};
      text += Pick(kNames, TiffCompression);
      break;
    }
    case ftGIF:
      if (GifInterlaced) text += " Interlaced";
      break;
    case ftJPEG: {
      static const char* const kNames[] = {"", " Gray level", " YCbCr", " CMYK", " YCbCrK"};
      text += Pick(kNames, JpegColorSpace);
      break;
    }
    case ftPCX:
      if (PcxCompression == ioPcxUncompressed) text += " Uncompressed";
      break;
    case ftBMP: {
      static const char* const kNames[] = {" ver.1", " ver.3", " OS/2 v.1", " OS/2 v.2"};
      text += Pick(kNames, BmpHeaderKind);
      break;
    }
    case ftPNG:
      if (PngInterlaced) text += " Interlaced";
      break;
    case ftTGA:
      text += TgaCompressed ? " Compressed" : " Uncompressed";
      break;
    case ftJP2:
    case ftJ2K: {
      static const char* const kNames[] = {" Gray level", " RGB", " YCbCr"};
      text += Pick(kNames, J2kColorSpace);
      break;
    }
    default:
      break;
  }
  return text;
}
