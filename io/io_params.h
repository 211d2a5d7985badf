// TIOParamsVals: everything known about an image file besides its pixels. Readers fill it,
// writers take their choices from it; values persist between operations, and a load clears
// only the per-image metadata.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/ie_bitmap.h"
#include "image/ie_types.h"
#include "io/codec_types.h"
#include "io/file_types.h"
#include "io/iptc_list.h"
#include "io/marker_list.h"

class ZIzaraRuDO;

enum TIETiffCompression : uint8_t {
  ioTiffUncompressed,
  ioTiffCCITT1D,
  ioTiffG3Fax1D,
  ioTiffG3Fax2D,
  ioTiffG4Fax,
  ioTiffLZW,
  ioTiffOldJPEG,
  ioTiffJPEG,
  ioTiffPackBits,
  ioTiffOther,
  ioTiffDeflate  // Deflate (zlib, tag value 8), after the original values so their ordinals stay
};
enum TIETiffPhotometric : uint8_t {
  ioTiffWhiteIsZero,
  ioTiffBlackIsZero,
  ioTiffRGB,
  ioTiffPalette,
  ioTiffTransparencyMask,
  ioTiffCMYK,
  ioTiffYCbCr,
  ioTiffCIELab
};
enum TIEJpegColorSpace : uint8_t { ioJpegRGB, ioJpegGrayScale, ioJpegYCbCr, ioJpegCMYK, ioJpegYCbCrK };
enum TIEJpegDCTMethod : uint8_t { ioJpegISLOW, ioJpegIFAST, ioJpegFLOAT };
enum TIEJpegScale : uint8_t { ioJpegScaleAuto, ioJpegScaleFull, ioJpegScaleHalf, ioJpegScaleQuarter, ioJpegScaleEighth };
enum TIEJ2kColorSpace : uint8_t { ioJ2kGrayScale, ioJ2kRGB, ioJ2kYCbCr };
enum TIEJ2kProgression : uint8_t { ioJ2kLRCP, ioJ2kRLCP };
enum TIEPcxCompression : uint8_t { ioPcxUncompressed, ioPcxRLE };
enum TIEPngFilter : uint8_t { ioPngFilterNone, ioPngFilterSub, ioPngFilterPaeth };

// Today's date as a date-time value: days since 1899-12-30, no time of day.
double IECurrentDate();

// The EXIF group; every field is cleared with the per-image metadata. Its thumbnail lives in
// TIOParamsVals because it is owned.
struct TIEExifFields {
  bool ExifHasData = false;
  std::string ExifImageDescription;
  std::string ExifMake;
  std::string ExifModel;
  int32_t ExifOrientation = 0;
  double ExifXResolution = 0;
  double ExifYResolution = 0;
  int32_t ExifResolutionUnit = 0;
  std::string ExifSoftware;
  std::string ExifDateTime;
  std::array<double, 2> ExifWhitePoint{};
  std::array<double, 6> ExifPrimaryChromaticities{};
  std::array<double, 3> ExifYCbCrCoefficients{};
  int32_t ExifYCbCrPositioning = 0;
  std::array<double, 6> ExifReferenceBlackWhite{};
  std::string ExifCopyright;
  double ExifExposureTime = 0;
  double ExifFNumber = 0;
  int32_t ExifExposureProgram = 0;
  std::array<int32_t, 2> ExifISOSpeedRatings{};
  std::string ExifVersion;
  std::string ExifDateTimeOriginal;
  std::string ExifDateTimeDigitized;
  double ExifCompressedBitsPerPixel = 0;
  double ExifShutterSpeedValue = 0;
  double ExifApertureValue = 0;
  double ExifBrightnessValue = 0;
  double ExifExposureBiasValue = 0;
  double ExifMaxApertureValue = 0;
  double ExifSubjectDistance = 0;
  int32_t ExifMeteringMode = 0;
  int32_t ExifLightSource = 0;
  int32_t ExifFlash = 0;
  double ExifFocalLength = 0;
  std::string ExifSubsecTime;
  std::string ExifSubsecTimeOriginal;
  std::string ExifSubsecTimeDigitized;
  std::string ExifFlashPixVersion;
  int32_t ExifColorSpace = 0;
  int32_t ExifPixelXDimension = 0;
  int32_t ExifPixelYDimension = 0;
  std::string ExifRelatedSoundFile;
  double ExifFocalPlaneXResolution = 0;
  double ExifFocalPlaneYResolution = 0;
  int32_t ExifFocalPlaneResolutionUnit = 0;
  double ExifExposureIndex = 0;
  int32_t ExifSensingMethod = 0;
  int32_t ExifFileSource = 0;
  int32_t ExifSceneType = 0;
  std::string ExifUserCommentCode;
  std::string ExifUserComment;
};

// The copyable fields with their reset values as initialisers, so that a reset and a copy
// each happen in one place.
struct TIOParamsFields : TIEExifFields {
  // Common.
  int32_t BitsPerSample = 8;
  int32_t SamplesPerPixel = 3;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t DpiX = 0;
  int32_t DpiY = 0;
  TIEFileType FileType = ftUnknown;
  std::string FileName;
  // The palette of the last image; change it through SetColorMap so ColorMapCount follows.
  std::vector<TIERGB> ColorMap;
  int32_t ColorMapCount = 0;

  // TIFF.
  TIETiffCompression TiffCompression = ioTiffUncompressed;
  int32_t TiffPageIndex = 0;
  TIETiffPhotometric TiffPhotometric = ioTiffRGB;
  int32_t TiffPlanarConfig = 1;
  int32_t TiffXPosition = 0;
  int32_t TiffYPosition = 0;
  std::string TiffDocumentName;
  std::string TiffImageDescription;
  std::string TiffPageName;
  int32_t TiffPageNumber = 0;
  int32_t TiffPageCount = 0;
  int32_t TiffOrientation = 1;
  TTiffLzwDecompressFunc TiffLzwDecompress = DefaultTiffLzwDecompress;
  TTiffLzwCompressFunc TiffLzwCompress = DefaultTiffLzwCompress;
  bool TiffAdjustOrientation = true;
  int32_t TiffImageCount = 0;

  // GIF.
  std::string GifVersion = "GIF89a";
  int32_t GifImageIndex = 0;
  int32_t GifLeft = 0;
  int32_t GifTop = 0;
  int32_t GifDelay = 0;
  bool GifTransparent = false;
  TIERGB GifTransparentColor{};
  bool GifInterlaced = false;
  int32_t GifScreenWidth = 0;
  int32_t GifScreenHeight = 0;
  TIERGB GifBackground{};
  int32_t GifAspectRatio = 0;
  std::vector<std::string> GifComments;
  TGifLzwDecompressFunc GifLzwDecompress = DefaultGifLzwDecompress;
  TGifLzwCompressFunc GifLzwCompress = DefaultGifLzwCompress;
  int32_t GifImageCount = 0;

  // JPEG (JpegMarkers lives in TIOParamsVals: it owns its payloads).
  TIEJpegColorSpace JpegColorSpace = ioJpegYCbCr;
  int32_t JpegQuality = 50;
  TIEJpegDCTMethod JpegDCTMethod = ioJpegISLOW;
  bool JpegOptimalHuffman = false;
  int32_t JpegSmoothing = 0;
  bool JpegProgressive = false;
  TIEJpegScale JpegScale = ioJpegScaleFull;
  int32_t JpegScaleUsed = 1;
  int32_t JpegWarningTotal = 0;
  int32_t JpegWarningCode = 0;
  int32_t JpegOriginalWidth = 0;
  int32_t JpegOriginalHeight = 0;
  // JFIF density unit of the file read: 0 (densities are only an aspect ratio), 1 inch, 2 cm.
  int32_t JpegDensityUnit = 0;

  // JPEG 2000.
  TIEJ2kColorSpace J2kColorSpace = ioJ2kRGB;
  double J2kRate = 1.0;
  TIEJ2kProgression J2kProgression = ioJ2kLRCP;

  // PCX.
  int32_t PcxVersion = 5;
  TIEPcxCompression PcxCompression = ioPcxRLE;

  // BMP: header kind 0 other, 1 Windows v3 (40 bytes), 2 OS/2 v1 (12), 3 OS/2 v2 (64);
  // compression 0 none, 1 run-length.
  uint8_t BmpHeaderKind = 1;
  uint8_t BmpCompression = 0;

  // ICO and CUR.
  int32_t IcoImageIndex = 0;
  TIERGB IcoBackground = CreateRGB(255, 255, 255);
  int32_t CurImageIndex = 0;
  int32_t CurHotX = 0;
  int32_t CurHotY = 0;
  TIERGB CurBackground = CreateRGB(255, 255, 255);

  // PNG.
  bool PngInterlaced = false;
  TIERGB PngBackground{};
  TIEPngFilter PngFilter = ioPngFilterNone;
  int32_t PngCompression = 5;

  // TGA.
  int32_t TgaXPos = 0;
  int32_t TgaYPos = 0;
  bool TgaCompressed = true;
  std::string TgaImageID;
  std::string TgaAuthor;
  double TgaDateTime = IECurrentDate();
  std::string TgaJobName;
  TIERGB TgaKeyColor{};
  double TgaAspectRatio = 1.0;
  double TgaGamma = 2.2;
  bool TgaGrayLevel = false;

  // PXM.
  std::vector<std::string> PxmComments;
};

class TIOParamsVals : public TIOParamsFields {
 public:
  explicit TIOParamsVals(ZIzaraRuDO* owner);
  ~TIOParamsVals();
  TIOParamsVals(const TIOParamsVals&) = delete;
  TIOParamsVals& operator=(const TIOParamsVals&) = delete;

  ZIzaraRuDO* Owner() const { return owner_; }

  // Every field to its default (Width, Height, DpiX, DpiY from the owner's attachment, else
  // unchanged), lists and EXIF group cleared, LZW routines from the process-wide defaults.
  void ResetDefaults();
  // Clears the per-image metadata: IPTC, JPEG markers, EXIF, GIF and PXM comments, the TIFF
  // and TGA strings. Everything else stays.
  void ClearMetadata();
  // Copies every field except the owner and the JPEG warning fields; owned data is duplicated.
  void Assign(const TIOParamsVals& source);

  void SetColorMap(const TIERGB* entries, int count);
  void FreeColorMap();

  // One element of the EXIF arrays; an index out of range reads 0 and writes nothing.
  double GetExifWhitePoint(int index) const;
  void SetExifWhitePoint(int index, double value);
  double GetExifPrimaryChromaticities(int index) const;
  void SetExifPrimaryChromaticities(int index, double value);
  double GetExifYCbCrCoefficients(int index) const;
  void SetExifYCbCrCoefficients(int index, double value);
  double GetExifReferenceBlackWhite(int index) const;
  void SetExifReferenceBlackWhite(int index, double value);
  int32_t GetExifISOSpeedRatings(int index) const;
  void SetExifISOSpeedRatings(int index, int32_t value);

  // One line naming the format of the last image; empty when FileType has no registry entry.
  std::string FormatDescription() const;

  std::unique_ptr<TIEBitmap> ExifThumbnail;
  TIEMarkerList JpegMarkers;
  TIEIPTCInfoList IPTC;

 private:
  ZIzaraRuDO* owner_;
};

// Sets Width, Height, DpiX and DpiY from what the owner has attached (its toolkit bitmap's
// size, its view's resolution); called by ResetDefaults when there is an owner.
void IEApplyAttachedDefaults(ZIzaraRuDO* owner, TIOParamsVals& params);
