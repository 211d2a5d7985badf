// The palette of an image that already has few colours: its own colours, unchanged, so that
// re-saving a palette picture (a GIF as PNG or BMP, say) keeps them exactly.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/ie_types.h"

struct TIEQuantSource;

class TIEExactPalette {
 public:
  // Collects the image's distinct colours in the order they first appear, stopping as soon as
  // there are more than maxColours (at most 256).
  TIEExactPalette(const TIEQuantSource& image, int maxColours);

  // True when the image has at most maxColours colours (and at least one pixel).
  bool Fits() const { return fits_; }
  int Count() const { return static_cast<int>(colours_.size()); }
  const TIERGB& Entry(int i) const { return colours_[static_cast<size_t>(i)]; }
  // The entry of a colour of the image; colours it does not hold get the nearest entry.
  int Index(TIERGB c) const;
  void IndexRow(const uint8_t* bgr, int count, uint8_t* indices) const;

 private:
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  static constexpr size_t kSlots = 1024;  // a power of two, four times the largest palette
  static uint32_t Key(const uint8_t* bgr) { return bgr[0] | (bgr[1] << 8) | (uint32_t{bgr[2]} << 16); }
  // The slot holding key, or the empty slot where it belongs.
  size_t Slot(uint32_t key) const;
  bool Add(uint32_t key, int maxColours);
  int Nearest(uint32_t key) const;

  std::array<uint32_t, kSlots> keys_;
  std::array<uint8_t, kSlots> index_{};
  std::vector<TIERGB> colours_;
  bool fits_ = false;
};
