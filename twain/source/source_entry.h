// DS_Entry of a source library: lists the identities it serves, opens one source object per
// application and identity, and routes every other triplet to it.
#pragma once
#include <memory>
#include <vector>

#include "twain/protocol/twain.h"
#include "twain/source/data_source.h"

class TSourceFactory {
 public:
  virtual ~TSourceFactory() = default;
  // The identities the library serves now (Id is the manager's business).
  virtual std::vector<TW_IDENTITY> Identities() = 0;
  // nullptr with condition set when the source cannot be opened.
  virtual std::unique_ptr<TDataSource> Open(const TW_IDENTITY& identity, TW_UINT16& condition) = 0;
};

TW_UINT16 DispatchSourceEntry(TSourceFactory& factory, TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat,
                              TW_UINT16 msg, TW_MEMREF data);

// Fills the fixed parts of an identity this project's sources announce.
TW_IDENTITY MakeSourceIdentity(const char* manufacturer, const char* family, const std::string& product);
