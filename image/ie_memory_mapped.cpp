/*
 * Wraps a TMappedFile and records every view it maps, so that UnmapAll, and through it Resize,
 * Close and the destructor, can unmap each one first. Sizes and offsets arrive as two 32-bit
 * halves and are joined into one 64-bit value.
 */
#include "image/ie_memory_mapped.h"

#include <algorithm>

namespace {
constexpr const char* kTempPrefix = "dovavod";
// Join(1, 2) gives 0x200000001: high shifted up by 32 bits, low in the bottom half.
uint64_t Join(uint32_t low, uint32_t high) { return (static_cast<uint64_t>(high) << 32) | low; }
}  // namespace

bool TIEMemoryMapped::Create(const std::string& fileName, uint32_t sizeLow, uint32_t sizeHigh) {
  Close();
  return file_.Create(fileName, kTempPrefix, Join(sizeLow, sizeHigh));
}

uint8_t* TIEMemoryMapped::MapView(uint32_t offsetHigh, uint32_t offsetLow, size_t count) {
  void* p = file_.Map(Join(offsetLow, offsetHigh), count);
  if (p != nullptr) views_.push_back({p, count});
  return static_cast<uint8_t*>(p);
}

void TIEMemoryMapped::UnmapView(void* view) {
  auto it = std::find_if(views_.begin(), views_.end(), [&](const View& v) { return v.ptr == view; });
  // A pointer that MapView did not return, or one already unmapped, is ignored.
  if (it == views_.end()) return;
  TMappedFile::Unmap(it->ptr, it->count);
  views_.erase(it);
}

void TIEMemoryMapped::UnmapAll() {
  for (const View& v : views_) TMappedFile::Unmap(v.ptr, v.count);
  views_.clear();
}

bool TIEMemoryMapped::Resize(uint32_t sizeLow, uint32_t sizeHigh) {
  UnmapAll();
  return file_.Resize(Join(sizeLow, sizeHigh));
}

void TIEMemoryMapped::Close() {
  UnmapAll();
  file_.Close();
}
