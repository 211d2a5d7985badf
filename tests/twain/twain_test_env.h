// Per-test environment for the TWAIN tests: a script file for the test source, and the
// SANE configuration folder that enables SANE's test backend.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

// One folder per test process, removed when the process ends.
inline std::filesystem::path TwainTempDir() {
  struct TDir {
    std::filesystem::path Path;
    TDir() {
      char pattern[] = "/tmp/zxtwainXXXXXX";
      Path = mkdtemp(pattern);
    }
    ~TDir() {
      std::error_code ec;
      std::filesystem::remove_all(Path, ec);
    }
  };
  static const TDir dir;
  return dir.Path;
}

// Makes the test source run text as its script (until the guard goes).
class TScriptGuard {
 public:
  explicit TScriptGuard(const std::string& text) {
    static int counter = 0;
    path_ = TwainTempDir() / ("script" + std::to_string(++counter) + ".txt");
    std::ofstream(path_) << text;
    setenv("ZENTRIX_TWAIN_TEST_SCRIPT", path_.c_str(), 1);
  }
  ~TScriptGuard() {
    unsetenv("ZENTRIX_TWAIN_TEST_SCRIPT");
    std::filesystem::remove(path_);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// SANE_CONFIG_DIR with a dll.conf naming only the test backend; set before SANE starts.
inline std::string SaneTestConfigDir() {
  static const std::string dir = [] {
    const std::filesystem::path d = TwainTempDir() / "sane";
    std::filesystem::create_directories(d);
    std::ofstream(d / "dll.conf") << "test\n";
    // The colour pattern gives pixels worth comparing; the scan area may reach A4.
    std::ofstream(d / "test.conf") << "number_of_devices 2\nmode Gray\ndepth 8\nresolution 50.0\n"
                                      "test-picture \"Color pattern\"\ngeometry_min 0.0\ngeometry_max 300.0\n"
                                      "geometry_quant 1.0\ntl_x 0.0\ntl_y 0.0\nbr_x 40.0\nbr_y 30.0\n";
    setenv("SANE_CONFIG_DIR", d.c_str(), 1);
    return d.string();
  }();
  return dir;
}
