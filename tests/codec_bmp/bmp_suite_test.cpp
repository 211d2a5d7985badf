// The bmpsuite files: good ones decode to their reference pictures, bad ones end with the
// abort flag or a partial picture, questionable ones load without harm.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <dirent.h>

#include "tests/codec_bmp/bmp_test_util.h"
#include "tests/common/test_util.h"

namespace {

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n.size() > 4 && n.substr(n.size() - 4) == ".bmp") names.push_back(n);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// How our picture may differ from the reference, by what the codec defines.
enum class Compare {
  Exact,
  Bilevel,   // 1-bit black-and-white files load as bits: white where the reference shows white
  Rgb555,    // 16-bit fields are shifted, not scaled: only the field's bits agree
  Rgb565,
  Within1,   // the reference PNG rounds some palette entries one lower than the file's table
};

struct RefCase {
  const char* bmp;
  const char* png;
  Compare mode;
};

const RefCase kRefCases[] = {
    {"pal1", "pal1", Compare::Bilevel},        {"pal1bg", "pal1bg", Compare::Exact},
    {"pal1wb", "pal1", Compare::Bilevel},      {"pal4", "pal4", Compare::Exact},
    {"pal4rle", "pal4", Compare::Exact},       {"pal8", "pal8", Compare::Within1},
    {"pal8-0", "pal8", Compare::Within1},      {"pal8os2", "pal8", Compare::Within1},
    {"pal8rle", "pal8", Compare::Within1},     {"pal8topdown", "pal8", Compare::Within1},
    {"pal8v4", "pal8", Compare::Within1},      {"pal8v5", "pal8", Compare::Within1},
    {"pal8w124", "pal8w124", Compare::Within1},  {"pal8w125", "pal8w125", Compare::Within1},
    {"pal8w126", "pal8w126", Compare::Within1},  {"rgb16", "rgb16", Compare::Rgb555},
    {"rgb16-565", "rgb16-565", Compare::Rgb565}, {"rgb16-565pal", "rgb16-565", Compare::Rgb565},
    {"rgb24", "rgb24", Compare::Exact},        {"rgb24pal", "rgb24", Compare::Exact},
    {"rgb32", "rgb24", Compare::Exact},        {"rgb32bf", "rgb24", Compare::Exact},
};

bool Agrees(Compare mode, const TIERGB& got, const QColor& ref, const TIOParamsVals& params) {
  const int r = ref.red(), g = ref.green(), b = ref.blue();
  switch (mode) {
    case Compare::Exact: return got.r == r && got.g == g && got.b == b;
    case Compare::Within1: return std::abs(got.r - r) <= 1 && std::abs(got.g - g) <= 1 && std::abs(got.b - b) <= 1;
    case Compare::Rgb555:
      return got.r == (r & 0xF8) && got.g == (g & 0xF8) && got.b == (b & 0xF8);
    case Compare::Rgb565:
      return got.r == (r & 0xF8) && got.g == (g & 0xFC) && got.b == (b & 0xF8);
    case Compare::Bilevel: {
      // A (white, black) table is flipped so that its white stays white.
      const auto& cm = params.ColorMap;
      const bool flipped = cm[0] == CreateRGB(255, 255, 255) && cm[1] == CreateRGB(0, 0, 0);
      const TIERGB w = flipped ? cm[0] : cm[1];
      const bool white = w.r == r && w.g == g && w.b == b;
      return got == (white ? CreateRGB(255, 255, 255) : CreateRGB(0, 0, 0));
    }
  }
  return false;
}

}  // namespace

TEST(BmpSuite, EveryGoodFileDecodes) {
  const auto names = FilesIn(TestDataPath("bmpsuite/g"));
  ASSERT_GE(names.size(), 20u);
  for (const std::string& n : names) {
    BmpResult r = ReadBmpFile(TestDataPath("bmpsuite/g/" + n));
    EXPECT_FALSE(r.aborting) << n << ": " << r.reason;
    EXPECT_TRUE(r.bitmap->HasStorage()) << n;
    EXPECT_EQ(r.bitmap->Width(), r.params->Width) << n;
    EXPECT_EQ(r.bitmap->Height(), r.params->Height) << n;
    // Only black-and-white 1-bit files stay bilevel; a coloured table makes them colour.
    const auto& cm = r.params->ColorMap;
    const bool bw = cm.size() == 2 && cm[0].r == cm[0].g && cm[0].g == cm[0].b && cm[1].r == cm[1].g &&
                    cm[1].g == cm[1].b && (cm[0].r ^ cm[1].r) == 255;
    EXPECT_EQ(r.bitmap->PixelFormat(), r.params->BitsPerSample == 1 && bw ? ibf1Bit : ibf24RGB) << n;
  }
}

class BmpReference : public ::testing::TestWithParam<RefCase> {};

TEST_P(BmpReference, PixelsMatchTheReferencePicture) {
  const RefCase& c = GetParam();
  BmpResult r = ReadBmpFile(TestDataPath(std::string("bmpsuite/g/") + c.bmp + ".bmp"));
  ASSERT_FALSE(r.aborting) << r.reason;
  QImage ref(QString::fromStdString(TestDataPath(std::string("bmpsuite/html/") + c.png + ".png")));
  ASSERT_FALSE(ref.isNull());
  ASSERT_EQ(r.bitmap->Width(), ref.width());
  ASSERT_EQ(r.bitmap->Height(), ref.height());
  int bad = 0;
  for (int y = 0; y < ref.height(); ++y)
    for (int x = 0; x < ref.width(); ++x)
      if (!Agrees(c.mode, r.bitmap->GetPixelRGB(x, y), ref.pixelColor(x, y), *r.params) && bad++ < 3)
        ADD_FAILURE() << c.bmp << " differs at " << x << "," << y;
  EXPECT_EQ(bad, 0);
}

INSTANTIATE_TEST_SUITE_P(Suite, BmpReference, ::testing::ValuesIn(kRefCases),
                         [](const auto& info) {
                           std::string n = info.param.bmp;
                           for (char& ch : n)
                             if (ch == '-') ch = '_';
                           return n;
                         });

// Bad files: each either aborts or, when its fault is in a field the reader does not rely on,
// decodes in full.
TEST(BmpSuite, BadFilesAbortOrDecodeWithoutHarm) {
  struct Case {
    const char* name;
    bool aborts;
  };
  const Case cases[] = {
      {"badbitcount.bmp", true},     // 30000 bits per pixel
      {"badbitssize.bmp", false},    // image size field wrong; used only for run-length data
      {"baddens1.bmp", false},       // absurd density: a huge DPI, no harm
      {"baddens2.bmp", false},
      {"badfilesize.bmp", false},    // file size field wrong; the file loader passes the real size
      {"badheadersize.bmp", false},  // a 66-byte header: read as "other", its tail skipped
      {"badpalettesize.bmp", false}, // colours-used absurd: counts as a full table, cut at the pixel offset
      {"badplanes.bmp", true},
      {"badrle.bmp", false},         // runs past the right edge: clipped
      {"badwidth.bmp", true},        // negative width
      {"pal8badindex.bmp", false},   // indices beyond the table: black
      {"reallybig.bmp", true},       // 3000000 x 2000000 in 24 KB
      {"rletopdown.bmp", true},      // run-length data cannot be top-down
      {"shortfile.bmp", true},       // pixel data cut short: the rows there are shown
  };
  const auto names = FilesIn(TestDataPath("bmpsuite/b"));
  EXPECT_EQ(names.size(), std::size(cases));
  for (const Case& c : cases) {
    BmpResult r = ReadBmpFile(TestDataPath(std::string("bmpsuite/b/") + c.name));
    EXPECT_EQ(r.aborting, c.aborts) << c.name << ": " << r.reason;
    if (!r.aborting || std::string(c.name) == "shortfile.bmp") {
      EXPECT_TRUE(r.bitmap->HasStorage()) << c.name;
    }
    // Also as a stream load, where the file header's size stands in for the length.
    BmpResult s = ReadBmpBytes(FileBytes(TestDataPath(std::string("bmpsuite/b/") + c.name)));
    EXPECT_EQ(s.aborting, c.aborts) << c.name << " (stream): " << s.reason;
  }
}

TEST(BmpSuite, ReallyBigAllocatesNothing) {
  BmpResult r = ReadBmpFile(TestDataPath("bmpsuite/b/reallybig.bmp"));
  EXPECT_TRUE(r.aborting);
  EXPECT_FALSE(r.bitmap->HasStorage());
  EXPECT_EQ(r.params->Width, 3000000);
  EXPECT_EQ(r.params->Height, 2000000);
}

TEST(BmpSuite, BadIndexIsBlack) {
  BmpResult r = ReadBmpFile(TestDataPath("bmpsuite/b/pal8badindex.bmp"));
  ASSERT_TRUE(r.bitmap->HasStorage());
  const std::string bytes = FileBytes(TestDataPath("bmpsuite/b/pal8badindex.bmp"));
  const uint32_t offset = Le32(bytes, 10);
  int checked = 0;
  for (int x = 0; x < 127; ++x) {  // the file's first row is the picture's bottom row
    if (static_cast<uint8_t>(bytes[offset + x]) >= 101) {
      EXPECT_EQ(r.bitmap->GetPixelRGB(x, 63), CreateRGB(0, 0, 0)) << x;
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

TEST(BmpSuite, QuestionableFilesLoadWithoutHarm) {
  const auto names = FilesIn(TestDataPath("bmpsuite/q"));
  ASSERT_GE(names.size(), 20u);
  int decoded = 0;
  for (const std::string& n : names) {
    BmpResult r = ReadBmpFile(TestDataPath("bmpsuite/q/" + n));
    if (!r.aborting) {
      ++decoded;
      EXPECT_EQ(r.bitmap->Width(), 127) << n;
      EXPECT_EQ(r.bitmap->Height(), 64) << n;
    }
  }
  // Only the embedded JPEG/PNG, 2-bit and alpha-bit-field files are outside what the codec reads.
  EXPECT_GE(decoded, static_cast<int>(names.size()) - 4);
}
