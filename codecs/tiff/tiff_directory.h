// One image file directory (IFD) in memory, the walk of the IFD chain, and typed access to
// tag values, for classic TIFF (12-byte entries, 32-bit offsets) and BigTIFF (20-byte entries,
// 64-bit counts and offsets). Every value read is bounded by the stream's size.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class TStream;

struct TIFFEntry {
  uint16_t Tag = 0;
  uint16_t Type = 0;
  uint64_t Count = 0;
  uint8_t Raw[8] = {0, 0, 0, 0, 0, 0, 0, 0};  // the value field as stored (4 bytes in classic TIFF)
};

class TIFFDirectory {
 public:
  TIFFDirectory() = default;
  TIFFDirectory(TStream* stream, int64_t base, bool intel, bool big = false)
      : stream_(stream), base_(base), intel_(intel), big_(big) {}

  bool Intel() const { return intel_; }
  bool Big() const { return big_; }
  // Bytes of an offset, an entry's value field, an entry, an IFD's count.
  int OffsetBytes() const { return big_ ? 8 : 4; }
  int EntryBytes() const { return big_ ? 20 : 12; }
  int CountBytes() const { return big_ ? 8 : 2; }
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
  // Integer elements (BYTE, SHORT, LONG, LONG8, IFD); the count is cut to what the stream holds.
  std::vector<uint32_t> IntArray(uint16_t tag) const;
  // The same for offsets and byte counts, which BigTIFF stores in 64 bits.
  std::vector<uint64_t> OffsetArray(uint16_t tag) const;
  // FLOAT or DOUBLE element i (also integers), or def.
  double Real(uint16_t tag, uint32_t index, double def) const;

  uint16_t Get16(const uint8_t* p) const;
  uint32_t Get32(const uint8_t* p) const;
  uint64_t Get64(const uint8_t* p) const;
  // An offset of the file's width (32 or 64 bits).
  uint64_t GetOffset(const uint8_t* p) const { return big_ ? Get64(p) : Get32(p); }

 private:
  // The bytes of the first n values of an entry (value field or offset), cut to the stream.
  std::vector<uint8_t> ValueBytes(const TIFFEntry& e, uint64_t maxCount) const;
  uint64_t Element(const uint8_t* p, uint16_t type) const;

  TStream* stream_ = nullptr;
  int64_t base_ = 0;
  bool intel_ = true;
  bool big_ = false;
  std::vector<TIFFEntry> entries_;
};

// Bytes per value of a field type (0 for unknown types).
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
TIFFWalk WalkTIFFChain(TIFFDirectory& dir, uint64_t firstOffset, int wanted);
