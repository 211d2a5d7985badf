// The writer: tags and values, parameter normalisation, insertion into existing files, and
// round trips through the reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "codecs/tiff/tiff_codec.h"
#include "codecs/tiff/tiff_directory.h"
#include "io/codec_types.h"
#include "platform/stream.h"
#include "tiff_test_util.h"

namespace {

// Fills every pixel with the first three bytes of c as they lie in memory, so each scan line holds
// the colour in TIERGB's own field order. The reader's r, g and b can then be compared with c's
// fields.
std::unique_ptr<TIEBitmap> Solid(int w, int h, TIERGB c) {
  auto bmp = std::make_unique<TIEBitmap>();
  bmp->Allocate(w, h, ibf24RGB);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) std::memcpy(bmp->ScanLine(y) + 3 * x, &c, 3);
  return bmp;
}

// The first page's directory of a written file.
struct Written {
  // The members are built in declaration order. So bytes already holds the moved file when stream
  // views its buffer, and dir reads through stream; reordering them would leave the view on an
  // empty string.
  std::string bytes;
  TMemoryViewStream stream;
  TIFFDirectory dir;
  explicit Written(std::string b) : bytes(std::move(b)), stream(bytes.data(), bytes.size()), dir(&stream, 0, true) {
    // Reads the first IFD offset from header bytes 4 to 6 as little-endian, which matches the
    // Intel files these tests write, then walks the chain from it as page 0.
    WalkTIFFChain(dir, static_cast<uint32_t>(bytes[4] & 0xFF) | (bytes[5] & 0xFF) << 8 | (bytes[6] & 0xFF) << 16, 0);
  }
};

// A black 3 by 2 page in CMYK: tag 262 must be 5 (separated) and 277 must be four samples of 8
// bits each. The one strip is 3 x 2 x 4 = 24 bytes, and the DPI is stored as the X and Y
// resolution rationals 282 and 283.
TEST(TiffWrite, CmykOfBlackAndTheTagsWritten) {
  auto bmp = Solid(3, 2, TIERGB{0, 0, 0});
  TIOParamsVals p(nullptr);
  p.TiffPhotometric = ioTiffCMYK;
  p.DpiX = 150;
  p.DpiY = 75;
  p.TiffPageName = "abc";
  Written w(WriteTiffBytes(*bmp, p));
  ASSERT_EQ(w.bytes.substr(0, 4), std::string("II*\0", 4));
  EXPECT_EQ(w.dir.Integer(262, -1), 5);
  EXPECT_EQ(w.dir.Integer(277, -1), 4);
  EXPECT_EQ(w.dir.IntArray(258), (std::vector<uint32_t>{8, 8, 8, 8}));
  EXPECT_EQ(w.dir.Integer(279, -1), 24);
  EXPECT_DOUBLE_EQ(w.dir.Rational(282, 0), 150);
  EXPECT_DOUBLE_EQ(w.dir.Rational(283, 0), 75);
  // Tag 273 is the strip offset; each of the six pixels there must carry the same four sample
  // bytes.
  const size_t data = static_cast<size_t>(w.dir.Integer(273, 0));
  for (size_t i = 0; i < 24; i += 4)
    EXPECT_EQ(w.bytes.substr(data + i, 4), std::string("\xFF\xFF\xFF\xFE", 4));
  // A three-character text sits in its entry: count 4 with the NUL.
  const TIFFEntry* name = w.dir.Find(285);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->Count, 4u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(name->Raw), 4), std::string("abc\0", 4));
  // Predictor follows the strip tags and precedes the resolutions only when kept.
  EXPECT_FALSE(w.dir.Has(317));
}

// With no LZW coder in the slot, the writer falls back to compression 1 and writes no predictor
// tag 317.
TEST(TiffWrite, LzwWithoutAPlugInWritesUncompressed) {
  auto bmp = Solid(4, 4, TIERGB{1, 2, 3});
  TIOParamsVals p(nullptr);
  p.TiffCompression = ioTiffLZW;
  p.TiffLzwCompress = nullptr;
  Written w(WriteTiffBytes(*bmp, p));
  EXPECT_EQ(w.dir.Integer(259, -1), 1);
  EXPECT_FALSE(w.dir.Has(317));
}

// Each case gives the requested layout, the tags expected in the file and the compression left in
// p afterwards. For example, one 8-bit RGB sample with G4 fax becomes a palette page (262 = 3)
// written and left uncompressed, while the colour fax case writes compression 1 yet keeps
// ioTiffG3Fax2D in p.
TEST(TiffWrite, NormalisationOfThePageLayout) {
  auto bmp = Solid(5, 3, TIERGB{40, 90, 200});
  struct Case {
    const char* name;
    int bits, samples;
    TIETiffPhotometric photometric;
    TIETiffCompression compression;
    int tagPhotometric, tagSamples, tagCompression;
    TIETiffCompression compressionAfter;
  } cases[] = {
      {"16 bits become 8-bit RGB", 16, 1, ioTiffBlackIsZero, ioTiffUncompressed, 2, 3, 1, ioTiffUncompressed},
      {"grey of 3 samples becomes RGB", 8, 3, ioTiffWhiteIsZero, ioTiffPackBits, 2, 3, 32773, ioTiffPackBits},
      {"one sample of 8 bits is a palette", 8, 1, ioTiffRGB, ioTiffG4Fax, 3, 1, 1, ioTiffUncompressed},
      {"palette of 3 samples becomes RGB", 8, 3, ioTiffPalette, ioTiffUncompressed, 2, 3, 1, ioTiffUncompressed},
      {"fax of a colour image is written uncompressed RGB", 8, 3, ioTiffRGB, ioTiffG3Fax2D, 2, 3, 1, ioTiffG3Fax2D},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIOParamsVals p(nullptr);
    p.BitsPerSample = c.bits;
    p.SamplesPerPixel = c.samples;
    p.TiffPhotometric = c.photometric;
    p.TiffCompression = c.compression;
    Written w(WriteTiffBytes(*bmp, p));
    EXPECT_EQ(w.dir.Integer(262, -1), c.tagPhotometric);
    EXPECT_EQ(w.dir.Integer(277, -1), c.tagSamples);
    EXPECT_EQ(w.dir.Integer(259, -1), c.tagCompression);
    EXPECT_EQ(p.TiffCompression, c.compressionAfter);
    const TiffRead r = ReadTiffBytes(w.bytes);
    ASSERT_FALSE(r.Aborting) << r.Reason;
    // Pixel (4, 2) is the last one of the 5 by 3 bitmap; the colour 200, 90, 40 must come back
    // whichever layout was chosen.
    EXPECT_EQ(r.Pixel(4, 2).r, 200);
    EXPECT_EQ(r.Pixel(4, 2).g, 90);
    EXPECT_EQ(r.Pixel(4, 2).b, 40);
  }
}

// Each row is a grey ramp of x * 17, so the 16 columns run from 0 to 255 in equal steps.
TEST(TiffWrite, GreyImagesKeepTheirLevels) {
  auto bmp = std::make_unique<TIEBitmap>();
  bmp->Allocate(16, 3, ibf24RGB);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 16; ++x) std::memset(bmp->ScanLine(y) + 3 * x, x * 17, 3);
  for (int bits : {8, 4}) {
    SCOPED_TRACE(bits);
    TIOParamsVals p(nullptr);
    p.BitsPerSample = bits;
    p.SamplesPerPixel = 1;
    Written w(WriteTiffBytes(*bmp, p));
    const int64_t photometric = w.dir.Integer(262, -1);
    // At 4 bits the writer may choose grey (1) or a palette (3); either must read back near the
    // ramp.
    EXPECT_TRUE(photometric == 1 || photometric == 3) << photometric;
    if (bits == 8) {
      EXPECT_EQ(photometric, 1);  // a grey image quantized to 256 levels is written as grey
    }
    EXPECT_EQ(w.dir.Integer(258, -1), bits);
    const TiffRead r = ReadTiffBytes(w.bytes);
    ASSERT_FALSE(r.Aborting) << r.Reason;
    // 8 bits are exact; 4 bits are within the quantizer's (and the 4-bit grey scale's) step.
    for (int x = 0; x < 16; ++x) EXPECT_NEAR(r.Pixel(x, 2).g, x * 17, bits == 8 ? 0 : 16) << x;
  }
}

// page writes a one-row page whose width names it; with insert it rewinds and places the page at
// index. Traced: [1]; 2 at 0 gives [2, 1]; index 99 is past the end and appends 3, giving [2, 1,
// 3]; 4 at 1 gives [2, 4, 1, 3], the order expect checks.
TEST(TiffWrite, InsertingPagesIntoAFile) {
  TMemoryStream file;
  auto page = [&](int w, bool insert, int index) {
    auto bmp = Solid(w, 1, TIERGB{0, 0, 0});
    TIOParamsVals p(nullptr);
    p.TiffPageIndex = index;
    bool aborting = false;
    TProgressRec progress;
    progress.Aborting = &aborting;
    if (insert) file.SetPosition(0);
    const int pages = WriteTIFF(file, insert, *bmp, progress, p);
    EXPECT_FALSE(aborting);
    return pages;
  };
  EXPECT_EQ(page(1, false, 0), 1);
  EXPECT_EQ(page(2, true, 0), 2);   // first
  EXPECT_EQ(page(3, true, 99), 3);  // appended
  EXPECT_EQ(page(4, true, 1), 4);   // before the page of width 1
  const std::string bytes(reinterpret_cast<const char*>(file.Memory()), static_cast<size_t>(file.Size()));
  const int expect[4] = {2, 4, 1, 3};
  for (int i = 0; i < 4; ++i) {
    TiffReadOptions o;
    o.Page = i;
    const TiffRead r = ReadTiffBytes(bytes, o);
    ASSERT_FALSE(r.Aborting) << r.Reason;
    EXPECT_EQ(r.Pages, 4);
    EXPECT_EQ(r.Bitmap->Width(), expect[i]) << "page " << i;
  }
  // Only little-endian files take insertions.
  std::string mm = bytes;
  // Changing the byte-order mark to MM makes the file claim big-endian order. The insertion must
  // then answer 0, set the abort flag and leave the stream's size as it was.
  mm[0] = mm[1] = 'M';
  TMemoryStream big;
  big.Write(mm.data(), static_cast<int64_t>(mm.size()));
  big.SetPosition(0);
  auto bmp = Solid(1, 1, TIERGB{});
  TIOParamsVals p(nullptr);
  bool aborting = false;
  TProgressRec progress;
  progress.Aborting = &aborting;
  EXPECT_EQ(WriteTIFF(big, true, *bmp, progress, p), 0);
  EXPECT_TRUE(aborting);
  EXPECT_EQ(big.Size(), static_cast<int64_t>(mm.size()));
}

TEST(TiffWrite, AnAbortDuringThePixelsWritesNoDirectory) {
  auto bmp = Solid(8, 50, TIERGB{9, 9, 9});
  TIOParamsVals p(nullptr);
  TMemoryStream out;
  bool aborting = false;
  TProgressRec progress;
  progress.Aborting = &aborting;
  // The callback only raises the flag; the writer sees it while writing the pixels, returns 0 and
  // never writes the directory.
  progress.fOnProgress = [&](void*, int percent) {
    if (percent >= 50) aborting = true;
  };
  EXPECT_EQ(WriteTIFF(out, false, *bmp, progress, p), 0);
  const std::string bytes(reinterpret_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
  EXPECT_EQ(bytes.substr(0, 8), std::string(8, '\0'));  // the header was never filled in
}

}  // namespace
