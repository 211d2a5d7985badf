// zxtool's scanner commands, run as scripts run them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/twain/twain_test_env.h"

namespace {

const std::string kSaneConfig = SaneTestConfigDir();

// Runs the built zxtool through the shell with stdout and stderr sent to a file in the temp dir.
// When out is given, the file is read back into it.
int Zxtool(const std::string& args, std::string* out = nullptr) {
  const std::string capture = (TwainTempDir() / "zxtool.out").string();
  const int status = std::system((std::string(ZX_BIN_DIR "/zxtool ") + args + " > " + capture + " 2>&1").c_str());
  if (out != nullptr) {
    std::ifstream in(capture);
    std::stringstream s;
    s << in.rdbuf();
    *out = s.str();
  }
  // Gives the exit code, or -1 when the process did not end normally, for example when killed by a
  // signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(ZxtoolAcquire, ListsSourcesAndAcquiresByNamePrefix) {
  std::string out;
  ASSERT_EQ(Zxtool("sources", &out), 0);
  // Both frontend-tester entries come first and the Zentrix source last.
  EXPECT_EQ(out, "Noname frontend-tester (test:0)\nNoname frontend-tester (test:1)\nZentrix Test Source\n");

  TScriptGuard script("page 6 4 gray 8 dpi=200\n");
  const std::string bmp = (TwainTempDir() / "scan.bmp").string();
  const std::string pam = (TwainTempDir() / "scan.pam").string();
  // The upper-case ZENTRIX is still matched, as the test name says, by name prefix.
  ASSERT_EQ(Zxtool("acquire " + bmp + " --source ZENTRIX --set MemoryTransfer=0", &out), 0) << out;
  // dump writes a PAM, whose plain-text header and raw pixels this test can read.
  ASSERT_EQ(Zxtool("dump " + bmp + " " + pam, &out), 0) << out;
  std::ifstream in(pam, std::ios::binary);
  std::string header, line;
  while (std::getline(in, line) && line != "ENDHDR") header += line + "\n";
  EXPECT_NE(header.find("WIDTH 6\nHEIGHT 4"), std::string::npos);
  // Three bytes per pixel even though the page is grey.
  std::vector<char> pixels(6 * 4 * 3);
  in.read(pixels.data(), static_cast<std::streamsize>(pixels.size()));
  // Grey (x + 2y) at column 5, row 3.
  EXPECT_EQ(static_cast<uint8_t>(pixels[(3 * 6 + 5) * 3]), 11);
  ASSERT_EQ(Zxtool("info " + bmp, &out), 0);
  EXPECT_NE(out.find("\"DpiX\":200"), std::string::npos);
}

TEST(ZxtoolAcquire, BadSourcesAndFailuresGiveTheirExitStatus) {
  std::string out;
  // Exit status 2 covers an unknown source, a setting value the source refuses and an extra
  // argument. Status 1 is an acquisition that fails once started.
  EXPECT_EQ(Zxtool("acquire " + (TwainTempDir() / "x.png").string() + " --source nosuch", &out), 2);
  EXPECT_EQ(Zxtool("acquire " + (TwainTempDir() / "x.png").string() + " --source zentrix --set PixelType=cmyk", &out), 2);
  TScriptGuard script("closedsreq after 0\npage 6 4 gray 8\n");
  EXPECT_EQ(Zxtool("acquire " + (TwainTempDir() / "x.png").string() + " --source zentrix", &out), 1);
  EXPECT_EQ(Zxtool("sources extra", &out), 2);
}
