/*
 * Finds data-source libraries in a directory, loads each with dlopen, and enumerates the
 * identities each serves through its DS_Entry. Loaded libraries and assigned Ids live in
 * file-level maps guarded by g_lock. Repeated ListSources calls therefore reuse the same
 * TSourceLibrary pointers and give the same source the same Id. Ids are keyed by library path plus
 * product name and come from a counter.
 */
#include "twain/manager/source_library.h"

#include <dirent.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "twain/protocol/identity.h"

namespace {

std::mutex g_lock;
std::map<std::string, std::unique_ptr<TSourceLibrary>> g_libraries;  // by path, never unloaded
std::map<std::string, TW_UINT32> g_ids;                             // path + product name -> Id
// Manager-assigned source Ids start at this value and grow by one for each new path-and-name key.
TW_UINT32 g_nextId = 0x10000;

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool LooksLikeSource(const std::string& name) {
  // The manager's own library matches the libzxtwain pattern, so it is excluded by name to keep it
  // from being loaded as a source.
  return (name.rfind("libzxtwain", 0) == 0 && EndsWith(name, ".so") && name != "libzxtwaindsm.so") ||
         EndsWith(name, ".ds");
}

// The caller holds g_lock. Each path is tried once: a failed dlopen or a missing DS_Entry is
// stored with a null Entry, so later listings skip it without reopening it.
const TSourceLibrary* Load(const std::string& path) {
  auto it = g_libraries.find(path);
  if (it != g_libraries.end()) return it->second.get();
  auto lib = std::make_unique<TSourceLibrary>();
  lib->Path = path;
  if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    lib->Entry = reinterpret_cast<DSENTRYPROC>(dlsym(handle, "DS_Entry"));
    if (lib->Entry == nullptr) dlclose(handle);  // not a source: nothing of it can be running yet
  }
  return g_libraries.emplace(path, std::move(lib)).first->second.get();
}

TW_UINT32 StableId(const std::string& path, const TW_IDENTITY& identity) {
  // The newline separates path from name in the key. The 0 placeholder is replaced only on first
  // insertion, so a known key keeps its Id.
  auto [it, added] = g_ids.emplace(path + '\n' + TwainText(identity.ProductName), 0);
  if (added) it->second = g_nextId++;
  return it->second;
}

void AddIdentities(const TSourceLibrary* lib, std::vector<TSourceEntry>& out) {
  TW_IDENTITY identity{};
  // Origin is null here because identities are requested outside any application session.
  TW_UINT16 rc = lib->Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &identity);
  // A library that fails MSG_GETFIRST is asked once with MSG_GET; if that succeeds, its identity
  // is taken and the loop continues with MSG_GETNEXT.
  if (rc == TWRC_FAILURE) {
    identity = TW_IDENTITY{};
    if (lib->Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity) != TWRC_SUCCESS) return;
    rc = TWRC_SUCCESS;
  }
  // A library cannot hold the list hostage: a few hundred identities is more than any machine has.
  for (int guard = 0; rc == TWRC_SUCCESS && guard < 1024; ++guard) {
    // An identity with an empty product name is skipped but still advances the enumeration.
    if (!TwainText(identity.ProductName).empty()) {
      TSourceEntry entry;
      entry.Identity = identity;
      entry.Library = lib;
      out.push_back(entry);
    }
    identity = TW_IDENTITY{};
    rc = lib->Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &identity);
  }
}

}  // namespace

std::string SourcesDirectory() {
  // An empty variable counts as unset. dladdr on this function's own address gives the file of the
  // library containing it, e.g. "a/b/lib.so" yields "a/b", and a bare file name yields ".".
  if (const char* dir = std::getenv("ZENTRIX_TWAIN_SOURCES"); dir != nullptr && *dir != 0) return dir;
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&SourcesDirectory), &info) != 0 && info.dli_fname != nullptr) {
    std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
  }
  return ".";
}

std::vector<TSourceEntry> ListSources(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (LooksLikeSource(e->d_name)) names.emplace_back(e->d_name);
    closedir(d);
  }
  // Sorting makes the order independent of readdir; it decides both the listing order and the
  // order in which new Ids are assigned.
  std::sort(names.begin(), names.end());
  std::vector<TSourceEntry> out;
  std::lock_guard<std::mutex> guard(g_lock);
  for (const std::string& name : names) {
    const std::string path = dir + '/' + name;
    const TSourceLibrary* lib = Load(path);
    // Only libraries whose DS_Entry resolved contribute entries.
    if (lib->Entry == nullptr) continue;
    const size_t first = out.size();
    AddIdentities(lib, out);
    // Only the entries this library just added get their Id replaced; whatever Id the library
    // reported is overwritten.
    for (size_t i = first; i < out.size(); ++i) out[i].Identity.Id = StableId(path, out[i].Identity);
  }
  return out;
}
