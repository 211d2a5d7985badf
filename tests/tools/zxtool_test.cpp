// zxtool as a script sees it: JSON on stdout, files written, exit status 0 / 1 / 2.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/common/test_util.h"

namespace {

struct ToolRun {
  int status;
  std::string out;
};

ToolRun Zxtool(const std::string& args) {
  const std::string cmd = std::string(ZXTOOL_PATH) + " " + args + " 2>/dev/null";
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
  ASSERT_EQ(pam.rfind("P7\nWIDTH 127\nHEIGHT 64\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n", 0), 0u) << pam.substr(0, 80);
  const size_t header = pam.find("ENDHDR\n") + 7;
  EXPECT_EQ(pam.size() - header, 127u * 64u * 3u);
  // The same pixels as dumping the original.
  ASSERT_EQ(Zxtool("dump " + TestDataPath("bmpsuite/g/rgb24.bmp") + " " + dir + "/b.pam").status, 0);
  EXPECT_EQ(pam, ReadAll(dir + "/b.pam"));
}

TEST(Zxtool, SetAndIndexOptionsReachTheParameters) {
  const std::string dir = MakeTempDir("zxtool");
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
  for (const auto& c : cases) EXPECT_EQ(Zxtool(c.args).status, c.status) << c.args;
}

TEST(Zxtool, DumpCarriesRealAlphaOnly) {
  const std::string dir = MakeTempDir("zxtool");
  ASSERT_EQ(Zxtool("dump " + TestDataPath("pngsuite/basn6a08.png") + " " + dir + "/a.pam").status, 0);
  const std::string pam = ReadAll(dir + "/a.pam");
  EXPECT_EQ(pam.rfind("P7\nWIDTH 32\nHEIGHT 32\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", 0), 0u) << pam.substr(0, 80);
  EXPECT_EQ(pam.size() - (pam.find("ENDHDR\n") + 7), 32u * 32u * 4u);
  ASSERT_EQ(Zxtool("dump " + TestDataPath("pngsuite/basn2c08.png") + " " + dir + "/b.pam").status, 0);
  EXPECT_NE(ReadAll(dir + "/b.pam").find("TUPLTYPE RGB\n"), std::string::npos);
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
  for (const auto& c : cases) {
    ASSERT_EQ(Zxtool("convert --set '" + c.set + "' " + src + " " + dir + "/" + c.out).status, 0) << c.set;
    const ToolRun r = Zxtool("info " + dir + "/" + c.out);
    EXPECT_NE(r.out.find(c.want), std::string::npos) << c.set << "\n" << r.out;
  }
  for (const std::string bad : {"PngBackground=#12345", "PngBackground=300,0,0", "PngBackground=red",
                                "PxmComments=[\"open", "ExifWhitePoint=0.3", "ExifWhitePoint=0.3,x"})
    EXPECT_EQ(Zxtool("info --set '" + bad + "' " + src).status, 2) << bad;
  EXPECT_EQ(Zxtool("info --set ExifWhitePoint=0.31,0.33 " + src).status, 0);
}

// info reads by content: a PNG named .jpg and a BMP named .png report their real format.
TEST(Zxtool, InfoReportsTheFormatByContent) {
  const std::string dir = MakeTempDir("zxtool");
  ASSERT_EQ(Zxtool("convert " + TestDataPath("bmpsuite/g/rgb24.bmp") + " " + dir + "/real.png").status, 0);
  ASSERT_EQ(std::system(("cp " + dir + "/real.png " + dir + "/fake.jpg && cp " + TestDataPath("bmpsuite/g/rgb24.bmp") +
                         " " + dir + "/fake.png").c_str()),
            0);
  ToolRun r = Zxtool("info " + dir + "/fake.jpg");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\"FileType\":8"), std::string::npos) << r.out;
  r = Zxtool("info " + dir + "/fake.png");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\"FileType\":5"), std::string::npos) << r.out;
  // Loading goes by content too once the extension's reader refuses the file.
  ASSERT_EQ(Zxtool("dump " + dir + "/fake.jpg " + dir + "/a.pam").status, 0);
  ASSERT_EQ(Zxtool("dump " + TestDataPath("bmpsuite/g/rgb24.bmp") + " " + dir + "/b.pam").status, 0);
  EXPECT_EQ(ReadAll(dir + "/a.pam"), ReadAll(dir + "/b.pam"));
}
