// One image file directory (IFD) in memory, the walk of the IFD chain, and typed access to
// tag values. Every value read is bounded by the stream's size.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class TStream;

struct TIFFEntry {
  uint16_t Tag = 0;
  uint16_t Type = 0;
  uint32_t Count = 0;
  uint8_t Raw[4] = {0, 0, 0, 0};  // the value field as stored
};

class TIFFDirectory {
 public:
  TIFFDirectory() = default;
  TIFFDirectory(TStream* stream, int64_t base, bool intel) : stream_(stream), base_(base), intel_(intel) {}

  bool Intel() const { return intel_; }
  int64_t Base() const { return base_; }
  TStream* Stream() const { return stream_; }
  std::vector<TIFFEntry>& Entries() { return entries_; }
  const TIFFEntry* Find(uint16_t tag) const;
  bool Has(uint16_t tag) const { return Find(tag) != nullptr; }

  int64_t Integer(uint16_t tag, int64_t def) const;
  int64_t IntegerAt(uint16_t tag, uint32_t index, int64_t def) const;
  double Rational(uint16_t tag, uint32_t index) const;
  std::string Text(uint16_t tag) const;
  std::string RawBytes(uint16_t tag) const;
  // SHORT or LONG elements; the count is cut to what the stream holds.
  std::vector<uint32_t> IntArray(uint16_t tag) const;

  uint16_t Get16(const uint8_t* p) const;
  uint32_t Get32(const uint8_t* p) const;

 private:
  // The bytes of the first n values of an entry (value field or offset), cut to the stream.
  std::vector<uint8_t> ValueBytes(const TIFFEntry& e, uint32_t maxCount) const;

  TStream* stream_ = nullptr;
  int64_t base_ = 0;
  bool intel_ = true;
  std::vector<TIFFEntry> entries_;
};

// Bytes per value of a field type (0 for types that carry no values here).
int TiffTypeSize(uint16_t type);

// Reads count bytes at an absolute position; false when they are not all in the stream.
bool TiffReadAt(TStream& stream, int64_t position, void* dst, int64_t count);

struct TIFFWalk {
  int Pages = 0;        // IFDs counted
  bool Loaded = false;  // the requested IFD was read into the directory
};

// Walks the chain from the IFD at firstOffset (relative to the directory's base), counting
// IFDs and loading the one of index `wanted` (-1: none). Stops at a 0 link, a link to an IFD
// already seen, or an IFD that does not fit the stream (not counted).
TIFFWalk WalkTIFFChain(TIFFDirectory& dir, uint32_t firstOffset, int wanted);
