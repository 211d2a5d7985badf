// Writing: round trips at every depth and header kind, the run-length encoder's bytes, the
// headers completed at the end, and short writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "codecs/bmp/bmp_codec.h"
#include "codecs/bmp/bmp_rle.h"
#include "codecs/quantize/quantizer.h"
#include "io/codec_types.h"
#include "platform/stream.h"
#include "tests/codec_bmp/bmp_test_util.h"

namespace {

// A stream that accepts only its first `room` bytes.
class TShortStream : public TMemoryStream {
 public:
  explicit TShortStream(int64_t room) : room_(room) {}
  int64_t Write(const void* buffer, int64_t count) override {
    // Accepts only what fits below room_, never a negative count: room 10, position 8, count 6
    // writes 2 and returns 2, so the caller sees a short write.
    const int64_t n = std::max<int64_t>(0, std::min(count, room_ - Position()));
    return TMemoryStream::Write(buffer, n);
  }

 private:
  int64_t room_;
};

void SetDepth(TIOParamsVals& p, int bits) {
  // Depth 24 is three 8-bit samples; 1, 4 and 8 are one sample of that many bits.
  p.BitsPerSample = bits == 24 ? 8 : bits;
  p.SamplesPerPixel = bits == 24 ? 3 : 1;
}

// The source picture for an output depth: one it can hold exactly.
std::unique_ptr<TIEBitmap> SourceFor(int bits, int w, int h) {
  if (bits == 8) {  // grey: quantized to the identity grey palette
    auto b = std::make_unique<TIEBitmap>();
    b->Allocate(w, h, ibf24RGB);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) std::memset(b->ScanLine(y) + 3 * x, ((x / 3) * 17 + y * 5) & 255, 3);
    return b;
  }
  if (bits == 1) {
    auto b = std::make_unique<TIEBitmap>();
    b->Allocate(w, h, ibf1Bit);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if ((x / 2 + y) % 3 == 0) b->ScanLine(y)[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    return b;
  }
  // 4-bit output gets 16 colours and 24-bit gets 200, in 3-pixel blocks.
  return BlockImage(w, h, bits == 4 ? 16 : 200, 3);
}

struct RoundTrip {
  int bits;
  int kind;
  int rle;
};

std::string Name(const RoundTrip& c) {
  return std::to_string(c.bits) + "bit_kind" + std::to_string(c.kind) + (c.rle ? "_rle" : "");
}

// 4 depths times 4 header kinds times 2 compression settings make 32 cases.
std::vector<RoundTrip> AllRoundTrips() {
  std::vector<RoundTrip> v;
  for (int bits : {1, 4, 8, 24})
    for (int kind : {0, 1, 2, 3})
      for (int rle : {0, 1}) v.push_back({bits, kind, rle});
  return v;
}

}  // namespace

class BmpRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(BmpRoundTrip, ReadsBackTheSamePixels) {
  const RoundTrip c = GetParam();
  const int w = 37, h = 11;  // odd sizes exercise padding and a lone last nibble
  auto src = SourceFor(c.bits, w, h);
  TIOParamsVals params(nullptr);
  SetDepth(params, c.bits);
  params.BmpHeaderKind = static_cast<uint8_t>(c.kind);
  params.BmpCompression = static_cast<uint8_t>(c.rle);
  params.DpiX = 150;
  params.DpiY = 75;
  // Starts true so the assertion proves the write cleared it.
  bool aborting = true;
  const std::string bytes = WriteBmpBytes(*src, params, &aborting);
  ASSERT_FALSE(aborting);

  const bool core = c.kind == 2;
  // BmpCompression takes effect only at 4 or 8 bits with a non-core header; 1 and 24 bits and kind
  // 2 stay uncompressed.
  const bool rle = c.rle && !core && (c.bits == 4 || c.bits == 8);
  const uint32_t headerSize = core ? 12 : c.kind == 3 ? 64 : 40;
  const uint32_t tableEntries = c.bits <= 8 ? 1u << c.bits : 0;
  // For example 8 bits, kind 1: 14 + 40 + 256*4 = 1078; 4 bits, kind 2: 14 + 12 + 16*3 = 74; 24
  // bits, kind 3: 14 + 64 = 78.
  const uint32_t pixelStart = 14 + headerSize + tableEntries * (core ? 3 : 4);
  EXPECT_EQ(Le32(bytes, 2), bytes.size());
  EXPECT_EQ(Le32(bytes, 10), pixelStart);
  EXPECT_EQ(Le32(bytes, 14), headerSize);
  if (core) {
    // The core header keeps width at 18 and the bit count at 24, after 16-bit width, height and
    // planes.
    EXPECT_EQ(Le16(bytes, 18), w);
    EXPECT_EQ(Le16(bytes, 24), c.bits);
  } else {
    EXPECT_EQ(Le16(bytes, 28), c.bits);
    // Compression code 2 is RLE4 and 1 is RLE8.
    EXPECT_EQ(Le32(bytes, 30), rle ? (c.bits == 4 ? 2u : 1u) : 0u);
    EXPECT_EQ(Le32(bytes, 34), bytes.size() - pixelStart);
    EXPECT_EQ(Le32(bytes, 46), tableEntries);
    // The colours-used field must equal the table length, 0 at 24 bits, while the next field must
    // be 1 << bits, 16777216 at 24 bits.
    EXPECT_EQ(Le32(bytes, 50), 1u << c.bits);
  }
  if (!rle) {
    // Rows are padded to 32 bits: 37 pixels at 4 bits is (148 + 31) / 32 = 5 words, 20 bytes.
    const uint32_t row = ((w * c.bits + 31) / 32) * 4;
    EXPECT_EQ(bytes.size(), pixelStart + row * h);
  } else {
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\0\0\0\1", 4));  // end of line, end of bitmap
  }
  if (c.bits <= 8) {
    // The writer leaves its palette in the parameters.
    EXPECT_EQ(params.ColorMapCount, static_cast<int>(tableEntries));
  }

  BmpResult r = ReadBmpBytes(bytes);
  ASSERT_FALSE(r.aborting) << r.reason;
  EXPECT_EQ(r.params->BmpHeaderKind, c.kind == 0 ? 1 : c.kind);  // kind 0 writes the 40-byte header
  EXPECT_EQ(r.params->BmpCompression, rle ? 1 : 0);
  EXPECT_EQ(r.params->BitsPerSample, c.bits == 24 ? 8 : c.bits);
  // The core header has no resolution fields, so DPI is checked only for the other kinds.
  if (!core) {
    EXPECT_EQ(r.params->DpiX, 150);
    EXPECT_EQ(r.params->DpiY, 75);
  }
  ASSERT_EQ(r.bitmap->Width(), w);
  ASSERT_EQ(r.bitmap->Height(), h);
  // 4-bit colour output shows the quantizer's choice for each pixel; the others are exact.
  TIERGB pal[256] = {};
  std::unique_ptr<TIEQuantizer> quant;
  if (c.bits == 4) {
    // Built from the same source with 16 colours; the loop checks its palette against the one the
    // writer left in params before using its Index to predict each pixel.
    quant = std::make_unique<TIEQuantizer>(*src, 16, pal);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(params.ColorMap[i], pal[i]) << i;
  }
  int bad = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TIERGB want = quant ? pal[quant->Index(src->GetPixelRGB(x, y))] : src->GetPixelRGB(x, y);
      // Every mismatch is counted but only the first three are reported.
      if (!(r.bitmap->GetPixelRGB(x, y) == want) && bad++ < 3)
        ADD_FAILURE() << Name(c) << " differs at " << x << "," << y;
    }
  EXPECT_EQ(bad, 0);
}

INSTANTIATE_TEST_SUITE_P(AllDepths, BmpRoundTrip, ::testing::ValuesIn(AllRoundTrips()),
                         [](const auto& info) { return Name(info.param); });

TEST(BmpRleEncode, RowCodes) {
  using Bytes = std::vector<uint8_t>;
  struct Case {
    const char* what;
    bool rle4;
    Bytes row;
    Bytes codes;
  };
  // Absolute mode opens with 0 and a count, so it appears only for three or more pixels and its
  // data is padded to an even byte count; each row ends with 0, 0.
  const Case cases[] = {
      {"RLE4 literal of three", true, {1, 2, 3}, {0, 3, 0x12, 0x30, 0, 0}},
      {"RLE4 literal of five, padded", true, {1, 2, 3, 4, 5}, {0, 5, 0x12, 0x34, 0x50, 0, 0, 0}},
      {"RLE4 one pixel", true, {5}, {1, 0x50, 0, 0}},
      {"RLE4 two pixels", true, {5, 6}, {2, 0x56, 0, 0}},
      {"RLE4 run", true, {3, 3, 3, 3}, {4, 0x33, 0, 0}},
      {"RLE8 one pixel", false, {5}, {1, 5, 0, 0}},
      {"RLE8 two pixels", false, {5, 6}, {1, 5, 1, 6, 0, 0}},
      {"RLE8 literal of three, padded", false, {1, 2, 3}, {0, 3, 1, 2, 3, 0, 0, 0}},
      {"RLE8 literal of four", false, {1, 2, 3, 4}, {0, 4, 1, 2, 3, 4, 0, 0}},
      {"RLE8 literal then run", false, {1, 2, 3, 3, 3}, {1, 1, 1, 2, 3, 3, 0, 0}},
      {"RLE8 run then lone pixel", false, {7, 7, 9}, {2, 7, 1, 9, 0, 0}},
  };
  for (const Case& c : cases) {
    Bytes out;
    // The encoder appends the row's end-of-line pair to out, which starts empty for each case.
    EncodeBmpRleRow(c.row.data(), static_cast<int>(c.row.size()), c.rle4, out);
    EXPECT_EQ(out, c.codes) << c.what;
  }
}

TEST(BmpRleEncode, LongStretchesComeInPiecesOf255) {
  std::vector<uint8_t> run(300, 4), out;
  EncodeBmpRleRow(run.data(), 300, false, out);
  // 300 equal pixels split into runs of 255 and 45.
  EXPECT_EQ(out, (std::vector<uint8_t>{255, 4, 45, 4, 0, 0}));

  std::vector<uint8_t> lit(300);
  // Alternating 0 and 1 leave no runs, so the row becomes literal pieces of 255 and 45, each odd
  // and padded by one byte.
  for (int i = 0; i < 300; ++i) lit[i] = static_cast<uint8_t>(i % 2);
  out.clear();
  EncodeBmpRleRow(lit.data(), 300, false, out);
  // 258 + 48 + 2 = 308 bytes.
  ASSERT_EQ(out.size(), 2 + 255 + 1 + 2 + 45 + 1 + 2u);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 255);
  EXPECT_EQ(out[2 + 255 + 1], 0);
  EXPECT_EQ(out[2 + 255 + 2], 45);
}

TEST(BmpWrite, SeventyTwoDpiIs2835PixelsPerMetre) {
  auto src = BlockImage(4, 4, 3, 1);
  TIOParamsVals params(nullptr);
  params.DpiX = 72;
  params.DpiY = 300;
  const std::string bytes = WriteBmpBytes(*src, params);
  // 72 / 0.0254 is 2834.6, stored as 2835; 300 dpi gives 11811.
  EXPECT_EQ(Le32(bytes, 38), 2835u);
  EXPECT_EQ(Le32(bytes, 42), 11811u);
}

TEST(BmpWrite, OutputDepthFromParams) {
  struct Case {
    int bitsPerSample, samples, bits;
  };
  // BitsPerSample 5 with three samples still gives 24 bits, and 16 with one sample gives 8.
  for (const Case c : {Case{1, 1, 1}, Case{4, 1, 4}, Case{8, 1, 8}, Case{8, 3, 24}, Case{5, 3, 24}, Case{16, 1, 8}}) {
    auto src = BlockImage(5, 3, 2, 1);
    TIOParamsVals params(nullptr);
    params.BitsPerSample = c.bitsPerSample;
    params.SamplesPerPixel = c.samples;
    const std::string bytes = WriteBmpBytes(*src, params);
    EXPECT_EQ(Le16(bytes, 28), c.bits) << c.bitsPerSample << "x" << c.samples;
  }
}

TEST(BmpWrite, OS2HeaderNeverRunLengthCoded) {
  // 40 pixels at 4 bits make 20-byte rows, 80 bytes for 4 rows, since the core header disables
  // compression.
  auto src = BlockImage(40, 4, 16, 8);
  TIOParamsVals params(nullptr);
  SetDepth(params, 4);
  params.BmpHeaderKind = 2;
  params.BmpCompression = 1;
  const std::string bytes = WriteBmpBytes(*src, params);
  EXPECT_EQ(Le32(bytes, 14), 12u);
  EXPECT_EQ(Le32(bytes, 10), 14u + 12 + 16 * 3);
  EXPECT_EQ(bytes.size(), 14u + 12 + 16 * 3 + 20 * 4);
  // The table holds the quantizer's palette as 3-byte entries.
  for (int i = 0; i < 16; ++i) {
    const TIERGB& c = params.ColorMap[i];
    // The table starts at 14 + 12 = 26 with blue, green, red entries; green is not checked.
    EXPECT_EQ(static_cast<uint8_t>(bytes[26 + 3 * i]), c.b);
    EXPECT_EQ(static_cast<uint8_t>(bytes[26 + 3 * i + 2]), c.r);
  }
}

TEST(BmpWrite, SingleColourToOneBitIsDitheredBlackAndWhite) {
  auto src = std::make_unique<TIEBitmap>();
  src->Allocate(16, 16, ibf24RGB);
  // 48 bytes are the 16 pixels of a row.
  for (int y = 0; y < 16; ++y) std::memset(src->ScanLine(y), 128, 48);
  TIOParamsVals params(nullptr);
  SetDepth(params, 1);
  const std::string bytes = WriteBmpBytes(*src, params);
  // The 1-bit table at 54 holds black then white, each with its zero byte.
  EXPECT_EQ(bytes.substr(54, 8), std::string("\0\0\0\0\xff\xff\xff\0", 8));
  EXPECT_EQ(params.ColorMapCount, 2);
  BmpResult r = ReadBmpBytes(bytes);
  int white = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) white += r.bitmap->GetPixelRGB(x, y) == CreateRGB(255, 255, 255);
  EXPECT_GT(white, 64);  // mid grey: a mix
  EXPECT_LT(white, 192);
}

TEST(BmpWrite, TwoColoursToOneBitPutTheDarkerFirst) {
  const TIERGB light = CreateRGB(250, 200, 10), dark = CreateRGB(20, 30, 200);
  auto src = std::make_unique<TIEBitmap>();
  src->Allocate(9, 2, ibf24RGB);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 9; ++x) std::memcpy(src->ScanLine(y) + 3 * x, (x + y) % 2 ? &dark : &light, 3);
  TIOParamsVals params(nullptr);
  SetDepth(params, 1);
  const std::string bytes = WriteBmpBytes(*src, params);
  // Dark (20,30,200) comes first as 0xc8 0x1e 0x14, then light as 0x0a 0xc8 0xfa.
  EXPECT_EQ(bytes.substr(54, 8), std::string("\xc8\x1e\x14\0\x0a\xc8\xfa\0", 8));
  ASSERT_EQ(params.ColorMapCount, 2);
  EXPECT_EQ(params.ColorMap[0], dark);
  // Read back, the two-colour table keeps the picture's colours.
  BmpResult r = ReadBmpBytes(bytes);
  // (x + y) % 2 is 0 at (0,0), so that pixel was light.
  EXPECT_EQ(r.bitmap->GetPixelRGB(0, 0), light);
  EXPECT_EQ(r.bitmap->GetPixelRGB(1, 0), dark);
}

TEST(BmpWrite, HeadersAreRelativeToTheStartPosition) {
  auto src = BlockImage(3, 2, 2, 1);
  TIOParamsVals params(nullptr);
  TMemoryStream ms;
  // A 6-byte prefix, so the size and offset fields are checked against the BMP's own start.
  ms.WriteBuffer("prefix", 6);
  bool aborting = false;
  TProgressRec rec;
  rec.Aborting = &aborting;
  WriteBMP(ms, *src, params, rec);
  ASSERT_FALSE(aborting);
  EXPECT_EQ(ms.Position(), ms.Size());
  const std::string all(reinterpret_cast<const char*>(ms.Memory()), static_cast<size_t>(ms.Size()));
  const std::string bmp = all.substr(6);
  EXPECT_EQ(Le32(bmp, 2), bmp.size());
  // 54 means no colour table follows the 40-byte header.
  EXPECT_EQ(Le32(bmp, 10), 54u);
  BmpResult r = ReadBmpBytes(bmp);
  EXPECT_FALSE(r.aborting);
}

TEST(BmpWrite, ShortWritesAbort) {
  auto src = BlockImage(300, 300, 16, 7);
  // Limits that end inside the 14-byte file header, inside the info header, at 84 bytes (in the
  // 4-bit table or the 24-bit pixels), and later in the data.
  for (int64_t room : {0, 10, 14 + 40 + 30, 1000, 40000}) {
    for (int bits : {4, 24}) {
      TIOParamsVals params(nullptr);
      SetDepth(params, bits);
      TShortStream ms(room);
      bool aborting = false;
      TProgressRec rec;
      rec.Aborting = &aborting;
      WriteBMP(ms, *src, params, rec);
      EXPECT_TRUE(aborting) << room << " bytes, " << bits << " bits";
    }
  }
}

TEST(BmpWrite, AbortFromProgressLeavesTheHeadersIncomplete) {
  auto src = BlockImage(8, 8, 3, 2);
  TIOParamsVals params(nullptr);
  TMemoryStream ms;
  bool aborting = false;
  int calls = 0;
  TProgressRec rec;
  rec.Aborting = &aborting;
  // The third progress call requests the abort.
  rec.fOnProgress = [&](void*, int) {
    if (++calls == 3) aborting = true;
  };
  WriteBMP(ms, *src, params, rec);
  EXPECT_EQ(calls, 3);
  ASSERT_GE(ms.Size(), 14);
  EXPECT_EQ(ms.Memory()[0], 'B');
  // Byte 2 is the low byte of the file-size field, still zero.
  EXPECT_EQ(ms.Memory()[2], 0);  // file size never filled in
  // 54 + 2 * 24 = 102: headers plus two 24-byte rows of 8 pixels, written before the abort took
  // effect.
  EXPECT_EQ(ms.Size(), 54 + 2 * 24);
}

TEST(BmpWrite, RefusesWhatItCannotWrite) {
  TIOParamsVals params(nullptr);
  // No allocation, so there is nothing to write.
  TIEBitmap empty;
  bool aborting = false;
  WriteBmpBytes(empty, params, &aborting);
  EXPECT_TRUE(aborting);
  TIEBitmap grey;
  grey.Allocate(4, 4, ibf8Gray);
  WriteBmpBytes(grey, params, &aborting);
  EXPECT_TRUE(aborting);
  TIEBitmap wide;
  // 70000 does not fit the core header's 16-bit width.
  wide.Allocate(70000, 1, ibf1Bit);
  params.BmpHeaderKind = 2;
  WriteBmpBytes(wide, params, &aborting);
  EXPECT_TRUE(aborting);
}
