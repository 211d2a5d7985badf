/*
 * Three independent containers. TIEList keeps Count items of ItemSize bytes back to back in one
 * byte vector, and each change ORs a mark into changed_ through Mark until Clear or SetChanged
 * resets it. TIEByteArray keeps a logical size inside a buffer whose capacity moves only in steps
 * of kStep. THash1 is a set of 32-bit values hashed by their low k bits; each slot is empty, holds
 * one value inline, or heads a chain of cells in one shared vector.
 */
#include "image/ie_containers.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

// ---- TIEList

TIEList::TIEList(int itemSize) : itemsize_(std::max(itemSize, 0)) {}
TIEList::~TIEList() = default;

// Resizing zero-fills any new bytes and truncates on shrink, and ielItems is marked even when n
// equals the current count.
void TIEList::SetCount(int n) {
  count_ = std::max(n, 0);
  items_.resize(static_cast<size_t>(count_) * static_cast<size_t>(itemsize_), 0);
  Mark(ielItems);
}

void TIEList::Delete(int index) {
  if (index < 0 || index >= count_) return;
  // Item index starts at byte index * itemsize_; erasing its bytes shifts every later item down
  // one place.
  const auto at = items_.begin() + static_cast<std::ptrdiff_t>(index) * itemsize_;
  items_.erase(at, at + itemsize_);
  --count_;
  Mark(ielItems);
}

void TIEList::Clear() {
  count_ = 0;
  items_.clear();
  // Unlike SetCount and Delete, Clear also drops all change marks.
  changed_ = 0;
}

// The item size is copied too, so the list takes on the source's item width.
void TIEList::Assign(const TIEList& source) {
  if (&source == this) return;
  count_ = source.count_;
  itemsize_ = source.itemsize_;
  items_ = source.items_;
  changed_ = source.changed_;
}

int TIEList::IndexOf(const void* item) const {
  // Zero-size items never match; otherwise a linear byte-wise scan returns the first equal item.
  if (item == nullptr || itemsize_ == 0) return -1;
  for (int i = 0; i < count_; ++i) {
    if (std::memcmp(items_.data() + static_cast<size_t>(i) * itemsize_, item, static_cast<size_t>(itemsize_)) == 0)
      return i;
  }
  return -1;
}

int TIEList::Add(const void* item) {
  const size_t at = items_.size();
  // A null item still appends one zero-filled item; the returned index is the count before the
  // append.
  items_.resize(at + static_cast<size_t>(itemsize_), 0);
  if (item != nullptr && itemsize_ > 0) std::memcpy(items_.data() + at, item, static_cast<size_t>(itemsize_));
  Mark(ielItems);
  return count_++;
}

void* TIEList::ItemPtr(int index) {
  if (index < 0 || index >= count_) return nullptr;
  return items_.data() + static_cast<size_t>(index) * itemsize_;
}

const void* TIEList::ItemPtr(int index) const {
  if (index < 0 || index >= count_) return nullptr;
  return items_.data() + static_cast<size_t>(index) * itemsize_;
}

void TIEList::SetItem(int index, const void* item) {
  void* p = ItemPtr(index);
  // A null item leaves the slot unchanged and sets no mark.
  if (p == nullptr || item == nullptr) return;
  std::memcpy(p, item, static_cast<size_t>(itemsize_));
  Mark(ielItems);
}

// ---- TIEByteArray

TIEByteArray::TIEByteArray() : buffer_(kStep, 0) {}

// keep must not exceed the new capacity or the old buffer; SetSize passes min(size_, n), which
// fits both since size_ never exceeds the capacity.
void TIEByteArray::Reallocate(int capacity, int keep) {
  std::vector<uint8_t> fresh(static_cast<size_t>(capacity), 0);
  std::memcpy(fresh.data(), buffer_.data(), static_cast<size_t>(keep));
  buffer_.swap(fresh);
}

void TIEByteArray::SetSize(int n) {
  // The upper clamp keeps n + kStep inside int range.
  n = std::clamp(n, 0, INT32_MAX - kStep);
  const int capacity = Capacity();
  // Example: the initial capacity is 8192, and SetSize(8193) reallocates to 16385. From 16385,
  // SetSize(8000) is more than a step below, so the buffer becomes 16192; any size from 8193 to
  // 16385 keeps the buffer.
  if (n > capacity || n < capacity - kStep) {
    // Grown past the buffer, or shrunk by more than a step: one step of slack either way.
    Reallocate(n + kStep, std::min(size_, n));
  }
  size_ = n;
}

void TIEByteArray::AddByte(uint8_t b) {
  const int at = size_;
  SetSize(at + 1);
  // The write comes after SetSize, so index at is inside the buffer.
  buffer_[static_cast<size_t>(at)] = b;
}

// ---- THash1

THash1::THash1(int k) {
  // k = 0 gives one slot; k = 24 gives 16777216 slots, each a state byte plus a 32-bit word.
  k = std::clamp(k, 0, kMaxBits);
  const size_t slots = size_t{1} << k;
  mask_ = static_cast<uint32_t>(slots - 1);
  state_.assign(slots, hsEmpty);
  slot_.assign(slots, 0);
}

bool THash1::Add(uint32_t value) {
  // The slot comes from the low k bits, so values differing only above bit k share a chain.
  const uint32_t s = value & mask_;
  switch (state_[s]) {
    case hsEmpty:
      state_[s] = hsOne;
      slot_[s] = value;
      break;
    case hsOne:
      if (slot_[s] == value) return false;
      // The slot's single value becomes the chain's first cell.
      cells_.push_back({slot_[s], -1});
      // The new cell links to the old value's cell, which ends the chain with -1.
      cells_.push_back({value, static_cast<int32_t>(cells_.size() - 1)});
      slot_[s] = static_cast<uint32_t>(cells_.size() - 1);
      state_[s] = hsChain;
      break;
    default: {
      // Walks the chain from its head until next is -1; a new value is then pushed in front as the
      // new head.
      for (int32_t c = static_cast<int32_t>(slot_[s]); c >= 0; c = cells_[static_cast<size_t>(c)].next)
        if (cells_[static_cast<size_t>(c)].value == value) return false;
      cells_.push_back({value, static_cast<int32_t>(slot_[s])});
      slot_[s] = static_cast<uint32_t>(cells_.size() - 1);
      break;
    }
  }
  // Only values actually stored are counted, so Count is the number of distinct values.
  ++count_;
  return true;
}
