// The writer: image types, palette, transparency, chunks, filters and failures, checked with
// our reader, with Pillow, and on the bytes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>

#include "codecs/png/png_codec.h"
#include "platform/errors.h"
#include "platform/stream.h"
#include "tests/codec_png/png_test_util.h"
#include "tests/common/test_util.h"

namespace {

// A w x h image whose pixel (x, y) is (r, g, b) = (x * 30, y * 40, 200 - x * 10).
void Gradient(TIEBitmap& b, int w, int h) {
  b.Allocate(w, h, ibf24RGB);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = b.ScanLine(y) + 3 * x;
      // A 24-bit pixel is stored blue, green, red, so p[0] takes the blue value and p[2] the red.
      // The casts wrap modulo 256 on wide or tall images; for example, x = 19 gives red 570,
      // stored as 58.
      p[0] = static_cast<uint8_t>(200 - x * 10);
      p[1] = static_cast<uint8_t>(y * 40);
      p[2] = static_cast<uint8_t>(x * 30);
    }
  }
}

// A mask that is transparent, half and opaque by x mod 3.
void PartialMask(TIEMask& m, int w, int h) {
  // An 8-bit mask of the bitmap's size; every pixel is then set by the loop below.
  m.AllocateBits(w, h, 8);
  m.Fill(255);
  for (int y = 0; y < h; ++y) {
    // The columns run 0, 128, 255, 0, 128, …, so column 0 is fully transparent, column 1 half and
    // column 2 opaque.
    for (int x = 0; x < w; ++x) m.SetPixel(x, y, x % 3 == 0 ? 0 : x % 3 == 1 ? 128 : 255);
  }
}

// Returns the first chunk of that type, pointing into the vector, so the pointer is valid only
// while the vector lives; nullptr when there is none.
const TPngChunk* Find(const std::vector<TPngChunk>& chunks, const std::string& type) {
  for (const TPngChunk& c : chunks) {
    if (c.Type == type) return &c;
  }
  return nullptr;
}

// Chunk 0 is IHDR: byte 8 of its data is the bit depth, 9 the colour type and 12 the interlace
// method. at() throws if the chunk or the byte is absent.
int IhdrByte(const std::string& png, int at) { return static_cast<uint8_t>(SplitChunks(png).at(0).Data.at(at)); }

uint32_t U32(const std::string& s, size_t at) {
  // Reads four bytes big-endian; the first byte is widened to uint32_t so that the shift by 24 is
  // not done on a signed int.
  return (uint32_t{static_cast<uint8_t>(s[at])} << 24) | (static_cast<uint8_t>(s[at + 1]) << 16) |
         (static_cast<uint8_t>(s[at + 2]) << 8) | static_cast<uint8_t>(s[at + 3]);
}

// The decompressed IDAT stream.
std::string Inflated(const std::string& png) {
  std::string idat;
  for (const TPngChunk& c : SplitChunks(png)) {
    // The zlib stream may be split over several IDAT chunks, so all of them are joined in file
    // order before inflating.
    if (c.Type == "IDAT") idat += c.Data;
  }
  // A 1 MiB output buffer; a stream that inflates to more, or is corrupt, makes uncompress fail
  // and the helper return an empty string. On success each row is a filter-type byte followed by
  // its packed samples.
  std::string out(1 << 20, '\0');
  uLongf len = out.size();
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(idat.data()), idat.size()) != Z_OK) {
    return {};
  }
  out.resize(len);
  return out;
}

bool PillowDecode(const std::string& png, TPngReference& ref) {
  const std::string path = MakeTempDir("pngw") + "/out.png";
  // The reference decoder reads a path, so the bytes go to a file first.
  WriteFileBytes(path, png);
  return ReferenceDecode("pillow", path, ref);
}

TEST(PngWrite, RgbWithAndWithoutAlpha) {
  struct Case {
    const char* name;
    int mask;  // 0 none, 1 all opaque, 2 partial
    bool interlaced;
    int colourType;
  };
  const Case cases[] = {
      {"no mask", 0, false, 2},        {"opaque mask", 1, false, 2},  {"partial mask", 2, false, 6},
      {"interlaced", 0, true, 2},      {"interlaced alpha", 2, true, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIEBitmap b;
    Gradient(b, 7, 5);
    TIEMask m;
    if (c.mask == 1) {
      m.AllocateBits(7, 5, 8);
      m.Fill(255);
    } else if (c.mask == 2) {
      PartialMask(m, 7, 5);
    }
    TIOParamsVals params(nullptr);
    params.PngInterlaced = c.interlaced;
    const std::string png = EncodePng(b, params, c.mask ? &m : nullptr);
    // Colour type 2 is RGB and 6 is RGBA. Only the partial mask brings an alpha channel; a mask
    // that is opaque everywhere is dropped.
    EXPECT_EQ(IhdrByte(png, 9), c.colourType);
    // 1 is Adam7 interlacing, 0 none.
    EXPECT_EQ(IhdrByte(png, 12), c.interlaced ? 1 : 0);
    auto d = DecodePng(png);
    ASSERT_FALSE(d->Aborting);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 7; ++x) {
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(d->Pixel(x, y)), 3),
                  std::string(reinterpret_cast<const char*>(b.ScanLine(y) + 3 * x), 3));
        // With no mask, or an opaque mask, the decoder makes no mask and AlphaAt reports 255.
        ASSERT_EQ(d->AlphaAt(x, y), c.mask == 2 ? m.GetPixel(x, y) : 255);
      }
    }
    // Without the reference tools only the round trip through our reader is checked, and the loop
    // goes on to the next case.
    if (!ReferenceToolsPresent()) continue;
    TPngReference ref;
    ASSERT_TRUE(PillowDecode(png, ref));
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 7; ++x) {
        // The reference gives 4 bytes per pixel, R, G, B, A, row-major over the 7-pixel width.
        const auto* r = reinterpret_cast<const uint8_t*>(ref.Samples.data()) + 4 * (y * 7 + x);
        const uint8_t* p = b.ScanLine(y) + 3 * x;
        // The source bytes are blue, green, red, so p[2] is compared with the reference's red.
        ASSERT_EQ((std::vector<int>{r[0], r[1], r[2], r[3]}),
                  (std::vector<int>{p[2], p[1], p[0], c.mask == 2 ? m.GetPixel(x, y) : 255}));
      }
    }
  }
}

// A w x h gradient written as an 8-bit palette image on the background (1, 2, 3).
std::string PaletteGradient(TIEBitmap& b, int w, int h) {
  Gradient(b, w, h);
  TIOParamsVals params(nullptr);
  // One 8-bit sample per pixel asks the writer for a palette image. The check of colour type 3
  // (palette) is made inside the helper for every caller.
  params.SamplesPerPixel = 1;
  params.BitsPerSample = 8;
  params.PngBackground = CreateRGB(1, 2, 3);
  const std::string png = EncodePng(b, params);
  EXPECT_EQ(IhdrByte(png, 9), 3);
  return png;
}

TEST(PngWrite, PaletteEntryZeroIsTheBackground) {
  TIEBitmap b;
  const std::string png = PaletteGradient(b, 20, 16);  // 320 colours
  EXPECT_EQ(IhdrByte(png, 8), 8);
  const auto chunks = SplitChunks(png);
  const TPngChunk* plte = Find(chunks, "PLTE");
  ASSERT_NE(plte, nullptr);
  // Above 256 colours the quantizer fills the whole 256-entry palette.
  EXPECT_EQ(plte->Data.size(), 256u * 3);
  // Entry 0 holds the requested background (1, 2, 3).
  EXPECT_EQ(plte->Data.substr(0, 3), std::string("\x01\x02\x03", 3));
  // With no mask there is no transparency chunk.
  EXPECT_EQ(Find(chunks, "tRNS"), nullptr);
  // No opaque pixel uses entry 0.
  const std::string raw = Inflated(png);
  // 16 rows, each of a filter byte plus 20 one-byte indices: 16 × 21 = 336.
  ASSERT_EQ(raw.size(), 16u * 21);
  for (int y = 0; y < 16; ++y) {
    // x starts at 1 to skip each row's filter byte; the remaining bytes are taken as palette
    // indices.
    for (int x = 1; x <= 20; ++x) ASSERT_NE(raw[y * 21 + x], 0);
  }
}

// An opaque picture of exactly 256 colours (a GIF saved again) keeps every one of them: the
// palette is its own colours, with no entry given up for the background.
TEST(PngWrite, ExactlyTwoHundredFiftySixColoursAreKept) {
  TIEBitmap b;
  // 16 × 16 gives exactly 256 distinct gradient colours, and the exact comparison below shows that
  // none was merged by quantizing.
  const std::string png = PaletteGradient(b, 16, 16);  // 256 distinct colours
  auto d = DecodePng(png);
  ASSERT_FALSE(d->Aborting);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(std::memcmp(d->Pixel(x, y), b.ScanLine(y) + 3 * x, 3), 0) << x << "," << y;
}

TEST(PngWrite, SmallPalettesAndTransparencyThroughEntryZero) {
  // Four colours in columns; the mask makes the first column half transparent.
  TIEBitmap b;
  b.Allocate(8, 4, ibf24RGB);
  const TIERGB colours[4] = {CreateRGB(255, 0, 0), CreateRGB(0, 128, 0), CreateRGB(0, 0, 255), CreateRGB(250, 250, 250)};
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) std::memcpy(b.ScanLine(y) + 3 * x, &colours[x % 4], 3);
  }
  TIEMask m;
  m.AllocateBits(8, 4, 8);
  m.Fill(255);
  // Column 0 gets alpha 200, which is not opaque yet not zero either.
  for (int y = 0; y < 4; ++y) m.SetPixel(0, y, 200);
  TIOParamsVals params(nullptr);
  params.SamplesPerPixel = 1;
  // 4 bits are asked for, but the 17 palette entries expected below need byte-wide indices (see
  // the row size).
  params.BitsPerSample = 4;
  params.PngBackground = colours[2];
  const std::string png = EncodePng(b, params, &m);
  const auto chunks = SplitChunks(png);
  ASSERT_NE(Find(chunks, "PLTE"), nullptr);
  const std::string plte = Find(chunks, "PLTE")->Data;
  EXPECT_EQ(plte.size(), 17u * 3);
  ASSERT_NE(Find(chunks, "tRNS"), nullptr);
  // One tRNS byte, 0: entry 0 is fully transparent, and the entries it does not cover stay opaque.
  EXPECT_EQ(Find(chunks, "tRNS")->Data, std::string(1, '\0'));
  // bKGD names the entry that the pixels of the background colour use.
  const std::string raw = Inflated(png);
  // Four rows of a filter byte and 8 one-byte indices, which confirms 8-bit indices.
  ASSERT_EQ(raw.size(), 4u * 9);
  ASSERT_NE(Find(chunks, "bKGD"), nullptr);
  // A palette bKGD is a single index byte; it must not be 0, the transparent entry.
  const int bk = static_cast<uint8_t>(Find(chunks, "bKGD")->Data[0]);
  EXPECT_NE(bk, 0);
  // raw[1 + 2] is the index of pixel 2 in row 0; that pixel is colours[2], the background.
  EXPECT_EQ(bk, static_cast<uint8_t>(raw[1 + 2]));  // row 0, pixel 2 is blue
  // Every column-0 pixel maps to entry 0, although its mask value was 200 rather than 0.
  for (int y = 0; y < 4; ++y) EXPECT_EQ(raw[y * 9 + 1], 0) << "transparent pixels use entry 0";
  if (!ReferenceToolsPresent()) return;
  TPngReference ref;
  ASSERT_TRUE(PillowDecode(png, ref));
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) {
      const auto* r = reinterpret_cast<const uint8_t*>(ref.Samples.data()) + 4 * (y * 8 + x);
      if (x == 0) {
        // The partly transparent column comes out fully transparent through entry 0.
        EXPECT_EQ(r[3], 0);
        continue;
      }
      // The quantizer's palette: each colour within its rounding, fully opaque.
      const TIERGB& c = colours[x % 4];
      // A tolerance of 8 covers the quantizer's rounding of each channel.
      EXPECT_NEAR(r[0], c.r, 8) << x;
      EXPECT_NEAR(r[1], c.g, 8) << x;
      EXPECT_NEAR(r[2], c.b, 8) << x;
      EXPECT_EQ(r[3], 255);
    }
  }
}

TEST(PngWrite, BilevelImagesWriteOneBitGrey) {
  struct Case {
    const char* name;
    TIEBitmapFormat format;
  };
  for (const Case& c : {Case{"two colours", ibf24RGB}, Case{"1-bit bitmap", ibf1Bit}}) {
    SCOPED_TRACE(c.name);
    TIEBitmap b;
    b.Allocate(10, 3, c.format);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 10; ++x) {
        // The light pixels follow the diagonal pattern (x + y) % 3 == 0.
        const bool light = (x + y) % 3 == 0;
        if (c.format == ibf1Bit) {
          // The bits are packed most significant first, so pixel x is bit 7 − (x & 7) of byte x /
          // 8.
          if (light) b.ScanLine(y)[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        } else {
          const TIERGB v = light ? CreateRGB(250, 240, 0) : CreateRGB(0, 0, 120);  // yellow, dark blue
          std::memcpy(b.ScanLine(y) + 3 * x, &v, 3);
        }
      }
    }
    TIOParamsVals params(nullptr);
    params.BitsPerSample = 1;
    params.SamplesPerPixel = 1;
    const std::string png = EncodePng(b, params);
    // Bit depth 1 with colour type 0: 1-bit greyscale, with no palette.
    EXPECT_EQ(IhdrByte(png, 8), 1);
    EXPECT_EQ(IhdrByte(png, 9), 0);
    auto d = DecodePng(png);
    ASSERT_EQ(d->Bitmap.PixelFormat(), ibf1Bit);
    for (int y = 0; y < 3; ++y) {
      // In both cases the light pixels read back as bit 1.
      for (int x = 0; x < 10; ++x) ASSERT_EQ(d->Bit(x, y), (x + y) % 3 == 0 ? 1 : 0);
    }
    if (!ReferenceToolsPresent()) continue;
    TPngReference ref;
    ASSERT_TRUE(PillowDecode(png, ref));
    ASSERT_TRUE(ref.Bits);
    // In the flat reference buffer, i % 10 is x and i / 10 is y.
    for (int i = 0; i < 30; ++i) ASSERT_EQ(ref.Samples[i], ((i % 10) + i / 10) % 3 == 0 ? 1 : 0);
  }
}

TEST(PngWrite, ManyColoursAtOneBitAreDithered) {
  TIEBitmap b;
  // 81 distinct colours must be reduced to two to fit 1 bit; only the format and the size are
  // checked.
  Gradient(b, 9, 9);
  TIOParamsVals params(nullptr);
  params.BitsPerSample = 1;
  // SamplesPerPixel is left at its default.
  auto d = DecodePng(EncodePng(b, params));
  ASSERT_FALSE(d->Aborting);
  EXPECT_EQ(d->Bitmap.PixelFormat(), ibf1Bit);
  EXPECT_EQ(d->Bitmap.Width(), 9);
}

TEST(PngWrite, OtherFormatsAreWrittenAsTwentyFourBit) {
  TIEBitmap b;
  // An 8-bit grey input, which the writer has no direct path for.
  b.Allocate(3, 1, ibf8Gray);
  b.ScanLine(0)[0] = 0;
  b.ScanLine(0)[1] = 100;
  b.ScanLine(0)[2] = 255;
  TIOParamsVals params(nullptr);
  auto d = DecodePng(EncodePng(b, params));
  ASSERT_FALSE(d->Aborting);
  // Grey 100 becomes blue 100 and red 100.
  EXPECT_EQ(d->Pixel(1, 0)[0], 100);
  EXPECT_EQ(d->Pixel(1, 0)[2], 100);
  // The conversion works on a copy, so the input bitmap keeps its format.
  EXPECT_EQ(b.PixelFormat(), ibf8Gray);  // the caller's bitmap is left alone
}

TEST(PngWrite, ChunksCarryResolutionAndBackground) {
  TIEBitmap b;
  Gradient(b, 2, 2);
  TIOParamsVals params(nullptr);
  params.DpiX = 300;
  params.DpiY = 72;
  params.PngBackground = CreateRGB(200, 100, 50);
  const std::string png = EncodePng(b, params);
  const auto chunks = SplitChunks(png);
  ASSERT_NE(Find(chunks, "pHYs"), nullptr);
  const std::string phys = Find(chunks, "pHYs")->Data;
  // 300 dpi ÷ 0.0254 m = 11811.02 pixels per metre, stored as 11811.
  EXPECT_EQ(U32(phys, 0), 11811u);
  // 72 dpi gives 2834.6 pixels per metre, stored rounded to 2835.
  EXPECT_EQ(U32(phys, 4), 2835u);
  // Unit 1 means metres.
  EXPECT_EQ(phys[8], 1);
  ASSERT_NE(Find(chunks, "bKGD"), nullptr);
  // An RGB bKGD holds three 16-bit big-endian values: 200 = 0x00C8, 100 = 0x0064, 50 = 0x0032.
  EXPECT_EQ(Find(chunks, "bKGD")->Data, std::string("\x00\xc8\x00\x64\x00\x32", 6));
  // And they read back.
  auto d = DecodePng(png, true, true);
  EXPECT_EQ(d->Params.DpiX, 300);
  EXPECT_EQ(d->Params.DpiY, 72);
  EXPECT_EQ(d->Params.PngBackground, CreateRGB(200, 100, 50));
}

TEST(PngWrite, FilterAndCompressionChoices) {
  TIEBitmap b;
  Gradient(b, 20, 6);
  struct Case {
    TIEPngFilter filter;
    char rowFilter;
  };
  for (const Case& c : {Case{ioPngFilterNone, 0}, Case{ioPngFilterSub, 1}, Case{ioPngFilterPaeth, 4}}) {
    TIOParamsVals params(nullptr);
    params.PngFilter = c.filter;
    const std::string raw = Inflated(EncodePng(b, params));
    // 6 rows × (1 filter byte + 20 pixels × 3 bytes) = 366.
    ASSERT_EQ(raw.size(), 6u * 61);
    // Each row's first byte is its PNG filter type: 0 None, 1 Sub, 4 Paeth.
    for (int y = 0; y < 6; ++y) EXPECT_EQ(raw[y * 61], c.rowFilter) << "filter " << int(c.filter) << " row " << y;
  }
  TIOParamsVals stored(nullptr);
  // Level 0 writes stored deflate blocks, so the file is larger than the 366 raw bytes.
  stored.PngCompression = 0;
  TIOParamsVals best(nullptr);
  best.PngCompression = 9;
  const size_t stored_size = EncodePng(b, stored).size();
  EXPECT_GT(stored_size, 6u * 61);
  EXPECT_LT(EncodePng(b, best).size(), stored_size);
}

TEST(PngWrite, ProgressReportsEveryRowOfEveryPass) {
  TIEBitmap b;
  Gradient(b, 5, 8);
  for (bool interlaced : {false, true}) {
    TIOParamsVals params(nullptr);
    params.PngInterlaced = interlaced;
    TMemoryStream ms;
    bool aborting = false;
    std::vector<int> seen;
    TProgressRec rec;
    rec.Aborting = &aborting;
    rec.fOnProgress = [&](void*, int per) { seen.push_back(per); };
    WritePNG(ms, b, params, nullptr, rec);
    // Interlaced writing reports 7 passes × 8 rows = 56 times, the full height for every pass;
    // without interlacing it reports once per row.
    EXPECT_EQ(seen.size(), interlaced ? 56u : 8u);
    EXPECT_EQ(seen.back(), 100);
  }
}

// Accepts only `room` bytes, or raises once they are used when asked to.
class TTightStream : public TMemoryStream {
 public:
  TTightStream(int64_t room, bool raise) : room_(room), raise_(raise) {}
  int64_t Write(const void* buffer, int64_t count) override {
    // Size() is what the stream already holds, so n is the room left, capped at count.
    const int64_t n = std::min(count, room_ - Size());
    // In raising mode the first write that would be cut short throws instead.
    if (n < count && raise_) throw EWriteError("disk full");
    // A short count, or 0 when the room is used up, is what tells the writer that the write
    // failed.
    return n > 0 ? TMemoryStream::Write(buffer, n) : 0;
  }

 private:
  int64_t room_;
  bool raise_;
};

TEST(PngWrite, Failures) {
  TIEBitmap big;
  Gradient(big, 300, 300);
  // A stream that takes fewer bytes: the abort flag, no exception, the rows stop.
  {
    TTightStream ms(100, false);
    TIOParamsVals params(nullptr);
    // Stored blocks make the output pass 100 bytes long before the last row.
    params.PngCompression = 0;
    bool aborting = false;
    int rows = 0;
    TProgressRec rec;
    rec.Aborting = &aborting;
    rec.fOnProgress = [&](void*, int) { ++rows; };
    // A short write sets the abort flag and stops the rows without throwing.
    EXPECT_NO_THROW(WritePNG(ms, big, params, nullptr, rec));
    EXPECT_TRUE(aborting);
    EXPECT_LT(rows, 300);
  }
  // An exception of the stream passes to the caller unchanged.
  {
    // At the default level the 300 × 300 image still needs far more than 100 bytes, so the stream
    // throws.
    TTightStream ms(100, true);
    TIOParamsVals params(nullptr);
    bool aborting = false;
    TProgressRec rec;
    rec.Aborting = &aborting;
    EXPECT_THROW(WritePNG(ms, big, params, nullptr, rec), EWriteError);
  }
  // libpng refuses an empty image: EInvalidGraphic.
  {
    // An unallocated bitmap, with zero size.
    TIEBitmap empty;
    TIOParamsVals params(nullptr);
    TMemoryStream ms;
    bool aborting = false;
    TProgressRec rec;
    rec.Aborting = &aborting;
    try {
      WritePNG(ms, empty, params, nullptr, rec);
      ADD_FAILURE() << "no exception";
    } catch (const EInvalidGraphic& e) {
      EXPECT_STREQ(e.what(), "Error on creating PNG");
    }
  }
  // A mask smaller than the image is not read.
  {
    TIEBitmap b;
    Gradient(b, 6, 6);
    TIEMask m;
    // A 2 × 2 mask on a 6 × 6 image is ignored, so the writer keeps RGB (colour type 2) rather
    // than RGBA.
    PartialMask(m, 2, 2);
    TIOParamsVals params(nullptr);
    EXPECT_EQ(IhdrByte(EncodePng(b, params, &m), 9), 2);
  }
}

}  // namespace
