// Reading hand-made files: the decoding rules, the implementer's choices for what the format
// leaves open, and hostile headers.
#include <gtest/gtest.h>

#include "codecs/bmp/bmp_codec.h"
#include "io/codec_types.h"
#include "platform/stream.h"
#include "platform/system_info.h"
#include "tests/codec_bmp/bmp_test_util.h"

namespace {

const TIERGB kBlack = CreateRGB(0, 0, 0);
const TIERGB kWhite = CreateRGB(255, 255, 255);
const TIERGB kRed = CreateRGB(255, 0, 0);
const TIERGB kGreen = CreateRGB(0, 255, 0);
const TIERGB kBlue = CreateRGB(0, 0, 255);

// Index 0 is black, 1 red, 2 green, 3 blue; pixel bytes in these tests are indices into this
// order.
std::vector<TIERGB> Palette4() { return {kBlack, kRed, kGreen, kBlue}; }

// An 8-bit run-length file of w x h with the given codes.
BmpSpec Rle8(int w, int h, std::vector<uint8_t> codes) {
  BmpSpec s;
  s.width = w;
  s.height = h;
  // Compression 1 at the default depth is 8-bit run-length; Rle4RunsAlternateNibbles reuses this
  // and switches to 4 bits and compression 2.
  s.compression = 1;
  s.palette = Palette4();
  s.imageSize = static_cast<uint32_t>(codes.size());
  s.pixels = std::move(codes);
  return s;
}

}  // namespace

TEST(BmpRead, WhiteBlackTableLoadsLikeBlackWhite) {
  BmpSpec bw;
  bw.bits = 1;
  bw.width = 10;
  bw.height = 2;
  bw.palette = {kBlack, kWhite};
  // A row of 10 one-bit pixels takes 2 bytes, padded to 4; the first four bytes are the bottom
  // row.
  bw.pixels = {0xA5, 0x40, 0, 0, 0x0F, 0x80, 0, 0};
  BmpSpec wb = bw;
  wb.palette = {kWhite, kBlack};
  // Inverting every bit, padding included, while swapping the table gives the same colours through
  // the opposite indices.
  for (uint8_t& b : wb.pixels) b = static_cast<uint8_t>(~b);
  BmpResult a = ReadBmpBytes(BuildBmp(bw)), b = ReadBmpBytes(BuildBmp(wb));
  ASSERT_FALSE(a.aborting);
  ASSERT_FALSE(b.aborting);
  ASSERT_EQ(a.bitmap->PixelFormat(), ibf1Bit);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(a.bitmap->GetPixelRGB(x, y), b.bitmap->GetPixelRGB(x, y)) << x << "," << y;
  // Bottom row first: the top row is the second in the file, 0x0F 0x80.
  EXPECT_EQ(a.bitmap->GetPixelRGB(3, 0), kBlack);
  EXPECT_EQ(a.bitmap->GetPixelRGB(4, 0), kWhite);
  EXPECT_EQ(a.bitmap->GetPixelRGB(8, 0), kWhite);
  // 0x80 in the second byte sets only x = 8, so x = 9 is black.
  EXPECT_EQ(a.bitmap->GetPixelRGB(9, 0), kBlack);
}

TEST(BmpRead, ResolutionFromPixelsPerMetre) {
  struct Case {
    int32_t ppm;
    int dpi;  // 0: the default
  };
  // Pixels per metre become DPI by rounding: 2835 x 0.0254 = 72.009 gives 72, 11811 x 0.0254 =
  // 299.99 gives 300; zero, 3 (0.08 DPI) and negative values fall back to the default.
  const Case cases[] = {{2835, 72}, {3780, 96}, {11811, 300}, {0, 0}, {3, 0}, {-2835, 0}};
  for (const Case& c : cases) {
    BmpSpec s;
    s.ppmX = c.ppm;
    // For 2835 the Y value is 3780, so X must give 72 while Y gives 96, showing the two axes are
    // read separately.
    s.ppmY = c.ppm == 2835 ? 3780 : c.ppm;
    s.palette = Palette4();
    // Eight index bytes fill the default 4 x 2 image at 8 bits, whose rows of 4 need no padding.
    s.pixels.assign(8, 0);
    BmpResult r = ReadBmpBytes(BuildBmp(s));
    EXPECT_EQ(r.params->DpiX, c.dpi ? c.dpi : DefaultDpiX) << c.ppm;
    EXPECT_EQ(r.params->DpiY, c.ppm == 2835 ? 96 : c.dpi ? c.dpi : DefaultDpiY) << c.ppm;
  }
  BmpSpec os2;
  // A 12-byte header is reported as kind 2 and carries no resolution, so the DPI stays at the
  // default; its 256-entry table is read whole.
  os2.headerSize = 12;
  os2.palette.assign(256, kRed);
  os2.pixels.assign(8, 0);
  BmpResult r = ReadBmpBytes(BuildBmp(os2));
  ASSERT_FALSE(r.aborting) << r.reason;
  EXPECT_EQ(r.params->BmpHeaderKind, 2);
  EXPECT_EQ(r.params->DpiX, DefaultDpiX);
  EXPECT_EQ(r.params->ColorMapCount, 256);
  EXPECT_EQ(r.bitmap->GetPixelRGB(0, 0), kRed);
}

TEST(BmpRead, HeaderKinds) {
  struct Case {
    uint32_t size;
    int kind;
  };
  // Sizes 40 and 64 map to kinds 1 and 3; 108, 124 and the unlisted 16 all report kind 0.
  for (const Case c : {Case{40, 1}, Case{64, 3}, Case{108, 0}, Case{124, 0}, Case{16, 0}}) {
    BmpSpec s;
    s.headerSize = c.size;
    s.palette = Palette4();
    s.colorsUsed = 4;
    // File rows are bottom-up: 1 2 3 0 is picture row 1, so (0, 1) is red; 3 2 1 0 is row 0, so
    // (1, 0) is green.
    s.pixels = {1, 2, 3, 0, 3, 2, 1, 0};
    BmpResult r = ReadBmpBytes(BuildBmp(s));
    ASSERT_FALSE(r.aborting) << c.size << ": " << r.reason;
    EXPECT_EQ(r.params->BmpHeaderKind, c.kind) << c.size;
    // The palette follows the header, whatever its size.
    EXPECT_EQ(r.params->ColorMapCount, 4);
    EXPECT_EQ(r.bitmap->GetPixelRGB(0, 1), kRed) << c.size;
    EXPECT_EQ(r.bitmap->GetPixelRGB(1, 0), kGreen) << c.size;
  }
}

TEST(BmpRead, RowsAreBottomUpUnlessHeightIsNegative) {
  BmpSpec s;
  s.palette = Palette4();
  // The first file row is index 1 (red) and the second index 2 (green); bottom-up puts green at
  // the top, while a negative height puts red there.
  s.pixels = {1, 1, 1, 1, 2, 2, 2, 2};
  BmpResult up = ReadBmpBytes(BuildBmp(s));
  s.height = -2;
  BmpResult down = ReadBmpBytes(BuildBmp(s));
  ASSERT_FALSE(down.aborting) << down.reason;
  EXPECT_EQ(down.params->Height, 2);
  EXPECT_EQ(up.bitmap->GetPixelRGB(0, 0), kGreen);
  EXPECT_EQ(down.bitmap->GetPixelRGB(0, 0), kRed);
}

TEST(BmpRead, IndicesBeyondTheTableAreBlack) {
  BmpSpec s;
  s.palette = {kRed, kGreen};
  s.colorsUsed = 2;
  // Bottom row indices 1, 2, 200, 0 against a 2-entry table give green, then black for 2 and for
  // 200, then red.
  s.pixels = {1, 2, 200, 0, 0, 0, 0, 0};
  BmpResult r = ReadBmpBytes(BuildBmp(s));
  ASSERT_FALSE(r.aborting);
  EXPECT_EQ(r.bitmap->GetPixelRGB(0, 1), kGreen);
  EXPECT_EQ(r.bitmap->GetPixelRGB(1, 1), kBlack);
  EXPECT_EQ(r.bitmap->GetPixelRGB(2, 1), kBlack);
  EXPECT_EQ(r.bitmap->GetPixelRGB(3, 1), kRed);
}

TEST(BmpRead, FourBitPixelsHighNibbleFirst) {
  BmpSpec s;
  s.bits = 4;
  s.width = 3;
  s.height = 1;
  s.palette = Palette4();
  // Three 4-bit pixels need 2 bytes, padded to 4; 0x12 gives indices 1 then 2, and the high nibble
  // 3 of 0x30 is the third pixel.
  s.pixels = {0x12, 0x30, 0, 0};
  BmpResult r = ReadBmpBytes(BuildBmp(s));
  ASSERT_FALSE(r.aborting);
  EXPECT_EQ(r.params->BitsPerSample, 4);
  EXPECT_EQ(r.bitmap->GetPixelRGB(0, 0), kRed);
  EXPECT_EQ(r.bitmap->GetPixelRGB(1, 0), kGreen);
  EXPECT_EQ(r.bitmap->GetPixelRGB(2, 0), kBlue);
}

TEST(BmpRead, SixteenBitFields) {
  struct Case {
    const char* what;
    uint32_t headerSize;
    bool bitFields;
    bool masksInHeader;
    uint16_t pixel;
    TIERGB want;
  };
  // Fields are shifted, not scaled: a full 5-bit field of 31 becomes 31 << 3 = 248, and a full
  // 6-bit green of 63 becomes 63 << 2 = 252.
  const Case cases[] = {
      {"555 default", 40, false, false, 0x7FFF, CreateRGB(248, 248, 248)},
      {"555 red", 40, false, false, 0x7C00, CreateRGB(248, 0, 0)},
      {"565 after table", 40, true, false, 0xFFFF, CreateRGB(248, 252, 248)},
      {"565 green", 40, true, false, 0x07E0, CreateRGB(0, 252, 0)},
      {"565 in a v5 header", 124, true, true, 0x001F, CreateRGB(0, 0, 248)},
  };
  for (const Case& c : cases) {
    BmpSpec s;
    s.headerSize = c.headerSize;
    s.bits = 16;
    s.width = 1;
    s.height = 1;
    s.compression = c.bitFields ? 3 : 0;
    // With a 124-byte header the masks sit inside it, with a 40-byte header they follow it, and
    // without bit fields neither is written and 5-5-5 applies.
    if (c.masksInHeader) s.headerMasks = {0xF800, 0x07E0, 0x001F};
    else if (c.bitFields) s.masksAfterHeader = {0xF800, 0x07E0, 0x001F};
    // The 16-bit pixel is stored low byte first, followed by two padding bytes to fill the 4-byte
    // row.
    s.pixels = {static_cast<uint8_t>(c.pixel), static_cast<uint8_t>(c.pixel >> 8), 0, 0};
    BmpResult r = ReadBmpBytes(BuildBmp(s));
    ASSERT_FALSE(r.aborting) << c.what << ": " << r.reason;
    EXPECT_EQ(r.params->BitsPerSample, 5);
    const TIERGB got = r.bitmap->GetPixelRGB(0, 0);
    EXPECT_EQ(got, c.want) << c.what << " got " << int(got.r) << "," << int(got.g) << "," << int(got.b);
  }
}

TEST(BmpRead, OddMasksDoNotMisbehave) {
  // Fields narrower than 8 bits in total: each field's largest value is full intensity.
  BmpSpec s;
  s.bits = 16;
  s.width = 2;
  s.height = 1;
  s.compression = 3;
  s.masksAfterHeader = {0x0030, 0x000E, 0x0001};
  // 0x3F sets every bit of all three masks; the second pixel's bytes are zero, hence black.
  s.pixels = {0x3F, 0, 0, 0};
  BmpResult r = ReadBmpBytes(BuildBmp(s));
  ASSERT_FALSE(r.aborting);
  EXPECT_EQ(r.bitmap->GetPixelRGB(1, 0), kBlack);
  const TIERGB p = r.bitmap->GetPixelRGB(0, 0);
  EXPECT_EQ(p, CreateRGB(255, 255, 255));
}

TEST(BmpRead, ThirtyTwoBitIgnoresTheFourthByte) {
  BmpSpec s;
  s.bits = 32;
  s.width = 1;
  s.height = 1;
  // Bytes come as blue, green, red plus a fourth that is ignored, so 10, 20, 30 reads as red 30,
  // green 20, blue 10.
  s.pixels = {10, 20, 30, 99};
  BmpResult r = ReadBmpBytes(BuildBmp(s));
  ASSERT_FALSE(r.aborting);
  EXPECT_EQ(r.bitmap->GetPixelRGB(0, 0), CreateRGB(30, 20, 10));
}

TEST(BmpRead, Rle8DeltaMovesFromTheCurrentPixel) {
  // Two red pixels, a move of 3 right and 1 up, one green pixel, end of bitmap.
  BmpResult r = ReadBmpBytes(BuildBmp(Rle8(8, 3, {2, 1, 0, 2, 3, 1, 1, 2, 0, 1})));
  ASSERT_FALSE(r.aborting) << r.reason;
  EXPECT_EQ(r.params->BmpCompression, 1);
  // The run of 2 red starts the bottom row, y = 2; the move 0, 2, 3, 1 takes x from 2 to 5 and y
  // from 2 to 1, where the green pixel lands, and skipped pixels stay black.
  EXPECT_EQ(r.bitmap->GetPixelRGB(1, 2), kRed);
  EXPECT_EQ(r.bitmap->GetPixelRGB(5, 1), kGreen);
  EXPECT_EQ(r.bitmap->GetPixelRGB(2, 1), kBlack);
  EXPECT_EQ(r.bitmap->GetPixelRGB(0, 1), kBlack);
}

TEST(BmpRead, Rle8LiteralsAndPadding) {
  // A literal of 3 (padded), a literal of 4, end of line, a run, end of bitmap.
  BmpResult r = ReadBmpBytes(BuildBmp(Rle8(7, 2, {0, 3, 1, 2, 3, 0, 0, 4, 3, 2, 1, 1, 0, 0, 7, 2, 0, 1})));
  ASSERT_FALSE(r.aborting) << r.reason;
  // Literal 0, 3 takes indices 1, 2, 3 plus one pad byte to reach an even length; literal 0, 4
  // takes 3, 2, 1, 1 with no pad; after end of line the run 7, 2 fills row 0 with green.
  const TIERGB want[7] = {kRed, kGreen, kBlue, kBlue, kGreen, kRed, kRed};
  for (int x = 0; x < 7; ++x) {
    EXPECT_EQ(r.bitmap->GetPixelRGB(x, 1), want[x]) << x;
    EXPECT_EQ(r.bitmap->GetPixelRGB(x, 0), kGreen) << x;
  }
}

TEST(BmpRead, Rle4RunsAlternateNibbles) {
  BmpSpec s = Rle8(8, 1, {5, 0x12, 0, 3, 0x32, 0x10, 0, 1});
  s.bits = 4;
  s.compression = 2;
  BmpResult r = ReadBmpBytes(BuildBmp(s));
  ASSERT_FALSE(r.aborting) << r.reason;
  // 5, 0x12 is a run of five alternating nibbles 1, 2, 1, 2, 1; 0, 3 is a literal of nibbles 3, 2,
  // 1 in two bytes, already even, so no pad; 0, 1 ends the bitmap.
  const TIERGB want[8] = {kRed, kGreen, kRed, kGreen, kRed, kBlue, kGreen, kRed};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(r.bitmap->GetPixelRGB(x, 0), want[x]) << x;
}

TEST(BmpRead, RunsPastTheRightEdgeAreClipped) {
  // A run of 10 in a row of 4, a literal of 5, then the next row.
  BmpResult r = ReadBmpBytes(BuildBmp(Rle8(4, 2, {10, 1, 0, 5, 2, 2, 2, 2, 2, 0, 0, 0, 1, 3, 0, 1})));
  ASSERT_FALSE(r.aborting) << r.reason;
  // The run stops at x = 3; the literal of five greens and its pad byte are consumed but not
  // drawn, and because (1, 0) stays black they do not wrap onto the next row.
  for (int x = 0; x < 4; ++x) EXPECT_EQ(r.bitmap->GetPixelRGB(x, 1), kRed) << x;
  EXPECT_EQ(r.bitmap->GetPixelRGB(0, 0), kBlue);
  EXPECT_EQ(r.bitmap->GetPixelRGB(1, 0), kBlack);
}

TEST(BmpRead, MovesAndLinesAboveTheTopEndTheDecoding) {
  const std::vector<std::vector<uint8_t>> streams = {
      {2, 1, 0, 2, 0, 9, 2, 2, 0, 1},  // a move 9 rows up in a 3-row image
      {2, 1, 0, 0, 0, 0, 0, 0, 2, 2},  // end of line from the top row
  };
  for (const auto& codes : streams) {
    BmpResult r = ReadBmpBytes(BuildBmp(Rle8(4, 3, codes)));
    // Leaving the image upward ends decoding without setting the abort flag, and the green run
    // that follows is drawn in no row.
    EXPECT_FALSE(r.aborting) << r.reason;
    EXPECT_EQ(r.bitmap->GetPixelRGB(0, 2), kRed);
    for (int y = 0; y < 3; ++y) EXPECT_NE(r.bitmap->GetPixelRGB(0, y), kGreen);
  }
}

TEST(BmpRead, RunLengthDataThatEndsEarlyKeepsWhatWasDecoded) {
  const std::vector<std::vector<uint8_t>> streams = {
      {4, 1, 0, 0},           // stops after the bottom row
      {4, 1, 0, 0, 0, 5, 1},  // a literal without its bytes
      {4, 1, 0, 2, 1},        // a move without dy
      {4, 1, 0},              // half a pair
  };
  for (const auto& codes : streams) {
    BmpResult r = ReadBmpBytes(BuildBmp(Rle8(4, 3, codes)));
    // Each stream fills the bottom row with red and then runs out; the flag is set, but the bitmap
    // and its decoded row are kept and the rest stays black.
    EXPECT_TRUE(r.aborting) << codes.size();
    ASSERT_TRUE(r.bitmap->HasStorage());
    EXPECT_EQ(r.bitmap->GetPixelRGB(3, 2), kRed);
    EXPECT_EQ(r.bitmap->GetPixelRGB(0, 0), kBlack);
  }
}

TEST(BmpRead, LengthBoundsTheRunLengthData) {
  // No end-of-bitmap code: what follows the BMP inside the stream must not be decoded.
  BmpSpec s = Rle8(4, 2, {4, 1, 0, 0});
  const std::string bmp = BuildBmp(s);
  const std::string withTail = bmp + std::string("\x04\x02\x00\x01", 4);
  // The tail 4, 2, 0, 1 would paint row 0 green; it is decoded only when the given length covers
  // it, and a length of 0 falls back to the header's file size, which ends before the tail.
  BmpResult byLength = ReadBmpBytes(withTail, static_cast<int64_t>(bmp.size()));
  EXPECT_EQ(byLength.bitmap->GetPixelRGB(0, 0), kBlack);
  BmpResult byFileSize = ReadBmpBytes(withTail, 0);  // the header's file size stands in
  EXPECT_EQ(byFileSize.bitmap->GetPixelRGB(0, 0), kBlack);
  BmpResult whole = ReadBmpBytes(withTail, static_cast<int64_t>(withTail.size()));
  EXPECT_EQ(whole.bitmap->GetPixelRGB(0, 0), kGreen);
}

TEST(BmpRead, LastRowWithoutPaddingStillDecodes) {
  BmpSpec s;
  s.width = 3;
  s.height = 2;
  s.palette = Palette4();
  // Width 3 at 8 bits pads each row to 4 bytes; the last row has only 3 of its 4 bytes, yet its
  // third pixel, index 3, must still appear as blue.
  s.pixels = {1, 1, 1, 0, 2, 2, 3};
  BmpResult r = ReadBmpBytes(BuildBmp(s));
  ASSERT_FALSE(r.aborting) << r.reason;
  EXPECT_EQ(r.bitmap->GetPixelRGB(2, 0), kBlue);
}

TEST(BmpRead, NotABmpLeavesEverythingAlone) {
  BmpResult r;
  r.bitmap->Allocate(5, 5, ibf24RGB);
  r.params->Width = 77;
  const TIERGB old[1] = {kRed};
  r.params->SetColorMap(old, 1);
  // Only the signature differs from a valid file; the rejection leaves the params' width, the
  // colour map and the 5-pixel-wide bitmap as they were.
  const std::string bytes = "XM" + BuildBmp(BmpSpec{}).substr(2);
  TMemoryViewStream ms(bytes.data(), bytes.size());
  TProgressRec rec;
  rec.Aborting = &r.aborting;
  ReadBMP(ms, *r.bitmap, 0, false, rec, *r.params);
  EXPECT_TRUE(r.aborting);
  EXPECT_EQ(r.params->Width, 77);
  EXPECT_EQ(r.params->ColorMapCount, 1);
  EXPECT_EQ(r.bitmap->Width(), 5);
}

TEST(BmpRead, ParamsOnlyReadsNoPixels) {
  BmpSpec s;
  s.palette = Palette4();
  s.colorsUsed = 4;
  s.pixels.assign(8, 1);
  // The third argument asks for parameters only: the header values are filled in and no pixel
  // storage is allocated.
  BmpResult r = ReadBmpBytes(BuildBmp(s), 0, true);
  EXPECT_FALSE(r.aborting);
  EXPECT_FALSE(r.bitmap->HasStorage());
  EXPECT_EQ(r.params->Width, 4);
  EXPECT_EQ(r.params->Height, 2);
  EXPECT_EQ(r.params->BitsPerSample, 8);
  EXPECT_EQ(r.params->SamplesPerPixel, 1);
  EXPECT_EQ(r.params->ColorMapCount, 4);
}

TEST(BmpRead, AbortFromTheProgressHandlerStops) {
  BmpSpec s;
  s.width = 4;
  s.height = 4;
  s.palette = Palette4();
  s.pixels.assign(16, 1);
  const std::string bytes = BuildBmp(s);
  TMemoryViewStream ms(bytes.data(), bytes.size());
  TIEBitmap bmp;
  TIOParamsVals params(nullptr);
  bool aborting = false;
  std::vector<int> seen;
  TProgressRec rec;
  rec.Aborting = &aborting;
  // Progress reports 0 before the first row and 25 after one of four rows; setting the flag during
  // the second report stops the read.
  rec.fOnProgress = [&](void*, int per) {
    seen.push_back(per);
    if (seen.size() == 2) aborting = true;
  };
  ReadBMP(ms, bmp, 0, false, rec, params);
  EXPECT_EQ(seen, (std::vector<int>{0, 25}));
  EXPECT_EQ(bmp.GetPixelRGB(0, 3), kRed);    // the one row read
  EXPECT_EQ(bmp.GetPixelRGB(0, 2), kBlack);  // the rest as allocated
}

// Hostile headers: each must end with the flag set, no pixels allocated and no crash.
TEST(BmpRead, LyingHeadersAbortBeforeAllocating) {
  struct Case {
    const char* what;
    BmpSpec spec;
    int64_t cut;  // bytes kept (-1: all)
  };
  auto base = [] {
    BmpSpec s;
    s.palette = Palette4();
    s.pixels.assign(8, 1);
    return s;
  };
  std::vector<Case> cases;
  // cut defaults to -1, which keeps the whole file; each case starts from a valid 4 x 2, 8-bit,
  // 4-colour file and changes one thing.
  auto add = [&](const char* what, auto edit, int64_t cut = -1) {
    BmpSpec s = base();
    edit(s);
    cases.push_back({what, s, cut});
  };
  add("huge width", [](BmpSpec& s) { s.width = 0x7FFFFFFF; });
  add("huge height", [](BmpSpec& s) { s.height = 0x7FFFFFFF; });
  add("most negative height", [](BmpSpec& s) { s.height = INT32_MIN; });
  add("zero width", [](BmpSpec& s) { s.width = 0; });
  add("negative width", [](BmpSpec& s) { s.width = -4; });
  add("zero height", [](BmpSpec& s) { s.height = 0; });
  add("planes 0", [](BmpSpec& s) { s.planes = 0; });
  add("2 bits", [](BmpSpec& s) { s.bits = 2; });
  add("0 bits", [](BmpSpec& s) { s.bits = 0; });
  add("1 bit RLE8", [](BmpSpec& s) { s.bits = 1; s.compression = 1; });
  add("8 bits RLE4", [](BmpSpec& s) { s.compression = 2; });
  add("24 bits RLE8", [](BmpSpec& s) { s.bits = 24; s.compression = 1; });
  add("JPEG inside", [](BmpSpec& s) { s.bits = 24; s.compression = 4; });
  add("header size 8", [](BmpSpec& s) { s.headerSize = 8; });
  add("header size past the end", [](BmpSpec& s) { s.headerSizeField = 0x7FFFFFF0; });
  add("pixel offset inside the header", [](BmpSpec& s) { s.pixelOffset = 20; });
  // The 14 + 40 + 16 + 8 = 78 kept bytes are the file header, info header, 4-entry table and
  // pixels, so only the offset is wrong.
  add("pixel offset past the end", [](BmpSpec& s) { s.pixelOffset = 100000; }, 14 + 40 + 16 + 8);
  // 14 + 40 + 6 ends 6 bytes into the 16-byte colour table; 14 + 20 below ends halfway through the
  // info header, and 9 ends inside the 14-byte file header.
  add("colour table cut short", [](BmpSpec&) {}, 14 + 40 + 6);
  add("info header cut short", [](BmpSpec&) {}, 14 + 20);
  add("file header cut short", [](BmpSpec&) {}, 9);
  // 20000 x 20000 is 400 million pixels claimed by 4 bytes of codes.
  add("RLE8 of 20000 x 20000 in 4 bytes", [](BmpSpec& s) {
    s.width = s.height = 20000;
    s.compression = 1;
    s.pixels = {0, 0, 0, 1};
  });
  add("RLE claims a huge image size", [](BmpSpec& s) {
    s.width = s.height = 20000;
    s.compression = 1;
    s.imageSize = 0xFFFFFFF0;
    s.fileSize = 0;
    s.pixels = {0, 1};
  });
  add("huge 24-bit with a lying file size", [](BmpSpec& s) {
    s.bits = 24;
    s.width = 30000;
    s.height = 30000;
    // 30000 x 30000 at 3 bytes per pixel is 2.7 billion bytes, far more than the bytes actually
    // present.
    s.fileSize = 0x7FFFFFFF;
  });
  for (const Case& c : cases) {
    std::string bytes = BuildBmp(c.spec);
    if (c.cut >= 0) bytes.resize(static_cast<size_t>(c.cut));
    BmpResult r;
    r.bitmap->Allocate(3, 3, ibf24RGB);  // the caller's picture must survive
    TMemoryViewStream ms(bytes.data(), bytes.size());
    TProgressRec rec;
    rec.Aborting = &r.aborting;
    ReadBMP(ms, *r.bitmap, static_cast<int64_t>(bytes.size()), false, rec, *r.params);
    EXPECT_TRUE(r.aborting) << c.what;
    // A failed read must also leave a reason text.
    EXPECT_NE(rec.Reason, nullptr) << c.what;
    EXPECT_EQ(r.bitmap->Width(), 3) << c.what;
    EXPECT_EQ(r.bitmap->Height(), 3) << c.what;
  }
}

TEST(BmpRead, ColourTableEndsAtThePixelOffset) {
  // 256 entries promised, room for 2 before the pixels.
  BmpSpec s;
  s.palette = {kRed, kGreen};
  s.colorsUsed = 256;
  // In the bottom row 0, 1, 2, 3, index 1 is green, while index 2 is past the two entries actually
  // read and shows black.
  s.pixels = {0, 1, 2, 3, 0, 0, 0, 0};
  BmpResult r = ReadBmpBytes(BuildBmp(s));
  ASSERT_FALSE(r.aborting) << r.reason;
  EXPECT_EQ(r.params->ColorMapCount, 2);
  EXPECT_EQ(r.bitmap->GetPixelRGB(1, 1), kGreen);
  EXPECT_EQ(r.bitmap->GetPixelRGB(2, 1), kBlack);
}

// A file cut inside its pixels shows the rows it holds, bottom-up, black above, and still
// reports the failure.
TEST(BmpRead, TruncatedFileKeepsTheRowsItHolds) {
  BmpSpec s;
  s.bits = 24;
  s.width = 4;
  s.height = 4;
  for (int row = 0; row < 4; ++row)  // file rows bottom-up, 12 bytes each (no padding)
    for (int x = 0; x < 4; ++x) s.pixels.insert(s.pixels.end(), {uint8_t(10 * row), uint8_t(100 + row), 200});
  std::string bytes = BuildBmp(s);
  // Dropping 18 bytes removes file row 3 and the last two pixels of file row 2, which is picture
  // row 1.
  bytes.resize(bytes.size() - 12 - 6);  // the top row and half of the one below it are missing
  BmpResult r = ReadBmpBytes(bytes, static_cast<int64_t>(bytes.size()));
  EXPECT_TRUE(r.aborting);
  ASSERT_TRUE(r.bitmap->HasStorage());
  EXPECT_EQ(r.bitmap->GetPixelRGB(0, 3), (TIERGB{0, 100, 200}));
  EXPECT_EQ(r.bitmap->GetPixelRGB(3, 2), (TIERGB{10, 101, 200}));
  EXPECT_EQ(r.bitmap->GetPixelRGB(1, 1), (TIERGB{20, 102, 200}));  // half a row: its first pixels
  EXPECT_EQ(r.bitmap->GetPixelRGB(3, 1), (TIERGB{0, 0, 0}));
  EXPECT_EQ(r.bitmap->GetPixelRGB(0, 0), (TIERGB{0, 0, 0}));
}

// Bit-field masks of any contiguous layout, as blue, green, red results.
TEST(BmpRead, BitFieldMasksOfAnyContiguousLayout) {
  struct Case {
    const char* what;
    uint16_t bits;
    std::array<uint32_t, 3> masks;  // red, green, blue
    uint32_t pixel;
    TIERGB want;  // blue, green, red
  } cases[] = {
      {"32-bit red in the low byte", 32, {0xFF, 0xFF00, 0xFF0000}, 0x00332211, {0x33, 0x22, 0x11}},
      {"32-bit 10-10-10", 32, {0x3FF00000, 0xFFC00, 0x3FF}, (0x3FFu << 20) | (0x200u << 10) | 0x004, {1, 128, 255}},
      {"32-bit 8-8-8 at the top", 32, {0xFF000000, 0xFF0000, 0xFF00}, 0x11223300, {0x33, 0x22, 0x11}},
      {"16-bit 5-6-5", 16, {0xF800, 0x07E0, 0x001F}, 0xFFFF, {248, 252, 248}},
      {"16-bit 4-4-4 scaled to white", 16, {0x0F00, 0x00F0, 0x000F}, 0x0F0F, {255, 0, 255}},
      {"16-bit 2-3-1", 16, {0x30, 0x0E, 0x01}, 0x3F, {255, 255, 255}},
  };
  // The 10-10-10 case keeps the top 8 bits of each field (0x200 becomes 128 and 4 becomes 1),
  // while the 4-4-4 case shows a full 4-bit field giving 255.
  for (const Case& c : cases) {
    BmpSpec s;
    s.bits = c.bits;
    s.compression = 3;
    s.width = 1;
    s.height = 1;
    s.masksAfterHeader = {c.masks[0], c.masks[1], c.masks[2]};
    for (int i = 0; i < c.bits / 8; ++i) s.pixels.push_back(static_cast<uint8_t>(c.pixel >> (8 * i)));
    while (s.pixels.size() % 4) s.pixels.push_back(0);
    BmpResult r = ReadBmpBytes(BuildBmp(s));
    ASSERT_FALSE(r.aborting) << c.what << ": " << r.reason;
    EXPECT_EQ(r.bitmap->GetPixelRGB(0, 0), c.want) << c.what;
  }
  // A mask with a gap is no channel layout at all.
  BmpSpec s;
  s.bits = 32;
  s.compression = 3;
  s.width = s.height = 1;
  // 0xF0F0 has its set bits split by clear ones, so the red mask alone makes the read fail.
  s.masksAfterHeader = {0xF0F0, 0xFF0000, 0xFF000000};
  s.pixels.assign(4, 0);
  BmpResult r = ReadBmpBytes(BuildBmp(s));
  EXPECT_TRUE(r.aborting);
}
