/*
 * Builds lookup tables that pair each named member of TIOParamsVals with two functions: one
 * renders its value as JSON text, the other parses text into it. ZX_FIELD turns a member name into
 * a TParamField by stringizing the name and instantiating J and S for that member pointer. J and S
 * then pick their conversion by the member's type through ToJson and FromText. The tables come in
 * three groups: common, one per file format, and EXIF. Each is a function-local static built on
 * first use and returned by reference. FindParamField searches all groups by exact name.
 */
#include "tools/param_table.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <type_traits>

#include "io/io_params.h"
#include "tools/param_text.h"

namespace {

// JSON has no NaN or infinity, so those print as null; %.17g gives enough significant digits for a
// double to read back as the same value.
std::string Num(double v) {
  if (!std::isfinite(v)) return "null";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

template <typename T>
std::string ToJson(const T& v) {
  // bool is tested before the integral branch because bool is itself an integral type and would
  // otherwise print as 1 or 0.
  if constexpr (std::is_same_v<T, bool>) {
    return v ? "true" : "false";
  } else if constexpr (std::is_enum_v<T>) {
    // Enumerations print as their number, the same form FromText accepts back for them.
    return std::to_string(static_cast<int>(v));
  } else if constexpr (std::is_integral_v<T>) {
    return std::to_string(static_cast<long long>(v));
  } else if constexpr (std::is_floating_point_v<T>) {
    return Num(v);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return JsonString(v);
  } else if constexpr (std::is_same_v<T, TIERGB>) {
    // A colour prints as a three-number array such as [255,128,0], which ParseColourText accepts
    // back through its r,g,b list form.
    std::string s = "[";
    s.append(std::to_string(v.r)).append(",").append(std::to_string(v.g)).append(",").append(std::to_string(v.b));
    return s.append("]");
  } else {  // vectors and arrays
    // Any other type must offer size() and operator[]; each element goes through ToJson again, so
    // a vector of strings becomes an array of quoted strings.
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i) {
      if (i) s.push_back(',');
      s.append(ToJson(v[i]));
    }
    s.push_back(']');
    return s;
  }
}

// The whole text must be a number: from_chars rejects empty text, a leading '+' or space, and the
// end check rejects trailing characters, so "12x" fails.
bool ParseLong(const std::string& t, long long& out) {
  const char* b = t.data();
  const char* e = b + t.size();
  auto r = std::from_chars(b, e, out);
  return r.ec == std::errc() && r.ptr == e;
}

template <typename T>
bool FromText(T& v, const std::string& t) {
  if constexpr (std::is_same_v<T, bool>) {
    // Only these four spellings are accepted; "yes" or "TRUE" return false and leave v unchanged.
    if (t == "1" || t == "true") v = true;
    else if (t == "0" || t == "false") v = false;
    else return false;
    return true;
  } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
    long long n = 0;
    if (!ParseLong(t, n)) return false;
    using U = std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>;
    using I = typename U::type;
    // The range check uses the field's own type (the underlying type for an enum), so "300" for an
    // 8-bit unsigned field fails instead of wrapping; an enum takes any value its underlying type
    // holds, named or not.
    if (n < static_cast<long long>(std::numeric_limits<I>::min()) || n > static_cast<long long>(std::numeric_limits<I>::max()))
      return false;
    v = static_cast<T>(n);
    return true;
  } else if constexpr (std::is_floating_point_v<T>) {
    char* end = nullptr;
    const double d = std::strtod(t.c_str(), &end);
    // strtod must consume every character; empty text needs its own test because strtod then
    // consumes nothing, yet end still equals the text's end.
    if (t.empty() || end != t.c_str() + t.size()) return false;
    v = d;
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    v = t;
    return true;
  } else if constexpr (std::is_same_v<T, TIERGB>) {
    return ParseColourText(t, v);
  } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
    // Plain text is one entry; a bracketed list gives several.
    if (t.empty() || t.front() != '[') {
      v = {t};
      return true;
    }
    // A bracketed value goes through the full list parser, so quoted entries may hold commas.
    return ParseListText(t, v);
  } else {  // fixed-size arrays of numbers: exactly as many items as the array holds
    std::vector<std::string> items;
    // The item count must equal the array's size: "[1,2]" for a three-element array fails.
    if (!ParseListText(t, items) || items.size() != v.size()) return false;
    // Items are parsed into a copy, so a bad item partway through leaves the field as it was.
    T parsed = v;
    for (size_t i = 0; i < items.size(); ++i)
      if (!FromText(parsed[i], items[i])) return false;
    v = parsed;
    return true;
  }
}

// Each member pointer instantiates its own getter and setter, turning a member of any type into
// the two fixed function-pointer signatures TParamField stores.
template <auto M>
std::string J(const TIOParamsVals& p) {
  return ToJson(p.*M);
}
template <auto M>
bool S(TIOParamsVals& p, const std::string& t) {
  return FromText(p.*M, t);
}

}  // namespace

// The member name is stringized, so the name printed and matched is exactly the member's
// identifier.
#define ZX_FIELD(name) \
  TParamField { #name, &J<&TIOParamsVals::name>, &S<&TIOParamsVals::name> }

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

const std::vector<TParamField>& CommonParamFields() {
  // Built once on first call and returned by reference, so the pointers FindParamField hands out
  // stay valid.
  static const std::vector<TParamField> f = {ZX_FIELD(FileType), ZX_FIELD(Width), ZX_FIELD(Height),
                                             ZX_FIELD(BitsPerSample), ZX_FIELD(SamplesPerPixel), ZX_FIELD(DpiX),
                                             ZX_FIELD(DpiY), ZX_FIELD(ColorMapCount)};
  return f;
}

const std::vector<TParamField>& FormatParamFields(TIEFileType type) {
  static const std::vector<TParamField> tiff = {
      ZX_FIELD(TiffCompression), ZX_FIELD(TiffPageIndex), ZX_FIELD(TiffPhotometric), ZX_FIELD(TiffPlanarConfig),
      ZX_FIELD(TiffXPosition), ZX_FIELD(TiffYPosition), ZX_FIELD(TiffDocumentName), ZX_FIELD(TiffImageDescription),
      ZX_FIELD(TiffPageName), ZX_FIELD(TiffPageNumber), ZX_FIELD(TiffPageCount), ZX_FIELD(TiffOrientation),
      ZX_FIELD(TiffAdjustOrientation), ZX_FIELD(TiffImageCount)};
  static const std::vector<TParamField> gif = {
      ZX_FIELD(GifVersion), ZX_FIELD(GifImageIndex), ZX_FIELD(GifLeft), ZX_FIELD(GifTop), ZX_FIELD(GifDelay),
      ZX_FIELD(GifTransparent), ZX_FIELD(GifTransparentColor), ZX_FIELD(GifInterlaced), ZX_FIELD(GifScreenWidth),
      ZX_FIELD(GifScreenHeight), ZX_FIELD(GifBackground), ZX_FIELD(GifAspectRatio), ZX_FIELD(GifComments),
      ZX_FIELD(GifImageCount)};
  static const std::vector<TParamField> jpeg = {
      ZX_FIELD(JpegColorSpace), ZX_FIELD(JpegQuality), ZX_FIELD(JpegDCTMethod), ZX_FIELD(JpegOptimalHuffman),
      ZX_FIELD(JpegSmoothing), ZX_FIELD(JpegProgressive), ZX_FIELD(JpegScale), ZX_FIELD(JpegScaleUsed),
      ZX_FIELD(JpegWarningTotal), ZX_FIELD(JpegWarningCode), ZX_FIELD(JpegOriginalWidth), ZX_FIELD(JpegOriginalHeight)};
  static const std::vector<TParamField> pcx = {ZX_FIELD(PcxVersion), ZX_FIELD(PcxCompression)};
  static const std::vector<TParamField> bmp = {ZX_FIELD(BmpHeaderKind), ZX_FIELD(BmpCompression)};
  static const std::vector<TParamField> ico = {ZX_FIELD(IcoImageIndex), ZX_FIELD(IcoBackground)};
  static const std::vector<TParamField> cur = {ZX_FIELD(CurImageIndex), ZX_FIELD(CurHotX), ZX_FIELD(CurHotY),
                                               ZX_FIELD(CurBackground)};
  static const std::vector<TParamField> png = {ZX_FIELD(PngInterlaced), ZX_FIELD(PngBackground), ZX_FIELD(PngFilter),
                                               ZX_FIELD(PngCompression)};
  static const std::vector<TParamField> tga = {
      ZX_FIELD(TgaXPos), ZX_FIELD(TgaYPos), ZX_FIELD(TgaCompressed), ZX_FIELD(TgaImageID), ZX_FIELD(TgaAuthor),
      ZX_FIELD(TgaDateTime), ZX_FIELD(TgaJobName), ZX_FIELD(TgaKeyColor), ZX_FIELD(TgaAspectRatio),
      ZX_FIELD(TgaGamma), ZX_FIELD(TgaGrayLevel)};
  static const std::vector<TParamField> pxm = {ZX_FIELD(PxmComments)};
  static const std::vector<TParamField> j2k = {ZX_FIELD(J2kColorSpace), ZX_FIELD(J2kRate), ZX_FIELD(J2kProgression)};
  // Formats with no group get this empty list, so callers can loop over the result without
  // checking.
  static const std::vector<TParamField> none;
  switch (type) {
    case ftTIFF: return tiff;
    case ftGIF: return gif;
    case ftJPEG: return jpeg;
    case ftPCX: return pcx;
    case ftBMP: return bmp;
    case ftICO: return ico;
    case ftCUR: return cur;
    case ftPNG: return png;
    case ftTGA: return tga;
    case ftPXM: return pxm;
    // JP2 and J2K share one group of fields.
    case ftJP2:
    case ftJ2K: return j2k;
    default: return none;
  }
}

const std::vector<TParamField>& ExifParamFields() {
  static const std::vector<TParamField> f = {
      ZX_FIELD(ExifHasData), ZX_FIELD(ExifImageDescription), ZX_FIELD(ExifMake), ZX_FIELD(ExifModel),
      ZX_FIELD(ExifOrientation), ZX_FIELD(ExifXResolution), ZX_FIELD(ExifYResolution), ZX_FIELD(ExifResolutionUnit),
      ZX_FIELD(ExifSoftware), ZX_FIELD(ExifDateTime), ZX_FIELD(ExifWhitePoint), ZX_FIELD(ExifPrimaryChromaticities),
      ZX_FIELD(ExifYCbCrCoefficients), ZX_FIELD(ExifYCbCrPositioning), ZX_FIELD(ExifReferenceBlackWhite),
      ZX_FIELD(ExifCopyright), ZX_FIELD(ExifExposureTime), ZX_FIELD(ExifFNumber), ZX_FIELD(ExifExposureProgram),
      ZX_FIELD(ExifISOSpeedRatings), ZX_FIELD(ExifVersion), ZX_FIELD(ExifDateTimeOriginal),
      ZX_FIELD(ExifDateTimeDigitized), ZX_FIELD(ExifCompressedBitsPerPixel), ZX_FIELD(ExifShutterSpeedValue),
      ZX_FIELD(ExifApertureValue), ZX_FIELD(ExifBrightnessValue), ZX_FIELD(ExifExposureBiasValue),
      ZX_FIELD(ExifMaxApertureValue), ZX_FIELD(ExifSubjectDistance), ZX_FIELD(ExifMeteringMode),
      ZX_FIELD(ExifLightSource), ZX_FIELD(ExifFlash), ZX_FIELD(ExifFocalLength), ZX_FIELD(ExifSubsecTime),
      ZX_FIELD(ExifSubsecTimeOriginal), ZX_FIELD(ExifSubsecTimeDigitized), ZX_FIELD(ExifFlashPixVersion),
      ZX_FIELD(ExifColorSpace), ZX_FIELD(ExifPixelXDimension), ZX_FIELD(ExifPixelYDimension),
      ZX_FIELD(ExifRelatedSoundFile), ZX_FIELD(ExifFocalPlaneXResolution), ZX_FIELD(ExifFocalPlaneYResolution),
      ZX_FIELD(ExifFocalPlaneResolutionUnit), ZX_FIELD(ExifExposureIndex), ZX_FIELD(ExifSensingMethod),
      ZX_FIELD(ExifFileSource), ZX_FIELD(ExifSceneType), ZX_FIELD(ExifUserCommentCode), ZX_FIELD(ExifUserComment)};
  return f;
}

// The common and EXIF groups are searched first, then each format group in enum order; the first
// exact, case-sensitive match wins.
const TParamField* FindParamField(const std::string& name) {
  for (const auto* group : {&CommonParamFields(), &ExifParamFields()})
    for (const TParamField& f : *group)
      if (name == f.Name) return &f;
  // Walks every enum value from ftTIFF to ftJ2K; values in that range without a group get the
  // empty list and add nothing.
  for (int t = ftTIFF; t <= ftJ2K; ++t)
    for (const TParamField& f : FormatParamFields(static_cast<TIEFileType>(t)))
      if (name == f.Name) return &f;
  return nullptr;
}
