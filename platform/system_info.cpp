/*
 * Answers memory sizes from the kernel, picks the temporary directory, creates directory trees and
 * records the screen's DPI in process-wide variables.
 */
#include "platform/system_info.h"

#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QScreen>
#include <cerrno>
#include <cstdlib>
#include <fstream>

int DefaultDpiX = 96;
int DefaultDpiY = 96;

namespace {
std::string g_temp_path;
}

// /proc/meminfo gives kB, hence the multiplication by 1024; sysinfo counts in units of mem_unit
// bytes.
uint64_t AvailablePhysicalMemory() {
  // MemAvailable is what the kernel can hand out without swapping; sysinfo is the fallback.
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  uint64_t value = 0;
  std::string unit;
  while (meminfo >> key >> value >> unit) {
    if (key == "MemAvailable:") return value * 1024;
  }
  struct sysinfo si {};
  if (::sysinfo(&si) != 0) return 0;
  return static_cast<uint64_t>(si.freeram) * si.mem_unit;
}

// Multiplies the page count by the page size; a failed sysconf reports 0.
uint64_t TotalPhysicalMemory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page);
}

void SetLibraryTempPath(const std::string& path) { g_temp_path = path; }
const std::string& LibraryTempPath() { return g_temp_path; }

std::string LibraryTempDirectory() {
  if (!g_temp_path.empty()) return g_temp_path;
  const char* t = std::getenv("TMPDIR");
  if (t != nullptr && *t != '\0') return t;
  return "/tmp";
}

// Creates parents first by recursion on the part before the last slash; slash > 0 stops at a
// leading "/". EEXIST counts as success when the directory appears meanwhile. A path that exists
// but is not a directory fails.
bool EnsureDirectory(const std::string& dir) {
  if (dir.empty()) return false;
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const size_t slash = dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !EnsureDirectory(dir.substr(0, slash))) return false;
  return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// Resets to 96 first, so a missing application or screen leaves 96; logical DPI is rounded to the
// nearest integer, and nonpositive values are ignored.
void InitDefaultDpi() {
  DefaultDpiX = DefaultDpiY = 96;
  if (qGuiApp == nullptr) return;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const int x = static_cast<int>(screen->logicalDotsPerInchX() + 0.5);
  const int y = static_cast<int>(screen->logicalDotsPerInchY() + 0.5);
  if (x > 0) DefaultDpiX = x;
  if (y > 0) DefaultDpiY = y;
}
