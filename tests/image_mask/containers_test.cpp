// Support containers: value lists, byte array, counting stream, hashed set.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "image/ie_containers.h"
#include "image/nul_stream.h"

namespace {

// Copies the items into a vector, so whole lists can be compared in one assertion.
std::vector<int32_t> Items(const TIEIntegerList& l) {
  std::vector<int32_t> v;
  for (int i = 0; i < l.Count(); ++i) v.push_back(l.Items(i));
  return v;
}

// ---- TIEList and the value lists

TEST(ValueList, AddIndexOfAndMarks) {
  TIEIntegerList l;
  EXPECT_EQ(l.Changed(), 0);
  EXPECT_EQ(l.ItemSize(), 4);
  // Add returns the new item's index and accepts duplicates. IndexOf returns the first match.
  EXPECT_EQ(l.Add(10), 0);
  EXPECT_EQ(l.Add(-7), 1);
  EXPECT_EQ(l.Add(10), 2);
  EXPECT_EQ(l.Changed(), ielItems);
  EXPECT_EQ(l.IndexOf(10), 0);
  EXPECT_EQ(l.IndexOf(-7), 1);
  EXPECT_EQ(l.IndexOf(3), -1);
  EXPECT_EQ(Items(l), (std::vector<int32_t>{10, -7, 10}));
  // Out-of-range reads return 0 or a null pointer instead of failing.
  EXPECT_EQ(l.Items(3), 0);
  EXPECT_EQ(l.ItemPtr(3), nullptr);
  EXPECT_EQ(l.ItemPtr(-1), nullptr);
}

TEST(ValueList, SetCountKeepsLeadingItems) {
  struct Case {
    int n;
    std::vector<int32_t> want;
  };
  // SetCount pads with zeros, truncates, and treats a negative count as 0.
  const Case cases[] = {{5, {1, 2, 3, 0, 0}}, {3, {1, 2, 3}}, {1, {1}}, {0, {}}, {-4, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    TIEIntegerList l;
    for (int v : {1, 2, 3}) l.Add(v);
    // Marks are cleared first, so each case sees only what SetCount sets. Even n = 3, which
    // changes nothing, sets ielItems.
    l.SetChanged(0);
    l.SetCount(c.n);
    EXPECT_EQ(Items(l), c.want);
    EXPECT_EQ(l.Changed(), ielItems);
  }
}

TEST(ValueList, DeleteAndSetItemsIgnoreBadIndexes) {
  TIEIntegerList l;
  for (int v : {4, 5, 6}) l.Add(v);
  l.SetChanged(0);
  for (int bad : {-1, 3, 100}) {
    l.Delete(bad);
    l.SetItems(bad, 99);
  }
  EXPECT_EQ(Items(l), (std::vector<int32_t>{4, 5, 6}));
  EXPECT_EQ(l.Changed(), 0);
  l.Delete(1);
  EXPECT_EQ(Items(l), (std::vector<int32_t>{4, 6}));
  EXPECT_EQ(l.Changed(), ielItems);
  l.SetChanged(0);
  l.SetItems(1, 8);
  EXPECT_EQ(Items(l), (std::vector<int32_t>{4, 8}));
  EXPECT_EQ(l.Changed(), ielItems);
}

TEST(ValueList, RangeAndCurrentMarks) {
  TIEDoubleList l;
  l.SetMinValue(0.5);
  // Range setters set ielRange, SetCurrentValue sets ielCurrentValue and Add sets ielItems. The
  // marks accumulate as bits.
  EXPECT_EQ(l.Changed(), ielRange);
  l.SetMaxValue(600.0);
  l.SetStepSize(0.25);
  EXPECT_EQ(l.Changed(), ielRange);
  l.SetCurrentValue(300.0);
  EXPECT_EQ(l.Changed(), ielRange | ielCurrentValue);
  l.Add(72.0);
  EXPECT_EQ(l.Changed(), ielRange | ielCurrentValue | ielItems);
  EXPECT_EQ(l.MinValue(), 0.5);
  EXPECT_EQ(l.MaxValue(), 600.0);
  EXPECT_EQ(l.StepSize(), 0.25);
  EXPECT_EQ(l.CurrentValue(), 300.0);
  EXPECT_EQ(l.IndexOf(72.0), 0);

  // Clear resets the items, the marks, the range and the current value.
  l.Clear();
  EXPECT_EQ(l.Count(), 0);
  EXPECT_EQ(l.Changed(), 0);
  EXPECT_EQ(l.MinValue(), 0.0);
  EXPECT_EQ(l.MaxValue(), 0.0);
  EXPECT_EQ(l.StepSize(), 0.0);
  EXPECT_EQ(l.CurrentValue(), 0.0);
}

TEST(ValueList, AssignCopiesItemsMarksAndRange) {
  TIEIntegerList a;
  for (int v : {3, 1, 4}) a.Add(v);
  a.SetMinValue(1);
  a.SetMaxValue(9);
  a.SetStepSize(2);
  a.SetCurrentValue(4);
  TIEIntegerList b;
  b.Add(77);
  // Assign replaces b's own item (77) and copies the marks, range and current value.
  b.Assign(a);
  EXPECT_EQ(Items(b), (std::vector<int32_t>{3, 1, 4}));
  EXPECT_EQ(b.Changed(), ielItems | ielRange | ielCurrentValue);
  EXPECT_EQ(b.MinValue(), 1);
  EXPECT_EQ(b.MaxValue(), 9);
  EXPECT_EQ(b.StepSize(), 2);
  EXPECT_EQ(b.CurrentValue(), 4);
  // Through the base: the items follow, the range only between lists of one kind.
  TIERecordList r(4);
  // Through the base class only the items are copied, byte for byte. 4 matches the integers'
  // ItemSize.
  r.Assign(a);
  EXPECT_EQ(r.Count(), 3);
  EXPECT_EQ(std::memcmp(r.ItemPtr(2), a.ItemPtr(2), 4), 0);
}

TEST(RecordList, ItemsComparedByteWise) {
  struct Rec {
    uint16_t id;
    uint8_t flags[6];
  };
  // The record is 8 bytes with no padding, so every byte takes part in comparisons.
  TIERecordList l(sizeof(Rec));
  const Rec a{1, {1, 2, 3, 4, 5, 6}}, b{1, {1, 2, 3, 4, 5, 7}};
  EXPECT_EQ(l.Add(&a), 0);
  EXPECT_EQ(l.Add(&b), 1);
  EXPECT_EQ(l.IndexOf(&b), 1);
  Rec c = b;
  c.flags[5] = 8;
  // The records differ only in their last byte, and that is enough to miss.
  EXPECT_EQ(l.IndexOf(&c), -1);
  l.SetItem(0, &c);
  EXPECT_EQ(l.IndexOf(&c), 0);
  EXPECT_EQ(static_cast<const Rec*>(l.ItemPtr(0))->flags[5], 8);
}

// ---- TIEByteArray

TEST(ByteArray, GrowsAndShrinksInSteps) {
  struct Step {
    int size;
    int capacity;
  };
  // Starts at 8192; growth past the buffer and shrinking by more than a step both reallocate
  // to size + 8192.
  const Step steps[] = {{100, 8192}, {8192, 8192}, {8193, 16385}, {16385, 16385}, {8193, 16385},
                        {8192, 16384}, {20000, 28192}, {0, 8192}, {-5, 8192}};
  TIEByteArray a;
  EXPECT_EQ(a.Size(), 0);
  EXPECT_EQ(a.Capacity(), 8192);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.size);
    a.SetSize(s.size);
    EXPECT_EQ(a.Size(), std::max(s.size, 0));
    EXPECT_EQ(a.Capacity(), s.capacity);
  }
}

TEST(ByteArray, ReallocationKeepsLeadingBytes) {
  TIEByteArray a;
  // The byte at index i is (i * 7) mod 256, so any byte lost or moved in a reallocation shows up.
  for (int i = 0; i < 9000; ++i) a.AddByte(static_cast<uint8_t>(i * 7));
  EXPECT_EQ(a.Size(), 9000);
  EXPECT_EQ(a.Capacity(), 8193 + 8192);  // grew when the 8193rd byte came
  for (int i = 0; i < 9000; ++i) ASSERT_EQ(a.Data()[i], static_cast<uint8_t>(i * 7)) << i;
  a.SetSize(100);
  // Shrinking from 16385 to 100 leaves more than a step unused, so the array reallocates to 100 +
  // 8192 = 8292.
  EXPECT_EQ(a.Capacity(), 8292);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Data()[i], static_cast<uint8_t>(i * 7)) << i;
}

// ---- TNulStream

TEST(NulStream, CountsWithoutData) {
  // TNulStream keeps only a position and a size. Writes and reads report full counts without
  // touching any buffer.
  TNulStream s;
  EXPECT_EQ(s.Write(nullptr, 10), 10);
  EXPECT_EQ(s.Position(), 10);
  EXPECT_EQ(s.Size(), 10);
  EXPECT_EQ(s.Seek(4, soBeginning), 4);
  EXPECT_EQ(s.Size(), 10);
  char buf[3];
  EXPECT_EQ(s.Read(buf, 3), 3);
  EXPECT_EQ(s.Position(), 7);
  EXPECT_EQ(s.Seek(20, soCurrent), 27);
  EXPECT_EQ(s.Size(), 27);  // passing the end raises the size
  EXPECT_EQ(s.Seek(40, soBeginning), 40);
  EXPECT_EQ(s.Size(), 40);
  EXPECT_EQ(s.Seek(0, soEnd), 40);
  EXPECT_EQ(s.Seek(-15, soEnd), 25);
  // A seek before position 0 returns -1 and leaves the position at 25.
  EXPECT_EQ(s.Seek(-30, soCurrent), -1);  // before the start: refused
  EXPECT_EQ(s.Position(), 25);
  // A negative count writes nothing and returns 0.
  EXPECT_EQ(s.Write(nullptr, -3), 0);
  EXPECT_EQ(s.Position(), 25);
}

TEST(NulStream, MeasuresWhatAWriterProduces) {
  TNulStream s;
  const std::vector<uint8_t> block(1000, 0xAB);
  s.WriteBuffer(block.data(), 1000);
  s.WriteBuffer(block.data(), 24);
  EXPECT_EQ(s.Size(), 1024);
  TMemoryStream m;
  m.WriteBuffer(block.data(), 300);
  // A count of 0 copies the whole source stream, here 300 bytes.
  EXPECT_EQ(s.CopyFrom(m, 0), 300);
  EXPECT_EQ(s.Size(), 1324);
}

// ---- THash1

TEST(Hash1, AddsEachValueOnce) {
  // The argument is a power of two: 4 gives 1 << 4 = 16 slots. Add returns true only for a value
  // not yet held.
  THash1 h(4);
  EXPECT_TRUE(h.Add(42));
  EXPECT_FALSE(h.Add(42));
  EXPECT_EQ(h.Count(), 1);
}

TEST(Hash1, ChainsCollidingValues) {
  for (int k : {0, 2, 8}) {
    SCOPED_TRACE(k);
    THash1 h(k);
    const uint32_t slots = 1u << k;
    // Every value lands in slot 1 (or the only slot).
    for (uint32_t i = 0; i < 6; ++i) EXPECT_TRUE(h.Add(1 + i * slots)) << i;
    for (uint32_t i = 0; i < 6; ++i) EXPECT_FALSE(h.Add(1 + i * slots)) << i;
    EXPECT_EQ(h.Count(), 6);
    // The largest 32-bit value is accepted like any other.
    EXPECT_TRUE(h.Add(0xFFFFFFFFu));
    EXPECT_EQ(h.Count(), 7);
  }
}

TEST(Hash1, AgreesWithASetOnRandomValues) {
  // A fixed seed keeps the run repeatable. 5000 draws below 3000 guarantee many repeated values.
  std::mt19937 rng(7);
  THash1 h(6);
  std::set<uint32_t> ref;
  for (int i = 0; i < 5000; ++i) {
    const uint32_t v = rng() % 3000;
    ASSERT_EQ(h.Add(v), ref.insert(v).second) << v;
  }
  EXPECT_EQ(h.Count(), static_cast<int>(ref.size()));
}

}  // namespace
