// TIEIPTCInfoList: the Photoshop resource block written byte for byte, and parsing that
// never reads past the given bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "io/iptc_list.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Narrows each int to one byte, so a list can mix characters with values such as 0x1C or 0x9C.
Bytes B(std::initializer_list<int> v) {
  Bytes out;
  for (int x : v) out.push_back(static_cast<uint8_t>(x));
  return out;
}

Bytes Concat(Bytes a, const Bytes& b) {
  // The first argument is taken by value, so it can be appended to and returned without touching
  // the caller's vector.
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string ItemText(const TIEIPTCInfoList& list, int i) {
  const uint8_t* p = list.ItemData(i);
  // A null ItemData, for an out-of-range index, gives an empty string instead of a read through
  // null.
  return p == nullptr ? std::string{} : std::string(reinterpret_cast<const char*>(p), list.DataLength(i));
}

// These are the 22 bytes before the 4-byte big-endian data count: the 14-byte "Photoshop 3.0"
// signature with its terminating zero, then "8BIM", resource id 0x0404 and two zero bytes. The
// items start at offset 26.
const Bytes kHeaderStart = Concat(Bytes{'P', 'h', 'o', 't', 'o', 's', 'h', 'o', 'p', ' ', '3', '.', '0', 0},
                                  B({'8', 'B', 'I', 'M', 0x04, 0x04, 0, 0}));

TEST(IptcWriteBlock, OneItemIsThirtyFourExactBytes) {
  TIEIPTCInfoList list;
  list.AddItem(2, 5, 3, "abc");
  // An item is tag 0x1C, record 2, dataset 5 and a 2-byte big-endian length of 3, then the 3 data
  // bytes. That makes a count of 8 and a block of 22 + 4 + 8 = 34 bytes.
  const Bytes expected = Concat(kHeaderStart, B({0, 0, 0, 8, 0x1C, 2, 5, 0, 3, 'a', 'b', 'c'}));
  EXPECT_EQ(list.WriteBlock(), expected);
  EXPECT_EQ(expected.size(), 34u);
}

TEST(IptcWriteBlock, OddBlockIsPaddedOutsideTheByteCount) {
  TIEIPTCInfoList list;
  list.AddItem(2, 25, 2, "kw");
  // The item is 5 + 2 = 7 bytes, so the count is 7. A zero pad byte makes the block even but is
  // not included in the count.
  const Bytes expected = Concat(kHeaderStart, B({0, 0, 0, 7, 0x1C, 2, 25, 0, 2, 'k', 'w', 0}));
  EXPECT_EQ(list.WriteBlock(), expected);
}

TEST(IptcWriteBlock, RecordVersionIsLeftOutAndEmptyListIsAHeader) {
  TIEIPTCInfoList list;
  EXPECT_EQ(list.WriteBlock(), Concat(kHeaderStart, B({0, 0, 0, 0})));
  // Dataset 2:0 is never written. Only the 1:90 item appears, with a count of 8.
  list.AddItem(2, 0, 2, "\x00\x04");
  list.AddItem(1, 90, 3, "\x1B%G");
  const Bytes expected = Concat(kHeaderStart, B({0, 0, 0, 8, 0x1C, 1, 90, 0, 3, 0x1B, '%', 'G'}));
  EXPECT_EQ(list.WriteBlock(), expected);
}

TEST(IptcWriteBlock, LongItemUsesTheNineByteHeader) {
  TIEIPTCInfoList list;
  Bytes data(40000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i % 251);
  list.AddItem(2, 202, static_cast<int32_t>(data.size()), data.data());
  const Bytes block = list.WriteBlock();
  // 40000 bytes do not fit the short form, whose largest length is 32767. The item header grows to
  // 9 bytes, and the count is 9 + 40000 = 40009 = 0x9C49. That count is odd, so one pad byte ends
  // the block.
  ASSERT_EQ(block.size(), 26u + 9u + 40000u + 1u);  // odd, so padded
  EXPECT_EQ(block.back(), 0);
  const Bytes count(block.begin() + 22, block.begin() + 26);
  EXPECT_EQ(count, B({0, 0, 0x9C, 0x49}));  // 40009
  const Bytes header(block.begin() + 26, block.begin() + 35);
  // After the tag, record and dataset, 0x8004 has its high bit set to mark the long form, and its
  // low part says four length bytes follow. Those bytes are 40000 = 0x00009C40, big-endian.
  EXPECT_EQ(header, B({0x1C, 2, 202, 0x80, 0x04, 0, 0, 0x9C, 0x40}));
  EXPECT_EQ(std::memcmp(block.data() + 35, data.data(), data.size()), 0);
}

// Round trips through WriteBlock and ReadBlock for items of awkward sizes: 32767/32768 sit
// on the header switch, 23 makes the byte count 0x1C, the tag byte itself.
class IptcRoundTrip : public ::testing::TestWithParam<std::vector<int>> {};

TEST_P(IptcRoundTrip, ReadBlockGivesBackWhatWriteBlockWrote) {
  TIEIPTCInfoList source;
  int n = 0;
  for (int size : GetParam()) {
    Bytes data(static_cast<size_t>(size));
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31 + n);
    // Each item's data starts with the tag byte 0x1C, so the reader must go by the item lengths
    // rather than search for tags.
    if (!data.empty()) data[0] = 0x1C;
    source.AddItem(2, 10 + n, size, data.data());
    ++n;
  }
  const Bytes block = source.WriteBlock();
  TIEIPTCInfoList copy;
  copy.ReadBlock(block.data(), block.size());
  ASSERT_EQ(copy.Count(), source.Count());
  for (int i = 0; i < source.Count(); ++i) {
    EXPECT_EQ(copy.RecordNumber(i), 2);
    EXPECT_EQ(copy.DataSetNumber(i), 10 + i);
    ASSERT_EQ(copy.DataLength(i), source.DataLength(i)) << i;
    EXPECT_EQ(ItemText(copy, i), ItemText(source, i)) << i;
  }
  // Writing the parsed copy must reproduce the block exactly, padding and long headers included.
  // The {0, 1, 2} case covers an empty item, and 70001 puts a long item between two short ones.
  EXPECT_EQ(copy.WriteBlock(), block);
}

INSTANTIATE_TEST_SUITE_P(Sizes, IptcRoundTrip,
                         ::testing::Values(std::vector<int>{3}, std::vector<int>{23}, std::vector<int>{0, 1, 2},
                                           std::vector<int>{32767}, std::vector<int>{32768},
                                           std::vector<int>{5, 70001, 9}));

struct ReadCase {
  const char* name;
  Bytes data;
  std::vector<std::string> items;  // the data of the items expected, in order
};

class IptcReadBlock : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IptcReadBlock, ParsesWhatFitsAndStopsAtTheFirstBadItem) {
  const ReadCase& c = GetParam();
  TIEIPTCInfoList list;
  // This item must not survive, which shows ReadBlock replaces the list instead of appending to
  // it.
  list.AddItem(9, 9, 1, "z");  // replaced by the read
  // An exactly sized heap copy, so a read past the end is caught by the sanitizers.
  std::vector<uint8_t> exact(c.data);
  // An empty case passes nullptr with a size of 0.
  list.ReadBlock(exact.empty() ? nullptr : exact.data(), exact.size());
  ASSERT_EQ(list.Count(), static_cast<int>(c.items.size()));
  for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(ItemText(list, i), c.items[i]) << i;
  // After any read, including one that found nothing or stopped early, the list counts as
  // unchanged.
  EXPECT_FALSE(list.ChangedSinceRead());
}

// Bytes without the Photoshop signature are parsed as raw items. Bytes before the first 0x1C are
// skipped, but a non-tag byte after an item ends parsing. An item whose length exceeds the
// remaining bytes, or whose long length is as huge as 0xFFFFFFF0, drops that item and everything
// after it. In the Photoshop cases, only resource 0x0404 is parsed. A 0x03ED resource whose data
// looks like items is skipped, and so is the pad byte after its odd size of 3. A 0x0404 resource
// whose size runs past the end of the block gives no items.
INSTANTIATE_TEST_SUITE_P(
    Blocks, IptcReadBlock,
    ::testing::Values(
        ReadCase{"Empty", {}, {}},
        ReadCase{"TwoItems", B({0x1C, 2, 5, 0, 2, 'h', 'i', 0x1C, 2, 25, 0, 1, 'k'}), {"hi", "k"}},
        ReadCase{"LeadingJunkIsSkipped", B({7, 7, 0x1C, 2, 5, 0, 1, 'x'}), {"x"}},
        ReadCase{"LengthSaysTenButSixRemain", B({0x1C, 2, 5, 0, 10, 1, 2, 3, 4, 5, 6}), {}},
        ReadCase{"GoodItemThenALyingOne", B({0x1C, 2, 5, 0, 1, 'a', 0x1C, 2, 6, 0, 9, 'b'}), {"a"}},
        ReadCase{"StopsAtANonTagByte", B({0x1C, 2, 5, 0, 1, 'a', 0, 0x1C, 2, 6, 0, 1, 'b'}), {"a"}},
        ReadCase{"FourBytesAreTooFewForAHeader", B({0x1C, 2, 5, 0}), {}},
        ReadCase{"TruncatedLongHeader", B({0x1C, 2, 5, 0x80, 0x04, 0, 0}), {}},
        ReadCase{"HugeLongLength", B({0x1C, 2, 5, 0x80, 0x04, 0xFF, 0xFF, 0xFF, 0xF0, 'a'}), {}},
        ReadCase{"PhotoshopBlockWithOtherResourceFirst",
                 Concat(Bytes{'P', 'h', 'o', 't', 'o', 's', 'h', 'o', 'p', ' ', '3', '.', '0', 0},
                        B({'8', 'B', 'I', 'M', 0x03, 0xED, 1, 'n', 0, 0, 0, 3, 0x1C, 0x1C, 0x1C, 0,
                           '8', 'B', 'I', 'M', 0x04, 0x04, 0, 0, 0, 0, 0, 6, 0x1C, 2, 5, 0, 1, 'q'})),
                 {"q"}},
        ReadCase{"PhotoshopBlockWithoutIptc",
                 Concat(Bytes{'P', 'h', 'o', 't', 'o', 's', 'h', 'o', 'p', ' ', '3', '.', '0', 0},
                        B({'8', 'B', 'I', 'M', 0x03, 0xED, 0, 0, 0, 0, 0, 5, 0x1C, 2, 5, 0, 0, 0})),
                 {}},
        ReadCase{"PhotoshopResourceLongerThanBlock",
                 Concat(Bytes{'P', 'h', 'o', 't', 'o', 's', 'h', 'o', 'p', ' ', '3', '.', '0', 0},
                        B({'8', 'B', 'I', 'M', 0x04, 0x04, 0, 0, 0, 0, 0, 60, 0x1C, 2, 5, 0, 1, 'q'})),
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IptcList, ChangedSinceReadTracksEdits) {
  TIEIPTCInfoList list;
  const Bytes block = B({0x1C, 2, 5, 0, 1, 'a'});
  list.ReadBlock(block.data(), block.size());
  EXPECT_FALSE(list.ChangedSinceRead());
  list.AddItem(2, 6, 1, "b");
  EXPECT_TRUE(list.ChangedSinceRead());
  // Reading again clears the flag set by AddItem. Clear sets it again.
  list.ReadBlock(block.data(), block.size());
  list.Clear();
  EXPECT_TRUE(list.ChangedSinceRead());
  TIEIPTCInfoList other;
  other.ReadBlock(block.data(), block.size());
  // Assign marks the target as changed even though it was freshly read.
  other.Assign(list);
  EXPECT_TRUE(other.ChangedSinceRead());
}

TEST(IptcList, AssignCopiesEveryItem) {
  TIEIPTCInfoList source;
  source.AddItem(1, 90, 3, "abc");
  // A zero-length item with null data is kept as an item of its own.
  source.AddItem(2, 120, 0, nullptr);
  TIEIPTCInfoList target;
  target.AddItem(7, 7, 1, "x");
  target.Assign(source);
  ASSERT_EQ(target.Count(), 2);
  EXPECT_EQ(target.RecordNumber(0), 1);
  EXPECT_EQ(ItemText(target, 0), "abc");
  EXPECT_EQ(target.DataSetNumber(1), 120);
  EXPECT_EQ(target.DataLength(1), 0);
  // Out-of-range indexes give 0 and nullptr rather than failing.
  EXPECT_EQ(target.RecordNumber(5), 0);
  EXPECT_EQ(target.ItemData(-1), nullptr);
}

}  // namespace
