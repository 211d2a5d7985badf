#include "codecs/common/rgb_rows.h"

#include <cstring>

#include "platform/target_clones.h"

// Four pixels per 16-byte shuffle. Source and target are separate rows: shuffling in place
// would load bytes just stored, which stalls.
using TBytes16 = uint8_t __attribute__((vector_size(16)));
ZX_TARGET_CLONES("default", "ssse3") void IESwapRedBlueRow(const uint8_t* src, uint8_t* dst, int pixels) {
  int x = 0;
  for (; x + 6 <= pixels; x += 4) {
    TBytes16 v;
    std::memcpy(&v, src + 3 * x, 16);
    v = __builtin_shufflevector(v, v, 2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15);
    std::memcpy(dst + 3 * x, &v, 16);
  }
  for (; x < pixels; ++x) {
    dst[3 * x] = src[3 * x + 2];
    dst[3 * x + 1] = src[3 * x + 1];
    dst[3 * x + 2] = src[3 * x];
  }
}
