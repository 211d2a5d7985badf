// zxtool on multi-frame files: the "Frames" list of info and a video frame by --index.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "tests/common/test_util.h"
#include "tests/view_thumbs/avi_writer.h"

namespace {

// Runs the tool through the shell with stderr discarded and appends all of stdout to out, which is
// not cleared first. It returns the exit status, or -1 if the pipe cannot open or the process did
// not exit normally, for example when a signal ends it.
int RunZxtool(const std::string& args, std::string& out) {
  FILE* p = ::popen((std::string(ZXTOOL_PATH) + " " + args + " 2>/dev/null").c_str(), "r");
  if (p == nullptr) return -1;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int raw = ::pclose(p);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace

TEST(ZxtoolFrames, InfoListsEveryFrameOfAVideo) {
  const std::string dir = MakeTempDir("zxtool_frames");
  // Three frames of 24 x 16. The 25 fits the expected DelayTime of 40 ms per frame (1000 / 25).
  ASSERT_TRUE(WriteTestAvi(dir + "/v.avi", TTestVideo::RawBgr24, 24, 16, 3, 25));
  std::string out;
  ASSERT_EQ(RunZxtool("info " + dir + "/v.avi", out), 0) << out;
  EXPECT_NE(out.find("\"Frames\":[{\"Index\":0,\"DelayTime\":40,\"Width\":24,\"Height\":16},"
                     "{\"Index\":1,\"DelayTime\":40,\"Width\":24,\"Height\":16},"
                     "{\"Index\":2,\"DelayTime\":40,\"Width\":24,\"Height\":16}]"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\"Width\":24"), std::string::npos) << out;
  EXPECT_NE(out.find("\"Aborting\":false"), std::string::npos) << out;
}

TEST(ZxtoolFrames, DumpIndexGivesThatFrame) {
  const std::string dir = MakeTempDir("zxtool_dump");
  ASSERT_TRUE(WriteTestAvi(dir + "/v.avi", TTestVideo::RawBgr24, 8, 4, 5, 25));
  std::string out;
  ASSERT_EQ(RunZxtool("dump --index 3 " + dir + "/v.avi " + dir + "/f.pam", out), 0);
  std::ifstream f(dir + "/f.pam", std::ios::binary);
  const std::string pam((std::istreambuf_iterator<char>(f)), {});
  const size_t header = pam.find("ENDHDR\n");
  ASSERT_NE(header, std::string::npos);
  // 7 is the length of "ENDHDR\n". What follows must be exactly 8 x 4 pixels of 3 bytes.
  ASSERT_EQ(pam.size() - header - 7, 8u * 4u * 3u);
  const TIERGB c = TestFrameColor(3);
  // The first pixel must have frame 3's colour, which shows --index picked that frame and not
  // frame 0.
  EXPECT_EQ(static_cast<uint8_t>(pam[header + 7]), c.r);
  EXPECT_EQ(static_cast<uint8_t>(pam[header + 8]), c.g);
  EXPECT_EQ(static_cast<uint8_t>(pam[header + 9]), c.b);
  // No such frame, and a file that is no video.
  out.clear();
  // Frame 9 of a five-frame file gives status 1, a failed load, not the usage status 2.
  EXPECT_EQ(RunZxtool("dump --index 9 " + dir + "/v.avi " + dir + "/g.pam", out), 1);
  std::ofstream(dir + "/bad.avi") << "not a video";
  out.clear();
  EXPECT_EQ(RunZxtool("info " + dir + "/bad.avi", out), 1);
  // Even when it fails, info still prints JSON, with an empty Frames list.
  EXPECT_NE(out.find("\"Frames\":[]"), std::string::npos) << out;
}
