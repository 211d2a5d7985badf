/*
 * Copies a page's decoded directory values into the reader's parameter record. FillTiffParams
 * takes layout, compression, photometric, text tags, page numbering, the color map, resolution and
 * position. FillExifParams takes the EXIF fields, some from the page itself and the rest from its
 * Exif IFD. Integers are saturated to 32 bits and non-finite doubles become 0, so malformed tags
 * cannot overflow the int32 fields.
 */
#include "codecs/tiff/tiff_params.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "codecs/tiff/tiff_directory.h"
#include "codecs/tiff/tiff_info.h"
#include "codecs/tiff/tiff_tags.h"
#include "io/io_params.h"
#include "platform/system_info.h"

namespace {

// Saturates instead of wrapping: a width of 5,000,000,000 becomes 2,147,483,647.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Truncates toward zero and clamps to ±2e9 before the integer cast, so 299.7 gives 299. NaN and
// infinities give 0.
int32_t Trunc32(double v) { return std::isfinite(v) ? Clamp32(static_cast<int64_t>(std::clamp(std::trunc(v), -2e9, 2e9))) : 0; }

TIETiffCompression CompressionOf(const TIFFImageInfo& info) {
  switch (info.Compression) {
    case 1: return ioTiffUncompressed;
    case 2: return ioTiffCCITT1D;
    // Bit 0 of T4Options marks 2D coding, which splits Group 3 into its 2D and 1D kinds.
    case 3: return (info.T4Options & 1) ? ioTiffG3Fax2D : ioTiffG3Fax1D;
    case 4: return ioTiffG4Fax;
    case 5: return ioTiffLZW;
    case 6: return ioTiffOldJPEG;
    case 7: return ioTiffJPEG;
    case 32773: return ioTiffPackBits;
    case 8:
    case 32946: return ioTiffDeflate;
    default: return ioTiffOther;
  }
}

}  // namespace

void FillTiffParams(TIOParamsVals& p, const TIFFDirectory& d, const TIFFImageInfo& info) {
  p.BitsPerSample = info.BitsPerSample;
  p.SamplesPerPixel = info.SamplesPerPixel;
  p.Width = Clamp32(info.ImageWidth);
  p.Height = Clamp32(info.ImageLength);
  p.TiffOrientation = info.Orientation;
  p.TiffCompression = CompressionOf(info);
  // Values 0..6 cast straight to the enum, and 8 maps to CIELab. Any other value leaves the field
  // as it was.
  if (info.Photometric >= 0 && info.Photometric <= 6) p.TiffPhotometric = static_cast<TIETiffPhotometric>(info.Photometric);
  else if (info.Photometric == 8) p.TiffPhotometric = ioTiffCIELab;
  p.TiffPlanarConfig = info.PlanarConfiguration;
  p.TiffDocumentName = d.Text(kTagDocumentName);
  p.TiffImageDescription = d.Text(kTagImageDescription);
  p.TiffPageName = d.Text(kTagPageName);
  // PageNumber holds two values: index 0 is the page number and index 1 the page count. A missing
  // value gives 0.
  p.TiffPageNumber = Clamp32(d.IntegerAt(kTagPageNumber, 0, 0));
  p.TiffPageCount = Clamp32(d.IntegerAt(kTagPageNumber, 1, 0));
  // An empty color map frees whatever map the record holds, so none is carried over.
  if (info.ColorMap.empty()) p.FreeColorMap();
  else p.SetColorMap(info.ColorMap.data(), static_cast<int>(info.ColorMap.size()));
  // ResolutionUnit 3 is centimetres, and the factor turns dots per cm into dots per inch. For
  // example, 118.11 × 2.54 = 299.99, which truncates to 299.
  const bool cm = info.ResolutionUnit == 3;
  const double factor = cm ? 2.54 : 1.0;
  p.DpiX = Trunc32(info.XResolution * factor);
  p.DpiY = Trunc32(info.YResolution * factor);
  // A zero result, from a missing resolution or one below 1, falls back to the default dpi.
  if (p.DpiX == 0) p.DpiX = DefaultDpiX;
  if (p.DpiY == 0) p.DpiY = DefaultDpiY;
  // Positions go the other way: centimetres divided by 2.54 give inches before truncation.
  p.TiffXPosition = Trunc32(cm ? info.XPosition / 2.54 : info.XPosition);
  p.TiffYPosition = Trunc32(cm ? info.YPosition / 2.54 : info.YPosition);
}

void FillExifParams(TIOParamsVals& p, const TIFFDirectory& d, const TIFFDirectory* x, const TIFFImageInfo& info) {
  p.ExifMake = d.Text(kTagMake);
  p.ExifModel = d.Text(kTagModel);
  p.ExifDateTime = d.Text(kTagDateTime);
  p.ExifSoftware = d.Text(kTagSoftware);
  p.ExifOrientation = info.Orientation;
  p.ExifXResolution = info.XResolution;
  p.ExifYResolution = info.YResolution;
  p.ExifResolutionUnit = info.ResolutionUnit;
  for (int i = 0; i < 2; ++i) p.ExifWhitePoint[i] = d.Rational(kTagWhitePoint, i);
  for (int i = 0; i < 6; ++i) p.ExifPrimaryChromaticities[i] = d.Rational(kTagPrimaryChromaticities, i);
  for (int i = 0; i < 3; ++i) p.ExifYCbCrCoefficients[i] = d.Rational(kTagYCbCrCoefficients, i);
  for (int i = 0; i < 6; ++i) p.ExifReferenceBlackWhite[i] = d.Rational(kTagReferenceBlackWhite, i);
  p.ExifYCbCrPositioning = Clamp32(d.Integer(kTagYCbCrPositioning, 0));
  p.ExifCopyright = d.Text(kTagCopyright);

  const TIFFDirectory empty;
  // A missing Exif IFD is replaced by an empty local directory, so the lookups below need no null
  // checks.
  const TIFFDirectory& e = x != nullptr ? *x : empty;
  auto text = [&](uint16_t t) { return e.Text(t); };
  auto integer = [&](uint16_t t) { return Clamp32(e.Integer(t, 0)); };
  auto rational = [&](uint16_t t) { return e.Rational(t, 0); };
  p.ExifExposureTime = rational(33434);
  p.ExifFNumber = rational(33437);
  p.ExifExposureProgram = integer(34850);
  p.ExifISOSpeedRatings[0] = Clamp32(e.IntegerAt(34855, 0, 0));
  p.ExifISOSpeedRatings[1] = Clamp32(e.IntegerAt(34855, 1, 0));
  // The version tags keep at most their first four raw bytes.
  p.ExifVersion = e.RawBytes(36864).substr(0, 4);
  p.ExifFlashPixVersion = e.RawBytes(40960).substr(0, 4);
  p.ExifDateTimeOriginal = text(36867);
  p.ExifDateTimeDigitized = text(36868);
  p.ExifSubsecTime = text(37520);
  p.ExifSubsecTimeOriginal = text(37521);
  p.ExifSubsecTimeDigitized = text(37522);
  p.ExifRelatedSoundFile = text(40964);
  p.ExifCompressedBitsPerPixel = rational(37122);
  p.ExifShutterSpeedValue = rational(37377);
  p.ExifApertureValue = rational(37378);
  p.ExifBrightnessValue = rational(37379);
  p.ExifExposureBiasValue = rational(37380);
  p.ExifMaxApertureValue = rational(37381);
  p.ExifSubjectDistance = rational(37382);
  p.ExifFocalLength = rational(37386);
  p.ExifFocalPlaneXResolution = rational(41486);
  p.ExifFocalPlaneYResolution = rational(41487);
  p.ExifExposureIndex = rational(41493);
  p.ExifMeteringMode = integer(37383);
  p.ExifLightSource = integer(37384);
  p.ExifFlash = integer(37385);
  p.ExifColorSpace = integer(40961);
  p.ExifPixelXDimension = integer(40962);
  p.ExifPixelYDimension = integer(40963);
  p.ExifFocalPlaneResolutionUnit = integer(41488);
  p.ExifSensingMethod = integer(41495);
  p.ExifFileSource = integer(41728);
  p.ExifSceneType = integer(41729);
  // UserComment prefers the raw bytes and reads the tag as text only when they are empty. The
  // first 8 bytes become the character-code prefix and the rest is the comment. A 5-byte value
  // gives a 5-byte code and an empty comment.
  const std::string comment = e.RawBytes(37510).empty() ? e.Text(37510) : e.RawBytes(37510);
  p.ExifUserCommentCode = comment.substr(0, std::min<size_t>(8, comment.size()));
  p.ExifUserComment = comment.size() > 8 ? comment.substr(8) : std::string();
}
