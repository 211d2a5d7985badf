// Movable memory handles as TWAIN passes them between application, manager and sources
// (containers, native DIBs). Every module of the process shares the C heap, so a handle
// allocated by a source may be freed by the application.
#pragma once
#include <cstdlib>
#include <cstring>

#include "twain/protocol/twain.h"

namespace twain_memory_detail {
struct Block {
  uint32_t Magic;
  uint32_t Locks;
  size_t Size;
  alignas(16) unsigned char Data[1];
};
constexpr uint32_t kMagic = 0x5a584d48;  // "ZXMH"
inline Block* FromHandle(TW_HANDLE h) {
  Block* b = static_cast<Block*>(h);
  return (b != nullptr && b->Magic == kMagic) ? b : nullptr;
}
}  // namespace twain_memory_detail

// Zero-filled; nullptr when size is absurd or memory is short.
inline TW_HANDLE TwainAlloc(size_t size) {
  using namespace twain_memory_detail;
  if (size > (size_t(1) << 40)) return nullptr;
  Block* b = static_cast<Block*>(std::calloc(1, offsetof(Block, Data) + size + 1));
  if (b == nullptr) return nullptr;
  b->Magic = kMagic;
  b->Size = size;
  return b;
}

inline void* TwainLock(TW_HANDLE h) {
  twain_memory_detail::Block* b = twain_memory_detail::FromHandle(h);
  if (b == nullptr) return nullptr;
  ++b->Locks;
  return b->Data;
}

inline void TwainUnlock(TW_HANDLE h) {
  twain_memory_detail::Block* b = twain_memory_detail::FromHandle(h);
  if (b != nullptr && b->Locks > 0) --b->Locks;
}

inline size_t TwainSize(TW_HANDLE h) {
  twain_memory_detail::Block* b = twain_memory_detail::FromHandle(h);
  return b == nullptr ? 0 : b->Size;
}

inline void TwainFree(TW_HANDLE h) {
  twain_memory_detail::Block* b = twain_memory_detail::FromHandle(h);
  if (b == nullptr) return;
  b->Magic = 0;
  std::free(b);
}
