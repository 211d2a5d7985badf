// ICO and CUR: depths, AND mask and background, directory selection, hot spots, the "BM" and
// PNG cases, probes, bad input.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/stream.h"
#include "platform/system_info.h"
#include "tests/codec_small/icon_builder.h"

namespace {

// The background that transparent pixels are replaced with in most cases.
const TIERGB kBack = CreateRGB(10, 20, 30);

std::vector<TIERGB> Palette(int n) {
  std::vector<TIERGB> p;
  // The green channel, 255 − i, makes every entry distinct even where i * 37 or i * 11 wrap.
  for (int i = 0; i < n; ++i) p.push_back(CreateRGB(static_cast<uint8_t>(i * 37), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 11)));
  return p;
}

// The transparent 3 × 2 block in the top-left corner, six pixels.
bool Corner(int x, int y) { return x < 3 && y < 2; }

DecodeOptions Background(TIERGB c, int index = 0) {
  DecodeOptions o;
  // Sets the ICO and the CUR fields alike, so one set of options serves both readers; index picks
  // the directory entry.
  o.prepare = [c, index](TIOParamsVals& p) {
    p.IcoBackground = c;
    p.CurBackground = c;
    p.IcoImageIndex = index;
    p.CurImageIndex = index;
  };
  return o;
}

// Puts a codec into one built-in slot for a test and restores the slot afterwards.
class SlotScope {
 public:
  // Saves the slot's current codec before installing one that has only a reader, so that the
  // destructor can put it back.
  SlotScope(TIEFileType t, TIEBuiltinReader reader) : type_(t), saved_(IEBuiltinCodec(t)) {
    TIEBuiltinCodec c;
    c.Reader = reader;
    IEInstallBuiltinCodec(t, c);
  }
  ~SlotScope() { IEInstallBuiltinCodec(type_, saved_); }

 private:
  TIEFileType type_;
  TIEBuiltinCodec saved_;
};

int64_t g_seenSize = 0;
bool g_seenSignature = false;
// Stand-ins for the BMP and PNG readers: they record what they were given and draw a 3x2 image.
void FakeReader(TIEReadArgs& a) {
  // Records how many bytes remain from the stream's position to its end.
  g_seenSize = a.Stream.Size() - a.Stream.Position();
  uint8_t sig[8] = {};
  a.Stream.Read(sig, 8);
  // Only the first two bytes are compared for "BM".
  g_seenSignature = std::memcmp(sig, "\x89PNG\r\n\x1a\n", 8) == 0 || std::memcmp(sig, "BM", 2) == 0;
  a.Params.Width = 3;
  a.Params.Height = 2;
  // Like a real reader, it skips allocation on a parameters-only read.
  if (!a.ParamsOnly) a.Bitmap.Allocate(3, 2, ibf24RGB);
}

}  // namespace

TEST(IcoRead, EveryDepthWithItsAndMaskAndBackground) {
  struct Case {
    int bits;
    bool oneBitBitmap;
    bool colouredPair;  // 1 bit: a table of two colours instead of black and white
  } cases[] = {{1, true, false}, {1, false, true}, {4, false, false}, {8, false, false}, {24, false, false},
               {32, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + (c.colouredPair ? " coloured" : ""));
    IconPic pic;
    pic.w = 13;
    pic.h = 6;
    pic.bits = c.bits;
    // A black-and-white table for plain 1-bit icons, and 2^bits entries for other depths up to 8.
    // 24- and 32-bit icons also get a 256-entry table, which their pixels do not use.
    pic.palette = c.colouredPair ? std::vector<TIERGB>{CreateRGB(200, 10, 10), CreateRGB(10, 10, 200)}
                  : c.bits == 1  ? std::vector<TIERGB>{CreateRGB(0, 0, 0), CreateRGB(255, 255, 255)}
                                 : Palette(1 << std::min(c.bits, 8));
    pic.index = [&](int x, int y) { return (x + 2 * y) % (1 << std::min(c.bits, 8)); };
    pic.colour = Gradient;
    // Used only by the 32-bit case; the corner gets alpha 0, like the AND mask.
    pic.alpha = [](int x, int y) { return Corner(x, y) ? 0 : 100 + x; };
    pic.transparent = Corner;
    // File type 1 is an icon. The last two numbers of an entry are the planes and bit count of an
    // icon, and the hot spot of a cursor.
    const Bytes file = IconFile(1, {{IconData(pic), 13, 6, 0, 1, c.bits}});
    EXPECT_TRUE(Probe(ftICO, file));
    EXPECT_FALSE(Probe(ftCUR, file));
    // A black-and-white 1-bit icon is decoded to a 1-bit bitmap, where only white makes sense as
    // background.
    const TIERGB back = c.oneBitBitmap ? CreateRGB(255, 255, 255) : kBack;
    auto d = Decode(ftICO, file, Background(back));
    ASSERT_FALSE(d->aborted) << d->reason;
    EXPECT_EQ(d->bitmap.PixelFormat() == ibf1Bit, c.oneBitBitmap);
    // 24 and 32 bits report 8 bits per sample with 3 samples.
    EXPECT_EQ(d->params.BitsPerSample, std::min(c.bits, 8));
    EXPECT_EQ(d->params.SamplesPerPixel, c.bits > 8 ? 3 : 1);
    EXPECT_EQ(d->params.ColorMapCount, c.bits <= 8 ? 1 << c.bits : 0);
    ASSERT_NE(d->Mask(), nullptr);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 13; ++x) {
        // Transparent pixels take the background (bilevel ones: the XOR bit inverted on white).
        const bool clear = Corner(x, y);
        TIERGB want = c.bits > 8 ? Gradient(x, y) : pic.palette[pic.index(x, y)];
        // With the white background, a transparent pixel with index 1 (white) turns black and one
        // with index 0 turns white.
        if (clear) want = c.oneBitBitmap ? (pic.index(x, y) ? CreateRGB(0, 0, 0) : CreateRGB(255, 255, 255)) : back;
        EXPECT_EQ(Pixel(d->bitmap, x, y), want) << x << "," << y;
        // The 32-bit case keeps its own alpha (100 + x) outside the corner; every other depth is
        // opaque there.
        const int alpha = clear ? 0 : c.bits == 32 ? 100 + x : 255;
        EXPECT_EQ(d->Mask()->ScanLine(y)[x], alpha) << x << "," << y;
      }
  }
}

TEST(IcoRead, AFullySetAndMaskGivesAllBackgroundAndAZeroMask) {
  IconPic pic;
  pic.w = pic.h = 32;
  pic.palette = Palette(16);
  pic.index = [](int x, int y) { return (x + y) & 15; };
  pic.transparent = [](int, int) { return true; };
  // The directory entry states 16 colours and 4 bits.
  auto d = Decode(ftICO, IconFile(1, {{IconData(pic), 32, 32, 16, 1, 4}}), Background(kBack));
  ASSERT_FALSE(d->aborted);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      ASSERT_EQ(Pixel(d->bitmap, x, y), kBack);
      ASSERT_EQ(d->Mask()->ScanLine(y)[x], 0);
    }
}

TEST(IcoRead, ThirtyTwoBitIconsWithoutAlphaUseTheAndMask) {
  IconPic pic;
  pic.w = 4;
  pic.h = 2;
  pic.bits = 32;
  pic.colour = Gradient;
  // An alpha channel that is zero everywhere counts as absent, so the AND mask decides
  // transparency instead: here only column 0.
  pic.alpha = [](int, int) { return 0; };
  pic.transparent = [](int x, int) { return x == 0; };
  auto d = Decode(ftICO, IconFile(1, {{IconData(pic), 4, 2, 0, 1, 32}}), Background(kBack));
  ASSERT_FALSE(d->aborted);
  EXPECT_EQ(Pixel(d->bitmap, 0, 1), kBack);
  EXPECT_EQ(Pixel(d->bitmap, 1, 1), Gradient(1, 1));
  EXPECT_EQ(d->Mask()->ScanLine(1)[0], 0);
  EXPECT_EQ(d->Mask()->ScanLine(1)[1], 255);
}

TEST(IcoRead, TheDirectoryChoosesTheImageAndAMissingIndexFails) {
  IconPic small;
  small.w = small.h = 8;
  small.bits = 24;
  small.colour = [](int, int) { return CreateRGB(1, 2, 3); };
  IconPic big;
  big.w = big.h = 16;
  big.palette = Palette(16);
  big.index = [](int, int) { return 5; };
  // Entry 0 is the 16 × 16 4-bit icon and entry 1 the 8 × 8 24-bit one.
  const Bytes file = IconFile(1, {{IconData(big), 16, 16, 16, 1, 4}, {IconData(small), 8, 8, 0, 1, 24}});
  auto second = Decode(ftICO, file, Background(kBack, 1));
  ASSERT_FALSE(second->aborted);
  EXPECT_EQ(second->bitmap.Width(), 8);
  EXPECT_EQ(Pixel(second->bitmap, 7, 7), CreateRGB(1, 2, 3));
  auto first = Decode(ftICO, file, Background(kBack, 0));
  EXPECT_EQ(first->bitmap.Width(), 16);
  EXPECT_EQ(Pixel(first->bitmap, 0, 0), Palette(16)[5]);
  // Nothing loaded is a failure, for an index past the directory and for an empty directory.
  for (const int index : {2, 3, -1}) {
    auto none = Decode(ftICO, file, Background(kBack, index));
    EXPECT_TRUE(none->aborted) << index;
    EXPECT_FALSE(none->bitmap.HasStorage()) << index;
  }
  Bytes empty(file.begin(), file.end());
  // Bytes 4 and 5 hold the little-endian entry count.
  empty[4] = empty[5] = 0;  // zero directory entries, the image bytes still there
  auto nothing = Decode(ftICO, empty, Background(kBack, 0));
  EXPECT_TRUE(nothing->aborted);
  EXPECT_EQ(nothing->reason, "icon file without images");
  EXPECT_FALSE(nothing->bitmap.HasStorage());
}

TEST(IcoRead, SizeDpiAndShortPalettesComeFromTheBitmapHeader) {
  IconPic pic;
  pic.w = 5;
  pic.h = 3;
  pic.bits = 8;
  pic.colorsUsed = 2;  // only two palette entries are stored
  pic.palette = {CreateRGB(9, 9, 9), CreateRGB(200, 100, 50)};
  pic.index = [](int x, int) { return x & 1; };
  // 3780 pixels per metre × 0.0254 = 96.01, read as 96 dpi.
  pic.ppm = 3780;
  // A directory of 0 x 0 (as for 256-pixel icons) leaves the size to the header.
  auto d = Decode(ftICO, IconFile(1, {{IconData(pic), 0, 0, 0, 1, 8}}));
  ASSERT_FALSE(d->aborted) << d->reason;
  EXPECT_EQ(d->params.Width, 5);
  EXPECT_EQ(d->params.Height, 3);
  EXPECT_EQ(d->params.DpiX, 96);
  EXPECT_EQ(d->params.ColorMapCount, 2);
  EXPECT_EQ(Pixel(d->bitmap, 1, 2), CreateRGB(200, 100, 50));
  pic.ppm = 0;
  // Without a resolution in the header, the default DPI is reported.
  EXPECT_EQ(Decode(ftICO, IconFile(1, {{IconData(pic), 5, 3, 0, 1, 8}}))->params.DpiY, DefaultDpiY);
}

TEST(CurRead, HotSpotColourCountAndBackground) {
  IconPic pic;
  pic.w = 9;
  pic.h = 4;
  pic.bits = 1;
  pic.palette = {CreateRGB(0, 0, 0), CreateRGB(255, 255, 255)};
  pic.index = [](int x, int) { return x % 2; };
  pic.transparent = [](int x, int) { return x < 4; };
  // File type 2 is a cursor; its entry states 2 colours and the hot spot (7, 3).
  const Bytes file = IconFile(2, {{IconData(pic), 9, 4, 2, 7, 3}});
  EXPECT_TRUE(Probe(ftCUR, file));
  EXPECT_FALSE(Probe(ftICO, file));
  auto d = Decode(ftCUR, file, Background(CreateRGB(0, 0, 0)));
  ASSERT_FALSE(d->aborted) << d->reason;
  EXPECT_EQ(d->params.CurHotX, 7);
  EXPECT_EQ(d->params.CurHotY, 3);
  ASSERT_EQ(d->bitmap.PixelFormat(), ibf1Bit);
  // A background other than white keeps the XOR bits of transparent pixels.
  for (int x = 0; x < 9; ++x) EXPECT_EQ(Pixel(d->bitmap, x, 0), x % 2 ? CreateRGB(255, 255, 255) : CreateRGB(0, 0, 0));
  EXPECT_EQ(d->Mask()->ScanLine(0)[3], 0);
  EXPECT_EQ(d->Mask()->ScanLine(0)[4], 255);

  IconPic eight;
  eight.w = eight.h = 4;
  eight.bits = 8;
  eight.palette = Palette(256);
  eight.index = [](int x, int y) { return 250 + x + y; };
  eight.transparent = [](int x, int y) { return x == y; };
  // The entry's 255 colours and its hot spot (1, 1) do not override the 8-bit header: the colour
  // count comes from the depth, 256.
  auto d8 = Decode(ftCUR, IconFile(2, {{IconData(eight), 4, 4, 255, 1, 1}}), Background(kBack));
  ASSERT_FALSE(d8->aborted) << d8->reason;
  EXPECT_EQ(d8->params.ColorMapCount, 256);
  // Pixel (3, 2) has index 250 + 3 + 2 = 255 and is opaque; (2, 2) lies on the transparent
  // diagonal.
  EXPECT_EQ(Pixel(d8->bitmap, 3, 2), Palette(256)[255]);
  EXPECT_EQ(Pixel(d8->bitmap, 2, 2), kBack);
}

TEST(IcoRead, BitmapFilesGoToTheBmpReader) {
  Bytes bm(60, 0);
  bm[0] = 'B';
  bm[1] = 'M';
  {
    SlotScope bmp(ftBMP, &FakeReader);
    g_seenSize = 0;
    // A file that starts with "BM" is handed as a whole to the BMP reader: it sees all 60 bytes.
    auto d = Decode(ftICO, bm);
    EXPECT_FALSE(d->aborted);
    EXPECT_TRUE(g_seenSignature);
    EXPECT_EQ(g_seenSize, 60);
    EXPECT_EQ(d->bitmap.Width(), 3);
  }
  // With no BMP reader installed the decode aborts; this scope lasts until the end of the test.
  SlotScope none(ftBMP, nullptr);
  auto d = Decode(ftICO, bm);
  EXPECT_TRUE(d->aborted);
  EXPECT_FALSE(d->bitmap.HasStorage());
}

TEST(IcoRead, PngImagesGoToThePngReaderOverTheEntrysBytes) {
  Bytes png(57, 7);
  const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::copy(signature, signature + 8, png.begin());
  IconPic other;
  other.w = other.h = 4;
  other.bits = 24;
  other.colour = Gradient;
  // The PNG is the second entry, with a 0 × 0 directory size.
  const Bytes file = IconFile(1, {{IconData(other), 4, 4, 0, 1, 24}, {png, 0, 0, 0, 1, 32}});
  {
    SlotScope codec(ftPNG, &FakeReader);
    g_seenSignature = false;
    auto d = Decode(ftICO, file, Background(kBack, 1));
    EXPECT_FALSE(d->aborted);
    EXPECT_TRUE(g_seenSignature);
    // The PNG reader sees only the entry's 57 bytes, not the rest of the file.
    EXPECT_EQ(g_seenSize, 57);
    EXPECT_EQ(d->bitmap.Width(), 3);
  }
  SlotScope none(ftPNG, nullptr);
  auto d = Decode(ftICO, file, Background(kBack, 1));
  EXPECT_TRUE(d->aborted);
  EXPECT_NE(d->reason.find("PNG"), std::string::npos);
}

TEST(IcoProbe, RejectsImplausibleDirectories) {
  IconPic pic;
  pic.w = pic.h = 4;
  pic.bits = 24;
  pic.colour = Gradient;
  const Bytes good = IconFile(1, {{IconData(pic), 4, 4, 0, 1, 24}});
  ASSERT_TRUE(Probe(ftICO, good));
  // The directory is 6 header bytes plus one 16-byte entry: width 6, height 7, colours 8, reserved
  // 9, planes 10–11, bits 12–13, size 14–17, offset 18–21.
  auto with = [&](size_t at, uint8_t v) { Bytes b = good; b[at] = v; return b; };
  EXPECT_FALSE(Probe(ftICO, with(0, 1)));   // reserved
  EXPECT_FALSE(Probe(ftICO, with(4, 0)));   // no images
  EXPECT_FALSE(Probe(ftICO, with(9, 1)));   // entry reserved byte
  Bytes zeroSize = good;
  // An image size of 0.
  std::fill(zeroSize.begin() + 14, zeroSize.begin() + 18, 0);
  EXPECT_FALSE(Probe(ftICO, zeroSize));
  EXPECT_FALSE(Probe(ftICO, with(18, 8)));  // offset inside the directory
  // The directory alone, with no image bytes.
  EXPECT_FALSE(Probe(ftICO, Bytes(good.begin(), good.begin() + 22)));
}

TEST(IcoRead, BadInputAbortsWithoutAllocatingOrKeepsDecodedRows) {
  IconPic pic;
  pic.w = pic.h = 16;
  pic.bits = 8;
  pic.palette = Palette(256);
  pic.index = [](int x, int y) { return x * y; };
  const Bytes good = IconFile(1, {{IconData(pic), 16, 16, 0, 1, 8}});
  auto with = [&](size_t at, uint8_t v) { Bytes b = good; b[at] = v; return b; };
  struct Case {
    const char* name;
    Bytes data;
    bool allocated;
  };
  // The bit count at 12 in the entry and at 22 + 14 in the header, which starts at the image
  // offset 22, are both set to 0.
  Bytes noDepth = with(12, 0);  // directory bit count 0, header bit count 0, colour count 0
  noDepth[22 + 14] = 0;
  Bytes huge = with(6, 0);  // directory width 0: the header's width counts
  huge[7] = 0;
  // The header width, little-endian at 22 + 4, becomes 0x00100000.
  huge[22 + 4] = 0x00, huge[22 + 5] = 0x00, huge[22 + 6] = 0x10;  // 1 048 576 wide
  // The header height is stored doubled for the AND mask, so 0x00200000 halves to 1 048 576 rows;
  // the size is refused before any allocation.
  huge[22 + 8] = 0x00, huge[22 + 9] = 0x00, huge[22 + 10] = 0x20;  // 2 097 152 high (halved)
  Bytes deep = good;
  deep[22 + 14] = 64;
  const Case cases[] = {
      {"offset outside the file", with(21, 0x10), false},
      {"no bit depth", noDepth, false},
      {"absurd size", huge, false},
      {"depth 64", deep, false},
      {"truncated header", Bytes(good.begin(), good.begin() + 40), false},
      {"truncated pixels", Bytes(good.begin(), good.end() - 200), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = Decode(ftICO, c.data);
    EXPECT_TRUE(d->aborted);
    EXPECT_FALSE(d->reason.empty());
    EXPECT_EQ(d->bitmap.HasStorage(), c.allocated);
  }
  // The AND mask cut short: the colours are there, the flag is set.
  auto part = Decode(ftICO, Bytes(good.begin(), good.end() - 20));
  EXPECT_TRUE(part->aborted);
  ASSERT_TRUE(part->bitmap.HasStorage());
  EXPECT_EQ(Pixel(part->bitmap, 3, 5), Palette(256)[15]);
}
