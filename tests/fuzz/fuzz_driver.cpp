// Runs a fuzz harness once over every file named on the command line (directories are
// walked one level deep), so seeds and past crash cases run as an ordinary test.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
int RunFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return 0;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  return 1;
}
}  // namespace

int main(int argc, char** argv) {
  int runs = 0;
  for (int i = 1; i < argc; ++i) {
    struct stat st {};
    if (::stat(argv[i], &st) != 0) continue;
    if (!S_ISDIR(st.st_mode)) {
      runs += RunFile(argv[i]);
      continue;
    }
    if (DIR* d = ::opendir(argv[i])) {
      while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        const std::string path = std::string(argv[i]) + "/" + e->d_name;
        struct stat fst {};
        if (::stat(path.c_str(), &fst) != 0 || !S_ISREG(fst.st_mode)) continue;  // sub-folders are not inputs
        runs += RunFile(path);
      }
      ::closedir(d);
    }
  }
  std::printf("%d inputs ran\n", runs);
  return runs > 0 ? 0 : 1;
}
