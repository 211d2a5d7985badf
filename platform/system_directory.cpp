/*
 * Locates the folder used as the system directory and caches it process-wide under a mutex; the
 * first lookup computes a default from the running program's path, and an explicit setting
 * overrides it.
 */
#include "platform/system_directory.h"

#include <filesystem>
#include <mutex>
#include <system_error>

namespace {

std::mutex g_lock;
std::string g_dir;

// Resolves the executable through /proc/self/exe and looks in the lib folder beside its parent
// folder. If the link cannot be read, it falls back to the current directory.
std::string DefaultDirectory() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  // Installed, the program's own libraries sit in lib/zentrix; in the build tree, in lib/.
  const std::filesystem::path lib = exe.parent_path().parent_path() / "lib";
  if (std::filesystem::is_directory(lib / "zentrix", ec)) return (lib / "zentrix").string();
  return std::filesystem::is_directory(lib, ec) ? lib.string() : exe.parent_path().string();
}

}  // namespace

std::string SystemDirectory() {
  std::lock_guard<std::mutex> guard(g_lock);
  // An empty cache, whether never filled or reset by an empty setting, triggers a fresh
  // computation.
  if (g_dir.empty()) g_dir = DefaultDirectory();
  return g_dir;
}

void SetSystemDirectory(const std::string& dir) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_dir = dir;
}
