// Defaults of a new record, ResetDefaults, ClearMetadata and FormatDescription.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <functional>

#include "image/ie_bitmap.h"
#include "io/io_params.h"

namespace {

// Reference colours for the default backgrounds, transparent colour and key colour checked below.
const TIERGB kBlack = CreateRGB(0, 0, 0);
const TIERGB kWhite = CreateRGB(255, 255, 255);

// Only the addresses of these two functions matter: they differ from the library's LZW routines,
// so the test can tell which pointer a record took.
const uint8_t* TiffDecoder(const uint8_t*, int64_t, int, void**) { return nullptr; }
void GifEncoder(TStream&, int, int, int, const uint8_t*, bool) {}

// Checks every field that both the constructor and ResetDefaults must set. Width, Height and the
// DPI values are left out because a reset keeps them. TgaDateTime is left out because it depends
// on the clock.
void ExpectDefaults(const TIOParamsVals& p) {
  EXPECT_EQ(p.BitsPerSample, 8);
  EXPECT_EQ(p.SamplesPerPixel, 3);
  EXPECT_EQ(p.FileType, ftUnknown);
  EXPECT_TRUE(p.FileName.empty());
  EXPECT_TRUE(p.ColorMap.empty());
  EXPECT_EQ(p.ColorMapCount, 0);

  EXPECT_EQ(p.TiffCompression, ioTiffUncompressed);
  EXPECT_EQ(p.TiffPageIndex, 0);
  EXPECT_EQ(p.TiffPhotometric, ioTiffRGB);
  EXPECT_EQ(p.TiffPlanarConfig, 1);
  EXPECT_EQ(p.TiffXPosition, 0);
  EXPECT_EQ(p.TiffYPosition, 0);
  EXPECT_TRUE(p.TiffDocumentName.empty() && p.TiffImageDescription.empty() && p.TiffPageName.empty());
  EXPECT_EQ(p.TiffPageNumber, 0);
  EXPECT_EQ(p.TiffPageCount, 0);
  EXPECT_EQ(p.TiffOrientation, 1);
  // The LZW routine pointers are compared with the process-wide Default variables as they stand
  // now, not with fixed functions, because a record copies whatever those variables hold.
  EXPECT_EQ(p.TiffLzwDecompress, DefaultTiffLzwDecompress);
  EXPECT_EQ(p.TiffLzwCompress, DefaultTiffLzwCompress);
  EXPECT_TRUE(p.TiffAdjustOrientation);
  EXPECT_EQ(p.TiffImageCount, 0);

  EXPECT_EQ(p.GifVersion, "GIF89a");
  EXPECT_EQ(p.GifImageIndex, 0);
  EXPECT_EQ(p.GifLeft, 0);
  EXPECT_EQ(p.GifTop, 0);
  EXPECT_EQ(p.GifDelay, 0);
  EXPECT_FALSE(p.GifTransparent);
  EXPECT_EQ(p.GifTransparentColor, kBlack);
  EXPECT_FALSE(p.GifInterlaced);
  EXPECT_EQ(p.GifScreenWidth, 0);
  EXPECT_EQ(p.GifScreenHeight, 0);
  EXPECT_EQ(p.GifBackground, kBlack);
  EXPECT_EQ(p.GifAspectRatio, 0);
  EXPECT_TRUE(p.GifComments.empty());
  EXPECT_EQ(p.GifLzwDecompress, DefaultGifLzwDecompress);
  EXPECT_EQ(p.GifLzwCompress, DefaultGifLzwCompress);
  EXPECT_EQ(p.GifImageCount, 0);

  EXPECT_EQ(p.JpegColorSpace, ioJpegYCbCr);
  EXPECT_EQ(p.JpegQuality, 50);
  EXPECT_EQ(p.JpegDCTMethod, ioJpegISLOW);
  EXPECT_FALSE(p.JpegOptimalHuffman);
  EXPECT_EQ(p.JpegSmoothing, 0);
  EXPECT_FALSE(p.JpegProgressive);
  EXPECT_EQ(p.JpegScale, ioJpegScaleFull);
  EXPECT_EQ(p.JpegMarkers.Count(), 0);
  EXPECT_EQ(p.JpegScaleUsed, 1);
  EXPECT_EQ(p.JpegWarningTotal, 0);
  EXPECT_EQ(p.JpegWarningCode, 0);
  EXPECT_EQ(p.JpegOriginalWidth, 0);
  EXPECT_EQ(p.JpegOriginalHeight, 0);

  EXPECT_EQ(p.J2kColorSpace, ioJ2kRGB);
  EXPECT_DOUBLE_EQ(p.J2kRate, 1.0);
  EXPECT_EQ(p.J2kProgression, ioJ2kLRCP);
  EXPECT_EQ(p.PcxVersion, 5);
  EXPECT_EQ(p.PcxCompression, ioPcxRLE);
  EXPECT_EQ(p.BmpHeaderKind, 1);
  EXPECT_EQ(p.BmpCompression, 0);
  EXPECT_EQ(p.IcoImageIndex, 0);
  EXPECT_EQ(p.IcoBackground, kWhite);
  EXPECT_EQ(p.CurImageIndex, 0);
  EXPECT_EQ(p.CurHotX, 0);
  EXPECT_EQ(p.CurHotY, 0);
  EXPECT_EQ(p.CurBackground, kWhite);
  EXPECT_FALSE(p.PngInterlaced);
  EXPECT_EQ(p.PngBackground, kBlack);
  EXPECT_EQ(p.PngFilter, ioPngFilterNone);
  EXPECT_EQ(p.PngCompression, 5);

  EXPECT_EQ(p.TgaXPos, 0);
  EXPECT_EQ(p.TgaYPos, 0);
  EXPECT_TRUE(p.TgaCompressed);
  EXPECT_TRUE(p.TgaImageID.empty() && p.TgaAuthor.empty() && p.TgaJobName.empty());
  EXPECT_EQ(p.TgaKeyColor, kBlack);
  EXPECT_DOUBLE_EQ(p.TgaAspectRatio, 1.0);
  EXPECT_DOUBLE_EQ(p.TgaGamma, 2.2);
  EXPECT_FALSE(p.TgaGrayLevel);
  EXPECT_EQ(p.IPTC.Count(), 0);
  EXPECT_TRUE(p.PxmComments.empty());

  EXPECT_FALSE(p.ExifHasData);
  EXPECT_EQ(p.ExifThumbnail, nullptr);
  EXPECT_TRUE(p.ExifMake.empty() && p.ExifUserComment.empty());
  EXPECT_DOUBLE_EQ(p.ExifXResolution, 0);
  // Index 1 of the ISO ratings is checked so that a reset clearing only the first element is
  // caught.
  EXPECT_EQ(p.ExifISOSpeedRatings[1], 0);
}

// Sets a value other than the default in every group, including every cleared field.
void Scribble(TIOParamsVals& p) {
  p.BitsPerSample = 1;
  p.SamplesPerPixel = 1;
  p.FileType = ftBMP;
  p.FileName = "x.bmp";
  const TIERGB pal[2] = {kBlack, kWhite};
  // A two-entry palette makes ColorMapCount 2. ClearMetadata must keep this count, while
  // ResetDefaults must drop it.
  p.SetColorMap(pal, 2);
  p.TiffCompression = ioTiffG4Fax;
  p.TiffPhotometric = ioTiffPalette;
  p.TiffDocumentName = "doc";
  p.TiffImageDescription = "desc";
  p.TiffPageName = "page";
  p.TiffOrientation = 6;
  p.TiffAdjustOrientation = false;
  p.GifVersion = "GIF87a";
  p.GifComments = {"a", "b"};
  p.GifTransparentColor = kWhite;
  p.JpegQuality = 90;
  p.JpegColorSpace = ioJpegCMYK;
  p.JpegMarkers.AddMarker(225, "abc", 3);
  p.J2kRate = 0.5;
  p.PcxVersion = 3;
  p.BmpHeaderKind = 2;
  p.IcoBackground = kBlack;
  p.PngCompression = 9;
  p.TgaCompressed = false;
  p.TgaImageID = "id";
  p.TgaAuthor = "author";
  p.TgaJobName = "job";
  // 1.5 is a day count with half a day of time in it. ClearMetadata leaves it unchanged, while
  // ResetDefaults replaces it with today's date.
  p.TgaDateTime = 1.5;
  p.TgaGamma = 1.0;
  p.IPTC.AddItem(2, 5, 3, "abc");
  p.PxmComments = {"c"};
  p.ExifHasData = true;
  p.ExifMake = "make";
  p.ExifUserComment = "hello";
  p.ExifXResolution = 72;
  p.ExifISOSpeedRatings = {100, 200};
  // Only the last of the six chromaticity slots is set, so a clear that misses the tail of the
  // array is caught.
  p.ExifPrimaryChromaticities[5] = 0.3;
  // Gives the record its own 2x2 thumbnail, so that both reset paths have a bitmap to release.
  p.ExifThumbnail = std::make_unique<TIEBitmap>();
  p.ExifThumbnail->Allocate(2, 2, ibf24RGB);
}

TEST(ParamsDefaults, NewRecordHasEveryDefault) {
  TIOParamsVals p(nullptr);
  ExpectDefaults(p);
  EXPECT_EQ(p.Width, 0);
  EXPECT_EQ(p.Height, 0);
  EXPECT_EQ(p.DpiX, 0);
  EXPECT_EQ(p.DpiY, 0);
  // A record built with a null owner reports null from Owner().
  EXPECT_EQ(p.Owner(), nullptr);
}

TEST(ParamsDefaults, TgaDateTimeIsTodayWithoutTime) {
  TIOParamsVals p(nullptr);
  // Days since 1899-12-30; local and UTC dates differ by at most one day.
  const double utcDays = static_cast<double>(std::time(nullptr)) / 86400.0 + 25569.0;
  // A value equal to its own floor has no fractional part, so the default holds a date at midnight
  // with no time of day.
  EXPECT_EQ(p.TgaDateTime, std::floor(p.TgaDateTime));
  // The one-day margin also covers a test that runs across midnight between the constructor and
  // this line.
  EXPECT_LE(std::fabs(p.TgaDateTime - utcDays), 1.0);
}

TEST(ParamsDefaults, ResetRestoresDefaultsButKeepsSizeAndResolution) {
  TIOParamsVals p(nullptr);
  Scribble(p);
  p.Width = 640;
  p.Height = 480;
  p.DpiX = 300;
  p.DpiY = 150;
  // Every group was altered before this call, so passing ExpectDefaults afterwards proves that
  // each checked field is restored. The four size and resolution fields keep 640, 480, 300 and
  // 150.
  p.ResetDefaults();
  ExpectDefaults(p);
  EXPECT_EQ(p.Width, 640);
  EXPECT_EQ(p.Height, 480);
  EXPECT_EQ(p.DpiX, 300);
  EXPECT_EQ(p.DpiY, 150);
}

TEST(ParamsDefaults, ResetTakesTheCurrentProcessWideLzwRoutines) {
  const auto savedTiff = DefaultTiffLzwDecompress;
  const auto savedGif = DefaultGifLzwCompress;
  // Changing the globals before construction shows that the constructor copies their current
  // values. It does not use the library routines directly.
  DefaultTiffLzwDecompress = TiffDecoder;
  DefaultGifLzwCompress = GifEncoder;
  TIOParamsVals p(nullptr);
  EXPECT_EQ(p.TiffLzwDecompress, TiffDecoder);
  EXPECT_EQ(p.GifLzwCompress, GifEncoder);
  // The globals are restored before the reset, so the reset is seen to pick up the new values
  // again. EXPECT does not stop the test on failure, so this restore runs even when a check above
  // fails, keeping later tests unaffected.
  DefaultTiffLzwDecompress = savedTiff;
  DefaultGifLzwCompress = savedGif;
  p.ResetDefaults();
  EXPECT_EQ(p.TiffLzwDecompress, savedTiff);
  EXPECT_EQ(p.GifLzwCompress, savedGif);
}

TEST(ParamsClearMetadata, ClearsExactlyThePerImageFields) {
  TIOParamsVals p(nullptr);
  Scribble(p);
  // ClearMetadata empties the per-image text, comment lists, IPTC, JPEG markers and every EXIF
  // value, and releases the thumbnail. The checks below cover each field that Scribble set in
  // those groups.
  p.ClearMetadata();

  EXPECT_EQ(p.IPTC.Count(), 0);
  EXPECT_EQ(p.JpegMarkers.Count(), 0);
  EXPECT_FALSE(p.ExifHasData);
  EXPECT_EQ(p.ExifThumbnail, nullptr);
  EXPECT_TRUE(p.ExifMake.empty());
  EXPECT_TRUE(p.ExifUserComment.empty());
  EXPECT_DOUBLE_EQ(p.ExifXResolution, 0);
  EXPECT_EQ(p.ExifISOSpeedRatings[0], 0);
  EXPECT_DOUBLE_EQ(p.ExifPrimaryChromaticities[5], 0);
  EXPECT_TRUE(p.GifComments.empty());
  EXPECT_TRUE(p.TiffDocumentName.empty());
  EXPECT_TRUE(p.TiffImageDescription.empty());
  EXPECT_TRUE(p.TiffPageName.empty());
  EXPECT_TRUE(p.TgaImageID.empty());
  EXPECT_TRUE(p.TgaAuthor.empty());
  EXPECT_TRUE(p.TgaJobName.empty());
  EXPECT_TRUE(p.PxmComments.empty());

  // Settings of every group survive a load of another format.
  EXPECT_EQ(p.BmpHeaderKind, 2);
  EXPECT_EQ(p.BitsPerSample, 1);
  EXPECT_EQ(p.FileType, ftBMP);
  EXPECT_EQ(p.FileName, "x.bmp");
  EXPECT_EQ(p.ColorMapCount, 2);
  EXPECT_EQ(p.TiffCompression, ioTiffG4Fax);
  EXPECT_EQ(p.TiffOrientation, 6);
  EXPECT_EQ(p.GifVersion, "GIF87a");
  EXPECT_EQ(p.JpegQuality, 90);
  EXPECT_DOUBLE_EQ(p.J2kRate, 0.5);
  EXPECT_EQ(p.PcxVersion, 3);
  EXPECT_EQ(p.IcoBackground, kBlack);
  EXPECT_EQ(p.PngCompression, 9);
  EXPECT_FALSE(p.TgaCompressed);
  // TgaDateTime keeps 1.5 here, unlike after ResetDefaults, so it counts as a setting and not as
  // per-image metadata.
  EXPECT_DOUBLE_EQ(p.TgaDateTime, 1.5);
  EXPECT_DOUBLE_EQ(p.TgaGamma, 1.0);
}

struct DescriptionCase {
  const char* name;
  std::function<void(TIOParamsVals&)> setup;
  const char* expected;
};

class FormatDescriptionTest : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(FormatDescriptionTest, DescribesTheLastImage) {
  TIOParamsVals p(nullptr);
  GetParam().setup(p);
  // FormatDescription gives the format's name plus a suffix taken from that format's settings. An
  // unknown or unregistered file type gives an empty string.
  EXPECT_EQ(p.FormatDescription(), GetParam().expected);
}

// Each row changes a fresh record starting from its defaults, so a row with only FileType set
// shows that format's default suffix. For example, TIFF defaults to uncompressed, GIF has no
// suffix when not interlaced, and TGA is compressed by default.
INSTANTIATE_TEST_SUITE_P(
    Suffixes, FormatDescriptionTest,
    ::testing::Values(
        DescriptionCase{"Unknown", [](TIOParamsVals& p) { p.FileType = ftUnknown; }, ""},
        DescriptionCase{"Unregistered", [](TIOParamsVals& p) { p.FileType = static_cast<TIEFileType>(77); }, ""},
        DescriptionCase{"TiffDefault", [](TIOParamsVals& p) { p.FileType = ftTIFF; },
                        "TIFF Bitmap (TIF) Uncompressed"},
        DescriptionCase{"TiffG3_2D",
                        [](TIOParamsVals& p) {
                          p.FileType = ftTIFF;
                          // The 2D variant of group 3 fax gets a suffix of its own, different from
                          // the other compression names.
                          p.TiffCompression = ioTiffG3Fax2D;
                        },
                        "TIFF Bitmap (TIF) Group 3 Fax 2D"},
        DescriptionCase{"TiffPackBits",
                        [](TIOParamsVals& p) {
                          p.FileType = ftTIFF;
                          p.TiffCompression = ioTiffPackBits;
                        },
                        "TIFF Bitmap (TIF) PackBits RLE"},
        DescriptionCase{"TiffOtherHasNoSuffix",
                        [](TIOParamsVals& p) {
                          p.FileType = ftTIFF;
                          // ioTiffOther has no suffix, and the text ends after "(TIF)" with no
                          // trailing space.
                          p.TiffCompression = ioTiffOther;
                        },
                        "TIFF Bitmap (TIF)"},
        DescriptionCase{"GifInterlaced",
                        [](TIOParamsVals& p) {
                          p.FileType = ftGIF;
                          p.GifInterlaced = true;
                        },
                        "CompuServe Bitmap (GIF) Interlaced"},
        DescriptionCase{"GifPlain", [](TIOParamsVals& p) { p.FileType = ftGIF; }, "CompuServe Bitmap (GIF)"},
        DescriptionCase{"JpegYCbCr", [](TIOParamsVals& p) { p.FileType = ftJPEG; }, "JPEG Bitmap (JPG) YCbCr"},
        DescriptionCase{"JpegRGB",
                        [](TIOParamsVals& p) {
                          p.FileType = ftJPEG;
                          // The RGB colour space gives no suffix, unlike the default YCbCr and the
                          // gray-level space.
                          p.JpegColorSpace = ioJpegRGB;
                        },
                        "JPEG Bitmap (JPG)"},
        DescriptionCase{"JpegGray",
                        [](TIOParamsVals& p) {
                          p.FileType = ftJPEG;
                          p.JpegColorSpace = ioJpegGrayScale;
                        },
                        "JPEG Bitmap (JPG) Gray level"},
        DescriptionCase{"PcxRle", [](TIOParamsVals& p) { p.FileType = ftPCX; }, "PaintBrush (PCX)"},
        DescriptionCase{"PcxUncompressed",
                        [](TIOParamsVals& p) {
                          p.FileType = ftPCX;
                          // Only the uncompressed PCX variant is named. The default RLE setting
                          // gives the bare format name.
                          p.PcxCompression = ioPcxUncompressed;
                        },
                        "PaintBrush (PCX) Uncompressed"},
        DescriptionCase{"BmpV3", [](TIOParamsVals& p) { p.FileType = ftBMP; }, "Windows Bitmap (BMP) ver.3"},
        DescriptionCase{"BmpOs2v2",
                        [](TIOParamsVals& p) {
                          p.FileType = ftBMP;
                          // BmpHeaderKind picks the header suffix: the default 1 gives "ver.3" and
                          // 3 gives "OS/2 v.2".
                          p.BmpHeaderKind = 3;
                        },
                        "Windows Bitmap (BMP) OS/2 v.2"},
        DescriptionCase{"BmpKindOutOfRange",
                        [](TIOParamsVals& p) {
                          p.FileType = ftBMP;
                          // A header kind outside the known ones drops the suffix instead of
                          // failing.
                          p.BmpHeaderKind = 9;
                        },
                        "Windows Bitmap (BMP)"},
        DescriptionCase{"Ico", [](TIOParamsVals& p) { p.FileType = ftICO; }, "Windows Icon (ICO)"},
        DescriptionCase{"PngInterlaced",
                        [](TIOParamsVals& p) {
                          p.FileType = ftPNG;
                          // Only the interlaced PNG is named in the description.
                          p.PngInterlaced = true;
                        },
                        "Portable Network Graphics (PNG) Interlaced"},
        DescriptionCase{"TgaCompressed", [](TIOParamsVals& p) { p.FileType = ftTGA; },
                        "Targa Bitmap (TGA) Compressed"},
        DescriptionCase{"TgaUncompressed",
                        [](TIOParamsVals& p) {
                          p.FileType = ftTGA;
                          // TGA names both of its states, so the uncompressed case also gets a
                          // suffix.
                          p.TgaCompressed = false;
                        },
                        "Targa Bitmap (TGA) Uncompressed"},
        DescriptionCase{"Pxm", [](TIOParamsVals& p) { p.FileType = ftPXM; },
                        "Portable Pixmap, GreyMap, BitMap (PXM)"},
        DescriptionCase{"Jp2Rgb", [](TIOParamsVals& p) { p.FileType = ftJP2; }, "JPEG2000 (JP2) RGB"},
        DescriptionCase{"J2kGray",
                        [](TIOParamsVals& p) {
                          p.FileType = ftJ2K;
                          // JP2 and J2K both take their suffix from J2kColorSpace. The default
                          // ioJ2kRGB gives "RGB" and the gray-level space gives "Gray level".
                          p.J2kColorSpace = ioJ2kGrayScale;
                        },
                        "JPEG2000 Code Stream (J2K) Gray level"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
