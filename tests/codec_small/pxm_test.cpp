// PBM, PGM, PPM: reading each magic, scaling, comments, writing, probe, bad input.
#include <gtest/gtest.h>

#include "platform/system_info.h"
#include "tests/codec_small/small_util.h"

namespace {
// Copies the characters byte for byte, so netpbm headers and ASCII samples can be written as
// string literals.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
// Takes a by value and appends b, so a text header and raw sample bytes join into one file.
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Red, green and blue are equal, which is how Pixel reports every grey or one-bit pixel of a
// decoded bitmap.
TIERGB Grey(int v) { return CreateRGB(static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v)); }
}  // namespace

TEST(PxmRead, AsciiGreyScalesByTheMaximumAndKeepsComments) {
  // With maximum 15, sample 7 scales to 7 * 255 / 15 = 119; the comment is expected back without
  // its '#', its leading space and its two trailing spaces.
  auto d = Decode(ftPXM, Text("P2\n# made by hand  \n3 1\n15\n0 7 15\n"));
  ASSERT_FALSE(d->aborted) << d->reason;
  EXPECT_EQ(Pixel(d->bitmap, 0, 0), Grey(0));
  EXPECT_EQ(Pixel(d->bitmap, 1, 0), Grey(119));
  EXPECT_EQ(Pixel(d->bitmap, 2, 0), Grey(255));
  ASSERT_EQ(d->params.PxmComments.size(), 1u);
  EXPECT_EQ(d->params.PxmComments[0], "made by hand");
  EXPECT_EQ(d->params.BitsPerSample, 8);
  EXPECT_EQ(d->params.SamplesPerPixel, 1);
  EXPECT_EQ(d->params.DpiX, DefaultDpiX);
}

TEST(PxmRead, EachMagicDecodesItsSamples) {
  // Each case pairs a file with its pixels in row order and the bits and samples the reader must
  // report. For example, P3 with maximum 3 turns 1, 2, 3 into 85, 170, 255; P4 bytes 0x80 0x40
  // mark pixels 0 and 9 black; 16-bit samples keep their high byte; and P6 samples stay as stored.
  struct Case {
    const char* name;
    Bytes file;
    std::vector<TIERGB> pixels;  // row-major
    int bits, samples;
  } cases[] = {
      {"P1 run together", Text("P1 4 2 0110\n1001"), {Grey(255), Grey(0), Grey(0), Grey(255), Grey(0), Grey(255), Grey(255), Grey(0)}, 1, 1},
      {"P3", Text("P3 2 1 255 255 0 0  0 0 255"), {CreateRGB(255, 0, 0), CreateRGB(0, 0, 255)}, 8, 3},
      {"P3 max 3", Text("P3 1 1 3 1 2 3"), {CreateRGB(85, 170, 255)}, 8, 3},
      {"P4", Cat(Text("P4 10 1\n"), {0x80, 0x40}), {Grey(0), Grey(255), Grey(255), Grey(255), Grey(255), Grey(255), Grey(255), Grey(255), Grey(255), Grey(0)}, 1, 1},
      {"P5 max 100", Cat(Text("P5 3 1 100\n"), {50, 100, 0}), {Grey(127), Grey(255), Grey(0)}, 8, 1},
      {"P5 sixteen bit", Cat(Text("P5 2 1 65535\n"), {0x12, 0x34, 0xFF, 0x00}), {Grey(0x12), Grey(0xFF)}, 8, 1},
      {"P6 max 100 unscaled", Cat(Text("P6 1 1 100\n"), {50, 60, 70}), {CreateRGB(50, 60, 70)}, 8, 3},
      {"P6 sixteen bit", Cat(Text("P6 1 1 1023\n"), {1, 2, 3, 4, 5, 6}), {CreateRGB(1, 3, 5)}, 8, 3},
      {"P6 wide rows", Cat(Text("P6 7 1 255\n"), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}),
       {CreateRGB(1, 2, 3), CreateRGB(4, 5, 6), CreateRGB(7, 8, 9), CreateRGB(10, 11, 12), CreateRGB(13, 14, 15),
        CreateRGB(16, 17, 18), CreateRGB(19, 20, 21)}, 8, 3},
      {"P6 comment before data", Cat(Text("P6 # c1\n1 # c2\n1 255\n"), {9, 8, 7}), {CreateRGB(9, 8, 7)}, 8, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = Decode(ftPXM, c.file);
    ASSERT_FALSE(d->aborted) << d->reason;
    EXPECT_EQ(d->params.BitsPerSample, c.bits);
    EXPECT_EQ(d->params.SamplesPerPixel, c.samples);
    const int w = d->bitmap.Width();
    // Checks the pixel count before indexing, so a wrong size fails here instead of reading past
    // c.pixels.
    ASSERT_EQ(static_cast<size_t>(w * d->bitmap.Height()), c.pixels.size());
    // Index i maps to column i % w and row i / w; with w = 4, i = 5 is (1, 1).
    for (size_t i = 0; i < c.pixels.size(); ++i)
      EXPECT_EQ(Pixel(d->bitmap, static_cast<int>(i) % w, static_cast<int>(i) / w), c.pixels[i]) << i;
  }
}

TEST(PxmRead, AnAsciiBitmapThatEndsEarlyEndsQuietly) {
  // Only four of the nine samples are given; the reader should stop without aborting and keep
  // them, with 1 as black and 0 as white.
  auto d = Decode(ftPXM, Text("P1 3 3 010 1"));
  EXPECT_FALSE(d->aborted);
  EXPECT_EQ(Pixel(d->bitmap, 1, 0), Grey(0));
  EXPECT_EQ(Pixel(d->bitmap, 0, 0), Grey(255));
}

TEST(PxmWrite, WritesP4P5P6WithComments) {
  TIOParamsVals p(nullptr);
  p.PxmComments = {"first", "second\nline"};
  // Pixels are white where x + y is even. The file stores 1 for black, so row 0 becomes bits
  // 0101010101, which is bytes 0x55 and 0x40.
  auto mono = MakeMono(10, 2, [](int x, int y) { return (x + y) % 2 == 0; });
  const Bytes p4 = Encode(ftPXM, *mono, p);
  // The expected header has a space after the magic, an empty line after the first comment, and
  // the newline inside the second comment written as a space.
  const std::string head4 = "P4 \n# first\n\n# second line\n10 2\n";
  ASSERT_GE(p4.size(), head4.size());
  EXPECT_EQ(std::string(p4.begin(), p4.begin() + static_cast<long>(head4.size())), head4);
  // Ten pixels take two bytes per row, so two rows give four bytes.
  EXPECT_EQ(p4.size(), head4.size() + 4);
  EXPECT_EQ(p4[head4.size()], 0x55);  // 1 = black in the file
  EXPECT_EQ(p4[head4.size() + 1], 0x40);  // padding bits stay 0

  p.PxmComments.clear();
  auto rgb = MakeRgb(2, 1, [](int x, int) { return x ? CreateRGB(255, 0, 0) : CreateRGB(10, 20, 30); });
  p.BitsPerSample = 8;
  p.SamplesPerPixel = 1;
  // A single sample from RGB is (21R + 71G + 8B) / 100: (10, 20, 30) gives 1870 / 100 = 18, and
  // (255, 0, 0) gives 5355 / 100 = 53.
  EXPECT_EQ(Encode(ftPXM, *rgb, p), Cat(Text("P5 2 1 255\n"), {static_cast<uint8_t>((21 * 10 + 71 * 20 + 8 * 30) / 100), 53}));
  p.SamplesPerPixel = 3;
  EXPECT_EQ(Encode(ftPXM, *rgb, p), Cat(Text("P6 2 1 255\n"), {10, 20, 30, 255, 0, 0}));

  // One bit from a 24-bit image: its two colours become black (darker) and white.
  p.BitsPerSample = 1;
  p.SamplesPerPixel = 1;
  auto d = Decode(ftPXM, Encode(ftPXM, *rgb, p));
  ASSERT_FALSE(d->aborted);
  EXPECT_EQ(Pixel(d->bitmap, 0, 0), Grey(0));
  EXPECT_EQ(Pixel(d->bitmap, 1, 0), Grey(255));

  // Grey bitmaps are written only as P4 (where the one-bit reduction takes them).
  TIEBitmap grey;
  grey.Allocate(2, 2, ibf8Gray);
  p.BitsPerSample = 8;
  p.SamplesPerPixel = 3;
  // An 8-bit grey bitmap asked for three samples produces no bytes at all.
  EXPECT_TRUE(Encode(ftPXM, grey, p).empty());
}

TEST(PxmWrite, AP4FileReadAndWrittenAgainKeepsItsPixelBytes) {
  Bytes file = Text("P4 \n# note\n13 3\n");
  // Thirteen pixels need two bytes per row, and the last three bits of every second byte are zero,
  // so writing the decoded bitmap can reproduce these bytes exactly.
  const Bytes pixels = {0xA5, 0x58, 0xFF, 0xF8, 0x00, 0x08};
  file = Cat(file, pixels);
  auto d = Decode(ftPXM, file);
  ASSERT_FALSE(d->aborted);
  TIOParamsVals p(nullptr);
  p.BitsPerSample = 1;
  p.SamplesPerPixel = 1;
  // Carrying the read comments over makes the written header match as well.
  p.PxmComments = d->params.PxmComments;
  EXPECT_EQ(Encode(ftPXM, d->bitmap, p), file);
}

TEST(PxmProbe, NeedsAMagicAndAPositiveSize) {
  // A comment between the magic and the size is accepted, and P1 needs no maximum. A zero width,
  // an unknown magic, a missing height or another format's signature are refused.
  EXPECT_TRUE(Probe(ftPXM, Text("P5\n# x\n4 4\n255\n")));
  EXPECT_TRUE(Probe(ftPXM, Text("P1 1 1")));
  EXPECT_FALSE(Probe(ftPXM, Text("P5 0 4 255\n")));
  EXPECT_FALSE(Probe(ftPXM, Text("P7 4 4 255\n")));
  EXPECT_FALSE(Probe(ftPXM, Text("P6 4")));
  EXPECT_FALSE(Probe(ftPXM, Bytes{0x89, 'P', 'N', 'G'}));
}

TEST(PxmRead, BadInputAbortsWithoutAllocatingOrKeepsDecodedRows) {
  struct Case {
    const char* name;
    Bytes data;
    bool allocated;
  } cases[] = {
      {"magic", Text("P9 2 2 255\n"), false},
      {"width 0", Text("P2 0 2 255\n"), false},
      {"maximum 0", Text("P2 1 1 0 0"), false},
      {"maximum too large", Text("P5 1 1 70000\n\x01\x02\x03"), false},
      {"not a number", Text("P2 x 2 255\n"), false},
      {"raw truncated", Cat(Text("P6 4 4 255\n"), Bytes(20, 1)), false},
      {"absurd size", Cat(Text("P5 100000 100000 255\n"), Bytes(50, 1)), false},
      {"ascii absurd size", Text("P1 100000 100000 0101"), false},
      {"bad sample", Text("P2 2 2 255 1 2 x3 4"), true},
      {"ascii truncated", Text("P3 2 2 255 1 2 3 4 5 6 7"), true},
  };
  // Failures that the header reveals, such as an absurd size or 48 bytes of P6 data wanted with 20
  // given, must leave the bitmap unallocated. A bad or missing ASCII sample is found only after
  // allocation, and unlike the early-ending P1 case, it aborts.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = Decode(ftPXM, c.data);
    EXPECT_TRUE(d->aborted);
    EXPECT_FALSE(d->reason.empty());
    // HasStorage shows whether the reader had allocated the bitmap before it stopped.
    EXPECT_EQ(d->bitmap.HasStorage(), c.allocated);
  }
}
