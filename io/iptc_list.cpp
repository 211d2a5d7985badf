/*
 * Keeps IPTC data sets as items holding a record number, a data-set number and a copy of the
 * bytes. Items are read from raw data or from a Photoshop resource block, and written back as such
 * a block. ReadBlock reaches the payload through FindIptcResource or takes the data whole, and
 * ParseDataSets appends items through AddItem. Every edit sets changed_, and only ReadBlock clears
 * it.
 */
#include "io/iptc_list.h"

#include <cstring>
#include <limits>

namespace {

constexpr uint8_t kTag = 0x1C;
constexpr char kPhotoshop[] = "Photoshop 3.0";  // with its zero byte: 14 bytes
constexpr size_t kPhotoshopLen = sizeof(kPhotoshop);
constexpr uint16_t kIptcResource = 0x0404;
// The 14 signature bytes, 4 for "8BIM", 2 for the id, 2 for the empty name and 4 for the byte
// count make 26.
constexpr size_t kBlockHeader = 26;
// The block header up to its byte count: signature, resource type, id, empty padded name.
constexpr uint8_t kBlockStart[kBlockHeader - 4] = {'P', 'h', 'o', 't', 'o', 's', 'h', 'o', 'p', ' ', '3',
                                                   '.', '0', 0,   '8', 'B', 'I', 'M', 0x04, 0x04, 0, 0};
// A set top bit in the 2-byte size field marks an extended size, so sizes from this value up take
// the long form.
constexpr uint32_t kLongItem = 32768;

uint32_t Be16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }
uint32_t Be32(const uint8_t* p) { return Be16(p) << 16 | Be16(p + 2); }

void PutBe16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
  PutBe16(out, v >> 16);
  PutBe16(out, v & 0xFFFF);
}

// Finds the IPTC resource among the "8BIM" resources that follow the signature; answers
// false when there is none or the resources are malformed.
bool FindIptcResource(const uint8_t* p, size_t length, size_t& start, size_t& size) {
  size_t pos = kPhotoshopLen;
  // A resource needs at least 12 bytes. ReadBlock only calls this with length at least
  // kPhotoshopLen, and the check at the end of each pass keeps pos within length, so length - pos
  // never wraps.
  while (length - pos >= 4 + 2 + 2 + 4) {
    if (std::memcmp(p + pos, "8BIM", 4) != 0) return false;
    const uint32_t id = Be16(p + pos + 4);
    // Pascal name: a length byte and the name, padded to an even total.
    size_t nameLen = 1 + size_t{p[pos + 6]};
    // A length byte of 0 gives 1, padded to 2; a length byte of 3 gives 4, which stays 4.
    nameLen += nameLen & 1;
    pos += 6;
    if (length - pos < nameLen + 4) return false;
    pos += nameLen;
    const size_t dataLen = Be32(p + pos);
    pos += 4;
    if (dataLen > length - pos) return false;
    if (id == kIptcResource) {
      start = pos;
      size = dataLen;
      return true;
    }
    // Data is padded to an even size too: 5 data bytes skip 6.
    pos += dataLen + (dataLen & 1);
    if (pos > length) return false;
  }
  return false;
}

}  // namespace

int32_t TIEIPTCInfoList::RecordNumber(int index) const { return Valid(index) ? items_[index].record : 0; }
int32_t TIEIPTCInfoList::DataSetNumber(int index) const { return Valid(index) ? items_[index].dataSet : 0; }
int32_t TIEIPTCInfoList::DataLength(int index) const {
  return Valid(index) ? static_cast<int32_t>(items_[index].data.size()) : 0;
}
const uint8_t* TIEIPTCInfoList::ItemData(int index) const {
  return Valid(index) && !items_[index].data.empty() ? items_[index].data.data() : nullptr;
}

int TIEIPTCInfoList::AddItem(int32_t record, int32_t dataSet, int32_t length, const void* data) {
  Item item;
  item.record = record;
  item.dataSet = dataSet;
  if (length > 0) {
    item.data.resize(static_cast<size_t>(length));
    if (data != nullptr) std::memcpy(item.data.data(), data, item.data.size());
  }
  items_.push_back(std::move(item));
  changed_ = true;
  return Count() - 1;
}

void TIEIPTCInfoList::Clear() {
  items_.clear();
  changed_ = true;
}

void TIEIPTCInfoList::Assign(const TIEIPTCInfoList& source) {
  if (&source != this) items_ = source.items_;
  changed_ = true;
}

void TIEIPTCInfoList::ParseDataSets(const uint8_t* p, size_t length) {
  size_t pos = 0;
  while (pos < length && p[pos] != kTag) ++pos;
  // The header is 0x1C, record, data set and a 2-byte size: 1C 02 78 00 05 plus 5 bytes give
  // record 2, data set 120 with 5 bytes, and pos moves on by 10. Any other byte, such as padding,
  // ends the parse.
  while (length - pos >= 5 && p[pos] == kTag) {
    const uint8_t record = p[pos + 1];
    const uint8_t dataSet = p[pos + 2];
    size_t header = 5;
    size_t size = Be16(p + pos + 3);
    if (p[pos + 3] & 0x80) {
      header = 9;
      if (length - pos < header) break;
      size = Be32(p + pos + 5);
    }
    // The int32_t cap matches AddItem's length parameter.
    if (size > length - pos - header || size > static_cast<size_t>(std::numeric_limits<int32_t>::max())) break;
    AddItem(record, dataSet, static_cast<int32_t>(size), p + pos + header);
    pos += header + size;
  }
}

void TIEIPTCInfoList::ReadBlock(const void* data, size_t length) {
  items_.clear();
  const auto* p = static_cast<const uint8_t*>(data);
  if (p != nullptr && length > 0) {
    // The resource block's own fields (the byte count in particular) may hold 0x1C, so a
    // Photoshop block is walked by its structure instead of scanned.
    if (length >= kPhotoshopLen && std::memcmp(p, kPhotoshop, kPhotoshopLen) == 0) {
      size_t start = 0, size = 0;
      if (FindIptcResource(p, length, start, size)) ParseDataSets(p + start, size);
    } else {
      ParseDataSets(p, length);
    }
  }
  // AddItem sets changed_ while parsing, so the flag is cleared only afterwards.
  changed_ = false;
}

std::vector<uint8_t> TIEIPTCInfoList::WriteBlock() const {
  std::vector<uint8_t> out(kBlockStart, kBlockStart + sizeof(kBlockStart));
  out.resize(kBlockHeader);  // the byte count is filled in below
  for (const Item& item : items_) {
    if (item.record == 2 && item.dataSet == 0) continue;
    const auto size = static_cast<uint32_t>(item.data.size());
    out.push_back(kTag);
    out.push_back(static_cast<uint8_t>(item.record));
    out.push_back(static_cast<uint8_t>(item.dataSet));
    // Items of 32768 bytes or more get 0x80 0x04 and a 4-byte size, which ParseDataSets reads back
    // from the same offset.
    if (size < kLongItem) {
      PutBe16(out, size);
    } else {
      out.push_back(0x80);  // a 4-byte length follows
      out.push_back(0x04);
      PutBe32(out, size);
    }
    out.insert(out.end(), item.data.begin(), item.data.end());
  }
  // The count covers the item bytes after the 26-byte header but not the pad byte: one item of 4
  // data bytes adds 9, so the count is 9 and the total 35, padded to 36.
  const auto count = static_cast<uint32_t>(out.size() - kBlockHeader);
  for (int i = 0; i < 4; ++i) out[kBlockHeader - 4 + i] = static_cast<uint8_t>(count >> (24 - 8 * i));
  if (out.size() & 1) out.push_back(0);
  return out;
}
