/*
 * Implements a source library's entry point on top of a factory: identity listing, opening and
 * closing are handled here, and every other triplet goes to the open TDataSource of the calling
 * application. State keeps one TLibraryState per factory, whose Lock guards the listing, the open
 * map and the last condition.
 */
#include "twain/source/source_entry.h"

#include <map>
#include <mutex>
#include <utility>

#include "twain/protocol/identity.h"

namespace {

struct TLibraryState {
  std::mutex Lock;
  std::vector<TW_IDENTITY> Listed;
  size_t Cursor = 0;
  // (application Id, source Id) -> the open source
  std::map<std::pair<TW_UINT32, TW_UINT32>, std::unique_ptr<TDataSource>> Open;
  TW_UINT16 Condition = TWCC_SUCCESS;
};

TLibraryState& State(TSourceFactory& factory) {
  static std::mutex lock;
  static std::map<TSourceFactory*, TLibraryState> states;
  std::lock_guard<std::mutex> guard(lock);
  // std::map never moves its nodes, so the returned reference stays valid after the global lock is
  // released.
  return states[&factory];
}

TW_UINT16 List(TSourceFactory& factory, TLibraryState& state, TW_UINT16 msg, TW_IDENTITY* identity) {
  std::lock_guard<std::mutex> guard(state.Lock);
  // MSG_GETFIRST refreshes the list, resets the cursor and falls through to return the first entry
  // as MSG_GETNEXT would; MSG_GETNEXT alone continues the last list and answers TWRC_ENDOFLIST
  // once it runs out.
  if (msg == MSG_GETFIRST) {
    state.Listed = factory.Identities();
    state.Cursor = 0;
  }
  // MSG_GET answers the first identity without touching the cursor.
  if (msg == MSG_GET) {
    state.Listed = factory.Identities();
    if (state.Listed.empty()) return TWRC_FAILURE;
    *identity = state.Listed.front();
    return TWRC_SUCCESS;
  }
  if (state.Cursor >= state.Listed.size()) return TWRC_ENDOFLIST;
  *identity = state.Listed[state.Cursor++];
  return TWRC_SUCCESS;
}

}  // namespace

TW_IDENTITY MakeSourceIdentity(const char* manufacturer, const char* family, const std::string& product) {
  TW_IDENTITY id{};
  id.Version.MajorNum = 1;
  id.Version.MinorNum = 0;
  id.Version.Language = TWLG_USA;
  id.Version.Country = TWCY_USA;
  SetTwainText(id.Version.Info, "1.0");
  id.ProtocolMajor = 1;
  id.ProtocolMinor = 9;
  id.SupportedGroups = DG_CONTROL | DG_IMAGE;
  SetTwainText(id.Manufacturer, manufacturer);
  SetTwainText(id.ProductFamily, family);
  SetTwainText(id.ProductName, product);
  return id;
}

TW_UINT16 DispatchSourceEntry(TSourceFactory& factory, TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat,
                              TW_UINT16 msg, TW_MEMREF data) {
  TLibraryState& state = State(factory);
  if (dg == DG_CONTROL && dat == DAT_IDENTITY && data != nullptr) {
    auto* identity = static_cast<TW_IDENTITY*>(data);
    // Listing comes without an application identity; opening and closing need one.
    if (origin == nullptr && (msg == MSG_GETFIRST || msg == MSG_GETNEXT || msg == MSG_GET))
      return List(factory, state, msg, identity);
    if (origin != nullptr && msg == MSG_OPENDS) {
      TW_UINT16 condition = TWCC_SUCCESS;
      // The factory runs outside the library lock; its failure condition is kept in the library
      // state.
      std::unique_ptr<TDataSource> source = factory.Open(*identity, condition);
      std::lock_guard<std::mutex> guard(state.Lock);
      if (!source) {
        state.Condition = condition;
        return TWRC_FAILURE;
      }
      // A second open for the same application and identity replaces the earlier source object.
      state.Open[{IdOf(*origin), IdOf(*identity)}] = std::move(source);
      return TWRC_SUCCESS;
    }
    if (origin != nullptr && msg == MSG_CLOSEDS) {
      std::unique_ptr<TDataSource> closing;
      {
        std::lock_guard<std::mutex> guard(state.Lock);
        auto it = state.Open.find({IdOf(*origin), IdOf(*identity)});
        if (it == state.Open.end()) return TWRC_FAILURE;
        closing = std::move(it->second);
        state.Open.erase(it);
      }
      return TWRC_SUCCESS;  // closing is destroyed outside the lock: it may join a worker
    }
  }
  if (origin == nullptr) return TWRC_FAILURE;
  TDataSource* source = nullptr;
  {
    std::lock_guard<std::mutex> guard(state.Lock);
    // The manager addresses a library's sources by the application; it opens one source
    // of a library per application at a time through this entry, so the first match is it.
    for (auto& [key, open] : state.Open)
      if (key.first == IdOf(*origin)) {
        source = open.get();
        break;
      }
  }
  if (source == nullptr) return TWRC_FAILURE;
  return source->Entry(dg, dat, msg, data);
}
