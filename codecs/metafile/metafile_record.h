// A bounded view of one metafile record. Reads past the record's end answer 0 and mark the
// view failed, so a player reads its fields first and rejects the record once, afterwards.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

class TMfRecord {
 public:
  TMfRecord(const uint8_t* data, size_t size) : p_(data), n_(size) {}

  size_t Size() const { return n_; }
  const uint8_t* Data() const { return p_; }
  bool Ok() const { return ok_; }
  // True when n bytes at off lie inside the record; marks the view failed otherwise.
  bool Has(uint64_t off, uint64_t n) const {
    if (off <= n_ && n <= n_ - off) return true;
    ok_ = false;
    return false;
  }
  uint8_t U8(size_t off) const { return Has(off, 1) ? p_[off] : 0; }
  uint16_t U16(size_t off) const { return Has(off, 2) ? static_cast<uint16_t>(p_[off] | (p_[off + 1] << 8)) : 0; }
  int16_t I16(size_t off) const { return static_cast<int16_t>(U16(off)); }
  uint32_t U32(size_t off) const {
    if (!Has(off, 4)) return 0;
    return p_[off] | (p_[off + 1] << 8) | (p_[off + 2] << 16) | (static_cast<uint32_t>(p_[off + 3]) << 24);
  }
  int32_t I32(size_t off) const { return static_cast<int32_t>(U32(off)); }
  // An IEEE single; not-a-number and infinities answer 0.
  double F32(size_t off) const {
    const uint32_t bits = U32(off);
    float f;
    std::memcpy(&f, &bits, 4);
    return f == f && f - f == 0 ? f : 0;
  }

 private:
  const uint8_t* p_;
  size_t n_;
  mutable bool ok_ = true;
};
