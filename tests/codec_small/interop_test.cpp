// Interoperation with netpbm, ImageMagick and Pillow: files they write decode to the same
// pixels here, and files written here decode to the same pixels there.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/codec_small/icon_builder.h"
#include "tests/common/test_util.h"

namespace {

// A P6 file written by hand, so the source of a conversion does not depend on our writer.
Bytes PpmOf(TIEBitmap& bmp) {
  // The header is "P6\n<w> <h>\n255\n", followed by the rows top-down with three bytes per pixel
  // in r, g, b order.
  const std::string head = "P6\n" + std::to_string(bmp.Width()) + " " + std::to_string(bmp.Height()) + "\n255\n";
  Bytes b(head.begin(), head.end());
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x) {
      const TIERGB c = Pixel(bmp, x, y);
      for (uint8_t v : {c.r, c.g, c.b}) b.push_back(v);
    }
  return b;
}

// The decoded colour of a pixel, one-bit images through their colour map as the file means it.
TIERGB Shown(Decoded& d, int x, int y) {
  const TIERGB c = Pixel(d.bitmap, x, y);
  // Only one-bit images with at least two map entries are remapped: a nonzero red channel selects
  // ColorMap[1] and zero selects ColorMap[0]. Anything else returns the pixel unchanged.
  if (d.bitmap.PixelFormat() != ibf1Bit || d.params.ColorMapCount < 2) return c;
  return d.params.ColorMap[c.r ? 1 : 0];
}

int CountShownDifferent(Decoded& d, TIEBitmap& src) {
  // A size mismatch returns -1, so an expected count of 0 fails instead of reading outside either
  // image.
  if (d.bitmap.Width() != src.Width() || d.bitmap.Height() != src.Height()) return -1;
  int n = 0;
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x) n += !(Shown(d, x, y) == Pixel(src, x, y));
  return n;
}

int CountShownDifferent(Decoded& d, const RefImage& ref) {
  if (d.bitmap.Width() != ref.width || d.bitmap.Height() != ref.height) return -1;
  int n = 0;
  for (int y = 0; y < ref.height; ++y)
    for (int x = 0; x < ref.width; ++x) n += !(Shown(d, x, y) == ref.At(x, y));
  return n;
}

class Interop : public testing::Test {
 protected:
  // Each test gets its own temporary directory, and TearDown removes it.
  void SetUp() override { dir_ = MakeTempDir("small-interop"); }
  void TearDown() override { Shell("rm -rf '" + dir_ + "'"); }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // Runs `tool in [after] > out` and parses the netpbm result.
  bool ToNetpbm(const std::string& tool, const std::string& in, RefImage& ref, const std::string& after = "") {
    const std::string out = in + ".pnm";
    // `after` goes straight after the quoted input path, as in " -depth 8 ppm:-". stderr is
    // discarded, and a nonzero exit status returns false without parsing.
    if (Shell(tool + " '" + in + "'" + after + " > '" + out + "' 2>/dev/null") != 0) return false;
    return ParseNetpbm(ReadFile(out), ref);
  }
  std::string dir_;
};

// Columns come in pairs: (0,0) gives (x/2+y)%3 = 0 and so the blue colour, while (2,0) gives 1 and
// so the red one.
TIERGB TwoColours(int x, int y) { return (x / 2 + y) % 3 ? CreateRGB(200, 30, 30) : CreateRGB(20, 20, 120); }

}  // namespace

TEST_F(Interop, PpmtopcxFilesReadWithTheSamePixels) {
  if (!HaveTool("ppmtopcx")) GTEST_SKIP() << "ppmtopcx missing";
  struct Case {
    const char* options;
    TIERGB (*colour)(int, int);
  } cases[] = {{"-24bit", Gradient}, {"-8bit", FewColours}, {"", FewColours}, {"-packed", FewColours},
               {"-planes 1", TwoColours}, {"", Gradient}};
  // Each option string reconverts the same hand-written PPM, and SCOPED_TRACE names the option in
  // any failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    auto src = MakeRgb(37, 11, c.colour);
    WriteFile(Path("src.ppm"), PpmOf(*src));
    ASSERT_EQ(Shell(std::string("ppmtopcx ") + c.options + " '" + Path("src.ppm") + "' > '" + Path("t.pcx") + "' 2>/dev/null"), 0);
    auto d = Decode(ftPCX, ReadFile(Path("t.pcx")));
    ASSERT_FALSE(d->aborted) << d->reason;
    // The comparison goes through Shown, so a one-bit result is judged by its colour map rather
    // than by raw pixel values.
    EXPECT_EQ(CountShownDifferent(*d, *src), 0);
  }
}

// pcxtoppm reads run-length files only; ImageMagick reads the uncompressed ones.
TEST_F(Interop, PcxtoppmAndImageMagickReadOurFilesWithTheSamePixels) {
  if (!HaveTool("pcxtoppm") || !HaveTool("convert")) GTEST_SKIP() << "pcxtoppm or convert missing";
  struct Case {
    int bits, samples;
    TIEPcxCompression compression;
    TIERGB (*colour)(int, int);
  } cases[] = {{8, 3, ioPcxRLE, Gradient}, {8, 3, ioPcxUncompressed, Gradient}, {8, 1, ioPcxRLE, FewColours},
               {4, 1, ioPcxRLE, FewColours}, {4, 1, ioPcxUncompressed, FewColours}, {1, 1, ioPcxRLE, TwoColours}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << "x" << c.samples << " rle " << int(c.compression));
    auto src = MakeRgb(29, 13, c.colour);
    TIOParamsVals p(nullptr);
    p.BitsPerSample = c.bits;
    p.SamplesPerPixel = c.samples;
    p.PcxCompression = c.compression;
    const Bytes file = Encode(ftPCX, *src, p);
    WriteFile(Path("ours.pcx"), file);
    RefImage ref;
    const bool rle = c.compression == ioPcxRLE;
    // Run-length files go to pcxtoppm. Uncompressed ones go to convert, which is told to write an
    // 8-bit PPM to stdout.
    ASSERT_TRUE(ToNetpbm(rle ? "pcxtoppm" : "convert", Path("ours.pcx"), ref, rle ? "" : " -depth 8 ppm:-"));
    auto ours = Decode(ftPCX, file);
    // Our own decode of the file is compared with the tool's, not with src, so the check still
    // holds where writing to a palette depth has changed colours.
    EXPECT_EQ(CountShownDifferent(*ours, ref), 0);
  }
}

TEST_F(Interop, PpmtotgaFilesReadWithTheSamePixels) {
  if (!HaveTool("ppmtotga")) GTEST_SKIP() << "ppmtotga missing";
  const char* options[] = {"-rgb", "-rgb -norle", "-cmap", "-cmap -norle"};
  for (const char* o : options) {
    SCOPED_TRACE(o);
    // Colour-mapped options get the few-colour image and the RGB options get the gradient.
    auto src = MakeRgb(41, 9, std::string(o).find("cmap") != std::string::npos ? FewColours : Gradient);
    WriteFile(Path("src.ppm"), PpmOf(*src));
    ASSERT_EQ(Shell(std::string("ppmtotga ") + o + " '" + Path("src.ppm") + "' > '" + Path("t.tga") + "' 2>/dev/null"), 0);
    auto d = Decode(ftTGA, ReadFile(Path("t.tga")));
    ASSERT_FALSE(d->aborted) << d->reason;
    EXPECT_EQ(CountDifferent(d->bitmap, *src), 0);
  }
  // Grey images (ppmtotga -mono writes run-length grey).
  auto grey = MakeRgb(17, 5, [](int x, int y) { const auto v = static_cast<uint8_t>(x * 13 + y); return CreateRGB(v, v, v); });
  WriteFile(Path("grey.ppm"), PpmOf(*grey));
  ASSERT_EQ(Shell("ppmtotga -mono '" + Path("grey.ppm") + "' > '" + Path("g.tga") + "' 2>/dev/null"), 0);
  auto g = Decode(ftTGA, ReadFile(Path("g.tga")));
  ASSERT_FALSE(g->aborted);
  // Besides matching pixels, the decoder must report the file as grey.
  EXPECT_TRUE(g->params.TgaGrayLevel);
  EXPECT_EQ(CountDifferent(g->bitmap, *grey), 0);
}

TEST_F(Interop, TgatoppmAndPillowReadOurFilesWithTheSamePixels) {
  if (!HaveTool("tgatoppm")) GTEST_SKIP() << "tgatoppm missing";
  struct Case {
    int bits, samples;
    bool compressed, grey;
  } cases[] = {{8, 3, true, false}, {8, 3, false, false}, {8, 1, true, false}, {8, 1, false, true}, {8, 1, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.samples << " rle " << c.compressed << " grey " << c.grey);
    // The grey ramp is x*8, reaching 240 at x=30; single-sample colour files use the few-colour
    // image and the rest use the gradient.
    auto src = c.grey ? MakeRgb(31, 7, [](int x, int) { const auto v = static_cast<uint8_t>(x * 8); return CreateRGB(v, v, v); })
               : c.samples == 1 ? MakeRgb(31, 7, FewColours)
                                : MakeRgb(31, 7, Gradient);
    TIOParamsVals p(nullptr);
    p.BitsPerSample = c.bits;
    p.SamplesPerPixel = c.samples;
    p.TgaCompressed = c.compressed;
    p.TgaGrayLevel = c.grey;
    const Bytes file = Encode(ftTGA, *src, p);
    WriteFile(Path("ours.tga"), file);
    RefImage ref;
    ASSERT_TRUE(ToNetpbm("tgatoppm", Path("ours.tga"), ref));
    auto ours = Decode(ftTGA, file);
    // Our decode is checked against tgatoppm's reading of the same bytes.
    EXPECT_EQ(CountDifferent(ours->bitmap, ref), 0);
  }
  // 32-bit with alpha, checked through Pillow, which keeps the alpha channel.
  auto src = MakeRgb(12, 5, Gradient);
  TIEMask mask;
  // An 8-bit mask of 12×5. Its values 20x + y + 1 run from 1 to 225, so each fits a byte and none
  // is 0.
  mask.AllocateBits(12, 5, 8);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 12; ++x) mask.ScanLine(y)[x] = static_cast<uint8_t>(20 * x + y + 1);
  mask.SetAllMaximum(false);
  TIOParamsVals p(nullptr);
  // The mask is passed to Encode as the alpha source, with default parameters.
  WriteFile(Path("alpha.tga"), Encode(ftTGA, *src, p, &mask));
  RefImage rgb;
  std::vector<uint8_t> alpha;
  // PillowPixels fills rgb and a row-major alpha vector; when it fails, the alpha part is skipped
  // and not failed.
  if (!PillowPixels(Path("alpha.tga"), rgb, alpha)) GTEST_SKIP() << "Pillow unavailable";
  EXPECT_EQ(CountDifferent(*src, rgb), 0);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_EQ(alpha[static_cast<size_t>(y) * 12 + x], 20 * x + y + 1);
}

TEST_F(Interop, PillowTgaWithAlphaReadsWithTheSameAlpha) {
  // The script builds a 9×4 RGBA image with alpha (x*30+y)%256 and saves it as run-length TGA.
  const std::string script = "/usr/bin/python3 -c \"\nfrom PIL import Image\nim=Image.new('RGBA',(9,4))\n"
                             "im.putdata([(x*20,y*50,x*y,(x*30+y)%256) for y in range(4) for x in range(9)])\n"
                             "im.save('" + Path("p.tga") + "', rle=True)\" 2>/dev/null";
  if (Shell(script) != 0) GTEST_SKIP() << "Pillow unavailable";
  auto d = Decode(ftTGA, ReadFile(Path("p.tga")));
  ASSERT_FALSE(d->aborted) << d->reason;
  // The alpha channel must come back as a mask, checked value by value below.
  ASSERT_NE(d->Mask(), nullptr);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 9; ++x) {
      EXPECT_EQ(Pixel(d->bitmap, x, y), CreateRGB(static_cast<uint8_t>(x * 20), static_cast<uint8_t>(y * 50), static_cast<uint8_t>(x * y)));
      EXPECT_EQ(d->Mask()->ScanLine(y)[x], (x * 30 + y) % 256);
    }
}

TEST_F(Interop, NetpbmAsciiAndRawFilesMatchOurs) {
  if (!HaveTool("pnmtopnm")) GTEST_SKIP() << "pnmtopnm missing";
  auto colour = MakeRgb(19, 6, Gradient);
  auto grey = MakeRgb(19, 6, [](int x, int y) { const auto v = static_cast<uint8_t>(x * 11 + y * 3); return CreateRGB(v, v, v); });
  // A one-bit pattern that is set where (x*y + x) % 3 == 0.
  auto mono = MakeMono(19, 6, [](int x, int y) { return (x * y + x) % 3 == 0; });
  struct Case {
    const char* name;
    TIEBitmap* bmp;
    int bits, samples;
  } cases[] = {{"P6", colour.get(), 8, 3}, {"P5", grey.get(), 8, 1}, {"P4", mono.get(), 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIOParamsVals p(nullptr);
    p.BitsPerSample = c.bits;
    p.SamplesPerPixel = c.samples;
    // The comment line makes the written header contain a comment that pnmtopnm has to read past.
    p.PxmComments = {"from zentrix"};
    WriteFile(Path("ours.pnm"), Encode(ftPXM, *c.bmp, p));
    // netpbm reads ours...
    RefImage ref;
    // pnmtopnm reads our file and writes it back out, and ParseNetpbm parses that output into ref.
    ASSERT_TRUE(ToNetpbm("pnmtopnm", Path("ours.pnm"), ref));
    EXPECT_EQ(CountDifferent(*c.bmp, ref), 0);
    // ...and its plain (ASCII) form reads here.
    ASSERT_EQ(Shell("pnmtopnm -plain '" + Path("ours.pnm") + "' > '" + Path("plain.pnm") + "' 2>/dev/null"), 0);
    auto d = Decode(ftPXM, ReadFile(Path("plain.pnm")));
    ASSERT_FALSE(d->aborted) << d->reason;
    EXPECT_EQ(CountDifferent(d->bitmap, *c.bmp), 0);
  }
}

TEST_F(Interop, IconsAndCursorsFromImageMagickAndPillowMatchPillowsPixels) {
  // Every case is checked against Pillow, so the whole test is skipped without it.
  if (Shell("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") != 0) GTEST_SKIP() << "Pillow unavailable";
  struct Case {
    const char* name;
    std::string command;  // writes icon.ico
    bool cursor;
  };
  const std::string ico = Path("icon.ico");
  std::vector<Case> cases;
  // The ImageMagick cases are added only when convert exists, while the Pillow case is always
  // added.
  if (HaveTool("convert")) {
    cases.push_back({"ImageMagick 4-bit", "convert -size 16x16 gradient:red-blue -colors 16 -type Palette '" + ico + "'", false});
    cases.push_back({"ImageMagick 8-bit", "convert -size 32x32 plasma:fractal -seed 3 -colors 200 -type Palette '" + ico + "'", false});
    cases.push_back({"ImageMagick transparent", "convert -size 24x24 xc:none -fill '#3080c0' -draw 'circle 12,12 12,3' -colors 16 '" + ico + "'", false});
  }
  cases.push_back({"Pillow 32-bit", "/usr/bin/python3 -c \"\nfrom PIL import Image\nim=Image.new('RGBA',(32,32))\n"
                                    "im.putdata([(x*8,y*8,128,255 if (x-16)**2+(y-16)**2<150 else (0 if x<8 else 77)) for y in range(32) for x in range(32)])\n"
                                    "im.save('" + ico + "', bitmap_format='bmp', sizes=[(32,32)])\"",
                   false});
  // The cursor case reruns the first command: the ImageMagick 4-bit icon when convert exists,
  // otherwise the Pillow one.
  cases.push_back({"cursor", cases.front().command, true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Shell(c.command + " >/dev/null 2>&1"), 0);
    Bytes file = ReadFile(ico);
    // 22 bytes is the 6-byte header plus one 16-byte directory record, so the bytes patched below
    // exist.
    ASSERT_GT(file.size(), 22u);
    if (c.cursor) {
      // The same image as a cursor: type 2 and a hot spot in place of planes and bit count.
      file[2] = 2;
      // Bytes 10–13 are the first record's planes and bit count words; here they become the hot
      // spot x=5, y=9, little-endian.
      file[10] = 5, file[11] = 0, file[12] = 9, file[13] = 0;
      WriteFile(Path("cursor.cur"), file);
    }
    const std::string path = c.cursor ? Path("cursor.cur") : ico;
    RefImage ref;
    std::vector<uint8_t> alpha;
    // Pillow's decode is the reference for both colour and alpha.
    ASSERT_TRUE(PillowPixels(path, ref, alpha));
    auto d = Decode(c.cursor ? ftCUR : ftICO, file);
    ASSERT_FALSE(d->aborted) << d->reason;
    EXPECT_EQ(CountDifferent(d->bitmap, ref), 0);
    ASSERT_NE(d->Mask(), nullptr);
    int alphaDiff = 0;
    for (int y = 0; y < ref.height; ++y)
      for (int x = 0; x < ref.width; ++x) alphaDiff += d->Mask()->ScanLine(y)[x] != alpha[static_cast<size_t>(y) * ref.width + x];
    EXPECT_EQ(alphaDiff, 0);
    if (c.cursor) {
      EXPECT_EQ(d->params.CurHotX, 5);
      EXPECT_EQ(d->params.CurHotY, 9);
    }
  }
}
