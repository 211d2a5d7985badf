// One conversation with the TWAIN source manager, created for one operation (choose a
// source, list the sources, read a source's capabilities, acquire) and walked through the
// TWAIN states 1 to 7; what outlives it sits in TwainSharedState.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "image/ie_progress.h"
#include "platform/message_pump.h"
#include "twain/protocol/twain.h"

class TIEBitmap;
class TIOParamsVals;
class TIETWainParams;

// The source manager's library and entry point and the hidden proxy window; all empty at
// creation, released only by ReleaseTwain.
struct TwainSharedState {
  void* Library = nullptr;
  DSMENTRYPROC Entry = nullptr;
  TWindowHandle ProxyWindow = nullptr;
};

// Progress of an acquisition: the I/O component's handler, its sender, the percent factor
// and the component's Aborting flag.
struct TwainProgress {
  TIEProgressEvent OnProgress;
  void* Sender = nullptr;
  double PercentFactor = 0;
  bool* Aborting = nullptr;
};

// Called once per page in page-sequence mode; may name an I/O parameters record to fill.
using TwainPageHandler = std::function<void(TIEBitmap* page, TIOParamsVals*& params)>;

struct TwainConnection {
  int State = 1;
  void* Library = nullptr;
  DSMENTRYPROC Entry = nullptr;
  TWindowHandle ManagerParent = nullptr;
  TW_UINT16 LastResult = TWRC_SUCCESS;
  TW_IDENTITY AppIdentity{};
  TW_IDENTITY SourceIdentity{};
  TW_USERINTERFACE UserInterface{};
  bool HideSourceUI = false;
  TW_PENDINGXFERS PendingTransfers{};
  bool PageSequence = false;
  TwainPageHandler PageHandler;
  bool StopRequested = false;
  TIETWainParams* Params = nullptr;
  TIOParamsVals* IOParams = nullptr;
  bool MemoryTransfer = false;
  bool Transferred = false;
  TIEBitmap* Target = nullptr;
  TwainProgress* Progress = nullptr;
  TwainSharedState* Shared = nullptr;
  void* SavedActiveWindow = nullptr;
  void* OwnerWindow = nullptr;
  bool Invert1Bit = false;
  bool ModalUI = true;
  bool InTransfer = false;

  TwainConnection(TwainSharedState& shared, void* ownerWindow);
  ~TwainConnection();  // makes the saved active window active again
  TwainConnection(const TwainConnection&) = delete;
  TwainConnection& operator=(const TwainConnection&) = delete;

  // DSM_Entry with the application identity; dest null for the manager's own triplets.
  TW_UINT16 Call(TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  TW_UINT16 CallSource(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    return Call(&SourceIdentity, dg, dat, msg, data);
  }
  void EnsureProxyWindow();
  bool LoadManager();
  void UnloadManager();  // forgets the handle; the library stays loaded in the shared state
  bool OpenManager();
  bool CloseManager();
  bool OpenSelectedSource();
  bool CloseSource();
  bool EnableSource();
  bool DisableSource();
};

// The path of the source manager library in the system directory.
std::string SourceManagerPath();

bool SelectSource(TwainSharedState& shared, void* ownerWindow, std::string& name);
void EnumerateSources(std::vector<TW_IDENTITY>& list, TwainSharedState& shared, void* ownerWindow);
void ReleaseTwain(TwainSharedState& shared, void* ownerWindow);
bool AcquireImage(TIEBitmap* target, bool pageSequence, TIETWainParams& params, void* ownerWindow,
                  TwainSharedState& shared, TwainProgress* progress, TIOParamsVals* ioParams,
                  TwainPageHandler pageHandler);
// Fills params from the selected source (the loader behind the parameters' accessors).
void ReadCapabilities(TIETWainParams& params, bool negotiateFirst, void* ownerWindow, TwainSharedState& shared);
// Runs before the source is enabled: sets the connection's invert and memory-transfer flags.
void NegotiateCapabilities(TwainConnection& c);
