// IPTC data sets and the Photoshop resource block (a JPEG APP13 payload) that carries them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class TIEIPTCInfoList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  // Out-of-range indexes answer 0 and null.
  int32_t RecordNumber(int index) const;
  int32_t DataSetNumber(int index) const;
  int32_t DataLength(int index) const;
  const uint8_t* ItemData(int index) const;

  // Copies length bytes of data (zeros when data is null, nothing when length < 0); answers
  // the new index.
  int AddItem(int32_t record, int32_t dataSet, int32_t length, const void* data);
  void Clear();
  void Assign(const TIEIPTCInfoList& source);

  // Parses IPTC data sets: a Photoshop resource block ("Photoshop 3.0") is searched for its
  // IPTC resource; any other data is scanned from its first 0x1C. Items that would run past
  // the end stop the parse.
  void ReadBlock(const void* data, size_t length);
  // A Photoshop resource block holding every item except record 2 data set 0.
  std::vector<uint8_t> WriteBlock() const;

  bool ChangedSinceRead() const { return changed_; }

 private:
  struct Item {
    int32_t record = 0;
    int32_t dataSet = 0;
    std::vector<uint8_t> data;
  };
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  void ParseDataSets(const uint8_t* p, size_t length);

  std::vector<Item> items_;
  bool changed_ = false;
};
