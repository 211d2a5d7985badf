// TGA: round trips of every written depth, descriptor bits, pixels, extension area, probe,
// bad input.
#include <gtest/gtest.h>

#include <cmath>

#include "codecs/tga/tga_format.h"
#include "codecs/tga/tga_pixels.h"
#include "tests/codec_small/small_util.h"

namespace {

// Builds the 18-byte header in field order: image type at byte 2, width at 12, height at 14, depth
// at 16 and descriptor at 17. Both origin fields are zero, and every 16-bit field is
// little-endian.
Bytes TgaHeader(int type, int w, int h, int depth, int descriptor, int mapType = 0, int mapFirst = 0,
                int mapLength = 0, int mapBits = 0, int idLength = 0) {
  Bytes b;
  Put8(b, idLength);
  Put8(b, mapType);
  Put8(b, type);
  Put16(b, mapFirst);
  Put16(b, mapLength);
  Put8(b, mapBits);
  Put16(b, 0);
  Put16(b, 0);
  Put16(b, w);
  Put16(b, h);
  Put8(b, depth);
  Put8(b, descriptor);
  return b;
}

// A 2x2 uncompressed 24-bit file whose file rows hold A B / C D.
Bytes FourPixels(int descriptor) {
  // Pixel v is written as bytes v * 10, v * 10 + 1 and v * 10 + 2, the same bytes Px(v) holds, so
  // a test can tell which file pixel landed where.
  Bytes b = TgaHeader(2, 2, 2, 24, descriptor);
  for (int v : {1, 2})  // A, B
    for (int c = 0; c < 3; ++c) Put8(b, v * 10 + c);
  for (int v : {3, 4})  // C, D
    for (int c = 0; c < 3; ++c) Put8(b, v * 10 + c);
  return b;
}

TIERGB Px(int v) { return TIERGB{static_cast<uint8_t>(v * 10), static_cast<uint8_t>(v * 10 + 1), static_cast<uint8_t>(v * 10 + 2)}; }

}  // namespace

TEST(TgaWrite, RoundTripsEveryDepth) {
  // expectType is the image type byte: 1 for mapped, 2 for true colour and 3 for grey, plus 8 for
  // run-length. The alpha, 4-bit and 1-bit cases expect uncompressed types even though compression
  // is requested.
  struct Case {
    const char* name;
    int bits, samples;
    bool compressed, grey, alpha;
    int expectType, expectDepth;
  } cases[] = {
      {"24 rle", 8, 3, true, false, false, 10, 24},     {"24 raw", 8, 3, false, false, false, 2, 24},
      {"32 alpha", 8, 3, true, false, true, 2, 32},     {"8 mapped rle", 8, 1, true, false, false, 9, 8},
      {"8 mapped raw", 8, 1, false, false, false, 1, 8}, {"8 grey rle", 8, 1, true, true, false, 11, 8},
      {"4 mapped", 4, 1, true, false, false, 1, 4},     {"1 bit", 1, 1, true, false, false, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A width of 23 is not a multiple of 8, so 1-bit and 4-bit rows end in partial bytes.
    const int w = 23, h = 7;
    // Each source fits its depth: black and white for one bit, five grey levels from 0 to 160 for
    // grey, six colours for the mapped cases, and the gradient for true colour.
    auto src = c.bits == 1 ? MakeRgb(w, h, [](int x, int y) { return (x * y) % 4 ? CreateRGB(255, 255, 255) : CreateRGB(0, 0, 0); })
               : c.grey    ? MakeRgb(w, h, [](int x, int y) { const uint8_t v = static_cast<uint8_t>(40 * ((x + y) % 5)); return CreateRGB(v, v, v); })
               : c.bits < 8 || c.samples == 1 ? MakeRgb(w, h, FewColours)
                                              : MakeRgb(w, h, Gradient);
    TIEMask mask;
    if (c.alpha) {
      // The values x * 10 + y are distinct and at most 226, so any swapped or dropped alpha byte
      // shows up.
      mask.AllocateBits(w, h, 8);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) mask.ScanLine(y)[x] = static_cast<uint8_t>(x * 10 + y);
      // Marks the mask as not all maximum; the next test shows that an all-maximum mask gives a
      // 24-bit file instead of 32.
      mask.SetAllMaximum(false);
    }
    TIOParamsVals p(nullptr);
    p.BitsPerSample = c.bits;
    p.SamplesPerPixel = c.samples;
    p.TgaCompressed = c.compressed;
    p.TgaGrayLevel = c.grey;
    p.TgaImageID = "zentrix";
    // Starts as true, so the check proves that Encode wrote the flag back.
    bool aborted = true;
    const Bytes f = Encode(ftTGA, *src, p, c.alpha ? &mask : nullptr, &aborted);
    ASSERT_FALSE(aborted);
    EXPECT_EQ(f[2], c.expectType);
    EXPECT_EQ(f[16], c.expectDepth);
    // Every written file is expected to set descriptor bit 0x20, top row first.
    EXPECT_EQ(f[17] & 0x20, 0x20);
    EXPECT_TRUE(Probe(ftTGA, f));
    auto d = Decode(ftTGA, f);
    ASSERT_FALSE(d->aborted) << d->reason;
    EXPECT_EQ(d->params.TgaImageID, "zentrix");
    // Colour-mapped depths go through the quantizer, which may move a colour by a few levels.
    const bool mapped = c.bits < 8 ? c.bits == 4 : c.samples == 1 && !c.grey;
    EXPECT_EQ(CountDifferent(d->bitmap, *src, mapped ? 8 : 0), 0);
    if (c.alpha) {
      ASSERT_NE(d->Mask(), nullptr);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(d->Mask()->ScanLine(y)[x], x * 10 + y);
    } else {
      EXPECT_EQ(d->Mask(), nullptr);
    }
  }
}

TEST(TgaWrite, AnOpaqueMaskOrNoMaskWrites24BitAndOtherFormatsNothing) {
  // An opaque mask gives depth 24. An 8-bit grey bitmap gives no bytes, yet the abort flag comes
  // back false.
  auto src = MakeRgb(4, 4, Gradient);
  TIEMask opaque;
  opaque.AllocateBits(4, 4, 8);
  opaque.Fill(255);
  opaque.SetAllMaximum(true);
  TIOParamsVals p(nullptr);
  EXPECT_EQ(Encode(ftTGA, *src, p, &opaque)[16], 24);
  TIEBitmap grey;
  grey.Allocate(4, 4, ibf8Gray);
  bool aborted = true;
  EXPECT_TRUE(Encode(ftTGA, grey, p, nullptr, &aborted).empty());
  EXPECT_FALSE(aborted);
}

TEST(TgaRead, DescriptorBitsChooseRowOrderAndMirroring) {
  struct Case {
    // Bit 0x20 puts the first file row on top and bit 0x10 mirrors each row, so with file rows A B
    // / C D, descriptor 0x10 reads as D C over B A.
    int descriptor;
    int topLeft, topRight, bottomLeft, bottomRight;
  } cases[] = {
      {0x00, 3, 4, 1, 2},  // first file row at the bottom
      {0x20, 1, 2, 3, 4},
      {0x30, 2, 1, 4, 3},
      {0x10, 4, 3, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.descriptor);
    auto d = Decode(ftTGA, FourPixels(c.descriptor));
    ASSERT_FALSE(d->aborted);
    EXPECT_EQ(Pixel(d->bitmap, 0, 0), Px(c.topLeft));
    EXPECT_EQ(Pixel(d->bitmap, 1, 0), Px(c.topRight));
    EXPECT_EQ(Pixel(d->bitmap, 0, 1), Px(c.bottomLeft));
    EXPECT_EQ(Pixel(d->bitmap, 1, 1), Px(c.bottomRight));
  }
}

TEST(TgaRead, MirroredOneBitRowsReverseTheirBits) {
  // Type 3, depth 1, descriptor 0x10 gives one mirrored row, so file pixels 0, 1 and 9 end up at
  // columns 9, 8 and 0; a set bit is white.
  Bytes f = TgaHeader(3, 10, 1, 1, 0x10);
  Put8(f, 0xC0);  // pixels 0 and 1 white
  Put8(f, 0x40);  // pixel 9 white
  auto d = Decode(ftTGA, f);
  ASSERT_FALSE(d->aborted);
  ASSERT_EQ(d->bitmap.PixelFormat(), ibf1Bit);
  for (int x = 0; x < 10; ++x)
    EXPECT_EQ(Pixel(d->bitmap, x, 0) == CreateRGB(255, 255, 255), x == 9 || x == 8 || x == 0) << x;
}

TEST(TgaRead, SixteenBitPixelsAndColourMapsAreFiveFiveFive) {
  // Each 16-bit pixel holds red in bits 10-14, green in bits 5-9 and blue in bits 0-4, with each
  // five-bit value shifted up by three: 0x7C00 gives red 31 << 3 = 248.
  Bytes f = TgaHeader(2, 3, 1, 16, 0x20);
  for (int v : {0x7C00, 0x03E0, 0x001F}) Put16(f, v);
  auto d = Decode(ftTGA, f);
  ASSERT_FALSE(d->aborted);
  EXPECT_EQ(Pixel(d->bitmap, 0, 0), CreateRGB(248, 0, 0));
  EXPECT_EQ(Pixel(d->bitmap, 1, 0), CreateRGB(0, 248, 0));
  EXPECT_EQ(Pixel(d->bitmap, 2, 0), CreateRGB(0, 0, 248));
  EXPECT_EQ(d->params.BitsPerSample, 5);
  EXPECT_EQ(d->params.SamplesPerPixel, 3);

  // A 15-bit map starting at index 4; index 3 keeps the default palette.
  Bytes m = TgaHeader(1, 2, 1, 8, 0x20, 1, 4, 1, 15);
  Put16(m, 0x7C00);
  Put8(m, 4);
  Put8(m, 3);
  auto dm = Decode(ftTGA, m);
  ASSERT_FALSE(dm->aborted);
  EXPECT_EQ(Pixel(dm->bitmap, 0, 0), CreateRGB(248, 0, 0));
  EXPECT_EQ(Pixel(dm->bitmap, 1, 0), CreateRGB(28, 28, 252));
  // ColorMapCount counts the map's single entry, and a colour map leaves TgaGrayLevel false.
  EXPECT_EQ(dm->params.ColorMapCount, 1);
  EXPECT_FALSE(dm->params.TgaGrayLevel);
}

// 15-bit colour, 16-bit grey with alpha (types 3 and 11) and colour maps of every entry size.
TEST(TgaRead, FifteenBitGreyAlphaAndEveryMapEntrySize) {
  struct Case {
    const char* what;
    Bytes file;
    std::vector<TIERGB> want;
    std::vector<int> alpha;  // empty: no mask expected
  };
  std::vector<Case> cases;
  {
    // Two 15-bit pixels, red then blue, read with the same bit layout as 16-bit pixels.
    Bytes f = TgaHeader(2, 2, 1, 15, 0x20);
    Put16(f, 0x7C00);
    Put16(f, 0x001F);
    cases.push_back({"15-bit colour", f, {CreateRGB(248, 0, 0), CreateRGB(0, 0, 248)}, {}});
    // A run packet has its high bit set and a count of the low seven bits plus one, so 0x81
    // repeats the single pixel that follows.
    Bytes r = TgaHeader(10, 2, 1, 15, 0x20);
    Put8(r, 0x81);  // a run of two
    Put16(r, 0x03E0);
    cases.push_back({"15-bit colour, run-length", r, {CreateRGB(0, 248, 0), CreateRGB(0, 248, 0)}, {}});
  }
  {
    // Descriptor 0x28 gives eight alpha bits. Each pixel is a grey byte followed by an alpha byte,
    // and the mask is expected to hold the alpha bytes as stored.
    Bytes f = TgaHeader(3, 2, 1, 16, 0x28);
    for (int v : {200, 0, 50, 255}) Put8(f, v);  // grey, alpha; grey, alpha
    cases.push_back({"16-bit grey and alpha", f, {CreateRGB(200, 200, 200), CreateRGB(50, 50, 50)}, {0, 255}});
    Bytes r = TgaHeader(11, 2, 1, 16, 0x28);
    Put8(r, 0x81);
    Put8(r, 77);
    Put8(r, 128);
    cases.push_back({"16-bit grey and alpha, run-length", r, {CreateRGB(77, 77, 77), CreateRGB(77, 77, 77)}, {128, 128}});
  }
  for (int bits : {16, 24, 32}) {
    // A two-entry map starting at index 0. The 24- and 32-bit entries are stored blue, green, red
    // (then alpha), so an entry written as 10, 100, 200 reads as (200, 100, 10).
    Bytes m = TgaHeader(1, 2, 1, 8, 0x20, 1, 0, 2, bits);
    if (bits == 16) {
      Put16(m, 0x7C00);
      Put16(m, 0x001F);
    } else {
      for (int i = 0; i < 2; ++i) {
        Put8(m, i ? 200 : 10);  // blue
        Put8(m, 100);
        Put8(m, i ? 10 : 200);  // red
        if (bits == 32) Put8(m, 255);
      }
    }
    // Pixel indices 1 then 0, so the expected row is entry 1 followed by entry 0.
    Put8(m, 1);
    Put8(m, 0);
    const TIERGB e0 = bits == 16 ? CreateRGB(248, 0, 0) : CreateRGB(200, 100, 10);
    const TIERGB e1 = bits == 16 ? CreateRGB(0, 0, 248) : CreateRGB(10, 100, 200);
    cases.push_back({bits == 16 ? "16-bit map" : bits == 24 ? "24-bit map" : "32-bit map", m, {e1, e0}, {}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(Probe(ftTGA, c.file));
    auto d = Decode(ftTGA, c.file);
    ASSERT_FALSE(d->aborted) << d->reason;
    for (size_t x = 0; x < c.want.size(); ++x) EXPECT_EQ(Pixel(d->bitmap, static_cast<int>(x), 0), c.want[x]) << x;
    if (c.alpha.empty()) {
      EXPECT_EQ(d->Mask(), nullptr);
    } else {
      ASSERT_NE(d->Mask(), nullptr);
      for (size_t x = 0; x < c.alpha.size(); ++x) EXPECT_EQ(d->Mask()->ScanLine(0)[x], c.alpha[x]) << x;
      // Grey with alpha is expected to report two samples per pixel.
      EXPECT_EQ(d->params.SamplesPerPixel, 2);
    }
  }
}

TEST(TgaRead, RunLengthPacketsThatCrossRowsCarryOver) {
  // 3x2 24-bit: a literal packet of 4 pixels crosses the row end, then a run of 2.
  Bytes f = TgaHeader(10, 3, 2, 24, 0x20);
  // Header 3 is a literal of four pixels (low bits plus one). Three fill row 0 and the fourth
  // starts row 1; the run 0x81 of Px(5) then fills the remaining two pixels.
  Put8(f, 3);
  for (int v = 1; v <= 4; ++v)
    for (int c = 0; c < 3; ++c) Put8(f, v * 10 + c);
  Put8(f, 0x81);
  for (int c = 0; c < 3; ++c) Put8(f, 50 + c);
  auto d = Decode(ftTGA, f);
  ASSERT_FALSE(d->aborted) << d->reason;
  EXPECT_EQ(Pixel(d->bitmap, 2, 0), Px(3));
  EXPECT_EQ(Pixel(d->bitmap, 0, 1), Px(4));
  EXPECT_EQ(Pixel(d->bitmap, 2, 1), Px(5));
}

TEST(TgaRle, PacketsAreRunsOfTwoOrMoreAndLiteralsOfUpTo128) {
  Bytes row;
  for (int i = 0; i < 130; ++i) row.push_back(static_cast<uint8_t>(i));  // 130 different
  row.insert(row.end(), 3, 7);                                            // a run of 3
  row.insert(row.end(), 200, 9);                                          // runs of 128 and 72
  std::vector<uint8_t> out;
  // 130 distinct bytes become a 128-byte literal (header 127) and a 2-byte literal (header 1). The
  // run of 3 gives 0x82, and 200 nines split into 0xFF (128) and 0xC7 (0x80 | 71, that is, 72).
  TgaEncodeRow(row.data(), static_cast<int>(row.size()), 1, out);
  Bytes expect{127};
  for (int i = 0; i < 128; ++i) expect.push_back(static_cast<uint8_t>(i));
  for (uint8_t b : {1, 128, 129, 0x82, 7, 0xFF, 9, 0xC7, 9}) expect.push_back(b);
  EXPECT_EQ(out, expect);
}

TEST(TgaExtension, DefaultsWithoutFooterAndRoundTripWithIt) {
  auto src = MakeRgb(5, 3, Gradient);
  TIOParamsVals p(nullptr);
  p.TgaAuthor = "Ada";
  p.TgaJobName = "proof";
  p.TgaKeyColor = CreateRGB(1, 2, 3);
  p.TgaAspectRatio = 1.5;
  p.TgaGamma = 2.2;
  p.TgaDateTime = TgaEncodeDateTime(2021, 3, 14, 15, 9, 26);
  const Bytes f = Encode(ftTGA, *src, p);
  // The file should end with a 495-byte extension area and a 26-byte footer. The footer's first
  // bytes give the extension's offset, and its last 18 bytes are the signature.
  ASSERT_GE(f.size(), 26u + 495u);
  const size_t ext = f[f.size() - 26] | (f[f.size() - 25] << 8) | (f[f.size() - 24] << 16);
  EXPECT_EQ(ext, f.size() - 26 - 495);
  // Gamma 2.2 is stored as 22000 / 10000.
  EXPECT_EQ(f[ext + 478] | (f[ext + 479] << 8), 22000);
  EXPECT_EQ(f[ext + 480] | (f[ext + 481] << 8), 10000);
  EXPECT_EQ(Bytes(f.end() - 18, f.end()), Bytes(kTgaSignature, kTgaSignature + 18));

  auto d = Decode(ftTGA, f);
  ASSERT_FALSE(d->aborted);
  EXPECT_EQ(d->params.TgaAuthor, "Ada");
  EXPECT_EQ(d->params.TgaJobName, "proof");
  EXPECT_EQ(d->params.TgaKeyColor, CreateRGB(1, 2, 3));
  EXPECT_DOUBLE_EQ(d->params.TgaAspectRatio, 1.5);
  EXPECT_DOUBLE_EQ(d->params.TgaGamma, 2.2);
  // The date travels as a floating value, so it is compared within 1e-6.
  EXPECT_NEAR(d->params.TgaDateTime, p.TgaDateTime, 1e-6);

  // The same pixels without footer: every extension field at its reset value.
  Bytes bare(f.begin(), f.begin() + static_cast<long>(ext));
  // prepare presets an author and a gamma of 1 before reading, so the checks show the reader
  // replacing them rather than leaving them in place.
  auto plain = Decode(ftTGA, bare, {false, true, 0, [](TIOParamsVals& q) { q.TgaAuthor = "old"; q.TgaGamma = 1; }});
  ASSERT_FALSE(plain->aborted);
  EXPECT_EQ(plain->params.TgaAuthor, "");
  EXPECT_DOUBLE_EQ(plain->params.TgaGamma, 2.2);
  EXPECT_DOUBLE_EQ(plain->params.TgaAspectRatio, 1.0);
  EXPECT_DOUBLE_EQ(plain->params.TgaDateTime, IECurrentDate());

  // Month 13 leaves the current date.
  Bytes bad = f;
  // Byte 367 of the extension holds the month; 13 drops only the date, while the author is still
  // read.
  bad[ext + 367] = 13;
  auto d13 = Decode(ftTGA, bad);
  EXPECT_DOUBLE_EQ(d13->params.TgaDateTime, IECurrentDate());
  EXPECT_EQ(d13->params.TgaAuthor, "Ada");
}

TEST(TgaProbe, AcceptsPlausibleHeadersAndRefusesPortableBitmaps) {
  // Byte 16 here is 24, a valid depth, so the header fields look like a TGA; the TGA probe must
  // still refuse this file.
  Bytes ppm = {'P', '6', '\n', '2', ' ', '1', '\n', '2', '5', '5', '\n', 0, 0, 0, 0, 0, 24, 0, 1, 2, 3, 4, 5, 6};
  ASSERT_EQ(ppm[2], 10);  // image type byte 10: run-length true colour
  EXPECT_FALSE(Probe(ftTGA, ppm));
  EXPECT_TRUE(Probe(ftPXM, ppm));
  // "P1" and a line feed also make a plausible TGA header (type 10, depth 32 at byte 16).
  const std::string text = "P1\n8 1\n01010101\n";
  Bytes p1(text.begin(), text.end());
  // The text is 16 bytes long, so the pushed 32 lands on the depth byte.
  p1.push_back(32);
  p1.push_back(0);
  EXPECT_FALSE(Probe(ftTGA, p1));
  EXPECT_TRUE(Probe(ftPXM, p1));
  EXPECT_TRUE(Probe(ftTGA, FourPixels(0)));
  Bytes wrongDepth = FourPixels(0);
  wrongDepth[16] = 12;
  EXPECT_FALSE(Probe(ftTGA, wrongDepth));
  const Bytes four = FourPixels(0);
  // Seventeen bytes are one short of a full header.
  EXPECT_FALSE(Probe(ftTGA, Bytes(four.begin(), four.begin() + 17)));
}

TEST(TgaRead, BadInputAbortsWithoutAllocatingOrKeepsDecodedRows) {
  auto src = MakeRgb(30, 20, Gradient);
  TIOParamsVals p(nullptr);
  p.TgaCompressed = true;
  const Bytes rle = Encode(ftTGA, *src, p);
  p.TgaCompressed = false;
  const Bytes raw = Encode(ftTGA, *src, p);
  struct Case {
    const char* name;
    Bytes data;
    bool allocated;
  };
  std::vector<Case> cases;
  // Copies the file and overwrites one byte, leaving raw and rle intact for the other cases.
  auto with = [](Bytes b, size_t at, uint8_t v) { b[at] = v; return b; };
  cases.push_back({"type 4", with(raw, 2, 4), false});
  cases.push_back({"depth 12", with(raw, 16, 12), false});
  cases.push_back({"short header", Bytes(raw.begin(), raw.begin() + 10), false});
  // Keeps ten of the twenty 90-byte rows (30 pixels × 3 bytes). The raw cut is expected to be
  // refused before allocation, while the run-length cut is found only during decoding.
  cases.push_back({"raw truncated", Bytes(raw.begin(), raw.begin() + 18 + 8 + 30 * 3 * 10), false});
  cases.push_back({"rle truncated", Bytes(rle.begin(), rle.begin() + 18 + 8 + 600), true});
  {
    Bytes m = TgaHeader(1, 4, 4, 8, 0x20, 1, 0, 256, 7);  // entry size 7
    // An entry size of 7 is refused, as is a 256-entry 24-bit map that needs 768 bytes when only
    // 100 are given; neither allocates.
    m.insert(m.end(), 300, 1);
    cases.push_back({"map entry size", m, false});
    Bytes t = TgaHeader(1, 4, 4, 8, 0x20, 1, 0, 256, 24);  // map runs past the end
    t.insert(t.end(), 100, 1);
    cases.push_back({"map truncated", t, false});
    // 65535 × 65535 pixels at 32 bits, with only 64 data bytes, must be refused before allocating.
    Bytes huge = TgaHeader(10, 65535, 65535, 32, 0x28);
    huge.insert(huge.end(), 64, 0xFF);
    cases.push_back({"absurd size", huge, false});
    // The two-byte depths: 15-bit colour and 16-bit grey with alpha, cut inside their data.
    Bytes c15 = TgaHeader(2, 40, 40, 15, 0x20);
    // 40 × 40 two-byte pixels need 3200 bytes; only 240 are given.
    c15.insert(c15.end(), 40 * 2 * 3, 0x55);
    cases.push_back({"15-bit truncated", c15, false});
    Bytes ga = TgaHeader(11, 40, 40, 16, 0x28);
    for (int i = 0; i < 10; ++i) ga.insert(ga.end(), {0xFF, 0x80, 0x40});  // runs of 128 grey-alpha pairs
    // Ten packets cover 1280 of 1600 pixels, so this case fails after allocation.
    cases.push_back({"16-bit grey and alpha, run-length truncated", ga, true});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = Decode(ftTGA, c.data);
    EXPECT_TRUE(d->aborted);
    EXPECT_FALSE(d->reason.empty());
    EXPECT_EQ(d->bitmap.HasStorage(), c.allocated);
  }
  // The bitmap kept from the cut run-length file still holds its decoded first row.
  auto part = Decode(ftTGA, Bytes(rle.begin(), rle.begin() + 18 + 8 + 600));
  for (int x = 0; x < 30; ++x) EXPECT_EQ(Pixel(part->bitmap, x, 0), Gradient(x, 0));
}

TEST(TgaRead, AlphaIsSkippedWithoutASlotAndUnlessEightAlphaBits) {
  // 32 bits with descriptor 0x28: eight alpha bits, stored after the three colour bytes of each
  // pixel.
  Bytes f = TgaHeader(2, 2, 1, 32, 0x28);
  for (int v : {1, 2, 3, 0, 4, 5, 6, 200}) Put8(f, v);
  DecodeOptions noAlpha;
  noAlpha.withAlpha = false;
  // Without an alpha slot the alpha bytes are skipped and the colours stay aligned, so pixel 1 is
  // (4, 5, 6).
  auto d = Decode(ftTGA, f, noAlpha);
  ASSERT_FALSE(d->aborted);
  EXPECT_EQ(Pixel(d->bitmap, 1, 0), (TIERGB{4, 5, 6}));
  auto withMask = Decode(ftTGA, f);
  ASSERT_NE(withMask->Mask(), nullptr);
  EXPECT_EQ(withMask->Mask()->ScanLine(0)[0], 0);
  EXPECT_EQ(withMask->Mask()->ScanLine(0)[1], 200);
  // Alpha values of 0 and 200 leave the mask not all maximum.
  EXPECT_FALSE(withMask->Mask()->AllMaximum());
  f[17] = 0x20;  // no alpha bits
  EXPECT_EQ(Decode(ftTGA, f)->Mask(), nullptr);
}
