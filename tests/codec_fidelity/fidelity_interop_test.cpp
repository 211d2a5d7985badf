// Files as real writers make them: each fixture is written here by an independent tool
// (Pillow, ImageMagick, netpbm), loaded through the I/O component by its file name, and
// compared with what an independent reader (Pillow or ImageMagick) makes of the same file:
// colours, alpha, and that the load succeeds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codecs/lzw/lzw_install.h"
#include "image/ie_bitmap.h"
#include "io/image_io.h"
#include "io/io_params.h"
#include "platform/system_info.h"
#include "tests/common/codecs_once.h"
#include "tests/common/test_util.h"

namespace {

const std::string kPython = "/usr/bin/python3";

bool HaveTools() {
  return std::system((kPython + " -c 'import PIL' >/dev/null 2>&1 && command -v convert >/dev/null && "
                                "command -v ppmtobmp >/dev/null && command -v ppmtowinicon >/dev/null")
                         .c_str()) == 0;
}

std::string RunScript(const std::string& args) {
  std::string out;
  FILE* p = ::popen((kPython + " " + ZX_FIDELITY_SCRIPT + " " + args + " 2>/dev/null").c_str(), "r");
  if (p == nullptr) return out;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  return ::pclose(p) == 0 ? out : std::string();
}

struct TRgba {
  int w = 0, h = 0;
  std::vector<uint8_t> px;  // R, G, B, A
  const uint8_t* At(int x, int y) const { return px.data() + 4 * (static_cast<size_t>(y) * w + x); }
};

bool Reference(const std::string& tool, const std::string& path, TRgba& out) {
  const std::string s = RunScript(tool + " '" + path + "'");
  const size_t nl = s.find('\n');
  if (nl == std::string::npos || std::sscanf(s.c_str(), "%d %d", &out.w, &out.h) != 2) return false;
  out.px.assign(s.begin() + static_cast<long>(nl) + 1, s.end());
  return out.px.size() == 4 * static_cast<size_t>(out.w) * out.h;
}

// The picture we decode, as R, G, B, A (255 where no alpha mask came with it).
struct TOurs {
  TIEBitmap bitmap;
  bool aborting = false;
  TIOParamsVals params{nullptr};
  bool hasAlpha = false;
};

void Load(const std::string& path, TOurs& o) {
  InstallCodecsOnce();
  ZIzaraRuDO io;
  io.SetAttachedIEBitmap(&o.bitmap);
  io.LoadFromFile(path);
  o.aborting = io.Aborting();
  o.params.Assign(io.Params());
  o.hasAlpha = o.bitmap.HasAlphaChannel() && !o.bitmap.AlphaChannel()->AllMaximum();
}

// Pixels whose colour (where the reference is not fully transparent) or alpha differ by more
// than the tolerances; -1 on a size mismatch.
int CountDifferent(TOurs& o, const TRgba& ref, int rgbTolerance, int alphaTolerance) {
  if (o.bitmap.Width() != ref.w || o.bitmap.Height() != ref.h) return -1;
  int bad = 0;
  for (int y = 0; y < ref.h; ++y)
    for (int x = 0; x < ref.w; ++x) {
      const TIERGB c = o.bitmap.GetPixelRGB(x, y);
      const int a = o.hasAlpha ? o.bitmap.AlphaChannel()->ScanLine(y)[x] : 255;
      const uint8_t* r = ref.At(x, y);
      bool same = std::abs(a - r[3]) <= alphaTolerance;
      if (r[3] != 0)
        same = same && std::abs(c.r - r[0]) <= rgbTolerance && std::abs(c.g - r[1]) <= rgbTolerance &&
               std::abs(c.b - r[2]) <= rgbTolerance;
      if (!same && bad++ < 3)
        ADD_FAILURE() << "at " << x << "," << y << ": ours " << int(c.r) << "," << int(c.g) << "," << int(c.b)
                      << "," << a << " reference " << int(r[0]) << "," << int(r[1]) << "," << int(r[2]) << ","
                      << int(r[3]);
    }
  return bad;
}

struct TCase {
  const char* fixture;
  const char* file;       // the name it is stored under (the extension chooses the loader)
  const char* reference;  // "pillow" or "magick"
  int rgbTolerance;
  int alphaTolerance;
  bool alpha;             // an alpha mask must come with the picture
};

// Tolerances: 5-bit fields read as the top bits (Pillow scales them, up to 7 apart); 4-bit
// fields are scaled to the full range here while ImageMagick shifts them (up to 15 apart);
// Pillow cuts 16-bit samples to their high byte where we round (1 apart).
const TCase kCases[] = {
    {"bmp_argb8888", "a.bmp", "pillow", 0, 0, true},
    {"bmp_argb4444", "a.bmp", "magick", 15, 15, true},
    {"bmp_rgb565", "a.bmp", "pillow", 7, 0, false},
    {"bmp_1bit_colours", "a.bmp", "pillow", 0, 0, false},
    {"png_1bit_palette", "a.png", "pillow", 0, 0, false},
    {"png_rgba16", "a.png", "pillow", 1, 1, true},
    {"png_rgb_opaque", "a.png", "pillow", 0, 0, false},
    {"ico_1bit_colours", "a.ico", "pillow", 0, 0, true},
    {"ico_4bit", "a.ico", "pillow", 0, 0, true},
    {"ico_8bit", "a.ico", "pillow", 0, 0, true},
    {"tga_grey_alpha", "a.tga", "pillow", 0, 0, true},
    {"tga_grey_alpha_rle", "a.tga", "pillow", 0, 0, true},
    {"tga_mapped_rle", "a.tga", "pillow", 0, 0, false},
    {"jpeg_aspect_only", "a.jpg", "pillow", 0, 0, false},
    {"pnm_named_pnm", "a.pnm", "pillow", 0, 0, false},
    {"png_named_jpg", "a.jpg", "pillow", 0, 0, false},  // the JPEG reader refuses: content decides
    {"bmp_named_png", "a.png", "pillow", 0, 0, false},
};

class Fidelity : public ::testing::TestWithParam<TCase> {};

TEST_P(Fidelity, DecodesAsTheIndependentReaderDoes) {
  if (!HaveTools()) GTEST_SKIP() << "Pillow, ImageMagick or netpbm missing";
  const TCase& c = GetParam();
  const std::string dir = MakeTempDir(std::string("fidelity-") + c.fixture);
  const std::string path = dir + "/" + c.file;
  ASSERT_EQ(RunScript(std::string("make ") + c.fixture + " '" + path + "'"), std::string()) << "fixture";
  std::ifstream probe(path);
  ASSERT_TRUE(probe.good()) << "the fixture was not written";
  TRgba ref;
  ASSERT_TRUE(Reference(c.reference, path, ref));
  TOurs ours;
  Load(path, ours);
  ASSERT_FALSE(ours.aborting);
  EXPECT_EQ(ours.hasAlpha, c.alpha);
  EXPECT_EQ(CountDifferent(ours, ref, c.rgbTolerance, c.alphaTolerance), 0);
  // Opaque pictures carry no alpha plane at all.
  if (!c.alpha) {
    EXPECT_FALSE(ours.bitmap.HasAlphaChannel());
  }
}

INSTANTIATE_TEST_SUITE_P(Files, Fidelity, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.fixture); });

// JFIF densities with unit 0 are an aspect ratio: the resolution stays at the default.
TEST(FidelityJpeg, DensityUnitZeroKeepsTheDefaultResolution) {
  if (!HaveTools()) GTEST_SKIP() << "Pillow missing";
  const std::string path = MakeTempDir("fidelity-jpeg") + "/a.jpg";
  ASSERT_EQ(RunScript("make jpeg_aspect_only '" + path + "'"), std::string());
  TOurs ours;
  Load(path, ours);
  ASSERT_FALSE(ours.aborting);
  EXPECT_EQ(ours.params.DpiX, DefaultDpiX);
  EXPECT_EQ(ours.params.DpiY, DefaultDpiY);
}

// A palette picture with colour, saved again in other formats: the colours stay exactly
// (no grey from SamplesPerPixel 1, no re-quantisation that moves them).
TEST(FidelityResave, PalettePicturesKeepTheirExactColours) {
  if (!HaveTools()) GTEST_SKIP() << "Pillow missing";
  InstallCodecsOnce();
  IEInstallLzwCoders();  // GIF reading; before any component copies the coder slots
  for (const char* fixture : {"gif_few", "gif_256"}) {
    SCOPED_TRACE(fixture);
    const std::string dir = MakeTempDir(std::string("fidelity-") + fixture);
    ASSERT_EQ(RunScript(std::string("make ") + fixture + " '" + dir + "/a.gif'"), std::string());
    TRgba ref;
    ASSERT_TRUE(Reference("pillow", dir + "/a.gif", ref));
    for (const char* out : {"b.ppm", "b.png", "b.bmp", "b.tga", "b.pcx"}) {
      SCOPED_TRACE(out);
      TIEBitmap bitmap;
      ZIzaraRuDO io;
      io.SetAttachedIEBitmap(&bitmap);
      io.LoadFromFile(dir + "/a.gif");
      ASSERT_FALSE(io.Aborting());
      EXPECT_EQ(io.Params().SamplesPerPixel, 1);
      io.SaveToFile(dir + "/" + out);
      ASSERT_FALSE(io.Aborting());
      EXPECT_EQ(io.Params().SamplesPerPixel, 1);  // the parameters are left as they were
      TRgba back;
      ASSERT_TRUE(Reference("pillow", dir + "/" + out, back));
      TOurs again;
      Load(dir + "/" + out, again);
      EXPECT_EQ(CountDifferent(again, ref, 0, 0), 0) << "read back here";
      ASSERT_EQ(back.px.size(), ref.px.size());
      EXPECT_TRUE(back.px == ref.px) << "read back by Pillow";
    }
  }
}

}  // namespace

namespace {

void Le16(std::string& s, int v) { s += static_cast<char>(v & 255), s += static_cast<char>((v >> 8) & 255); }
void Le32(std::string& s, uint32_t v) { Le16(s, static_cast<int>(v & 0xFFFF)), Le16(s, static_cast<int>(v >> 16)); }

// A placeable WMF holding only its end record.
std::string TinyWmf() {
  std::string s;
  Le32(s, 0x9AC6CDD7u);
  for (int v : {0, 0, 0, 100, 100, 1440}) Le16(s, v);
  Le32(s, 0);
  uint16_t sum = 0;
  for (size_t i = 0; i < s.size(); i += 2) sum ^= static_cast<uint16_t>(uint8_t(s[i]) | (uint8_t(s[i + 1]) << 8));
  Le16(s, sum);
  for (int v : {1, 9, 0x300}) Le16(s, v);
  Le32(s, 9 + 3);  // words
  Le16(s, 0);
  Le32(s, 3);
  Le16(s, 0);
  Le32(s, 3);  // end of file record
  Le16(s, 0);
  return s;
}

// An EMF of its header record (88 bytes) and the end-of-file record.
std::string TinyEmf() {
  std::string s;
  Le32(s, 1);
  Le32(s, 88);
  for (int v : {0, 0, 99, 99, 0, 0, 2000, 2000}) Le32(s, static_cast<uint32_t>(v));
  Le32(s, 0x464D4520u);  // " EMF"
  Le32(s, 0x10000);
  Le32(s, 88 + 20);
  Le32(s, 2);
  Le16(s, 1);
  Le16(s, 0);
  for (int v : {0, 0, 0, 1024, 768, 320, 240}) Le32(s, static_cast<uint32_t>(v));
  for (uint32_t v : {14u, 20u, 0u, 16u, 20u}) Le32(s, v);  // EMR_EOF
  return s;
}

}  // namespace

// Metafiles are found by content like every other format, whatever their names say.
TEST(FidelityContent, MetafilesAreFoundByContent) {
  InstallCodecsOnce();
  const std::string dir = MakeTempDir("fidelity-metafile");
  const struct {
    std::string bytes;
    const char* name;
    TIEFileType type;
  } cases[] = {{TinyWmf(), "drawing.dat", ftWMF}, {TinyEmf(), "drawing.bin", ftEMF}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir + "/" + c.name, std::ios::binary) << c.bytes;
    ZIzaraRuDO io;
    EXPECT_EQ(io.FindFileFormat(dir + "/" + c.name, false), c.type);
  }
}
