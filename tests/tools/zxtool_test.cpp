// zxtool as a script sees it: JSON on stdout, files written, exit status 0 / 1 / 2.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/codec_metafile/metafile_writer.h"
#include "tests/common/test_util.h"

namespace {

struct ToolRun {
  int status;
  std::string out;
};

// withErrors: stderr joins stdout in `out`.
ToolRun Zxtool(const std::string& args, bool withErrors = false) {
  // withErrors sends stderr into the pipe so the error reasons can be searched; otherwise stderr
  // is discarded.
  const std::string cmd = std::string(ZXTOOL_PATH) + " " + args + (withErrors ? " 2>&1" : " 2>/dev/null");
  // status stays -1 when popen fails or the process does not exit normally.
  ToolRun r{-1, {}};
  FILE* p = ::popen(cmd.c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int raw = ::pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // Gives an empty string when the file cannot be opened. The failure test relies on this to see
  // an absent file.
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(Zxtool, InfoPrintsTheParametersAsJson) {
  const ToolRun r = Zxtool("info " + TestDataPath("bmpsuite/g/rgb24.bmp"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\"FileType\":5"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"Width\":127"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"Height\":64"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"BmpHeaderKind\":1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"FormatDescription\":\"Windows Bitmap (BMP) ver.3\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"Aborting\":false"), std::string::npos) << r.out;
}

TEST(Zxtool, ConvertAndDumpWriteFilesTheLibraryReadsBack) {
  const std::string dir = MakeTempDir("zxtool");
  ASSERT_EQ(Zxtool("convert " + TestDataPath("bmpsuite/g/rgb24.bmp") + " " + dir + "/a.png").status, 0);
  ASSERT_EQ(Zxtool("dump " + dir + "/a.png " + dir + "/a.pam").status, 0);
  const std::string pam = ReadAll(dir + "/a.pam");
  // rfind starting at position 0 can only match at index 0, so this checks that the file begins
  // with the whole header.
  ASSERT_EQ(pam.rfind("P7\nWIDTH 127\nHEIGHT 64\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n", 0), 0u) << pam.substr(0, 80);
  // Adding 7 skips "ENDHDR\n". The rest must be width x height x 3 RGB bytes.
  const size_t header = pam.find("ENDHDR\n") + 7;
  EXPECT_EQ(pam.size() - header, 127u * 64u * 3u);
  // The same pixels as dumping the original.
  ASSERT_EQ(Zxtool("dump " + TestDataPath("bmpsuite/g/rgb24.bmp") + " " + dir + "/b.pam").status, 0);
  // The two files are compared whole, header included, so the PNG round trip must have kept every
  // pixel.
  EXPECT_EQ(pam, ReadAll(dir + "/b.pam"));
}

TEST(Zxtool, SetAndIndexOptionsReachTheParameters) {
  const std::string dir = MakeTempDir("zxtool");
  // --set writes a field into the parameters used for saving, and info on the new file reads it
  // back.
  ASSERT_EQ(Zxtool("convert --set BmpHeaderKind=2 " + TestDataPath("bmpsuite/g/rgb24.bmp") + " " + dir + "/os2.bmp").status, 0);
  const ToolRun r = Zxtool("info " + dir + "/os2.bmp");
  EXPECT_NE(r.out.find("\"BmpHeaderKind\":2"), std::string::npos) << r.out;
  EXPECT_EQ(Zxtool("info --index 0 " + dir + "/os2.bmp").status, 0);
}

TEST(Zxtool, ExitStatusesForFailures) {
  const std::string dir = MakeTempDir("zxtool");
  std::ofstream(dir + "/junk.bmp") << "BM this is not a bitmap at all, only words";
  const struct {
    std::string args;
    int status;
  } cases[] = {
      {"", 2},
      {"frobnicate x", 2},
      {"info", 2},
      {"info /nonexistent/zx.bmp", 2},
      {"info --index -3 " + TestDataPath("bmpsuite/g/rgb24.bmp"), 2},
      {"info --set NoSuchField=1 " + TestDataPath("bmpsuite/g/rgb24.bmp"), 2},
      {"info --set JpegQuality=high " + TestDataPath("bmpsuite/g/rgb24.bmp"), 2},
      {"info " + dir + "/junk.bmp", 1},
      {"convert " + dir + "/junk.bmp " + dir + "/out.png", 1},
      {"convert " + TestDataPath("bmpsuite/g/rgb24.bmp") + " " + dir + "/out.unknownext", 1},
  };
  // Status 2 covers usage errors: no command, an unknown command, a missing file argument, an
  // unopenable path, a negative index, an unknown field and a value that does not parse. Status 1
  // covers files that open but fail to load or save.
  for (const auto& c : cases) EXPECT_EQ(Zxtool(c.args).status, c.status) << c.args;
}

TEST(Zxtool, DumpCarriesRealAlphaOnly) {
  const std::string dir = MakeTempDir("zxtool");
  // A PNG with an alpha channel dumps as RGB_ALPHA with 4 bytes per pixel. The one checked next,
  // without alpha, dumps as plain RGB.
  ASSERT_EQ(Zxtool("dump " + TestDataPath("pngsuite/basn6a08.png") + " " + dir + "/a.pam").status, 0);
  const std::string pam = ReadAll(dir + "/a.pam");
  EXPECT_EQ(pam.rfind("P7\nWIDTH 32\nHEIGHT 32\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", 0), 0u) << pam.substr(0, 80);
  EXPECT_EQ(pam.size() - (pam.find("ENDHDR\n") + 7), 32u * 32u * 4u);
  ASSERT_EQ(Zxtool("dump " + TestDataPath("pngsuite/basn2c08.png") + " " + dir + "/b.pam").status, 0);
  EXPECT_NE(ReadAll(dir + "/b.pam").find("TUPLTYPE RGB\n"), std::string::npos);
}

TEST(Zxtool, FailuresExitOneAndWriteNoOutputFile) {
  const std::string dir = MakeTempDir("zxtool");
  // 1 x 1 GIF: a black and white table, the codes clear, 0, end.
  const std::string head("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF", 19);
  const std::string gif = head + std::string("\x2C\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\x00;", 17);
  // A 3 x 1 frame holding the same single index: its data ends early.
  const std::string cut = head + std::string("\x2C\0\0\0\0\x03\0\x01\0\0\x02\x02\x44\x01\x00;", 17);
  // 60 x 60 from the same two bytes of data: 10 KB at 24 bits.
  std::string big = "GIF89a";
  big += std::string("\x3C\x00\x3C\x00\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF", 13);
  big += std::string("\x2C\0\0\0\0\x3C\0\x3C\0\0\x02\x02\x44\x01\x00;", 17);
  std::ofstream(dir + "/one.gif", std::ios::binary) << gif;
  std::ofstream(dir + "/cut.gif", std::ios::binary) << cut;
  std::ofstream(dir + "/big.gif", std::ios::binary) << big;
  std::ofstream(dir + "/empty.ico", std::ios::binary) << std::string("\0\0\x01\0\0\0", 6) + std::string(40, '\0');
  // The well-formed one-frame GIF must dump. This shows that the later failures come from the
  // index or the data, not from the shared header.
  ASSERT_EQ(Zxtool("dump " + dir + "/one.gif " + dir + "/one.pam").status, 0);
  const struct {
    std::string args, out, reason;
  } cases[] = {
      {"dump --index 1 " + dir + "/one.gif", "/a.pam", "GIF image index outside the images of the file"},
      {"convert --index 7 " + dir + "/one.gif", "/a.png", "GIF image index outside the images of the file"},
      {"dump " + dir + "/cut.gif", "/b.pam", "GIF image data ends before the frame is complete"},
      {"convert " + dir + "/cut.gif", "/b.bmp", "GIF image data ends before the frame is complete"},
      {"dump " + dir + "/empty.ico", "/c.pam", "icon file without images"},
      {"dump --index 3 " + TestDataPath("bmpsuite/g/rgb24.bmp"), "/d.pam", ""},
      {"dump --max-memory 4K " + dir + "/big.gif", "/e.pam", "image larger than the memory limit (IEMaxImageBytes)"},
  };
  for (const auto& c : cases) {
    // Each case runs twice: once with no output file, and once with a file holding "keep".
    // Together they show that a failure neither creates nor overwrites the target.
    for (const bool existing : {false, true}) {
      const std::string out = dir + c.out;
      // Clears whatever the previous case or round left, so the existence check reflects only this
      // run.
      std::remove(out.c_str());
      if (existing) std::ofstream(out) << "keep";
      const ToolRun r = Zxtool(c.args + " " + out, true);
      // An empty reason marks a case expected to succeed; its output is not checked.
      if (c.reason.empty()) {
        EXPECT_EQ(r.status, 0) << c.args;  // --index on a one-image format is only a page index
        continue;
      }
      EXPECT_EQ(r.status, 1) << c.args << "\n" << r.out;
      EXPECT_NE(r.out.find(c.reason), std::string::npos) << c.args << "\n" << r.out;
      // ReadAll gives "" both for a missing file and for an empty one, so the probe below checks
      // separately whether the file exists.
      EXPECT_EQ(ReadAll(out), existing ? "keep" : "") << c.args;
      std::ifstream probe(out);
      EXPECT_EQ(static_cast<bool>(probe), existing) << c.args;
    }
  }
  // Under a limit it fits, the same file gets past the limit; its short data stops it then.
  const ToolRun fits = Zxtool("dump --max-memory 1M " + dir + "/big.gif " + dir + "/e.pam", true);
  EXPECT_NE(fits.out.find("GIF image data ends before the frame is complete"), std::string::npos) << fits.out;
  // Zero, a negative number, an unknown suffix, a suffix with no number and an empty value must
  // all be usage errors. The single quotes keep the empty value as its own argument.
  for (const char* bad : {"0", "-5", "12Q", "K", ""})
    EXPECT_EQ(Zxtool(std::string("dump --max-memory '") + bad + "' " + dir + "/big.gif " + dir + "/f.pam").status, 2) << bad;
}

namespace {

// The PAM's pixel at (x, y) as 0xRRGGBB (an RGB PAM).
uint32_t PamPixel(const std::string& pam, int width, int x, int y) {
  const size_t at = pam.find("ENDHDR\n") + 7 + (static_cast<size_t>(y) * width + x) * 3;
  // A pixel past the end of the data gives 0xFFFFFFFF, which matches neither the red test nor the
  // white test below.
  if (at + 3 > pam.size()) return 0xFFFFFFFFu;
  const auto* p = reinterpret_cast<const uint8_t*>(pam.data() + at);
  // The file bytes R, G, B go into the high, middle and low bytes of the result.
  return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}

}  // namespace

// No display and no platform named: the tool makes its own offscreen application object, so
// a metafile with text renders (it used to end with SIGABRT) over white by default.
TEST(Zxtool, MetafileWithTextRendersHeadlessOverWhite) {
  const std::string dir = MakeTempDir("zxtool");
  TWmfWriter w;
  w.Placeable(0, 0, 200, 100, 96);
  // In the red-low colour numbers the tool uses, 0x0000FF is red, which is why the loop below
  // counts red pixels.
  w.CreateFont(-40, "DejaVu Sans").Select(0).SetTextColor(0x0000FF).SetBkMode(1).TextOut(10, 20, "Zentrix");
  const TBytes bytes = w.Bytes();
  std::ofstream(dir + "/text.wmf", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // env -u removes the display variables, so the tool runs with no display to connect to.
  const std::string env = "env -u DISPLAY -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY ";
  const std::string cmd = env + ZXTOOL_PATH + " dump " + dir + "/text.wmf " + dir + "/text.pam";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const std::string pam = ReadAll(dir + "/text.pam");
  // Only the start of the header is checked: the 199 x 99 size of the dump.
  ASSERT_EQ(pam.rfind("P7\nWIDTH 199\nHEIGHT 99\n", 0), 0u) << pam.substr(0, 40);
  int red = 0, white = 0;
  for (int y = 0; y < 99; ++y)
    for (int x = 0; x < 199; ++x) {
      const uint32_t c = PamPixel(pam, 199, x, y);
      // A pixel counts as red when red is above 0xC0 and green is below 0x40; blue is not checked.
      red += (c >> 16) > 0xC0 && ((c >> 8) & 0xFF) < 0x40;
      white += c == 0xFFFFFF;
    }
  EXPECT_GT(red, 100) << "no text drawn";
  // More than half of the 199 x 99 pixels must be pure white.
  EXPECT_GT(white, 199 * 99 / 2) << "background not white";

  // --set Background= overrides the white, as a colour or as a number.
  for (const std::string& bg : {std::string("#00FF00"), std::string("0x00FF00")}) {
    ASSERT_EQ(Zxtool("dump --set Background=" + bg + " " + dir + "/text.wmf " + dir + "/bg.pam").status, 0) << bg;
    // The bottom-right pixel (198, 98) is checked, away from the text, and must be pure green in
    // both notations.
    EXPECT_EQ(PamPixel(ReadAll(dir + "/bg.pam"), 199, 198, 98), 0x00FF00u) << bg;
  }
  // A colour word is not accepted and is a usage error.
  EXPECT_EQ(Zxtool("dump --set Background=greenish " + dir + "/text.wmf " + dir + "/bg.pam").status, 2);
}

// Colours and lists set from the command line reach the file written, as info reads it back.
TEST(Zxtool, SetTakesColoursAndLists) {
  const std::string dir = MakeTempDir("zxtool");
  const std::string src = TestDataPath("bmpsuite/g/rgb24.bmp");
  const struct {
    std::string set;
    std::string out;
    std::string want;
  } cases[] = {
      {"PngBackground=#102030", "a.png", "\"PngBackground\":[16,32,48]"},
      {"PngBackground=0x302010", "b.png", "\"PngBackground\":[16,32,48]"},  // a colour number: red low
      {"PngBackground=[7,8,9]", "c.png", "\"PngBackground\":[7,8,9]"},
      {"PxmComments=one comment, with a comma", "d.ppm", "\"PxmComments\":[\"one comment, with a comma\"]"},
      {"PxmComments=[\"first\",\"second, too\"]", "e.ppm", "\"PxmComments\":[\"first\",\"second, too\"]"},
  };
  // convert writes each value and info reads it back, so this checks both the parsing of --set and
  // what the writer stores.
  for (const auto& c : cases) {
    ASSERT_EQ(Zxtool("convert --set '" + c.set + "' " + src + " " + dir + "/" + c.out).status, 0) << c.set;
    const ToolRun r = Zxtool("info " + dir + "/" + c.out);
    EXPECT_NE(r.out.find(c.want), std::string::npos) << c.set << "\n" << r.out;
  }
  // Five hex digits, a component over 255, a colour name, an unclosed list, a white point with one
  // number, and one with a non-numeric part must all give status 2. Two numbers are accepted.
  for (const std::string bad : {"PngBackground=#12345", "PngBackground=300,0,0", "PngBackground=red",
                                "PxmComments=[\"open", "ExifWhitePoint=0.3", "ExifWhitePoint=0.3,x"})
    EXPECT_EQ(Zxtool("info --set '" + bad + "' " + src).status, 2) << bad;
  EXPECT_EQ(Zxtool("info --set ExifWhitePoint=0.31,0.33 " + src).status, 0);
}

// info reads by content: a PNG named .jpg and a BMP named .png report their real format.
TEST(Zxtool, InfoReportsTheFormatByContent) {
  const std::string dir = MakeTempDir("zxtool");
  ASSERT_EQ(Zxtool("convert " + TestDataPath("bmpsuite/g/rgb24.bmp") + " " + dir + "/real.png").status, 0);
  // The shell copies keep the bytes identical, so only the extension differs from the real format.
  ASSERT_EQ(std::system(("cp " + dir + "/real.png " + dir + "/fake.jpg && cp " + TestDataPath("bmpsuite/g/rgb24.bmp") +
                         " " + dir + "/fake.png").c_str()),
            0);
  ToolRun r = Zxtool("info " + dir + "/fake.jpg");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\"FileType\":8"), std::string::npos) << r.out;
  r = Zxtool("info " + dir + "/fake.png");
  EXPECT_EQ(r.status, 0);
  // This is the same FileType that InfoPrintsTheParametersAsJson expects for the original BMP.
  EXPECT_NE(r.out.find("\"FileType\":5"), std::string::npos) << r.out;
  // Loading goes by content too once the extension's reader refuses the file.
  ASSERT_EQ(Zxtool("dump " + dir + "/fake.jpg " + dir + "/a.pam").status, 0);
  ASSERT_EQ(Zxtool("dump " + TestDataPath("bmpsuite/g/rgb24.bmp") + " " + dir + "/b.pam").status, 0);
  // The PNG was converted from this BMP, so dumping the misnamed file must give the same PAM as
  // dumping the BMP.
  EXPECT_EQ(ReadAll(dir + "/a.pam"), ReadAll(dir + "/b.pam"));
}
