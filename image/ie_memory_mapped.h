// TIEMemoryMapped: the temporary file behind mapped-file storage and the stores.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/mapped_file.h"

class TIEMemoryMapped {
 public:
  TIEMemoryMapped() = default;
  ~TIEMemoryMapped() { Close(); }
  TIEMemoryMapped(const TIEMemoryMapped&) = delete;
  TIEMemoryMapped& operator=(const TIEMemoryMapped&) = delete;

  // An empty name makes a unique "dovavod" file in the library's temporary directory.
  bool Create(const std::string& fileName, uint32_t sizeLow, uint32_t sizeHigh);
  // Maps count bytes at the 64-bit offset (high, low); the offset is a multiple of 65536.
  uint8_t* MapView(uint32_t offsetHigh, uint32_t offsetLow, size_t count);
  void UnmapView(void* view);
  void UnmapAll();
  bool Resize(uint32_t sizeLow, uint32_t sizeHigh);
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }
  const std::string& FileName() const { return file_.FileName(); }

 private:
  struct View {
    void* ptr;
    size_t count;
  };
  TMappedFile file_;
  std::vector<View> views_;
};
