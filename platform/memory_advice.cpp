#include "platform/memory_advice.h"

#include <sys/mman.h>

#include <cstdint>

void AdviseHugePages(void* block, size_t bytes) {
  constexpr uintptr_t kHuge = uintptr_t{2} << 20;
  if (block == nullptr || bytes < 8 * kHuge) return;
  // Only whole huge pages inside the block; the advice is a hint, its failure changes nothing.
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kHuge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}
