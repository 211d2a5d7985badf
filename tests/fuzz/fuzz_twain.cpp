// Fuzz target: what crosses the TWAIN boundary from a foreign module — capability containers
// of every kind (a source's answer or an application's request) and the test source's script.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "twain/protocol/capability.h"
#include "twain/protocol/twain_memory.h"
#include "twain/test_source/test_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (TW_UINT16 kind : {TWON_ARRAY, TWON_ENUMERATION, TWON_ONEVALUE, TWON_RANGE, TW_UINT16{0}}) {
    TW_HANDLE h = TwainAlloc(size);
    if (h == nullptr) return 0;
    if (size != 0) std::memcpy(TwainLock(h), data, size);
    TwainUnlock(h);
    TCapValue value;
    if (ReadContainer(h, kind, value) && value.Values.size() < 4096) {
      // What was read must survive a round trip through a container of the same kind.
      TW_HANDLE again = BuildContainer(value, kind);
      TCapValue back;
      if (again != nullptr && (!ReadContainer(again, kind, back) || back.Values.size() != value.Values.size()))
        __builtin_trap();
      TwainFree(again);
    }
    TwainFree(h);
  }
  TTestScript script;
  std::string error;
  ParseTestScript(std::string(reinterpret_cast<const char*>(data), size), script, error);
  return 0;
}
