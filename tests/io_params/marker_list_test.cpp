// TIEMarkerList: codes and private copies of marker payloads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "io/marker_list.h"

namespace {

// Returns the payload of entry index as a string of exactly MarkerLength bytes, so zero bytes
// inside it are kept. A null data pointer, as for an out-of-range index or an empty payload, gives
// an empty string.
std::string Payload(TIEMarkerList& list, int index) {
  const uint8_t* p = list.MarkerData(index);
  return p == nullptr ? std::string{} : std::string(reinterpret_cast<const char*>(p), list.MarkerLength(index));
}

TEST(MarkerList, KeepsCodesAndCopiesOfPayloads) {
  TIEMarkerList list;
  // The array holds eight bytes before its terminator, two of them zero. Passing length 8 to
  // AddMarker stores the zeros too, which the comparison against std::string(..., 8) below checks.
  char exif[] = "Exif\0\0II";
  // AddMarker returns the index of the new entry, counted from 0 in the order of insertion.
  EXPECT_EQ(list.AddMarker(225, exif, 8), 0);
  EXPECT_EQ(list.AddMarker(254, "a comment", 9), 1);
  EXPECT_EQ(list.AddMarker(225, "second", 6), 2);
  exif[0] = 'X';  // the list holds its own copy

  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.MarkerCode(0), 225);
  EXPECT_EQ(list.MarkerLength(0), 8);
  EXPECT_EQ(Payload(list, 0), std::string("Exif\0\0II", 8));
  EXPECT_EQ(Payload(list, 1), "a comment");
  // IndexOf gives the first entry with the code. Code 225 sits at both 0 and 2, so the answer is
  // 0. An absent code gives -1.
  EXPECT_EQ(list.IndexOf(225), 0);
  EXPECT_EQ(list.IndexOf(254), 1);
  EXPECT_EQ(list.IndexOf(237), -1);
}

TEST(MarkerList, OutOfRangeIndexesAnswerNothing) {
  TIEMarkerList list;
  list.AddMarker(225, "abc", 3);
  // -1, 1 (equal to Count) and 1000 all lie outside the one-entry list. SetMarker with any of them
  // must neither add an entry nor change one, as the checks after the loop show.
  for (int index : {-1, 1, 1000}) {
    EXPECT_EQ(list.MarkerCode(index), 0) << index;
    EXPECT_EQ(list.MarkerData(index), nullptr) << index;
    EXPECT_EQ(list.MarkerLength(index), 0) << index;
    list.SetMarker(index, 1, 3, "xyz");
  }
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(Payload(list, 0), "abc");
}

TEST(MarkerList, SetMarkerReplacesOne) {
  TIEMarkerList list;
  list.AddMarker(225, "abc", 3);
  list.AddMarker(226, "def", 3);
  list.SetMarker(0, 237, 5, "hello");
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.MarkerCode(0), 237);
  EXPECT_EQ(Payload(list, 0), "hello");
  EXPECT_EQ(Payload(list, 1), "def");
}

TEST(MarkerList, EmptyAndNullPayloads) {
  TIEMarkerList list;
  // A length of 0 stores no payload, so MarkerData is null although a pointer was passed. A null
  // pointer with length 4 still gives a 4-byte payload, which reads back as zeros.
  list.AddMarker(224, "ignored", 0);
  list.AddMarker(224, nullptr, 4);
  EXPECT_EQ(list.MarkerLength(0), 0);
  EXPECT_EQ(list.MarkerData(0), nullptr);
  ASSERT_EQ(list.MarkerLength(1), 4);
  EXPECT_EQ(Payload(list, 1), std::string(4, '\0'));
}

TEST(MarkerList, HoldsTheLargestMarkerPayload) {
  TIEMarkerList list;
  // 65535 is the largest length the uint16_t parameter can carry. The pattern i*7, truncated to a
  // byte, makes a shifted or partial copy fail the memcmp.
  std::vector<uint8_t> big(65535);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
  list.AddMarker(226, big.data(), static_cast<uint16_t>(big.size()));
  ASSERT_EQ(list.MarkerLength(0), 65535);
  EXPECT_EQ(std::memcmp(list.MarkerData(0), big.data(), big.size()), 0);
}

TEST(MarkerList, AssignMakesAnIndependentOrderedCopy) {
  TIEMarkerList source;
  source.AddMarker(225, "one", 3);
  source.AddMarker(237, "two", 3);
  TIEMarkerList target;
  target.AddMarker(1, "old", 3);
  target.Assign(source);
  ASSERT_EQ(target.Count(), 2);
  EXPECT_EQ(target.MarkerCode(1), 237);
  EXPECT_EQ(Payload(target, 1), "two");
  // Writing through the source's pointer and then clearing the source must leave the target's
  // bytes alone. Count 2 also shows that Assign dropped the target's earlier "old" entry.
  source.MarkerData(1)[0] = 'X';
  source.Clear();
  EXPECT_EQ(source.Count(), 0);
  EXPECT_EQ(Payload(target, 1), "two");
  // Assigning a list to itself must not lose its entries.
  target.Assign(target);
  EXPECT_EQ(target.Count(), 2);
}

}  // namespace
