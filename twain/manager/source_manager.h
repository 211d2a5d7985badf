// The source manager: sessions of applications (states 1-3), the sources they open (states
// 4-7), and forwarding of every triplet addressed to an open source.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "twain/manager/source_library.h"
#include "twain/protocol/twain.h"

// Shows the sources and lets the user pick one. index holds the entry to preselect and
// receives the choice.
enum class TSelectOutcome { Chosen, Cancelled, Unavailable };
using TSelectSourceFn =
    std::function<TSelectOutcome(const std::vector<TSourceEntry>& sources, size_t& index, void* parentWindow)>;

class TSourceManager {
 public:
  static TSourceManager& Instance();

  void SetSelectSource(TSelectSourceFn fn) { select_ = std::move(fn); }
  TW_UINT16 Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                  TW_MEMREF data);

 private:
  struct TOpenSource {
    TSourceEntry Source;
    int State = 4;
  };
  struct TSession {
    TW_IDENTITY App{};
    void* Parent = nullptr;
    TW_UINT16 Condition = TWCC_SUCCESS;
    bool Listed = false;
    std::vector<TSourceEntry> Sources;
    size_t Cursor = 0;
    std::map<TW_UINT32, TOpenSource> Open;  // by source Id
  };
  using TSessionPtr = std::shared_ptr<TSession>;

  TW_UINT16 Fail(TSession* session, TW_UINT16 condition);
  TW_UINT16 Parent(TW_IDENTITY* origin, TW_UINT16 msg, TW_MEMREF data);
  TW_UINT16 Identity(TSession& session, TW_UINT16 msg, TW_MEMREF data);
  TW_UINT16 OpenSource(TSession& session, TW_IDENTITY* wanted);
  TW_UINT16 CloseSource(TSession& session, TW_IDENTITY* which);
  TW_UINT16 UserSelect(TSession& session, TW_IDENTITY* identity);
  TW_UINT16 Forward(TSession& session, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                    TW_MEMREF data);
  const std::vector<TSourceEntry>& Sources(TSession& session);
  size_t DefaultIndex(TSession& session);
  TSessionPtr Find(const TW_IDENTITY* origin);

  std::mutex lock_;
  std::map<TW_UINT32, TSessionPtr> sessions_;
  TW_UINT32 nextAppId_ = 1;
  TW_UINT16 sessionlessCondition_ = TWCC_SUCCESS;
  std::string defaultName_;  // the source last chosen by a user or opened
  TSelectSourceFn select_;
};

// Whether a triplet may be sent to a source in the given state (4 to 7), and the state it
// leaves the source in after answering rc.
bool TripletAllowed(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, int state);
int StateAfter(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_UINT16 rc, TW_MEMREF data, int state);
