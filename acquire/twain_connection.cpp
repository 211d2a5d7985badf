/*
 * Drives the TWAIN source manager through numbered states: 1 for nothing loaded, 2 for library
 * loaded, 3 for manager open, 4 for source open and 5 for source enabled. Each free function
 * builds a short-lived TwainConnection, steps it up and back down, and lets the destructor
 * reactivate the toolkit window that was active at construction. The loaded library, its entry
 * point and the proxy window are cached in TwainSharedState, so later connections reuse them. Only
 * ReleaseTwain closes the library and destroys the window. Every triplet goes through Call, which
 * records the last return code.
 */
#include "acquire/twain_connection.h"

#include <dlfcn.h>

#include <filesystem>

#include "acquire/twain_params.h"
#include "platform/active_window.h"
#include "platform/system_directory.h"
#include "twain/protocol/identity.h"

std::string SourceManagerPath() {
  const std::string dir = SystemDirectory();
  // An empty directory yields the bare file name; a trailing slash is not doubled.
  return dir.empty() || dir.back() == '/' ? dir + "libzxtwaindsm.so" : dir + "/libzxtwaindsm.so";
}

TwainConnection::TwainConnection(TwainSharedState& shared, void* ownerWindow)
    : Shared(&shared), SavedActiveWindow(ActiveToolkitWindow()), OwnerWindow(ownerWindow) {
  // The source manager assigns the application's real Id when the manager is opened.
  AppIdentity.Id = 0;
  AppIdentity.Version.MajorNum = 1;
  AppIdentity.Version.MinorNum = 0;
  AppIdentity.Version.Language = TWLG_USA;
  AppIdentity.Version.Country = TWCY_USA;
  AppIdentity.ProtocolMajor = 1;
  AppIdentity.ProtocolMinor = 9;
  AppIdentity.SupportedGroups = DG_CONTROL | DG_IMAGE;
  SetTwainText(AppIdentity.Version.Info, " ");
  SetTwainText(AppIdentity.Manufacturer, " ");
  SetTwainText(AppIdentity.ProductFamily, " ");
  SetTwainText(AppIdentity.ProductName, " ");
}

TwainConnection::~TwainConnection() { ActivateToolkitWindow(SavedActiveWindow); }

TW_UINT16 TwainConnection::Call(TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  // Without an entry point the call is not made; TWRC_FAILURE is still stored in LastResult.
  LastResult = Entry != nullptr ? Entry(&AppIdentity, dest, dg, dat, msg, data) : TWRC_FAILURE;
  return LastResult;
}

void TwainConnection::EnsureProxyWindow() {
  // The cached proxy window is reused while it is still a message window; otherwise a new one is
  // created under OwnerWindow.
  if (Shared->ProxyWindow == nullptr || !IsMessageWindow(Shared->ProxyWindow))
    Shared->ProxyWindow = CreateMessageWindow(OwnerWindow);
}

bool TwainConnection::LoadManager() {
  if (State >= 2) return true;
  // A library already loaded by an earlier connection is reused without a second dlopen.
  if (Shared->Library != nullptr) {
    Library = Shared->Library;
    Entry = Shared->Entry;
    State = 2;
    return true;
  }
  const std::string path = SourceManagerPath();
  std::error_code ec;
  // If the file is missing, Library stays null, State stays 1 and the shared fields are set to
  // null.
  if (std::filesystem::exists(path, ec)) {
    Library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (Library != nullptr) {
      // A library that lacks DSM_Entry is closed and treated as absent.
      Entry = reinterpret_cast<DSMENTRYPROC>(dlsym(Library, "DSM_Entry"));
      if (Entry == nullptr) {
        dlclose(Library);
        Library = nullptr;
      }
    }
  }
  if (Library != nullptr) State = 2;
  Shared->Library = Library;
  Shared->Entry = Entry;
  return State >= 2;
}

void TwainConnection::UnloadManager() {
  // This only drops the handle and steps back to state 1; dlclose happens only in ReleaseTwain.
  Library = nullptr;
  Entry = nullptr;
  State = 1;
}

bool TwainConnection::OpenManager() {
  // The manager's parent is the shared proxy window, not the owner window.
  ManagerParent = Shared->ProxyWindow;
  if (Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &ManagerParent) != TWRC_SUCCESS) return false;
  State = 3;
  return true;
}

bool TwainConnection::CloseManager() {
  if (Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &ManagerParent) != TWRC_SUCCESS) return false;
  State = 2;
  return true;
}

bool TwainConnection::OpenSelectedSource() {
  if (State != 3) return false;
  std::string name;
  // The source is named by the parameters' list at the selected index; with no Params or an
  // out-of-range index the name stays empty.
  if (Params != nullptr) {
    Params->EnsureSourceList();
    const auto& list = Params->SourceList();
    const int index = Params->SelectedSourceIndex();
    if (index >= 0 && static_cast<size_t>(index) < list.size()) name = TwainText(list[static_cast<size_t>(index)].ProductName);
  }
  if (!name.empty()) {
    TW_IDENTITY buffer{};
    // The walk stops at the first identity whose product name equals the name; SourceIdentity
    // takes buffer as the loop left it.
    for (TW_UINT16 rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &buffer); rc == TWRC_SUCCESS;
         rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &buffer))
      if (TwainText(buffer.ProductName) == name) break;
    SourceIdentity = buffer;
  } else {
    // Under TWAIN, a zero Id with an empty product name asks the manager for its default source.
    SourceIdentity.Id = 0;
    SetTwainText(SourceIdentity.ProductName, "");
  }
  if (Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &SourceIdentity) != TWRC_SUCCESS) return false;
  State = 4;
  return true;
}

bool TwainConnection::CloseSource() {
  // An enabled source is disabled first, so the close proceeds from state 4.
  if (State == 5) DisableSource();
  if (State != 4) return false;
  if (Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &SourceIdentity) != TWRC_SUCCESS) return false;
  State = 3;
  return true;
}

bool TwainConnection::DisableSource() {
  if (State != 5) return false;
  if (CallSource(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &UserInterface) != TWRC_SUCCESS) return false;
  State = 4;
  return true;
}

bool TwainConnection::EnableSource() {
  if (State != 4) return false;
  UserInterface.ShowUI = HideSourceUI ? 0 : 1;
  UserInterface.ModalUI = 0xffff;
  UserInterface.hParent = Shared->ProxyWindow;
  // Only TWRC_FAILURE is treated as failure; any other return code moves the connection to state
  // 5.
  if (CallSource(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &UserInterface) == TWRC_FAILURE) return false;
  State = 5;
  return true;
}

bool SelectSource(TwainSharedState& shared, void* ownerWindow, std::string& name) {
  name.clear();
  TwainConnection c(shared, ownerWindow);
  c.EnsureProxyWindow();
  if (!c.LoadManager()) return false;
  if (!c.OpenManager()) {
    c.UnloadManager();
    return false;
  }
  TW_IDENTITY identity{};
  // The name is taken even after a cancel; identity starts zeroed, so an untouched one yields an
  // empty name.
  const bool chosen = c.Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &identity) == TWRC_SUCCESS;
  name = TwainText(identity.ProductName);
  c.CloseManager();
  c.UnloadManager();
  return chosen;
}

void EnumerateSources(std::vector<TW_IDENTITY>& list, TwainSharedState& shared, void* ownerWindow) {
  list.clear();
  TwainConnection c(shared, ownerWindow);
  c.EnsureProxyWindow();
  if (!c.LoadManager()) return;
  if (!c.OpenManager()) {
    c.UnloadManager();
    return;
  }
  TW_IDENTITY identity{};
  for (TW_UINT16 rc = c.Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &identity); rc == TWRC_SUCCESS;
       rc = c.Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &identity)) {
    // Identities with empty product names are skipped, and the buffer is zeroed so no field
    // carries into the next call.
    if (!TwainText(identity.ProductName).empty()) list.push_back(identity);
    identity = TW_IDENTITY{};
  }
  c.CloseManager();
  c.UnloadManager();
}

void ReleaseTwain(TwainSharedState& shared, void* ownerWindow) {
  (void)ownerWindow;
  if (shared.ProxyWindow != nullptr && IsMessageWindow(shared.ProxyWindow)) DestroyMessageWindow(shared.ProxyWindow);
  shared.ProxyWindow = nullptr;
  // This is the only place the manager library is closed.
  if (shared.Library != nullptr) dlclose(shared.Library);
  shared.Library = nullptr;
  shared.Entry = nullptr;
}
