// Writing GIF files: the header, table, extensions and comments, read back by our reader.
#include <gtest/gtest.h>

#include <cstring>

#include "codecs/gif/gif_codec.h"
#include "codecs/lzw/gif_lzw.h"
#include "codecs/quantize/quantizer.h"
#include "platform/stream.h"
#include "tests/codec_gif/gif_test_util.h"
#include "tests/common/test_util.h"

namespace {

const TIERGB kBlack = CreateRGB(0, 0, 0), kWhite = CreateRGB(255, 255, 255);

// Colours come from PatternTable(colors, 3), so a test can pick background and transparent colours
// from the same call.
std::unique_ptr<TIEBitmap> ColourBitmap(int w, int h, int colors) {
  auto b = std::make_unique<TIEBitmap>();
  b->SetStorage(ibsMemory);
  b->Allocate(w, h, ibf24RGB);
  const auto table = PatternTable(colors, 3);
  const auto idx = PatternIndices(w, h, colors, 5);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) std::memcpy(b->ScanLine(y) + 3 * x, &table[idx[static_cast<size_t>(y) * w + x]], 3);
  return b;
}

// Reads a byte unsigned so it compares correctly with values above 127.
uint8_t At(const TBytes& f, size_t i) { return static_cast<uint8_t>(f[i]); }

// The written table must be the quantizer's, and every pixel its quantizer entry.
void ExpectQuantizedPixels(TIEBitmap& source, int bits, const TBytes& file, TGifResult& r) {
  // Depends on TIEQuantizer building the same table again for the same source and size. The
  // written table starts at offset 13, after the 6-byte signature and the 7-byte screen
  // descriptor, and only red and blue of each entry are compared.
  TIERGB table[256] = {};
  TIEQuantizer q(source, 1 << bits, table);
  for (int i = 0; i < (1 << bits); ++i) {
    ASSERT_EQ(At(file, 13 + 3 * i), table[i].r) << "entry " << i;
    ASSERT_EQ(At(file, 15 + 3 * i), table[i].b) << "entry " << i;
  }
  std::vector<uint8_t> idx(static_cast<size_t>(source.Width()));
  for (int y = 0; y < source.Height(); ++y) {
    q.IndexRow(source.ScanLine(y), source.Width(), idx.data());
    for (int x = 0; x < source.Width(); ++x) ASSERT_EQ(r.Pixel(x, y), table[idx[static_cast<size_t>(x)]]) << x << "," << y;
  }
}

TEST(GifWrite, FourBitsGiveASixteenEntryTableAndPackedB3) {
  auto bmp = ColourBitmap(21, 9, 16);
  TIOParamsVals p(nullptr);
  p.BitsPerSample = 4;
  p.GifBackground = PatternTable(16, 3)[7];
  p.GifTransparent = true;
  p.GifTransparentColor = PatternTable(16, 3)[2];
  p.GifDelay = 0x1234;
  p.GifLeft = 3;
  p.GifTop = 0x102;
  bool aborting = true;
  const TBytes f = WriteGifBytes(*bmp, p, &aborting);
  ASSERT_FALSE(aborting);
  EXPECT_EQ(f.substr(0, 6), "GIF89a");
  EXPECT_EQ(At(f, 6), 21);
  EXPECT_EQ(At(f, 8), 9);
  // 0xB3 means global table flag, colour resolution 3 and table size field 3, which gives 16
  // entries.
  EXPECT_EQ(At(f, 10), 0xB3);
  EXPECT_EQ(At(f, 12), 0);
  // 13 header bytes plus 16 three-byte entries.
  const size_t gce = 13 + 48;
  // Packed 0x09 is disposal 2 with the transparency flag set, and the byte at offset 7 is the
  // block terminator.
  EXPECT_EQ(f.substr(gce, 4), TBytes("\x21\xF9\x04\x09", 4));
  EXPECT_EQ(At(f, gce + 4), 0x34);
  EXPECT_EQ(At(f, gce + 5), 0x12);
  EXPECT_EQ(At(f, gce + 7), 0);
  const size_t desc = gce + 8;
  // Left 3, top 0x102, width 21, height 9, packed 0: no local table and no interlacing.
  EXPECT_EQ(f.substr(desc, 10), TBytes("\x2C\x03\x00\x02\x01\x15\x00\x09\x00\x00", 10));
  EXPECT_EQ(At(f, desc + 10), 4) << "code size";
  EXPECT_EQ(f.substr(f.size() - 4), TBytes("\x21\xFE\x00\x3B", 4)) << "comment block always written";

  auto r = ReadGifBytes(f);
  ASSERT_FALSE(r->aborting) << r->reason;
  EXPECT_EQ(r->params.ColorMapCount, 16);
  ExpectQuantizedPixels(*bmp, 4, f, *r);
  // Pixels of the background and transparent colours got the indices written for them.
  const std::vector<TIERGB>& table = r->params.ColorMap;
  int checked = 0;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 21; ++x) {
      // Background pixels must read back as the colour at the header's background index, and
      // transparent ones with alpha 0.
      if (bmp->GetPixelRGB(x, y) == p.GifBackground) {
        EXPECT_EQ(r->Pixel(x, y), table[At(f, 11)]);
        ++checked;
      }
      if (bmp->GetPixelRGB(x, y) == p.GifTransparentColor) {
        EXPECT_EQ(r->Alpha(x, y), 0);
        ++checked;
      }
    }
  // More than two matches shows the pattern really used those colours.
  EXPECT_GT(checked, 2);
  EXPECT_TRUE(r->params.GifTransparent);
  EXPECT_EQ(r->params.GifDelay, 0x1234);
  EXPECT_EQ(r->params.GifTop, 0x102);
}

TEST(GifWrite, OneBitUsesBlackAndWhiteAndTheNearestIndex) {
  TIEBitmap bmp;
  bmp.SetStorage(ibsMemory);
  bmp.Allocate(19, 5, ibf1Bit);
  const auto idx = PatternIndices(19, 5, 2, 8);
  for (int y = 0; y < 5; ++y) {
    uint8_t* row = bmp.ScanLine(y);
    // Nineteen pixels take three bytes, most significant bit first. Clearing them first zeroes the
    // pad bits that memcmp also compares.
    std::memset(row, 0, 3);
    for (int x = 0; x < 19; ++x)
      if (idx[static_cast<size_t>(y) * 19 + x]) row[x >> 3] |= 0x80 >> (x & 7);
  }
  struct Case {
    TIERGB background, transparent;
    int bgIndex, trIndex;
  };
  // The expected indices are the nearer of black and white: (200,10,200) and (130,130,130) go to
  // white, while (0,0,9) and (100,100,100) go to black.
  const Case cases[] = {{CreateRGB(200, 10, 200), CreateRGB(100, 100, 100), 1, 0},
                        {CreateRGB(0, 0, 9), CreateRGB(130, 130, 130), 0, 1}};
  for (const Case& c : cases) {
    TIOParamsVals p(nullptr);
    p.BitsPerSample = 1;
    p.GifBackground = c.background;
    p.GifTransparentColor = c.transparent;
    p.GifInterlaced = true;
    const TBytes f = WriteGifBytes(bmp, p);
    // 0x80 announces a global table of two entries.
    EXPECT_EQ(At(f, 10), 0x80);
    EXPECT_EQ(At(f, 11), c.bgIndex);
    EXPECT_EQ(f.substr(13, 6), TBytes("\0\0\0\xFF\xFF\xFF", 6));
    EXPECT_EQ(At(f, 13 + 6 + 3), 8) << "no transparency flag, disposal 2";
    // The transparent index is written even though the flag is clear.
    EXPECT_EQ(At(f, 13 + 6 + 6), c.trIndex);
    // 13 + 6 + 8 is where the descriptor starts. Its ninth byte is the packed field, and 0x40 is
    // the interlace flag.
    EXPECT_EQ(At(f, 13 + 6 + 8 + 9), 0x40);
    auto r = ReadGifBytes(f);
    ASSERT_FALSE(r->aborting);
    EXPECT_TRUE(r->params.GifInterlaced);
    EXPECT_EQ(r->bitmap.PixelFormat(), ibf1Bit);
    for (int y = 0; y < 5; ++y) EXPECT_EQ(std::memcmp(r->bitmap.ScanLine(y), bmp.ScanLine(y), 3), 0);
  }
}

TEST(GifWrite, CommentLinesBecomeSubBlocks) {
  auto bmp = ColourBitmap(3, 3, 4);
  TIOParamsVals p(nullptr);
  p.BitsPerSample = 2;
  p.GifComments = {"abc", "", "de", std::string(300, 'z')};
  const TBytes f = WriteGifBytes(*bmp, p);
  // An empty line would write a 0 length that ends the extension: it is left out. The length
  // byte of a long line is its length modulo 256.
  const TBytes expected = TBytes("\x21\xFE\x03" "abc" "\x02" "de" "\x2C", 10) + std::string(44, 'z') + TBytes("\0;", 2);
  // 300 mod 256 = 44 gives the length byte 0x2C, and only 44 bytes follow, so the reader gets a
  // 44-character line.
  EXPECT_EQ(f.substr(f.size() - expected.size()), expected);
  auto r = ReadGifBytes(f);
  ASSERT_FALSE(r->aborting);
  EXPECT_EQ(r->params.GifComments, (std::vector<std::string>{"abc", "de", std::string(44, 'z')}));
}

TEST(GifWrite, EightBitsRoundTripThroughTheQuantizer) {
  auto bmp = ColourBitmap(120, 80, 256);
  TIOParamsVals p(nullptr);
  p.BitsPerSample = 8;
  // Only the first six characters of the version text are written.
  p.GifVersion = "GIF87a-ignored";
  const TBytes f = WriteGifBytes(*bmp, p);
  EXPECT_EQ(f.substr(0, 6), "GIF87a");
  // 0xF7 means global table flag, resolution 7 and 256 entries.
  EXPECT_EQ(At(f, 10), 0xF7);
  auto r = ReadGifBytes(f);
  ASSERT_FALSE(r->aborting);
  ExpectQuantizedPixels(*bmp, 8, f, *r);
}

TEST(GifWrite, WithoutAnEncoderTheFileStopsBeforeTheData) {
  TLzwSlotsGuard guard;
  // Both the default and the record's compressor are null here; the guard puts the default back
  // when the test ends.
  DefaultGifLzwCompress = nullptr;
  auto bmp = ColourBitmap(5, 5, 4);
  TIOParamsVals p(nullptr);
  p.BitsPerSample = 2;
  p.GifLzwCompress = nullptr;
  TMemoryStream ms;
  bool aborting = false;
  TProgressRec progress;
  progress.Aborting = &aborting;
  WriteGIF(ms, *bmp, p, progress);
  EXPECT_TRUE(aborting);
  // Header 13, four-entry table 12, control extension 8 and descriptor 10: writing stops before
  // the code size byte.
  EXPECT_EQ(ms.Size(), 13 + 12 + 8 + 10);
}

TEST(GifWrite, ImagesGifCannotHoldAreRefused) {
  TIOParamsVals p(nullptr);
  TIEBitmap empty;
  bool aborting = false;
  WriteGifBytes(empty, p, &aborting);
  EXPECT_TRUE(aborting);
  TIEBitmap wide;
  wide.SetStorage(ibsMemory);
  // A width of 70000 does not fit the 16-bit width field, so the write is refused and no bytes are
  // produced.
  wide.Allocate(70000, 1, ibf1Bit);
  p.BitsPerSample = 1;
  const TBytes f = WriteGifBytes(wide, p, &aborting);
  EXPECT_TRUE(aborting);
  EXPECT_TRUE(f.empty());
}

}  // namespace

namespace {

TEST(GifWrite, FileNameVariantsWriteAndReadTheSameImage) {
  const std::string path = MakeTempDir("gifname") + "/named.gif";
  SaveFile(path, std::string(5000, 'x'));  // the writer must empty an existing file
  auto bmp = ColourBitmap(17, 11, 4);
  TIOParamsVals p(nullptr);
  p.BitsPerSample = 2;
  p.GifLzwCompress = &GifLzwCompress;
  bool aborting = false;
  std::vector<int> steps;
  TProgressRec wp;
  wp.Aborting = &aborting;
  wp.fOnProgress = [&](void*, int per) { steps.push_back(per); };
  WriteGIF(path, *bmp, p, wp);
  ASSERT_FALSE(aborting);
  EXPECT_EQ(steps, (std::vector<int>{0, 30, 70, 100}));
  EXPECT_EQ(CountGIFFrames(path), 1);

  TIEBitmap back;
  TIOParamsVals q(nullptr);
  q.GifLzwDecompress = &GifLzwDecompress;
  TProgressRec rp;
  rp.Aborting = &aborting;
  int count = 0;
  // true is the noAlpha flag, passed together with no alpha slot.
  ReadGIF(path, back, count, true, nullptr, rp, q);
  ASSERT_FALSE(aborting);
  EXPECT_EQ(count, 1);
  // Writing by name must give the same bytes as writing to a stream, so none of the 5000 earlier
  // bytes may remain.
  EXPECT_EQ(LoadFile(path), WriteGifBytes(*bmp, p)) << "same bytes by name and by stream";
  // A missing file must set the abort flag, which the last assert left false.
  ReadGIF(path + ".missing", back, count, true, nullptr, rp, q);
  EXPECT_TRUE(aborting);
}

}  // namespace
