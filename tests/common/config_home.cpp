// Programs that make main windows keep their settings in a fresh folder, never in the
// user's: XDG_CONFIG_HOME is set before main, so before anything reads it. Listed among a
// test program's sources (a static library would drop it).
#include <cstdlib>
#include <string>

namespace {

const bool kConfigHomeSet = [] {
  char tmpl[] = "/tmp/zx_config_home_XXXXXX";
  const char* dir = ::mkdtemp(tmpl);
  if (dir != nullptr) ::setenv("XDG_CONFIG_HOME", dir, 1);
  return dir != nullptr;
}();

}  // namespace
