/*
 * Gathers up to 256 distinct colours into an open-addressed table of 1024 slots, keyed by the
 * 24-bit colour, with a palette index per slot. The constructor fills the table once; Index and
 * IndexRow then only look colours up, and fall back to a linear nearest-colour search for colours
 * not in the table.
 */
#include "codecs/quantize/exact_palette.h"

#include <algorithm>
#include <cstdlib>

#include "codecs/quantize/quant_source.h"

TIEExactPalette::TIEExactPalette(const TIEQuantSource& image, int maxColours) {
  // No key built from three bytes reaches kEmpty, so it can mark free slots.
  keys_.fill(kEmpty);
  maxColours = std::min(maxColours, 256);
  if (maxColours < 1 || image.Pixels() == 0) return;
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* p = image.row(y);
    uint32_t last = kEmpty;
    for (int x = 0; x < image.width; ++x, p += 3) {
      const uint32_t key = Key(p);
      if (key == last) continue;  // runs of one colour are the common case
      last = key;
      // When a new colour would pass maxColours, the scan stops and fits_ stays false.
      if (!Add(key, maxColours)) return;
    }
  }
  fits_ = true;
}

size_t TIEExactPalette::Slot(uint32_t key) const {
  // The top 10 bits of the 32-bit product pick the start slot. With at most 256 keys in 1024
  // slots, linear probing always reaches either the key or an empty slot.
  size_t s = (key * 2654435761u) >> 22 & (kSlots - 1);
  while (keys_[s] != kEmpty && keys_[s] != key) s = (s + 1) & (kSlots - 1);
  return s;
}

bool TIEExactPalette::Add(uint32_t key, int maxColours) {
  const size_t s = Slot(key);
  if (keys_[s] == key) return true;
  if (static_cast<int>(colours_.size()) >= maxColours) return false;
  keys_[s] = key;
  index_[s] = static_cast<uint8_t>(colours_.size());
  colours_.push_back(TIERGB{static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key >> 16)});
  return true;
}

int TIEExactPalette::Nearest(uint32_t key) const {
  const int b = key & 255, g = (key >> 8) & 255, r = (key >> 16) & 255;
  int best = 0, bestDistance = 1 << 30;
  for (int i = 0; i < Count(); ++i) {
    const TIERGB& c = colours_[static_cast<size_t>(i)];
    // Uses Manhattan distance; on a tie the lower index is kept.
    const int d = std::abs(c.b - b) + std::abs(c.g - g) + std::abs(c.r - r);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

int TIEExactPalette::Index(TIERGB c) const {
  const uint8_t bgr[3] = {c.b, c.g, c.r};
  const uint32_t key = Key(bgr);
  const size_t s = Slot(key);
  return keys_[s] == key ? index_[s] : Nearest(key);
}

void TIEExactPalette::IndexRow(const uint8_t* bgr, int count, uint8_t* indices) const {
  uint32_t last = kEmpty;
  uint8_t lastIndex = 0;
  for (int x = 0; x < count; ++x, bgr += 3) {
    const uint32_t key = Key(bgr);
    if (key != last) {
      const size_t s = Slot(key);
      lastIndex = static_cast<uint8_t>(keys_[s] == key ? index_[s] : Nearest(key));
      last = key;
    }
    indices[x] = lastIndex;
  }
}
