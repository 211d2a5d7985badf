/*
 * Reads TIFF IFDs from a stream and decodes tag values using the file's byte order and its classic
 * or BigTIFF widths. WalkTIFFChain follows the IFD links, checks each IFD against the stream size,
 * stops on loops, and loads the wanted IFD's entries into the directory. The typed getters then
 * Find an entry, and ValueBytes takes its values from the inline Raw field or from the offset
 * relative to base_, cut to the stream. Every positioned read goes through TiffReadAt.
 */
#include "codecs/tiff/tiff_directory.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <unordered_set>

#include "platform/stream.h"

int TiffTypeSize(uint16_t type) {
  switch (type) {
    case 1:   // BYTE
    case 2:   // ASCII
    case 6:   // SBYTE
    case 7: return 1;  // UNDEFINED
    case 3:   // SHORT
    case 8: return 2;  // SSHORT
    case 4:   // LONG
    case 9:   // SLONG
    case 11:  // FLOAT
    case 13: return 4;  // IFD
    case 5:   // RATIONAL
    case 10:  // SRATIONAL
    case 12:  // DOUBLE
    case 16:  // LONG8
    case 17:  // SLONG8
    case 18: return 8;  // IFD8
    default: return 0;
  }
}

namespace {

// Counts only the unsigned integer types; the signed types are not included.
bool IsInteger(uint16_t type) { return type == 1 || type == 3 || type == 4 || type == 13 || type == 16 || type == 18; }

}  // namespace

bool TiffReadAt(TStream& stream, int64_t position, void* dst, int64_t count) {
  if (position < 0 || count < 0) return false;
  const int64_t size = stream.Size();
  // Compares count with size - position, so position + count is never formed and cannot overflow.
  if (position > size || count > size - position) return false;
  if (count == 0) return true;
  if (stream.Seek(position, soBeginning) != position) return false;
  return stream.Read(dst, count) == count;
}

uint16_t TIFFDirectory::Get16(const uint8_t* p) const {
  // intel_ selects the little-endian order, otherwise big-endian.
  return intel_ ? static_cast<uint16_t>(p[0] | p[1] << 8) : static_cast<uint16_t>(p[0] << 8 | p[1]);
}

uint32_t TIFFDirectory::Get32(const uint8_t* p) const {
  return intel_ ? (uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24)
                : (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]});
}

uint64_t TIFFDirectory::Get64(const uint8_t* p) const {
  const uint64_t a = Get32(p), b = Get32(p + 4);
  return intel_ ? (a | b << 32) : (a << 32 | b);
}

uint64_t TIFFDirectory::Element(const uint8_t* p, uint16_t type) const {
  switch (TiffTypeSize(type)) {
    case 1: return *p;
    case 2: return Get16(p);
    case 4: return Get32(p);
    default: return Get64(p);
  }
}

// A linear search; when a tag appears twice, the first entry wins.
const TIFFEntry* TIFFDirectory::Find(uint16_t tag) const {
  for (const TIFFEntry& e : entries_)
    if (e.Tag == tag) return &e;
  return nullptr;
}

std::vector<uint8_t> TIFFDirectory::ValueBytes(const TIFFEntry& e, uint64_t maxCount) const {
  const int size = TiffTypeSize(e.Type);
  if (size == 0) return {};
  const uint64_t n = std::min(e.Count, maxCount);
  // Counts beyond 2^32 cannot be in any file we read; the product cannot overflow then.
  if (e.Count > (uint64_t{1} << 32)) return {};
  const uint64_t total = uint64_t(size) * e.Count;
  // Values that fit the value field (4 bytes classic, 8 BigTIFF) are stored inline. For example,
  // two SHORTs fit inline, while three SHORTs (6 bytes) are read through the offset.
  if (total <= static_cast<uint64_t>(OffsetBytes()))
    return std::vector<uint8_t>(e.Raw, e.Raw + static_cast<size_t>(uint64_t(size) * n));
  if (stream_ == nullptr) return {};
  const uint64_t offset = GetOffset(e.Raw);
  const int64_t size64 = stream_->Size();
  // The offset is checked against the stream size before base_ is added.
  if (offset >= static_cast<uint64_t>(size64)) return {};
  const int64_t at = base_ + static_cast<int64_t>(offset);
  if (at < 0 || at >= size64) return {};
  // A count beyond the stream is cut to the values that are there.
  const int64_t fit = std::min<int64_t>(static_cast<int64_t>(n), (size64 - at) / size);
  std::vector<uint8_t> out(static_cast<size_t>(fit * size));
  if (!TiffReadAt(*stream_, at, out.data(), static_cast<int64_t>(out.size()))) return {};
  return out;
}

int64_t TIFFDirectory::Integer(uint16_t tag, int64_t def) const { return IntegerAt(tag, 0, def); }

int64_t TIFFDirectory::IntegerAt(uint16_t tag, uint32_t index, int64_t def) const {
  const TIFFEntry* e = Find(tag);
  if (e == nullptr) return def;
  // A present entry of a non-integer type answers 0, not def.
  if (!IsInteger(e->Type)) return 0;
  if (index >= e->Count) return def;
  const std::vector<uint8_t> b = ValueBytes(*e, uint64_t{index} + 1);
  const int size = TiffTypeSize(e->Type);
  // When the stream held fewer values than the index needs, def is returned.
  if (b.size() < static_cast<size_t>(size) * (index + 1)) return def;
  // Values beyond int64 do not describe anything readable; they saturate.
  const uint64_t v = Element(b.data() + static_cast<size_t>(size) * index, e->Type);
  return v > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(v);
}

double TIFFDirectory::Real(uint16_t tag, uint32_t index, double def) const {
  const TIFFEntry* e = Find(tag);
  if (e == nullptr || index >= e->Count) return def;
  // Integer types convert directly and RATIONAL goes through Rational. Apart from those, only
  // FLOAT and DOUBLE are decoded.
  if (IsInteger(e->Type)) return static_cast<double>(IntegerAt(tag, index, 0));
  if (e->Type == 5) return Rational(tag, index);
  if (e->Type != 11 && e->Type != 12) return def;
  const std::vector<uint8_t> b = ValueBytes(*e, uint64_t{index} + 1);
  const size_t size = e->Type == 11 ? 4 : 8;
  if (b.size() < size * (index + 1)) return def;
  const uint8_t* p = b.data() + size * index;
  if (size == 4) {
    // The bits are assembled in file byte order, then reinterpreted as an IEEE float.
    const uint32_t bits = Get32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
  const uint64_t bits = Get64(p);
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

double TIFFDirectory::Rational(uint16_t tag, uint32_t index) const {
  const TIFFEntry* e = Find(tag);
  if (e == nullptr || e->Type != 5 || index >= e->Count) return 0;
  const std::vector<uint8_t> b = ValueBytes(*e, uint64_t{index} + 1);
  if (b.size() < 8u * (index + 1)) return 0;
  const uint32_t num = Get32(b.data() + 8 * index);
  uint32_t den = Get32(b.data() + 8 * index + 4);
  // A zero denominator is read as 1, so 5/0 gives 5.
  if (den == 0) den = 1;
  return static_cast<double>(num) / static_cast<double>(den);
}

std::string TIFFDirectory::Text(uint16_t tag) const {
  const TIFFEntry* e = Find(tag);
  if (e == nullptr || e->Type != 2) return {};
  const std::vector<uint8_t> b = ValueBytes(*e, e->Count);
  // Stops at the first NUL. Without one, the whole value is kept.
  const auto end = std::find(b.begin(), b.end(), uint8_t{0});
  return std::string(b.begin(), end);
}

std::string TIFFDirectory::RawBytes(uint16_t tag) const {
  const TIFFEntry* e = Find(tag);
  if (e == nullptr || e->Type != 7) return {};
  const std::vector<uint8_t> b = ValueBytes(*e, e->Count);
  return std::string(b.begin(), b.end());
}

std::vector<uint64_t> TIFFDirectory::OffsetArray(uint16_t tag) const {
  const TIFFEntry* e = Find(tag);
  if (e == nullptr || !IsInteger(e->Type)) return {};
  const std::vector<uint8_t> b = ValueBytes(*e, e->Count);
  const size_t size = static_cast<size_t>(TiffTypeSize(e->Type));
  // A partial element at the end of a cut value is dropped by the division.
  std::vector<uint64_t> out(b.size() / size);
  for (size_t i = 0; i < out.size(); ++i) out[i] = Element(b.data() + size * i, e->Type);
  return out;
}

std::vector<uint32_t> TIFFDirectory::IntArray(uint16_t tag) const {
  const std::vector<uint64_t> all = OffsetArray(tag);
  std::vector<uint32_t> out(all.size());
  // Elements above UINT32_MAX saturate to it.
  for (size_t i = 0; i < all.size(); ++i) out[i] = static_cast<uint32_t>(std::min<uint64_t>(all[i], UINT32_MAX));
  return out;
}

namespace {

// Reads all count entries in one read. A classic entry is tag, type, count (4 bytes) and value (4
// bytes); a BigTIFF entry has an 8-byte count and an 8-byte value. Raw keeps the value bytes
// undecoded, so byte order applies when they are read. A failed read leaves the entries as they
// were.
bool LoadEntries(TIFFDirectory& dir, int64_t at, uint64_t count) {
  const size_t entryBytes = static_cast<size_t>(dir.EntryBytes());
  std::vector<uint8_t> raw(static_cast<size_t>(count) * entryBytes);
  if (!TiffReadAt(*dir.Stream(), at, raw.data(), static_cast<int64_t>(raw.size()))) return false;
  auto& entries = dir.Entries();
  entries.assign(static_cast<size_t>(count), TIFFEntry{});
  for (size_t i = 0; i < entries.size(); ++i) {
    const uint8_t* p = raw.data() + entryBytes * i;
    entries[i].Tag = dir.Get16(p);
    entries[i].Type = dir.Get16(p + 2);
    if (dir.Big()) {
      entries[i].Count = dir.Get64(p + 4);
      std::copy(p + 12, p + 20, entries[i].Raw);
    } else {
      entries[i].Count = dir.Get32(p + 4);
      std::copy(p + 8, p + 12, entries[i].Raw);
    }
  }
  return true;
}

}  // namespace

TIFFWalk WalkTIFFChain(TIFFDirectory& dir, uint64_t firstOffset, int wanted) {
  TIFFWalk walk;
  TStream& s = *dir.Stream();
  const int64_t size = s.Size();
  std::unordered_set<uint64_t> seen;
  uint64_t offset = firstOffset;
  // The walk ends on a zero link, on a link past the stream, or on an offset already visited.
  while (offset != 0 && offset < static_cast<uint64_t>(size) && seen.insert(offset).second) {
    const int64_t at = dir.Base() + static_cast<int64_t>(offset);
    uint8_t b[8];
    if (!TiffReadAt(s, at, b, dir.CountBytes())) break;
    const uint64_t count = dir.Big() ? dir.Get64(b) : dir.Get16(b);
    // An IFD whose entries or link run past the end is not a page.
    if (count > static_cast<uint64_t>(size) / static_cast<uint64_t>(dir.EntryBytes())) break;
    const int64_t linkAt = at + dir.CountBytes() + static_cast<int64_t>(count) * dir.EntryBytes();
    if (linkAt >= size || !TiffReadAt(s, linkAt, b, dir.OffsetBytes())) break;
    // Only the IFD whose index equals wanted is loaded; wanted -1 never matches, so the walk only
    // counts.
    if (walk.Pages == wanted) {
      if (!LoadEntries(dir, at + dir.CountBytes(), count)) break;
      walk.Loaded = true;
    }
    // A page counts only once its link was read and, if wanted, its entries loaded.
    ++walk.Pages;
    offset = dir.GetOffset(b);
  }
  return walk;
}
