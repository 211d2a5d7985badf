// Data-source libraries in the sources directory: found, loaded and asked for their identities.
#pragma once
#include <string>
#include <vector>

#include "twain/protocol/twain.h"

struct TSourceLibrary {
  std::string Path;
  DSENTRYPROC Entry = nullptr;
};

// One identity a library serves; Identity.Id is the manager's, stable for the process.
struct TSourceEntry {
  TW_IDENTITY Identity{};
  const TSourceLibrary* Library = nullptr;
};

// The directory the manager loads sources from: ZENTRIX_TWAIN_SOURCES when set, else the
// folder the manager library itself was loaded from.
std::string SourcesDirectory();

// Every source in dir, in file-name order then in each library's own order. A source is a
// shared library named "libzxtwain*.so" or "*.ds" that exports DS_Entry; anything else,
// including a missing directory, contributes nothing. Libraries stay loaded for the life of
// the process: a source may have started threads or toolkit objects that must not vanish.
std::vector<TSourceEntry> ListSources(const std::string& dir);
