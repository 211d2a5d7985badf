/*
 * Helpers for test data paths, scratch folders and directory counts, built on POSIX calls. On
 * failure they answer an empty path or a count of 0 rather than stopping the test.
 */
#include "tests/common/test_util.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

std::string TestDataPath(const std::string& relative) { return std::string(ZX_TESTDATA_DIR) + "/" + relative; }

std::string MakeTempDir(const std::string& tag) {
  const char* t = std::getenv("TMPDIR");
  std::string pattern = std::string(t && *t ? t : "/tmp") + "/zx-" + tag + "-XXXXXX";
  // mkdtemp rewrites the X's in place, so it gets a writable, NUL-ended copy of the pattern.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const char* dir = ::mkdtemp(buf.data());
  return dir ? std::string(dir) : std::string();
}

int CountFilesWithPrefix(const std::string& dir, const std::string& prefix) {
  int n = 0;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      // rfind at position 0 tests for a prefix, and any kind of entry that matches is counted.
      if (std::string(e->d_name).rfind(prefix, 0) == 0) ++n;
    }
    ::closedir(d);
  }
  return n;
}
