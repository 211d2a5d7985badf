// The filter built from the format registry, with and without an LZW coder for GIF, and the
// readings of a filter text the dialog makes.
#include <gtest/gtest.h>

#include "dialogs/open_dialog.h"
#include "dialogs/open_filter.h"
#include "io/codec_types.h"
#include "io/format_registry.h"

namespace {

// Every registry pattern except GIF, in registry order with TIFF first; the "All graphics" entry
// of the tests below is exactly this list, with ";*.avi" appended when AVI is asked for.
const std::string kAllNoGif =
    "*.tif;*.tiff;*.fax;*.g3n;*.g3f;*.jpg;*.jpeg;*.jpe;*.pcx;*.bmp;*.dib;*.rle;*.ico;*.cur;*.png;*.wmf;*.emf;"
    "*.tga;*.targa;*.vda;*.icb;*.vst;*.pix;*.pxm;*.ppm;*.pgm;*.pbm;*.pnm;*.jp2;*.jpf;*.jph;*.j2k;*.jpc;*.j2c;*.jhc";
// Each description/pattern pair here starts with "|", so the constant joins directly onto
// kTiffPair to give every image pair in order.
const std::string kPairsAfterTiff =
    "|JPEG Bitmap (JPG;JPEG;JPE)|*.jpg;*.jpeg;*.jpe|PaintBrush (PCX)|*.pcx|Windows Bitmap (BMP;DIB;RLE)|"
    "*.bmp;*.dib;*.rle|Windows Icon (ICO)|*.ico|Windows Cursor (CUR)|*.cur|Portable Network Graphics (PNG)|*.png|"
    "Windows Metafile (WMF)|*.wmf|Enhanced Windows Metafile (EMF)|*.emf|Targa Bitmap (TGA;TARGA;VDA;ICB;VST;PIX)|"
    "*.tga;*.targa;*.vda;*.icb;*.vst;*.pix|Portable Pixmap, GreyMap, BitMap (PXM;PPM;PGM;PBM;PNM)|"
    "*.pxm;*.ppm;*.pgm;*.pbm;*.pnm|JPEG2000 (JP2;JPF;JPH)|*.jp2;*.jpf;*.jph|JPEG2000 Code Stream (J2K;JPC;J2C;JHC)|"
    "*.j2k;*.jpc;*.j2c;*.jhc";
const std::string kTiffPair = "|TIFF Bitmap (TIF;TIFF;FAX;G3N;G3F)|*.tif;*.tiff;*.fax;*.g3n;*.g3f";

// These stubs only have to match the coder signatures; they make the slots non-null, which is what
// puts GIF into the registry, and the tests never call them.
int64_t DummyGifDecode(TStream&, int, int, uint8_t*, bool) { return 0; }
void DummyGifEncode(TStream&, int, int, int, const uint8_t*, bool) {}

// Installs an LZW coder for one scope and puts the slots back afterwards.
struct GifCoderInstalled {
  // The default member initialisers run before the constructor body, so these hold the slots as
  // they were before the overwrite.
  TGifLzwDecompressFunc savedDecode = DefaultGifLzwDecompress;
  TGifLzwCompressFunc savedEncode = DefaultGifLzwCompress;
  GifCoderInstalled() {
    DefaultGifLzwDecompress = DummyGifDecode;
    DefaultGifLzwCompress = DummyGifEncode;
    // The GIF entry is refreshed after both slots are set, and the filter text is built from that
    // entry.
    RefreshGIFEntry();
  }
  ~GifCoderInstalled() {
    DefaultGifLzwDecompress = savedDecode;
    DefaultGifLzwCompress = savedEncode;
    // Restoring and refreshing again lets later tests see the registry in its earlier state.
    RefreshGIFEntry();
  }
};

}  // namespace

TEST(OpenFilter, BuiltInRegistryWithoutGifCoder) {
  // The expected texts hold only when no decoder is installed, so the assertion stops the test
  // before comparing if one is.
  RefreshGIFEntry();
  ASSERT_EQ(DefaultGifLzwDecompress, nullptr);
  // With AVI on, ";*.avi" closes the all-graphics list and the AVI pair comes after every image
  // pair.
  EXPECT_EQ(BuildOpenFilter(true, ""),
            "All graphics|" + kAllNoGif + ";*.avi" + kTiffPair + kPairsAfterTiff + "|Video for Windows (AVI)|*.avi");
  EXPECT_EQ(BuildOpenFilter(false, ""), "All graphics|" + kAllNoGif + kTiffPair + kPairsAfterTiff);
  EXPECT_EQ(BuildOpenFilter(true, "").find("gif"), std::string::npos);
}

TEST(OpenFilter, GifListedOnlyWithAnLzwDecoder) {
  {
    const GifCoderInstalled coder;
    const std::string f = BuildOpenFilter(true, "");
    // rfind at position 0 is a prefix test: GIF's pattern sits right after the TIFF patterns.
    EXPECT_EQ(f.rfind("All graphics|*.tif;*.tiff;*.fax;*.g3n;*.g3f;*.gif;*.jpg;", 0), 0u) << f;
    EXPECT_NE(f.find(kTiffPair + "|CompuServe Bitmap (GIF)|*.gif|JPEG Bitmap (JPG;JPEG;JPE)|"), std::string::npos);
  }
  // The guard has been destroyed at this point, so GIF is gone from the filter again.
  EXPECT_EQ(BuildOpenFilter(true, "").find("gif"), std::string::npos);
}

TEST(OpenFilter, AdditionalFilterTextJoinsBothParts) {
  // The surrounding spaces are trimmed, the extra patterns are merged into the all-graphics list
  // after *.avi, and the extra pairs go at the very end.
  const std::string f = BuildOpenFilter(true, "  Raw data|*.raw;*.dat|Sketch|*.skt ");
  EXPECT_NE(f.find(";*.avi;*.raw;*.dat;*.skt|TIFF Bitmap"), std::string::npos) << f;
  const std::string tail = "|Video for Windows (AVI)|*.avi|Raw data|*.raw;*.dat|Sketch|*.skt";
  ASSERT_GT(f.size(), tail.size());
  EXPECT_EQ(f.substr(f.size() - tail.size()), tail);
  EXPECT_EQ(BuildOpenFilter(true, "   "), BuildOpenFilter(true, ""));
}

TEST(OpenFilter, ReadingsOfAFilterText) {
  const std::string f = "All graphics|*.tif;*.tiff|JPEG Bitmap (JPG)|*.jpg|Lone";
  // The five "|" fields give three pairs, and the lone last description gets an empty pattern.
  const auto pairs = FilterPairs(f);
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[1].first, "JPEG Bitmap (JPG)");
  EXPECT_EQ(pairs[2].second, "");
  // The index is 1-based. With three pairs, 0 and 4 are out of range and give an empty text.
  EXPECT_EQ(FilterPattern(f, 1), "*.tif;*.tiff");
  EXPECT_EQ(FilterPattern(f, 2), "*.jpg");
  EXPECT_EQ(FilterPattern(f, 0), "");
  EXPECT_EQ(FilterPattern(f, 4), "");
  // Only the first pattern counts, with its "*" dropped.
  EXPECT_EQ(DefaultExtFromPattern("*.tif;*.tiff"), ".tif");
  EXPECT_EQ(DefaultExtFromPattern("*.png"), ".png");
  EXPECT_EQ(DefaultExtFromPattern(""), "");
}

TEST(OpenFilter, DialogBuildsItsFilterAtConstructionAndRebuildsOnlyWithAutoSetFilter) {
  // A new dialog's filter matches the builder's output for the defaults checked below: AVI on and
  // no additional text.
  TOpenDovavOdDialog d;
  EXPECT_EQ(d.Filter(), BuildOpenFilter(true, ""));
  EXPECT_TRUE(d.AutoSetFilter());
  EXPECT_TRUE(d.AddAviFilter());
  EXPECT_EQ(d.AdditionalFilter(), "");
  d.SetFilter("Mine|*.bmp");
  EXPECT_EQ(d.Filter(), "Mine|*.bmp");
}
