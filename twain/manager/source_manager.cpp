/*
 * Implements the manager behind DSM_Entry. Entry routes each triplet to the manager's own handlers
 * (DAT_PARENT, manager-level DAT_STATUS, DAT_IDENTITY) or to Forward, which passes it to an open
 * source. Sessions are keyed by the application's assigned Id and hold the source list,
 * enumeration cursor, open sources and last condition; lock_ guards all shared state. Library and
 * selection-callback calls run with lock_ released, and the affected entries are looked up again
 * afterwards. TripletAllowed and StateAfter model states 4 to 7 of each open source: Forward
 * checks the first before sending and applies the second to the answer.
 */
#include "twain/manager/source_manager.h"

#include "twain/protocol/identity.h"

namespace {

bool In(int state, int low, int high) { return state >= low && state <= high; }

}  // namespace

// Control triplets not listed here, and image triplets other than these four, pass in any state.
// For example, MSG_SET on DAT_CAPABILITY is allowed only in state 4, while MSG_GET passes in
// states 4 to 7.
bool TripletAllowed(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, int state) {
  if (dg == DG_CONTROL) {
    switch (dat) {
      case DAT_CAPABILITY:
        return (msg == MSG_SET || msg == MSG_RESET) ? state == 4 : In(state, 4, 7);
      case DAT_EVENT:
        return In(state, 5, 7);
      case DAT_PENDINGXFERS:
        if (msg == MSG_ENDXFER) return In(state, 6, 7);
        if (msg == MSG_RESET) return state == 6;
        return In(state, 4, 7);
      case DAT_SETUPMEMXFER:
        return In(state, 4, 6);
      case DAT_USERINTERFACE:
        if (msg == MSG_ENABLEDS) return state == 4;
        // Any other user-interface message is refused outright.
        if (msg == MSG_DISABLEDS) return state == 5;
        return false;
      default:
        return true;
    }
  }
  switch (dat) {
    case DAT_IMAGEINFO:
    case DAT_IMAGEMEMXFER:
      return In(state, 6, 7);
    case DAT_IMAGENATIVEXFER:
      return state == 6;
    case DAT_IMAGELAYOUT:
      return (msg == MSG_SET || msg == MSG_RESET) ? state == 4 : In(state, 4, 6);
    default:
      return true;
  }
}

// Only these successful answers move the state; every other answer leaves it unchanged. For
// example, MSG_ENDXFER answering Count 2 returns the source to 6 for the next image, while Count 0
// returns it to 5.
int StateAfter(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_UINT16 rc, TW_MEMREF data, int state) {
  if (dg == DG_CONTROL) {
    if (dat == DAT_USERINTERFACE && msg == MSG_ENABLEDS && (rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS)) return 5;
    if (dat == DAT_USERINTERFACE && msg == MSG_DISABLEDS && rc == TWRC_SUCCESS) return 4;
    // The move to 6 happens only from state 5, and only when the event handed back carries
    // MSG_XFERREADY.
    if (dat == DAT_EVENT && rc == TWRC_DSEVENT && state == 5 && data != nullptr &&
        static_cast<TW_EVENT*>(data)->TWMessage == MSG_XFERREADY)
      return 6;
    if (dat == DAT_PENDINGXFERS && msg == MSG_ENDXFER && rc == TWRC_SUCCESS && data != nullptr)
      return static_cast<TW_PENDINGXFERS*>(data)->Count != 0 ? 6 : 5;
    if (dat == DAT_PENDINGXFERS && msg == MSG_RESET && rc == TWRC_SUCCESS) return 5;
    return state;
  }
  // A finished or cancelled image transfer moves to 7, the state in which MSG_ENDXFER is allowed
  // next.
  if (dg == DG_IMAGE && dat == DAT_IMAGENATIVEXFER && (rc == TWRC_XFERDONE || rc == TWRC_CANCEL)) return 7;
  if (dg == DG_IMAGE && dat == DAT_IMAGEMEMXFER && (rc == TWRC_SUCCESS || rc == TWRC_XFERDONE || rc == TWRC_CANCEL))
    return 7;
  return state;
}

TSourceManager& TSourceManager::Instance() {
  // Created on first use and shared by every caller in the process.
  static TSourceManager manager;
  return manager;
}

// Records the condition for the next manager-level DAT_STATUS, either in the session or as the
// sessionless condition, and returns TWRC_FAILURE so callers can write return Fail(...).
TW_UINT16 TSourceManager::Fail(TSession* session, TW_UINT16 condition) {
  if (session != nullptr)
    session->Condition = condition;
  else
    sessionlessCondition_ = condition;
  return TWRC_FAILURE;
}

// Requires a non-null origin; an application is found only after MSG_OPENDSM has assigned its Id.
TSourceManager::TSessionPtr TSourceManager::Find(const TW_IDENTITY* origin) {
  auto it = sessions_.find(IdOf(*origin));
  return it == sessions_.end() ? nullptr : it->second;
}

TW_UINT16 TSourceManager::Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat,
                                TW_UINT16 msg, TW_MEMREF data) {
  // lock_ is not recursive. The branches that go to OpenSource, CloseSource, UserSelect or Forward
  // unlock first because those handlers take lock_ themselves; Parent and Identity run under this
  // lock.
  std::unique_lock<std::mutex> lock(lock_);
  if (origin == nullptr) return Fail(nullptr, TWCC_BADPROTOCOL);
  TSessionPtr session = Find(origin);
  if (dg != DG_CONTROL && dg != DG_IMAGE) return Fail(session.get(), TWCC_BADPROTOCOL);
  if (dg == DG_CONTROL && dat == DAT_PARENT) return Parent(origin, msg, data);
  // A status request with no destination asks for the manager's own condition, which is returned
  // and then reset to success; with a destination, the request is forwarded.
  if (dg == DG_CONTROL && dat == DAT_STATUS && dest == nullptr) {
    if (msg != MSG_GET || data == nullptr) return Fail(session.get(), TWCC_BADPROTOCOL);
    TW_UINT16& condition = session ? session->Condition : sessionlessCondition_;
    *static_cast<TW_STATUS*>(data) = TW_STATUS{condition, 0};
    condition = TWCC_SUCCESS;
    return TWRC_SUCCESS;
  }
  // Every later triplet needs a session opened with MSG_OPENDSM.
  if (!session) return Fail(nullptr, TWCC_SEQERROR);
  if (dg == DG_CONTROL && dat == DAT_IDENTITY) {
    if (data == nullptr) return Fail(session.get(), TWCC_BADVALUE);
    switch (msg) {
      case MSG_OPENDS: {
        lock.unlock();
        return OpenSource(*session, static_cast<TW_IDENTITY*>(data));
      }
      case MSG_CLOSEDS:
        lock.unlock();
        return CloseSource(*session, static_cast<TW_IDENTITY*>(data));
      case MSG_USERSELECT:
        lock.unlock();
        return UserSelect(*session, static_cast<TW_IDENTITY*>(data));
      default:
        return Identity(*session, msg, data);
    }
  }
  // Anything else must name an open source.
  if (dest == nullptr) return Fail(session.get(), TWCC_BADPROTOCOL);
  // The local shared_ptr keeps the session alive while unlocked, even if MSG_CLOSEDSM erases it
  // from sessions_ meanwhile.
  lock.unlock();
  return Forward(*session, dest, dg, dat, msg, data);
}

TW_UINT16 TSourceManager::Parent(TW_IDENTITY* origin, TW_UINT16 msg, TW_MEMREF data) {
  TSessionPtr session = Find(origin);
  if (msg == MSG_OPENDSM) {
    if (session) return Fail(session.get(), TWCC_SEQERROR);
    session = std::make_shared<TSession>();
    // The new Id is written back into the caller's identity, which must be passed on later calls;
    // Ids count up from 1 and are not reused.
    origin->Id = nextAppId_++;
    session->App = *origin;
    // When given, data is read as a pointer to the parent window handle, which is kept for the
    // selection dialog.
    session->Parent = data != nullptr ? *static_cast<void**>(data) : nullptr;
    sessions_[IdOf(*origin)] = session;
    return TWRC_SUCCESS;
  }
  if (msg == MSG_CLOSEDSM) {
    // Every source of the session must be closed first; with no session, the condition is recorded
    // as sessionless.
    if (!session || !session->Open.empty()) return Fail(session.get(), TWCC_SEQERROR);
    sessions_.erase(IdOf(*origin));
    return TWRC_SUCCESS;
  }
  return Fail(session.get(), TWCC_BADPROTOCOL);
}

const std::vector<TSourceEntry>& TSourceManager::Sources(TSession& session) {
  // The directory is scanned once per session, on first need, so later changes to it are not seen
  // by that session.
  if (!session.Listed) {
    session.Sources = ListSources(SourcesDirectory());
    session.Listed = true;
  }
  return session.Sources;
}

// Matches defaultName_, the product last opened or chosen; with no match, or no name yet, the
// first source is the default. Callers rule out an empty list first.
size_t TSourceManager::DefaultIndex(TSession& session) {
  const std::vector<TSourceEntry>& sources = Sources(session);
  for (size_t i = 0; i < sources.size(); ++i)
    if (TwainText(sources[i].Identity.ProductName) == defaultName_) return i;
  return 0;
}

TW_UINT16 TSourceManager::Identity(TSession& session, TW_UINT16 msg, TW_MEMREF data) {
  auto* identity = static_cast<TW_IDENTITY*>(data);
  const std::vector<TSourceEntry>& sources = Sources(session);
  switch (msg) {
    case MSG_GETFIRST:
      // GETFIRST rewinds the cursor and then serves an entry just as GETNEXT does; past the end,
      // TWRC_ENDOFLIST is returned without setting a condition.
      session.Cursor = 0;
      [[fallthrough]];
    case MSG_GETNEXT:
      if (session.Cursor >= sources.size()) return TWRC_ENDOFLIST;
      *identity = sources[session.Cursor++].Identity;
      return TWRC_SUCCESS;
    case MSG_GETDEFAULT:
      if (sources.empty()) return Fail(&session, TWCC_NODS);
      *identity = sources[DefaultIndex(session)].Identity;
      return TWRC_SUCCESS;
    default:
      return Fail(&session, TWCC_BADPROTOCOL);
  }
}

TW_UINT16 TSourceManager::OpenSource(TSession& session, TW_IDENTITY* wanted) {
  std::unique_lock<std::mutex> lock(lock_);
  const std::vector<TSourceEntry>& sources = Sources(session);
  if (sources.empty()) return Fail(&session, TWCC_NODS);
  const std::string name = TwainText(wanted->ProductName);
  const TSourceEntry* found = nullptr;
  // A zero Id with an empty name asks for the default; a nonzero Id matches by manager Id only;
  // otherwise the product name must match exactly.
  if (wanted->Id == 0 && name.empty()) {
    found = &sources[DefaultIndex(session)];
  } else {
    for (const TSourceEntry& s : sources)
      if ((wanted->Id != 0 && s.Identity.Id == wanted->Id) ||
          (wanted->Id == 0 && TwainText(s.Identity.ProductName) == name)) {
        found = &s;
        break;
      }
  }
  if (found == nullptr) return Fail(&session, TWCC_NODS);
  if (session.Open.count(IdOf(found->Identity)) != 0) return Fail(&session, TWCC_SEQERROR);
  // DS_Entry names no destination, so one library serves one open source per application.
  for (const auto& open : session.Open)
    if (open.second.Source.Library == found->Library) return Fail(&session, TWCC_MAXCONNECTIONS);
  // Copies are taken so the library call uses values that stay valid while lock_ is released.
  TSourceEntry source = *found;
  TW_IDENTITY app = session.App;
  lock.unlock();
  const TW_UINT16 rc = source.Library->Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source.Identity);
  lock.lock();
  if (rc != TWRC_SUCCESS) return Fail(&session, TWCC_OPERATIONERROR);
  // A newly opened source starts in state 4 and becomes the default for later requests.
  session.Open[IdOf(source.Identity)] = TOpenSource{source, 4};
  defaultName_ = TwainText(source.Identity.ProductName);
  *wanted = source.Identity;
  return TWRC_SUCCESS;
}

TW_UINT16 TSourceManager::CloseSource(TSession& session, TW_IDENTITY* which) {
  std::unique_lock<std::mutex> lock(lock_);
  auto it = session.Open.find(IdOf(*which));
  if (it == session.Open.end()) return Fail(&session, TWCC_NODS);
  // Only a source in state 4 may be closed.
  if (it->second.State != 4) return Fail(&session, TWCC_SEQERROR);
  TSourceEntry source = it->second.Source;
  TW_IDENTITY app = session.App;
  lock.unlock();
  const TW_UINT16 rc = source.Library->Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source.Identity);
  lock.lock();
  if (rc != TWRC_SUCCESS) return Fail(&session, TWCC_OPERATIONERROR);
  session.Open.erase(IdOf(*which));
  return TWRC_SUCCESS;
}

TW_UINT16 TSourceManager::UserSelect(TSession& session, TW_IDENTITY* identity) {
  std::unique_lock<std::mutex> lock(lock_);
  // The dialog callback gets this copy, which stays valid while it runs unlocked.
  const std::vector<TSourceEntry> sources = Sources(session);
  if (sources.empty()) return Fail(&session, TWCC_NODS);
  size_t index = DefaultIndex(session);
  const std::string asked = TwainText(identity->ProductName);
  for (size_t i = 0; i < sources.size(); ++i)
    if (!asked.empty() && TwainText(sources[i].Identity.ProductName) == asked) index = i;
  TSelectSourceFn select = select_;
  void* parent = session.Parent;
  lock.unlock();
  // With no callback installed, the selection counts as unavailable and fails with TWCC_BUMMER.
  const TSelectOutcome outcome = select ? select(sources, index, parent) : TSelectOutcome::Unavailable;
  lock.lock();
  if (outcome == TSelectOutcome::Cancelled) return TWRC_CANCEL;
  // index comes back from the callback and is bounds-checked before use.
  if (outcome == TSelectOutcome::Unavailable || index >= sources.size()) return Fail(&session, TWCC_BUMMER);
  *identity = sources[index].Identity;
  defaultName_ = TwainText(identity->ProductName);
  return TWRC_SUCCESS;
}

TW_UINT16 TSourceManager::Forward(TSession& session, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                                  TW_MEMREF data) {
  std::unique_lock<std::mutex> lock(lock_);
  // dest is looked up only among this application's open sources.
  auto it = session.Open.find(IdOf(*dest));
  if (it == session.Open.end()) return Fail(&session, TWCC_BADDEST);
  const int state = it->second.State;
  if (!TripletAllowed(dg, dat, msg, state)) return Fail(&session, TWCC_SEQERROR);
  const DSENTRYPROC entry = it->second.Source.Library->Entry;
  TW_IDENTITY app = session.App;
  lock.unlock();
  const TW_UINT16 rc = entry(&app, dg, dat, msg, data);
  lock.lock();
  // The open source is looked up again because it may have been closed while unlocked; if it is
  // gone, no state is recorded. The source's rc is returned unchanged, and a failure there does
  // not set the manager's condition.
  it = session.Open.find(IdOf(*dest));
  if (it != session.Open.end()) it->second.State = StateAfter(dg, dat, msg, rc, data, it->second.State);
  return rc;
}
