/*
 * Converts between capability values kept as TCapValue and the TWAIN container memory exchanged
 * with applications, and answers capability triplets from a table of such values. Numbers are
 * carried as double throughout; ReadItem and WriteItem convert each item type to and from its
 * packed bytes. BuildContainer lays out one-value, enumeration, array and range containers in
 * memory from TwainAlloc, and ReadContainer parses them back with size checks.
 * TCapabilityTable::Handle dispatches on the message: it uses BuildContainer for answers, and for
 * MSG_SET it uses ReadContainer, the value's Allows check and an optional setHook_ before storing.
 */
#include "twain/protocol/capability.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "twain/protocol/twain_memory.h"

// Frac is an unsigned fraction of 65536: Whole -1 with Frac 32768 gives -1 + 0.5 = -0.5.
double Fix32ToDouble(TW_FIX32 value) { return value.Whole + value.Frac / 65536.0; }

// Rounds half away from zero to the nearest 1/65536 and clamps to the int32 range; the high 16
// bits become Whole and the low 16 bits Frac. E.g. -0.5 scales to -32768, whose bits 0xFFFF8000
// give Whole -1 and Frac 32768, the inverse of Fix32ToDouble.
TW_FIX32 DoubleToFix32(double value) {
  const double scaled = value >= 0 ? value * 65536.0 + 0.5 : value * 65536.0 - 0.5;
  const int32_t v = static_cast<int32_t>(std::clamp(std::trunc(scaled), -2147483648.0, 2147483647.0));
  TW_FIX32 f;
  f.Whole = static_cast<TW_INT16>(v >> 16);
  f.Frac = static_cast<TW_UINT16>(v & 0xffff);
  return f;
}

// Bytes each item of the type occupies in a container. 0 marks types this code cannot pack, and
// callers treat that as failure.
size_t TwainItemSize(TW_UINT16 itemType) {
  switch (itemType) {
    case TWTY_INT8:
    case TWTY_UINT8:
      return 1;
    case TWTY_INT16:
    case TWTY_UINT16:
    case TWTY_BOOL:
      return 2;
    case TWTY_INT32:
    case TWTY_UINT32:
    case TWTY_FIX32:
      return 4;
    case TWTY_FRAME:
      return 16;
    case TWTY_STR32:
      return 34;
    case TWTY_STR64:
      return 66;
    case TWTY_STR128:
      return 130;
    case TWTY_STR255:
      return 256;
    default:
      return 0;
  }
}

namespace {

// Relies on the string types being numbered consecutively from TWTY_STR32 to TWTY_STR255.
bool IsText(TW_UINT16 t) { return t >= TWTY_STR32 && t <= TWTY_STR255; }

// memcpy allows reading at any offset, since container items need not be aligned.
template <typename T>
T Load(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
void Store(uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// Booleans read as their 16-bit value; text, frame and unknown types read as 0.
double ReadItem(const uint8_t* p, TW_UINT16 type) {
  switch (type) {
    case TWTY_INT8: return Load<int8_t>(p);
    case TWTY_UINT8: return Load<uint8_t>(p);
    case TWTY_INT16: return Load<int16_t>(p);
    case TWTY_UINT16:
    case TWTY_BOOL: return Load<uint16_t>(p);
    case TWTY_INT32: return Load<int32_t>(p);
    case TWTY_UINT32: return Load<uint32_t>(p);
    case TWTY_FIX32: return Fix32ToDouble(Load<TW_FIX32>(p));
    default: return 0;
  }
}

// Values are converted by cast, so fractions are dropped, e.g. 2.7 stored as TWTY_INT16 becomes 2;
// a boolean stores 1 for any nonzero value.
void WriteItem(uint8_t* p, TW_UINT16 type, double v) {
  switch (type) {
    case TWTY_INT8: Store<int8_t>(p, static_cast<int8_t>(v)); break;
    case TWTY_UINT8: Store<uint8_t>(p, static_cast<uint8_t>(v)); break;
    case TWTY_INT16: Store<int16_t>(p, static_cast<int16_t>(v)); break;
    case TWTY_UINT16: Store<uint16_t>(p, static_cast<uint16_t>(v)); break;
    case TWTY_BOOL: Store<uint16_t>(p, v != 0 ? 1 : 0); break;
    case TWTY_INT32: Store<int32_t>(p, static_cast<int32_t>(v)); break;
    case TWTY_UINT32: Store<uint32_t>(p, static_cast<uint32_t>(v)); break;
    case TWTY_FIX32: Store<TW_FIX32>(p, DoubleToFix32(v)); break;
    default: break;
  }
}

// Range fields are 32-bit slots holding the item's bits (a TW_FIX32 as its four bytes).
uint32_t RangeSlot(TW_UINT16 type, double v) {
  // The item is written into a zeroed 4-byte buffer and read back unsigned, so a TWTY_INT16 of -1
  // becomes 0xFFFF rather than being sign-extended.
  uint8_t bytes[4] = {0, 0, 0, 0};
  WriteItem(bytes, type, v);
  if (type == TWTY_FIX32 || TwainItemSize(type) == 4) return Load<uint32_t>(bytes);
  if (TwainItemSize(type) == 2) return Load<uint16_t>(bytes);
  return bytes[0];
}

// Reads the item from the first bytes of the slot's memory, in the item's own type.
double FromRangeSlot(TW_UINT16 type, uint32_t slot) {
  uint8_t bytes[4];
  std::memcpy(bytes, &slot, 4);
  return ReadItem(bytes, type);
}

void CopyText(uint8_t* dest, size_t size, const std::string& text) {
  // Truncates to size - 1 bytes and always terminates; size must be at least 1, which holds for
  // every text size.
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(dest, text.data(), n);
  dest[n] = 0;
}

std::string ReadText(const uint8_t* p, size_t size) {
  // Stops at the first zero byte, or takes all size bytes when there is none.
  const void* end = std::memchr(p, 0, size);
  return std::string(reinterpret_cast<const char*>(p), end ? static_cast<const uint8_t*>(end) - p : size);
}

// The tolerance is one TW_FIX32 step, so values that went through fixed-point rounding still
// match.
bool Near(double a, double b) { return std::fabs(a - b) < 1.0 / 65536.0; }

}  // namespace

// Enumerations and arrays accept only listed values, within Near. Ranges accept Min to Max with a
// tiny margin and ignore Step, e.g. 50..600 accepts 73. One-value and other containers accept
// anything.
bool TCapValue::Allows(double v) const {
  switch (ConType) {
    case TWON_ENUMERATION:
    case TWON_ARRAY:
      return std::any_of(Values.begin(), Values.end(), [v](double x) { return Near(x, v); });
    case TWON_RANGE:
      return v >= Min - 1e-9 && v <= Max + 1e-9;
    default:
      return true;
  }
}

// Returns the handle unlocked, or null when the type has no size, allocation fails or the
// container cannot hold the type.
TW_HANDLE BuildContainer(const TCapValue& value, TW_UINT16 conType) {
  const size_t item = TwainItemSize(value.ItemType);
  if (item == 0) return nullptr;
  const size_t n = value.Values.size();
  TW_HANDLE h = nullptr;
  switch (conType) {
    case TWON_ONEVALUE: {
      // A one-value is a 2-byte item type followed by the item, with at least 4 bytes for the
      // item; e.g. TWTY_UINT16 takes 6 bytes and TWTY_STR255 takes 258.
      h = TwainAlloc(2 + std::max<size_t>(4, item));
      if (h == nullptr) return nullptr;
      auto* p = static_cast<uint8_t*>(TwainLock(h));
      Store<uint16_t>(p, value.ItemType);
      if (IsText(value.ItemType))
        CopyText(p + 2, item, value.Text);
      else
        WriteItem(p + 2, value.ItemType, value.Current);
      break;
    }
    case TWON_ENUMERATION: {
      // A header then n packed items; an empty list still gets a valid header.
      h = TwainAlloc(offsetof(TW_ENUMERATION, ItemList) + n * item);
      if (h == nullptr) return nullptr;
      auto* e = static_cast<TW_ENUMERATION*>(TwainLock(h));
      e->ItemType = value.ItemType;
      e->NumItems = static_cast<TW_UINT32>(n);
      e->CurrentIndex = 0;
      e->DefaultIndex = 0;
      for (size_t i = 0; i < n; ++i) {
        // The current and default indexes go to the last item within Near of the value, or stay 0
        // when none matches.
        if (Near(value.Values[i], value.Current)) e->CurrentIndex = static_cast<TW_UINT32>(i);
        if (Near(value.Values[i], value.Default)) e->DefaultIndex = static_cast<TW_UINT32>(i);
        WriteItem(reinterpret_cast<uint8_t*>(e) + offsetof(TW_ENUMERATION, ItemList) + i * item, value.ItemType,
                  value.Values[i]);
      }
      break;
    }
    case TWON_ARRAY: {
      h = TwainAlloc(offsetof(TW_ARRAY, ItemList) + n * item);
      if (h == nullptr) return nullptr;
      auto* a = static_cast<TW_ARRAY*>(TwainLock(h));
      a->ItemType = value.ItemType;
      a->NumItems = static_cast<TW_UINT32>(n);
      for (size_t i = 0; i < n; ++i)
        WriteItem(reinterpret_cast<uint8_t*>(a) + offsetof(TW_ARRAY, ItemList) + i * item, value.ItemType,
                  value.Values[i]);
      break;
    }
    case TWON_RANGE: {
      // Range fields are 32-bit, so frames and strings cannot be sent as ranges.
      if (item > 4) return nullptr;
      h = TwainAlloc(sizeof(TW_RANGE));
      if (h == nullptr) return nullptr;
      auto* r = static_cast<TW_RANGE*>(TwainLock(h));
      r->ItemType = value.ItemType;
      r->MinValue = RangeSlot(value.ItemType, value.Min);
      r->MaxValue = RangeSlot(value.ItemType, value.Max);
      r->StepSize = RangeSlot(value.ItemType, value.Step);
      r->DefaultValue = RangeSlot(value.ItemType, value.Default);
      r->CurrentValue = RangeSlot(value.ItemType, value.Current);
      break;
    }
    default:
      return nullptr;
  }
  TwainUnlock(h);
  return h;
}

// Resets out, then parses the container into it, checking every read against TwainSize; false
// means the type, size or layout did not fit.
bool ReadContainer(TW_HANDLE container, TW_UINT16 conType, TCapValue& out) {
  const size_t size = TwainSize(container);
  auto* p = static_cast<const uint8_t*>(TwainLock(container));
  if (p == nullptr || size < 2) {
    TwainUnlock(container);
    return false;
  }
  bool ok = false;
  // Each container handled here begins with the 16-bit item type, so the type is read before
  // dispatching.
  const TW_UINT16 type = Load<uint16_t>(p);
  const size_t item = TwainItemSize(type);
  out = TCapValue{};
  out.ItemType = type;
  out.ConType = conType;
  auto readList = [&](size_t header, uint32_t count) {
    // The count is checked by division so that a huge NumItems cannot overflow count * item; e.g.
    // 16 bytes after the header with 2-byte items accept at most 8.
    if (item == 0 || count > (size - header) / item) return false;
    out.Values.resize(count);
    for (uint32_t i = 0; i < count; ++i) out.Values[i] = ReadItem(p + header + i * item, type);
    return true;
  };
  switch (conType) {
    case TWON_ONEVALUE:
      // Needs 2 bytes of type plus the item, capped at 4 bytes, so a text item may be shorter than
      // its buffer and is read only as far as the bytes present.
      if (item != 0 && size >= 2 + std::min<size_t>(item, 4)) {
        if (IsText(type))
          out.Text = ReadText(p + 2, std::min(item, size - 2));
        else
          out.Current = ReadItem(p + 2, type);
        out.Default = out.Current;
        ok = true;
      }
      break;
    case TWON_ENUMERATION:
      if (size >= offsetof(TW_ENUMERATION, ItemList)) {
        const auto* e = reinterpret_cast<const TW_ENUMERATION*>(p);
        ok = readList(offsetof(TW_ENUMERATION, ItemList), e->NumItems);
        // An out-of-range index leaves Current or Default at 0.
        if (ok && e->CurrentIndex < out.Values.size()) out.Current = out.Values[e->CurrentIndex];
        if (ok && e->DefaultIndex < out.Values.size()) out.Default = out.Values[e->DefaultIndex];
      }
      break;
    case TWON_ARRAY:
      if (size >= offsetof(TW_ARRAY, ItemList))
        ok = readList(offsetof(TW_ARRAY, ItemList), reinterpret_cast<const TW_ARRAY*>(p)->NumItems);
      break;
    case TWON_RANGE:
      if (size >= sizeof(TW_RANGE) && item != 0 && item <= 4) {
        const auto* r = reinterpret_cast<const TW_RANGE*>(p);
        out.Min = FromRangeSlot(type, r->MinValue);
        out.Max = FromRangeSlot(type, r->MaxValue);
        out.Step = FromRangeSlot(type, r->StepSize);
        out.Default = FromRangeSlot(type, r->DefaultValue);
        out.Current = FromRangeSlot(type, r->CurrentValue);
        ok = true;
      }
      break;
    default:
      break;
  }
  TwainUnlock(container);
  return ok;
}

TCapValue* TCapabilityTable::Find(TW_UINT16 cap) {
  auto it = caps_.find(cap);
  return it == caps_.end() ? nullptr : &it->second;
}

double TCapabilityTable::CurrentOr(TW_UINT16 cap, double fallback) const {
  auto it = caps_.find(cap);
  return it == caps_.end() ? fallback : it->second.Current;
}

// On success, cap gets the container in the requested shape and its type. A null handle is
// reported as TWCC_LOWMEMORY, including when the type cannot be packed.
TW_UINT16 TCapabilityTable::Answer(const TCapValue& value, TW_UINT16 conType, TW_CAPABILITY* cap,
                                   TW_UINT16& condition) {
  cap->hContainer = BuildContainer(value, conType);
  if (cap->hContainer == nullptr) {
    condition = TWCC_LOWMEMORY;
    return TWRC_FAILURE;
  }
  cap->ConType = conType;
  return TWRC_SUCCESS;
}

TW_UINT16 TCapabilityTable::Handle(TW_UINT16 msg, TW_CAPABILITY* cap, TW_UINT16& condition) {
  if (cap == nullptr) {
    condition = TWCC_BADVALUE;
    return TWRC_FAILURE;
  }
  // The list is built on each request: CAP_SUPPORTEDCAPS first, then every table key in the
  // table's iteration order.
  if (cap->Cap == CAP_SUPPORTEDCAPS && msg == MSG_GET) {
    TCapValue list;
    list.ConType = TWON_ARRAY;
    list.ReadOnly = true;
    list.Values.push_back(CAP_SUPPORTEDCAPS);
    for (const auto& entry : caps_) list.Values.push_back(entry.first);
    return Answer(list, TWON_ARRAY, cap, condition);
  }
  TCapValue* value = Find(cap->Cap);
  if (value == nullptr) {
    condition = TWCC_CAPUNSUPPORTED;
    return TWRC_FAILURE;
  }
  switch (msg) {
    case MSG_GET:
      // MSG_GET answers in the value's own container type, while GETCURRENT and GETDEFAULT always
      // answer with a one-value.
      return Answer(*value, value->ConType, cap, condition);
    case MSG_GETCURRENT:
      return Answer(*value, TWON_ONEVALUE, cap, condition);
    case MSG_GETDEFAULT: {
      TCapValue def = *value;
      def.Current = value->Default;
      return Answer(def, TWON_ONEVALUE, cap, condition);
    }
    case MSG_RESET:
      // A read-only value breaks to the end of the switch, which fails with TWCC_CAPBADOPERATION.
      if (value->ReadOnly) break;
      value->Current = value->Default;
      return Answer(*value, value->ConType, cap, condition);
    case MSG_SET:
      if (value->ReadOnly) break;
      return Set(*value, cap, condition);
    case MSG_QUERYSUPPORT: {
      TCapValue q;
      q.ItemType = TWTY_INT32;
      // A mask of supported operations; a read-only value leaves out the bits 2 and 16.
      q.Current = value->ReadOnly ? (1 | 4 | 8) : (1 | 2 | 4 | 8 | 16);
      return Answer(q, TWON_ONEVALUE, cap, condition);
    }
    default:
      condition = TWCC_BADPROTOCOL;
      return TWRC_FAILURE;
  }
  condition = TWCC_CAPBADOPERATION;
  return TWRC_FAILURE;
}

// Reads the sent container, picks the proposed value from it, checks it against the existing
// constraint, lets setHook_ veto it, and only then stores it. Text is taken whole, without checks.
TW_UINT16 TCapabilityTable::Set(TCapValue& value, TW_CAPABILITY* cap, TW_UINT16& condition) {
  TCapValue sent;
  if (!ReadContainer(cap->hContainer, cap->ConType, sent)) {
    condition = TWCC_BADVALUE;
    return TWRC_FAILURE;
  }
  TCapValue proposed = value;
  if (IsText(value.ItemType)) {
    proposed.Text = sent.Text;
  } else if (cap->ConType == TWON_ENUMERATION || cap->ConType == TWON_ARRAY) {
    // An offered list narrows nothing here; its current item (when one is named) is what counts.
    if (cap->ConType == TWON_ARRAY || sent.Values.empty()) return TWRC_SUCCESS;
    // The header is read again for CurrentIndex because TCapValue keeps the values, not the index;
    // an index past the list succeeds without change.
    const auto* e = static_cast<const TW_ENUMERATION*>(TwainLock(cap->hContainer));
    const TW_UINT32 index = e->CurrentIndex;
    TwainUnlock(cap->hContainer);
    if (index >= sent.Values.size()) return TWRC_SUCCESS;
    proposed.Current = sent.Values[index];
  } else {
    proposed.Current = sent.Current;
  }
  // E.g. with a range of 100 to 600, sending 1200 fails with TWCC_BADVALUE and leaves the value
  // unchanged.
  if (!IsText(value.ItemType) && !value.Allows(proposed.Current)) {
    condition = TWCC_BADVALUE;
    return TWRC_FAILURE;
  }
  TW_UINT16 rc = TWRC_SUCCESS;
  if (setHook_) {
    // Any hook result other than TWRC_FAILURE, such as TWRC_CHECKSTATUS, lets the value be stored
    // and is passed back to the caller.
    rc = setHook_(cap->Cap, proposed);
    if (rc == TWRC_FAILURE) {
      condition = TWCC_BADVALUE;
      return rc;
    }
  }
  // Storing the whole copy keeps the constraint fields and replaces only the Current or Text
  // chosen above.
  value = proposed;
  return rc;
}
