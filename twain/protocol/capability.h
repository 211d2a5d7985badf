// Capability values as a data source keeps them, and their TWAIN containers both ways.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "twain/protocol/twain.h"

// TW_FIX32 <-> double: rounded half away from zero when writing, as the protocol does.
double Fix32ToDouble(TW_FIX32 value);
TW_FIX32 DoubleToFix32(double value);

// Bytes one item of the given type takes in a container; 0 for an unknown type.
size_t TwainItemSize(TW_UINT16 itemType);

// One capability: what MSG_GET answers (ConType) and the values behind it. Numbers of every
// item type are held as doubles (exact for all 16/32-bit integers and TW_FIX32).
struct TCapValue {
  TW_UINT16 ItemType = TWTY_UINT16;
  TW_UINT16 ConType = TWON_ONEVALUE;
  std::vector<double> Values;  // ENUMERATION and ARRAY items
  double Current = 0;
  double Default = 0;
  double Min = 0;  // RANGE
  double Max = 0;
  double Step = 1;
  std::string Text;  // string item types
  bool ReadOnly = false;

  // Whether v may become the current value under the container's constraint.
  bool Allows(double v) const;
};

// A freshly allocated container (TwainAlloc) for conType; nullptr when out of memory.
// TWON_ONEVALUE answers the current value whatever the capability's own kind.
TW_HANDLE BuildContainer(const TCapValue& value, TW_UINT16 conType);

// Decodes a container of the given kind; every count is checked against the handle's size.
// Answers false for an unknown kind, item type or a container too short for what it claims.
bool ReadContainer(TW_HANDLE container, TW_UINT16 conType, TCapValue& out);

// The capability table of one open source: answers DAT_CAPABILITY triplets.
class TCapabilityTable {
 public:
  // Called before a MSG_SET is committed with the proposed current value; answers TWRC_SUCCESS,
  // TWRC_CHECKSTATUS (accepted, possibly adjusted through Find) or TWRC_FAILURE (refused).
  using TSetHook = std::function<TW_UINT16(TW_UINT16 cap, TCapValue& proposed)>;

  void Put(TW_UINT16 cap, const TCapValue& value) { caps_[cap] = value; }
  void Remove(TW_UINT16 cap) { caps_.erase(cap); }
  TCapValue* Find(TW_UINT16 cap);
  double CurrentOr(TW_UINT16 cap, double fallback) const;
  void SetSetHook(TSetHook hook) { setHook_ = std::move(hook); }

  // DG_CONTROL / DAT_CAPABILITY / msg; condition receives the condition code on failure.
  TW_UINT16 Handle(TW_UINT16 msg, TW_CAPABILITY* cap, TW_UINT16& condition);

 private:
  TW_UINT16 Answer(const TCapValue& value, TW_UINT16 conType, TW_CAPABILITY* cap, TW_UINT16& condition);
  TW_UINT16 Set(TCapValue& value, TW_CAPABILITY* cap, TW_UINT16& condition);
  std::map<TW_UINT16, TCapValue> caps_;
  TSetHook setHook_;
};
