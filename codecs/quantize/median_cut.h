// Median cut on a 5-bit-per-channel histogram, for palettes of fewer than 128 colours.
#pragma once
#include <array>
#include <cstdint>

#include "codecs/quantize/quant_source.h"
#include "image/ie_types.h"

class TIEMedianCut {
 public:
  // Cuts the image's colours into at most colorCount (1..256) boxes and writes
  // palette[0..BoxCount()-1]; later entries are left alone.
  TIEMedianCut(const TIEQuantSource& image, int colorCount, TIERGB* palette);

  int BoxCount() const { return box_count_; }
  int Index(TIERGB c) const { return cell_box_[Cell(c.r, c.g, c.b)]; }
  // Maps count pixels (blue, green, red) to palette indices.
  void IndexRow(const uint8_t* bgr, int count, uint8_t* indices) const;

  static int Cell(uint8_t r, uint8_t g, uint8_t b) { return (r >> 3) * 1024 + (g >> 3) * 32 + (b >> 3); }

 private:
  std::array<uint8_t, 32768> cell_box_{};
  int box_count_ = 0;
};
