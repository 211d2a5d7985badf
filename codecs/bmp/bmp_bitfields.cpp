/*
 * Builds per-channel extractors from a BMP's bit-field masks and unpacks 16- and 32-bit rows into
 * blue, green, red bytes plus optional alpha. The constructor settles masks, pixel size and the
 * plain 32-bit shortcut once; Row applies them row by row.
 */
#include "codecs/bmp/bmp_bitfields.h"

#include <bit>
#include <cstring>

#include "codecs/bmp/bmp_header.h"

bool MakeBmpField(uint32_t mask, TBmpField& out) {
  out = TBmpField{};
  if (mask == 0) return true;  // the channel reads as 0
  const int shift = std::countr_zero(mask);
  const int width = std::popcount(mask);
  // A contiguous mask shifted down is all ones: 0x03E0 gives shift 5, width 5 and 0x1F, while
  // 0x0505 has 4 bits but 0x505 is not 15. Width 32 skips the test because shifting 1 by 32 is
  // undefined.
  if (width != 32 && (mask >> shift) != (uint32_t{1} << width) - 1) return false;
  out.mask = mask;
  out.shift = shift;
  out.width = width;
  return true;
}

TBmpBitFields::TBmpBitFields(const TBmpHeader& h) {
  bytes_ = h.bits == 16 ? 2 : 4;
  uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (h.bits == 32) {
    masks[0] = 0xFF0000;
    masks[1] = 0xFF00;
    masks[2] = 0xFF;
  }
  // File masks replace all three defaults.
  if (h.hasMasks) std::memcpy(masks, h.masks.data(), sizeof masks);
  valid_ = MakeBmpField(masks[0], r_) && MakeBmpField(masks[1], g_) && MakeBmpField(masks[2], b_) &&
           MakeBmpField(h.alphaMask, alpha_);
  plain32_ = h.bits == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF && h.alphaMask == 0;
}

bool TBmpBitFields::Row(const uint8_t* s, int width, uint8_t* d, uint8_t* alpha) const {
  if (plain32_) {
    // Each pixel's first three bytes are taken and the fourth dropped, so no alpha is reported.
    for (int x = 0; x < width; ++x) std::memcpy(d + 3 * x, s + 4 * x, 3);
    return false;
  }
  uint32_t any = 0;
  for (int x = 0; x < width; ++x, s += bytes_, d += 3) {
    const uint32_t v = bytes_ == 2 ? uint32_t{s[0]} | (uint32_t{s[1]} << 8)
                                   : uint32_t{s[0]} | (uint32_t{s[1]} << 8) | (uint32_t{s[2]} << 16) |
                                         (uint32_t{s[3]} << 24);
    d[0] = b_.Get(v);
    d[1] = g_.Get(v);
    d[2] = r_.Get(v);
    if (alpha != nullptr) {
      alpha[x] = alpha_.Scaled(v);
      any |= alpha[x];
    }
  }
  return any != 0;
}
