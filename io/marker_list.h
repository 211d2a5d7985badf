// JPEG markers kept from a file: each marker's code and a copy of its payload.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class TMemoryStream;

class TIEMarkerList {
 public:
  TIEMarkerList();
  ~TIEMarkerList();
  TIEMarkerList(const TIEMarkerList&) = delete;
  TIEMarkerList& operator=(const TIEMarkerList&) = delete;

  int Count() const { return static_cast<int>(codes_.size()); }
  // Out-of-range indexes answer 0, null and 0.
  uint8_t MarkerCode(int index) const;
  uint8_t* MarkerData(int index);
  int MarkerLength(int index) const;
  // First index with that code, -1 when none.
  int IndexOf(uint8_t code) const;
  // Copies length bytes of data (zeros when data is null); answers the new index.
  int AddMarker(uint8_t code, const void* data, uint16_t length);
  // Replaces the marker at index; an out-of-range index is ignored.
  void SetMarker(int index, uint8_t code, uint16_t length, const void* data);
  void Clear();
  // Clears, then adds copies of every marker of source in order.
  void Assign(const TIEMarkerList& source);

 private:
  bool Valid(int index) const { return index >= 0 && index < Count(); }

  std::vector<std::unique_ptr<TMemoryStream>> data_;
  std::vector<uint8_t> codes_;
};
