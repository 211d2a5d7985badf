// TIEQuantizer: reduces a 24-bit image to a palette of at most n colours (identity grey, the
// image's own colours when it has at most n, median cut below 128 colours, NeuQuant from 128)
// and maps colours of that image to indices.
#pragma once
#include <cstdint>
#include <memory>

#include "image/ie_types.h"

class TIEBitmap;
class TBitmap;
struct TIEQuantSource;

class TIEQuantizer {
 public:
  // image: an ibf24RGB TIEBitmap. Fills palette[0..colorCount-1] (entries beyond the boxes
  // a median cut makes keep the caller's values). colorCount is capped at 256; below 1 no
  // palette is made and Index answers 0. An image of another format counts as empty.
  TIEQuantizer(TIEBitmap& image, int colorCount, TIERGB* palette);
  // image: a 24-bit toolkit bitmap.
  TIEQuantizer(TBitmap& image, int colorCount, TIERGB* palette);
  ~TIEQuantizer();
  TIEQuantizer(const TIEQuantizer&) = delete;
  TIEQuantizer& operator=(const TIEQuantizer&) = delete;

  int Index(TIERGB color) const;
  // Index of each of count pixels (blue, green, red) into indices; same answers as Index.
  void IndexRow(const uint8_t* bgr, int count, uint8_t* indices) const;
  bool IsGray() const { return gray_; }

  // The number of distinct colours of an ibf24RGB image, counted up to limit + 1 (at most 257).
  static int DistinctColours(TIEBitmap& image, int limit);

  struct Method;  // the median cut or NeuQuant state

 private:
  void Build(const TIEQuantSource& image, int colorCount, TIERGB* palette);

  std::unique_ptr<Method> method_;
  bool gray_ = false;
};
