// The exported entry point of libzxtwaindsm.so.
#include "twain/manager/source_manager.h"
#include "twain/ui/select_source_dialog.h"

// Every call goes to the single process-wide manager.
extern "C" __attribute__((visibility("default"))) TW_UINT16 DSM_Entry(TW_IDENTITY* pOrigin, TW_IDENTITY* pDest,
                                                                      TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                                                                      TW_MEMREF pData) {
  TSourceManager& manager = TSourceManager::Instance();
  // The function-local static runs its initializer once, on the first call, so the selection
  // dialog is installed before any triplet is handled.
  static const bool installed = [&manager] {
    manager.SetSelectSource(&RunSelectSourceDialog);
    return true;
  }();
  (void)installed;
  return manager.Entry(pOrigin, pDest, DG, DAT, MSG, pData);
}
