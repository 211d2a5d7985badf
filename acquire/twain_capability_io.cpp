/*
 * Moves capability values between a TWAIN source and value lists through DAT_CAPABILITY triplets.
 * Get sends MSG_GET and decodes the returned container into a TCapValue. Send builds a container
 * of the requested shape and sends MSG_SET. Each write first probes the capability with a GET
 * through Readable, so a capability the source cannot read is never set. ReadList maps each
 * container shape onto a list. WriteList uses the list's change marks to pick which containers to
 * send. Every container is released with TwainFree right after its call.
 */
#include "acquire/twain_capability_io.h"

#include <cstring>

#include "twain/protocol/capability.h"
#include "twain/protocol/twain_memory.h"

namespace {

// MSG_GET; the container is decoded into value and freed.
bool Get(TwainConnection& c, TW_UINT16 cap, TCapValue& value) {
  // TWON_DONTCARE16 lets the source choose the container shape; the handle stays null until the
  // source fills it.
  TW_CAPABILITY capability{cap, TWON_DONTCARE16, nullptr};
  if (c.CallSource(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &capability) != TWRC_SUCCESS) return false;
  const bool ok = ReadContainer(capability.hContainer, capability.ConType, value);
  // The container is freed whether decoding succeeded or not.
  TwainFree(capability.hContainer);
  return ok;
}

bool Readable(TwainConnection& c, TW_UINT16 cap) {
  TCapValue ignored;
  TW_CAPABILITY capability{cap, TWON_DONTCARE16, nullptr};
  // Only the success of the GET matters here; the returned value is discarded.
  const bool ok = c.CallSource(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &capability) == TWRC_SUCCESS;
  TwainFree(capability.hContainer);
  return ok;
}

bool Send(TwainConnection& c, TW_UINT16 cap, const TCapValue& value, TW_UINT16 conType) {
  TW_CAPABILITY capability{cap, conType, BuildContainer(value, conType)};
  // When BuildContainer yields no handle, no SET is sent and the write fails.
  if (capability.hContainer == nullptr) return false;
  const bool ok = c.CallSource(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability) == TWRC_SUCCESS;
  TwainFree(capability.hContainer);
  return ok;
}

bool WriteOne(TwainConnection& c, TW_UINT16 cap, TW_UINT16 type, double v) {
  if (!Readable(c, cap)) return false;
  TCapValue value;
  value.ItemType = type;
  value.Current = v;
  return Send(c, cap, value, TWON_ONEVALUE);
}

template <class TList, class T>
bool ReadList(TwainConnection& c, TW_UINT16 cap, TList& list) {
  TCapValue value;
  list.Clear();
  if (!Get(c, cap, value)) return false;
  // A negative one-value resolution becomes 300 before the list is filled: Current -1 gives one
  // item 300 that is also current.
  if ((cap == ICAP_XRESOLUTION || cap == ICAP_YRESOLUTION) && value.ConType == TWON_ONEVALUE && value.Current < 0)
    value.Current = 300;
  switch (value.ConType) {
    case TWON_ARRAY:
      // An array carries no current value, so the current value stays as Clear left it.
      for (double v : value.Values) list.Add(static_cast<T>(v));
      break;
    case TWON_ENUMERATION:
      for (double v : value.Values) list.Add(static_cast<T>(v));
      list.SetCurrentValue(static_cast<T>(value.Current));
      break;
    case TWON_ONEVALUE:
      list.Add(static_cast<T>(value.Current));
      list.SetCurrentValue(static_cast<T>(value.Current));
      break;
    // A range adds no items, only current, minimum, maximum and step.
    case TWON_RANGE:
      list.SetCurrentValue(static_cast<T>(value.Current));
      list.SetMinValue(static_cast<T>(value.Min));
      list.SetMaxValue(static_cast<T>(value.Max));
      list.SetStepSize(static_cast<T>(value.Step));
      break;
    default:
      // Unknown shapes return false with the list already cleared.
      return false;
  }
  return true;
}

template <class TList>
bool WriteList(TwainConnection& c, TW_UINT16 cap, const TList& list, TW_UINT16 type, bool withRange) {
  // With no relevant mark nothing is sent and the result is true; for integer lists (withRange
  // false) a range change alone sends nothing.
  if ((list.Changed() & (ielItems | ielCurrentValue | (withRange ? ielRange : 0))) == 0) return true;
  if (!Readable(c, cap)) return false;
  bool result = true;
  TCapValue value;
  value.ItemType = type;
  // Items are always copied, but only the enumeration container uses them.
  for (int i = 0; i < list.Count(); ++i) value.Values.push_back(list.Items(i));
  value.Current = list.CurrentValue();
  if (list.Changed() & ielItems) {
    // CurrentIndex is the current value's position, -1 when it is not among the values.
    TW_CAPABILITY capability{cap, TWON_ENUMERATION, BuildContainer(value, TWON_ENUMERATION)};
    if (capability.hContainer != nullptr) {
      auto* e = static_cast<TW_ENUMERATION*>(TwainLock(capability.hContainer));
      e->CurrentIndex = static_cast<TW_UINT32>(list.IndexOf(list.CurrentValue()));
      // The first item is declared the default.
      e->DefaultIndex = 0;
      TwainUnlock(capability.hContainer);
      result = c.CallSource(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability) == TWRC_SUCCESS;
      TwainFree(capability.hContainer);
    } else {
      result = false;
    }
  }
  // Each later send overwrites result: a failed enumeration followed by a successful one-value
  // gives true.
  if (list.Changed() & ielCurrentValue) result = Send(c, cap, value, TWON_ONEVALUE);
  if (withRange && (list.Changed() & ielRange)) {
    value.Min = list.MinValue();
    value.Max = list.MaxValue();
    value.Step = list.StepSize();
    value.Default = 0;
    result = Send(c, cap, value, TWON_RANGE);
  }
  return result;
}

}  // namespace

// Integer lists truncate the decoded doubles, so 2.7 becomes 2.
bool ReadCapList(TwainConnection& c, TW_UINT16 cap, TIEIntegerList& list) { return ReadList<TIEIntegerList, int32_t>(c, cap, list); }
bool ReadCapList(TwainConnection& c, TW_UINT16 cap, TIEDoubleList& list) { return ReadList<TIEDoubleList, double>(c, cap, list); }

bool ReadCapBool(TwainConnection& c, TW_UINT16 cap, bool& value) {
  TCapValue v;
  if (!Get(c, cap, v) || v.ConType != TWON_ONEVALUE) return false;
  // Any nonzero current value reads as true.
  value = v.Current != 0;
  return true;
}

bool ReadCapFix32(TwainConnection& c, TW_UINT16 cap, double& value) {
  TCapValue v;
  if (!Get(c, cap, v) || v.ConType != TWON_ONEVALUE) return false;
  value = v.Current;
  return true;
}

bool ReadCapText(TwainConnection& c, TW_UINT16 cap, std::string& value) {
  TCapValue v;
  if (!Get(c, cap, v) || v.ConType != TWON_ONEVALUE) return false;
  value = v.Text;
  return true;
}

bool WriteCapBool(TwainConnection& c, TW_UINT16 cap, bool value) { return WriteOne(c, cap, TWTY_BOOL, value ? 1 : 0); }
bool WriteCapUint16(TwainConnection& c, TW_UINT16 cap, int value) { return WriteOne(c, cap, TWTY_UINT16, value); }
bool WriteCapFix32(TwainConnection& c, TW_UINT16 cap, double value) { return WriteOne(c, cap, TWTY_FIX32, value); }
// Integer lists go out as TWTY_UINT16 without a range; double lists go out as TWTY_FIX32 and may
// also send a range.
bool WriteCapList(TwainConnection& c, TW_UINT16 cap, const TIEIntegerList& list) {
  return WriteList(c, cap, list, TWTY_UINT16, false);
}
bool WriteCapList(TwainConnection& c, TW_UINT16 cap, const TIEDoubleList& list) {
  return WriteList(c, cap, list, TWTY_FIX32, true);
}
