// Interoperation with libtiff's tools: pages written by tiffcp decode to the pixels tifftopnm
// reads, and the pages our writer makes pass tiffinfo -D and read back the same in tifftopnm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/tiff/tiff_codec.h"
#include "io/codec_types.h"
#include "platform/stream.h"
#include "tiff_test_util.h"

namespace {

// Both tests call libtiff's command-line tools and ImageMagick's convert. If any one of them is
// absent, the tests skip rather than fail.
bool ToolsPresent() {
  for (const char* t : {"tiffcp", "tifftopnm", "tiffinfo", "convert"})
    if (!HaveTool(t)) return false;
  return true;
}

// A named source page. The make arguments go to convert, which writes the page as an uncompressed
// TIFF for tiffcp to re-encode.
struct Source {
  const char* name;
  const char* make;  // ImageMagick arguments producing the page
};

// The -seed value fixes the plasma pattern, so each page comes out the same on every run. Widths
// such as 613 and 301 are not multiples of 8, so every bilevel row ends in a partial byte.
const Source kBilevelBlack{"bilevel-minisblack", "-size 613x211 -seed 7 plasma:fractal -threshold 50% -type bilevel -depth 1"};
// quantum:polarity=min-is-white makes ImageMagick store this page as WhiteIsZero, the other
// bilevel photometric.
const Source kBilevelWhite{"bilevel-miniswhite",
                           "-size 301x77 -seed 9 plasma:fractal -threshold 45% -type bilevel -depth 1 "
                           "-define quantum:polarity=min-is-white"};
const Source kRgb{"rgb", "-size 257x131 -seed 3 plasma:fractal -depth 8"};
// A constant 50% alpha adds a fourth sample per pixel while the colour samples stay as in the
// other 97x61 pages.
const Source kRgba{"rgba", "-size 97x61 -seed 5 plasma:fractal -alpha set -channel A -evaluate set 50% +channel -depth 8"};
const Source kGrey{"grey8", "-size 97x61 -seed 5 plasma:fractal -colorspace gray -depth 8"};
const Source kGrey16{"grey16", "-size 97x61 -seed 5 plasma:fractal -colorspace gray -depth 16"};
// Two palette depths: 200 colours at 8 bits and 13 colours at 4 bits, so the 4-bit case packs two
// indices per byte.
const Source kPalette8{"palette", "-size 97x61 -seed 5 plasma:fractal -colors 200 -type Palette -depth 8"};
const Source kPalette4{"palette4", "-size 97x61 -seed 5 plasma:fractal -colors 13 -type Palette -depth 4"};
const Source kRgb16{"rgb16", "-size 57x33 -seed 2 plasma:fractal -depth 16"};

// Each case builds the source with convert and re-encodes it with tiffcp using the listed options.
// The result is decoded by tifftopnm as the reference and by our reader, and the test requires
// zero differing pixels.
TEST(TiffInterop, PagesWrittenByTiffcpDecodeLikeLibtiff) {
  if (!ToolsPresent()) GTEST_SKIP() << "libtiff-tools or ImageMagick missing";
  // tiffcp holds the re-encode options: compression (-c), rows per strip (-r), tiling (-t), fill
  // order (-f) and planar configuration (-p).
  struct Case {
    const Source* src;
    const char* tiffcp;
    const char* topnm = "";  // -byrow: the samples as stored, without libtiff's RGBA conversion
  } cases[] = {
      {&kBilevelBlack, "-c none"},         {&kBilevelBlack, "-c packbits"},       {&kBilevelBlack, "-c g3"},
      {&kBilevelBlack, "-c g3:2d"},        {&kBilevelBlack, "-c g3:2d:fill"},     {&kBilevelBlack, "-c g4"},
      {&kBilevelBlack, "-c g4 -r 16"},     {&kBilevelBlack, "-f lsb2msb -c g4"},  {&kBilevelBlack, "-f lsb2msb -c g3:2d"},
      {&kBilevelBlack, "-c g4 -t"},        {&kBilevelWhite, "-c g4"},             {&kBilevelWhite, "-c g3"},
      {&kBilevelWhite, "-c none"},         {&kBilevelWhite, "-c packbits -r 5"},  {&kRgb, "-c none"},
      {&kRgb, "-c packbits"},              {&kRgb, "-c none -r 7"},               {&kRgb, "-t"},
      {&kRgb, "-t -c packbits"},           {&kRgb, "-p separate"},                {&kRgb, "-p separate -c packbits -r 9"},
      {&kRgba, "-c none", "-byrow"},       {&kRgba, "-r 3", "-byrow"},                        {&kGrey, "-c packbits"},
      {&kGrey16, "-c none"},               {&kPalette8, "-c none"},               {&kPalette4, "-c packbits"},
      {&kRgb16, "-c none", "-byrow"},
  };
  // One temporary directory serves every case; src, out and ref are overwritten on each round.
  TempDir dir;
  for (const Case& c : cases) {
    const std::string label = std::string(c.src->name) + " " + c.tiffcp;
    SCOPED_TRACE(label);
    const std::string src = dir.Path("src.tif"), out = dir.Path("out.tif"), ref = dir.Path("ref.pnm");
    // -compress none keeps the source uncompressed, so the encoding under test comes only from
    // tiffcp.
    ASSERT_EQ(RunTool(std::string("convert ") + c.src->make + " -compress none '" + src + "' 2>/dev/null"), 0);
    ASSERT_EQ(RunTool("tiffcp " + std::string(c.tiffcp) + " '" + src + "' '" + out + "'"), 0);
    ASSERT_EQ(RunTool("tifftopnm " + std::string(c.topnm) + " '" + out + "' > '" + ref + "' 2>/dev/null"), 0);
    const Pnm pnm = ReadPnm(ref);
    ASSERT_TRUE(pnm.Ok());
    // Our reader decodes the same file that tifftopnm read.
    const TiffRead r = ReadTiffBytes(FileBytes(out));
    ASSERT_FALSE(r.Aborting) << r.Reason;
    // CountDifferences returns -1 when the sizes differ, so this check also covers the dimensions.
    EXPECT_EQ(CountDifferences(*r.Bitmap, pnm), 0);
  }
}

// A 24-bit test picture with smooth areas and edges.
std::unique_ptr<TIEBitmap> Picture(int w, int h) {
  // Rows are filled pixel by pixel with three bytes each, into a freshly allocated 24-bit bitmap.
  auto bmp = std::make_unique<TIEBitmap>();
  bmp->Allocate(w, h, ibf24RGB);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = bmp->ScanLine(y);
    for (int x = 0; x < w; ++x) {
      // Dark pixels come from every third diagonal band of 7x5 cells, plus a disc of radius about
      // 12 centred at (40,20). For example, (0,0) gives (0+0)%3 == 0, so it is dark.
      const bool dark = ((x / 7) + (y / 5)) % 3 == 0 || (x - 40) * (x - 40) + (y - 20) * (y - 20) < 150;
      // Light pixels vary with x in the first sample and with y in the second. Compression
      // therefore meets both flat runs and gradients.
      row[3 * x] = static_cast<uint8_t>(dark ? 20 : 200 + x % 50);
      row[3 * x + 1] = static_cast<uint8_t>(dark ? 30 : (y * 4) % 256);
      row[3 * x + 2] = static_cast<uint8_t>(dark ? 10 : 250);
    }
  }
  return bmp;
}

// A 1-bit page with a curved band pattern and one solid bar at x 101..299, rows 21..23, which
// needs w > 100 and h > 23. A set bit means white here.
std::unique_ptr<TIEBitmap> Bilevel(int w, int h) {
  auto bmp = std::make_unique<TIEBitmap>();
  bmp->Allocate(w, h, ibf1Bit);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = bmp->ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const bool white = ((x * x + y * 3) / 17 + y / 9) % 4 != 0 && !(x > 100 && x < 300 && y > 20 && y < 24);
      // Bits are most significant first: x = 10 is byte 1, mask 0x80 >> 2 = 0x20. Both branches
      // write the bit, so the result does not depend on what Allocate left in the row.
      if (white) row[x >> 3] = static_cast<uint8_t>(row[x >> 3] | (0x80 >> (x & 7)));
      else row[x >> 3] = static_cast<uint8_t>(row[x >> 3] & ~(0x80 >> (x & 7)));
    }
  }
  return bmp;
}

// Each configuration is written by our encoder. tiffinfo -D must report no error or warning, and
// our decode must match tifftopnm's. Cases marked exact must also match the source bitmap.
TEST(TiffInterop, OurPagesPassTiffinfoAndReadTheSameInLibtiff) {
  if (!ToolsPresent()) GTEST_SKIP() << "libtiff-tools or ImageMagick missing";
  struct Case {
    const char* name;
    bool bilevel;
    int bits, samples;
    TIETiffCompression compression;
    TIETiffPhotometric photometric;
    bool exact;  // pixels must match the source exactly
  } cases[] = {
      {"bilevel none", true, 1, 1, ioTiffUncompressed, ioTiffBlackIsZero, true},
      {"bilevel packbits", true, 1, 1, ioTiffPackBits, ioTiffBlackIsZero, true},
      {"bilevel ccitt1d", true, 1, 1, ioTiffCCITT1D, ioTiffBlackIsZero, true},
      {"bilevel g3 1d", true, 1, 1, ioTiffG3Fax1D, ioTiffBlackIsZero, true},
      {"bilevel g3 2d", true, 1, 1, ioTiffG3Fax2D, ioTiffBlackIsZero, true},
      {"bilevel g4", true, 1, 1, ioTiffG4Fax, ioTiffBlackIsZero, true},
      {"rgb none", false, 8, 3, ioTiffUncompressed, ioTiffRGB, true},
      {"rgb packbits", false, 8, 3, ioTiffPackBits, ioTiffRGB, true},
      {"rgb lzw without plug-in", false, 8, 3, ioTiffLZW, ioTiffRGB, true},
      {"palette 8", false, 8, 1, ioTiffUncompressed, ioTiffPalette, false},
      {"palette 4 packbits", false, 4, 1, ioTiffPackBits, ioTiffPalette, false},
      {"cmyk", false, 8, 4, ioTiffUncompressed, ioTiffCMYK, false},
      {"lab", false, 8, 3, ioTiffUncompressed, ioTiffCIELab, false},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Bilevel cases use a 333x47 1-bit page and the rest a 91x37 24-bit picture. The writer is
    // asked for the bits, samples and photometric set below.
    std::unique_ptr<TIEBitmap> bmp = c.bilevel ? Bilevel(333, 47) : Picture(91, 37);
    TIOParamsVals p(nullptr);
    p.BitsPerSample = c.bits;
    p.SamplesPerPixel = c.samples;
    p.TiffCompression = c.compression;
    p.TiffPhotometric = c.photometric;
    p.DpiX = p.DpiY = 200;
    bool aborting = false;
    const std::string bytes = WriteTiffBytes(*bmp, p, &aborting);
    ASSERT_FALSE(aborting);
    const std::string file = dir.Path("w.tif"), ref = dir.Path("w.pnm"), log = dir.Path("info.txt");
    SaveBytes(file, bytes);
    // -D makes tiffinfo read the image data too, so codec or strip errors appear in the log, not
    // only directory errors.
    EXPECT_EQ(RunTool("tiffinfo -D '" + file + "' > '" + log + "' 2>&1"), 0);
    const std::string info = FileBytes(log);
    // Searching for "rror" and "arning" catches both the capitalised and the lower-case forms.
    EXPECT_EQ(info.find("rror"), std::string::npos) << info.substr(0, 400);
    EXPECT_EQ(info.find("arning"), std::string::npos) << info.substr(0, 400);
    // Our reader and libtiff agree on what was written.
    const TiffRead back = ReadTiffBytes(bytes);
    ASSERT_FALSE(back.Aborting) << back.Reason;
    // CMYK and Lab pages are only required to read back cleanly; they are not compared with
    // tifftopnm here.
    if (c.photometric != ioTiffCMYK && c.photometric != ioTiffCIELab) {
      ASSERT_EQ(RunTool("tifftopnm '" + file + "' > '" + ref + "' 2>/dev/null"), 0);
      EXPECT_EQ(CountDifferences(*back.Bitmap, ReadPnm(ref)), 0);
    }
    // Palette, CMYK and Lab cases are marked not exact and skip this comparison with the source.
    if (c.exact) {
      int64_t diff = 0;
      for (int y = 0; y < bmp->Height(); ++y)
        for (int x = 0; x < bmp->Width(); ++x) {
          const TIERGB a = bmp->GetPixelRGB(x, y), b = back.Pixel(x, y);
          // The comparison yields true for any differing channel, so each differing pixel adds
          // exactly 1.
          diff += a.r != b.r || a.g != b.g || a.b != b.b;
        }
      EXPECT_EQ(diff, 0);
    }
  }
}

}  // namespace
