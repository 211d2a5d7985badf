// GIF files of other programs (Pillow, ImageMagick) read by us, and ours read by them
// (Pillow, ImageMagick, netpbm), compared pixel for pixel.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/codec_gif/gif_test_util.h"
#include "tests/common/test_util.h"

namespace {

// Every Pillow check and every run of the reference script goes through this one interpreter, so
// Pillow has to be installed for it in particular.
const std::string kPython = "/usr/bin/python3";
// The reference script sits in the directory the build passes as ZX_GIF_TEST_DIR; the tests below
// call its make and decode subcommands.
const std::string kScript = std::string(ZX_GIF_TEST_DIR) + "/gif_reference.py";

// This is true only when the import exits cleanly, and all output is discarded, so a missing
// Pillow turns into a skipped test rather than noise.
bool HavePillow() { return RunCommand(kPython + " -c 'import PIL' > /dev/null 2>&1"); }

// Compares a decoded frame with a packed RGB dump of three bytes per pixel, row-major with no row
// padding; a 61 x 47 frame needs exactly 8601 bytes. The size check runs first so the indexing
// below stays inside the buffer.
void ExpectRgb(TGifResult& r, const TBytes& rgb, int w, int h, const std::string& what) {
  ASSERT_TRUE(r.bitmap.HasStorage()) << what;
  ASSERT_EQ(r.bitmap.Width(), w) << what;
  ASSERT_EQ(r.bitmap.Height(), h) << what;
  ASSERT_EQ(rgb.size(), static_cast<size_t>(w) * h * 3) << what;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Pixel (x, y) starts at (y * w + x) * 3, widened before multiplying; with w = 61, pixel (2,
      // 1) starts at byte 189.
      const auto* p = reinterpret_cast<const uint8_t*>(rgb.data()) + (static_cast<size_t>(y) * w + x) * 3;
      ASSERT_EQ(r.Pixel(x, y), CreateRGB(p[0], p[1], p[2])) << what << " at " << x << "," << y;
    }
}

// Goes through GetPixelRGB, so the other bitmap may be in any pixel format it reads from; the
// first mismatch ends the comparison.
void ExpectSame(TGifResult& r, TIEBitmap& other, const std::string& what) {
  ASSERT_EQ(other.Width(), r.bitmap.Width()) << what;
  ASSERT_EQ(other.Height(), r.bitmap.Height()) << what;
  for (int y = 0; y < other.Height(); ++y)
    for (int x = 0; x < other.Width(); ++x) ASSERT_EQ(other.GetPixelRGB(x, y), r.Pixel(x, y)) << what << " " << x << "," << y;
}

// The script's make step writes the GIF files and the raw pixels Pillow was given. Each case names
// a file, a frame index, the expected dump and the interlace flag and delay we must report.
TEST(GifInterop, PillowFilesDecodeToThePixelsPillowWasGiven) {
  if (!HavePillow()) GTEST_SKIP() << "Pillow for /usr/bin/python3 is not installed";
  const std::string dir = MakeTempDir("gifpil");
  ASSERT_TRUE(RunCommand(kPython + " " + kScript + " make " + dir));
  struct Case {
    const char* file;
    int index, w, h;
    const char* expected;
    bool interlaced;
    int delay;
  };
  // The three anim rows read one file at indices 0 to 2, and each frame carries its own delay.
  const Case cases[] = {{"plain", 0, 61, 47, "plain", false, 0},       {"interlaced", 0, 61, 47, "interlaced", true, 0},
                        {"transparent", 0, 33, 20, "transparent", true, 0}, {"anim", 0, 40, 30, "anim0", false, 7},
                        {"anim", 1, 40, 30, "anim1", false, 8},        {"anim", 2, 40, 30, "anim2", false, 9}};
  for (const Case& c : cases) {
    TReadOptions o;
    o.index = c.index;
    auto r = ReadGifBytes(LoadFile(dir + "/" + c.file + ".gif"), o);
    const std::string what = std::string(c.file) + " frame " + std::to_string(c.index);
    ASSERT_FALSE(r->aborting) << what << ": " << r->reason;
    EXPECT_EQ(r->params.GifInterlaced, c.interlaced) << what;
    EXPECT_EQ(r->params.GifDelay, c.delay) << what;
    ExpectRgb(*r, LoadFile(dir + "/" + c.expected + ".rgb"), c.w, c.h, what);
    if (std::string(c.file) == "anim") {
      EXPECT_EQ(r->count, 3);
    }
    // transparent.idx holds one palette index per pixel; index 5 must give alpha 0 and any other
    // index 255. Pixel i sits at (i % w, i / w), so i = 40 with w = 33 is (7, 1).
    if (std::string(c.file) == "transparent") {
      const TBytes idx = LoadFile(dir + "/transparent.idx");
      EXPECT_TRUE(r->params.GifTransparent);
      for (int i = 0; i < c.w * c.h; ++i) ASSERT_EQ(r->Alpha(i % c.w, i / c.w), idx[i] == 5 ? 0 : 255) << i;
    }
  }
}

// Code size 8 is the valid baseline; for 9 to 11, Pillow's PPM output of the same bytes is the
// expected result.
TEST(GifInterop, CodeSizesAboveEightDecodeAsPillowDecodesThem) {
  if (!HavePillow()) GTEST_SKIP() << "Pillow for /usr/bin/python3 is not installed";
  const std::string dir = MakeTempDir("gifcs");
  for (const int cs : {8, 9, 10, 11}) {
    const std::string name = dir + "/cs" + std::to_string(cs);
    const TBytes file = WideCodeSizeGif(cs);
    SaveFile(name + ".gif", file);
    ASSERT_TRUE(RunCommand(kPython + " " + kScript + " decode " + name + ".gif " + name + ".ppm")) << cs;
    auto theirs = ParsePpm(LoadFile(name + ".ppm"));
    // A null result means the script's output could not be parsed as a PPM.
    ASSERT_NE(theirs, nullptr) << cs;
    auto ours = ReadGifBytes(file);
    ASSERT_FALSE(ours->aborting) << cs << ": " << ours->reason;
    ExpectSame(*ours, *theirs, "code size " + std::to_string(cs));
  }
}

// Both test files are made by convert from PPMs written here, so the source bitmaps are the
// expected pixels.
TEST(GifInterop, ImageMagickFilesDecodeToTheirSource) {
  if (!HaveTool("convert")) GTEST_SKIP() << "ImageMagick convert is not installed";
  const std::string dir = MakeTempDir("gifim");
  // Two 200-colour frames: ImageMagick keeps colours exactly when there are at most 256.
  std::unique_ptr<TIEBitmap> src[2];
  // Different seeds per frame (4 + k and 6 + k) make the two frames differ, so reading the wrong
  // one fails.
  for (int k = 0; k < 2; ++k) {
    src[k] = std::make_unique<TIEBitmap>();
    src[k]->SetStorage(ibsMemory);
    src[k]->Allocate(53, 41, ibf24RGB);
    const auto table = PatternTable(200, 4 + k);
    const auto idx = PatternIndices(53, 41, 200, 6 + k);
    // Copies three bytes from the table entry into the 24-bit scanline, so the scanline receives
    // the entry's bytes in TIERGB's memory order.
    for (int y = 0; y < 41; ++y)
      for (int x = 0; x < 53; ++x) std::memcpy(src[k]->ScanLine(y) + 3 * x, &table[idx[static_cast<size_t>(y) * 53 + x]], 3);
    SaveFile(dir + "/f" + std::to_string(k) + ".ppm", MakePpm(*src[k]));
  }
  ASSERT_TRUE(RunCommand("convert " + dir + "/f0.ppm -interlace GIF " + dir + "/il.gif"));
  // -delay 25 is what GifDelay must report for the second frame below.
  ASSERT_TRUE(RunCommand("convert -delay 25 " + dir + "/f0.ppm " + dir + "/f1.ppm -loop 0 " + dir + "/anim.gif"));
  auto r = ReadGifBytes(LoadFile(dir + "/il.gif"));
  ASSERT_FALSE(r->aborting) << r->reason;
  EXPECT_TRUE(r->params.GifInterlaced);
  ExpectSame(*r, *src[0], "interlaced");
  TReadOptions o;
  o.index = 1;
  r = ReadGifBytes(LoadFile(dir + "/anim.gif"), o);
  ASSERT_FALSE(r->aborting) << r->reason;
  EXPECT_EQ(r->count, 2);
  EXPECT_EQ(r->params.GifDelay, 25);
  ExpectSame(*r, *src[1], "second frame");
}

// The expected result is what we read back from our own file, not the source: at 1 or 4 bits the
// writer's quantizer changes colours, and only agreement between readers is tested.
TEST(GifInterop, OurFilesDecodeAlikeInOtherPrograms) {
  const std::string dir = MakeTempDir("gifout");
  struct Tool {
    const char* name;
    bool present;
    std::string command;  // %s: input, %o: output
  };
  // giftopnm needs ppmtoppm as well, which turns its output into a PPM that ParsePpm accepts.
  const Tool tools[] = {
      {"giftopnm", HaveTool("giftopnm") && HaveTool("ppmtoppm"), "giftopnm %s | ppmtoppm > %o 2>/dev/null"},
      {"convert", HaveTool("convert"), "convert %s -depth 8 ppm:%o"},
      {"pillow", HavePillow(), kPython + " " + kScript + " decode %s %o"},
  };
  struct Case {
    int w, h, bits;
    bool interlaced;
  };
  const Case cases[] = {{97, 61, 8, false}, {64, 33, 4, true}, {45, 19, 1, true}, {300, 200, 8, true}};
  int ran = 0;
  for (const Case& c : cases) {
    auto bmp = std::make_unique<TIEBitmap>();
    bmp->SetStorage(ibsMemory);
    bmp->Allocate(c.w, c.h, ibf24RGB);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        uint8_t* p = bmp->ScanLine(y) + 3 * x;
        // Red follows x, green y and blue the low byte of x * y; for x = 48 and w = 97, red is 48
        // * 255 / 97 = 126.
        p[0] = static_cast<uint8_t>(x * 255 / c.w);
        p[1] = static_cast<uint8_t>(y * 255 / c.h);
        p[2] = static_cast<uint8_t>((x * y) & 0xFF);
      }
    TIOParamsVals p(nullptr);
    p.BitsPerSample = c.bits;
    p.GifInterlaced = c.interlaced;
    p.GifComments = {"written by the test"};
    const TBytes file = WriteGifBytes(*bmp, p);
    auto ours = ReadGifBytes(file);
    ASSERT_FALSE(ours->aborting);
    const std::string in = dir + "/ours.gif", out = dir + "/theirs.ppm";
    SaveFile(in, file);
    for (const Tool& t : tools) {
      if (!t.present) continue;
      std::string cmd = t.command;
      // Each placeholder is replaced once, and every command must contain both.
      cmd.replace(cmd.find("%s"), 2, in);
      cmd.replace(cmd.find("%o"), 2, out);
      // The old output is removed so that a tool writing nothing fails at parsing instead of being
      // compared with the previous tool's file.
      std::remove(out.c_str());
      ASSERT_TRUE(RunCommand(cmd)) << cmd;
      auto theirs = ParsePpm(LoadFile(out));
      ASSERT_NE(theirs, nullptr) << t.name;
      ExpectSame(*ours, *theirs, std::string(t.name) + " bits " + std::to_string(c.bits));
      ++ran;
    }
  }
  // The skip is decided only after all cases, so one installed tool is enough for the test to
  // count.
  if (ran == 0) GTEST_SKIP() << "none of giftopnm, convert, Pillow is installed";
}

}  // namespace
