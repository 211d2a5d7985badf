#include "codecs/tiff/tiff_directory.h"

#include <algorithm>
#include <unordered_set>

#include "platform/stream.h"

int TiffTypeSize(uint16_t type) {
  switch (type) {
    case 2:
    case 7: return 1;
    case 3: return 2;
    case 4: return 4;
    case 5: return 8;
    default: return 0;
  }
}

bool TiffReadAt(TStream& stream, int64_t position, void* dst, int64_t count) {
  if (position < 0 || count < 0) return false;
  const int64_t size = stream.Size();
  if (position > size || count > size - position) return false;
  if (count == 0) return true;
  if (stream.Seek(position, soBeginning) != position) return false;
  return stream.Read(dst, count) == count;
}

uint16_t TIFFDirectory::Get16(const uint8_t* p) const {
  return intel_ ? static_cast<uint16_t>(p[0] | p[1] << 8) : static_cast<uint16_t>(p[0] << 8 | p[1]);
}

uint32_t TIFFDirectory::Get32(const uint8_t* p) const {
  return intel_ ? (uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24)
                : (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]});
}

const TIFFEntry* TIFFDirectory::Find(uint16_t tag) const {
  for (const TIFFEntry& e : entries_)
    if (e.Tag == tag) return &e;
  return nullptr;
}

std::vector<uint8_t> TIFFDirectory::ValueBytes(const TIFFEntry& e, uint32_t maxCount) const {
  const int size = TiffTypeSize(e.Type);
  if (size == 0) return {};
  const uint32_t n = std::min(e.Count, maxCount);
  const int64_t total = int64_t{size} * int64_t{e.Count};
  if (total <= 4) return std::vector<uint8_t>(e.Raw, e.Raw + static_cast<size_t>(int64_t{size} * n));
  if (stream_ == nullptr) return {};
  const int64_t at = base_ + Get32(e.Raw);
  const int64_t size64 = stream_->Size();
  if (at < 0 || at >= size64) return {};
  // A count beyond the stream is cut to the values that are there.
  const int64_t fit = std::min<int64_t>(int64_t{n}, (size64 - at) / size);
  std::vector<uint8_t> out(static_cast<size_t>(fit * size));
  if (!TiffReadAt(*stream_, at, out.data(), static_cast<int64_t>(out.size()))) return {};
  return out;
}

int64_t TIFFDirectory::Integer(uint16_t tag, int64_t def) const { return IntegerAt(tag, 0, def); }

int64_t TIFFDirectory::IntegerAt(uint16_t tag, uint32_t index, int64_t def) const {
  const TIFFEntry* e = Find(tag);
  if (e == nullptr) return def;
  if (e->Type != 3 && e->Type != 4) return 0;
  if (index >= e->Count) return def;
  const std::vector<uint8_t> b = ValueBytes(*e, index + 1);
  const int size = TiffTypeSize(e->Type);
  if (b.size() < static_cast<size_t>(size) * (index + 1)) return def;
  const uint8_t* p = b.data() + static_cast<size_t>(size) * index;
  return size == 2 ? int64_t{Get16(p)} : int64_t{Get32(p)};
}

double TIFFDirectory::Rational(uint16_t tag, uint32_t index) const {
  const TIFFEntry* e = Find(tag);
  if (e == nullptr || e->Type != 5 || index >= e->Count) return 0;
  const std::vector<uint8_t> b = ValueBytes(*e, index + 1);
  if (b.size() < 8u * (index + 1)) return 0;
  const uint32_t num = Get32(b.data() + 8 * index);
  uint32_t den = Get32(b.data() + 8 * index + 4);
  if (den == 0) den = 1;
  return static_cast<double>(num) / static_cast<double>(den);
}

std::string TIFFDirectory::Text(uint16_t tag) const {
  const TIFFEntry* e = Find(tag);
  if (e == nullptr || e->Type != 2) return {};
  const std::vector<uint8_t> b = ValueBytes(*e, e->Count);
  const auto end = std::find(b.begin(), b.end(), uint8_t{0});
  return std::string(b.begin(), end);
}

std::string TIFFDirectory::RawBytes(uint16_t tag) const {
  const TIFFEntry* e = Find(tag);
  if (e == nullptr || e->Type != 7) return {};
  const std::vector<uint8_t> b = ValueBytes(*e, e->Count);
  return std::string(b.begin(), b.end());
}

std::vector<uint32_t> TIFFDirectory::IntArray(uint16_t tag) const {
  const TIFFEntry* e = Find(tag);
  if (e == nullptr || (e->Type != 3 && e->Type != 4)) return {};
  const std::vector<uint8_t> b = ValueBytes(*e, e->Count);
  const int size = TiffTypeSize(e->Type);
  std::vector<uint32_t> out(b.size() / static_cast<size_t>(size));
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = size == 2 ? Get16(b.data() + 2 * i) : Get32(b.data() + 4 * i);
  return out;
}

namespace {

bool LoadEntries(TIFFDirectory& dir, int64_t at, uint16_t count) {
  std::vector<uint8_t> raw(size_t{count} * 12);
  if (!TiffReadAt(*dir.Stream(), at, raw.data(), static_cast<int64_t>(raw.size()))) return false;
  auto& entries = dir.Entries();
  entries.assign(count, TIFFEntry{});
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = raw.data() + 12 * i;
    entries[i].Tag = dir.Get16(p);
    entries[i].Type = dir.Get16(p + 2);
    entries[i].Count = dir.Get32(p + 4);
    std::copy(p + 8, p + 12, entries[i].Raw);
  }
  return true;
}

}  // namespace

TIFFWalk WalkTIFFChain(TIFFDirectory& dir, uint32_t firstOffset, int wanted) {
  TIFFWalk walk;
  TStream& s = *dir.Stream();
  const int64_t size = s.Size();
  std::unordered_set<uint32_t> seen;
  uint32_t offset = firstOffset;
  while (offset != 0 && seen.insert(offset).second) {
    const int64_t at = dir.Base() + offset;
    uint8_t b[4];
    if (!TiffReadAt(s, at, b, 2)) break;
    const uint16_t count = dir.Get16(b);
    const int64_t linkAt = at + 2 + int64_t{count} * 12;
    // An IFD whose entries or link run past the end is not a page.
    if (linkAt >= size || !TiffReadAt(s, linkAt, b, 4)) break;
    if (walk.Pages == wanted) {
      if (!LoadEntries(dir, at + 2, count)) break;
      walk.Loaded = true;
    }
    ++walk.Pages;
    offset = dir.Get32(b);
  }
  return walk;
}
