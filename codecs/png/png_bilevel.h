// The one-bit version of an image that a bilevel writer stores.
#pragma once
#include <memory>

class TIEBitmap;

// An ibf1Bit copy of image: when it holds exactly two colours, the darker (by
// (21 R + 71 G + 8 B) / 100, rounded) becomes 0 and the lighter 1; otherwise it is dithered.
std::unique_ptr<TIEBitmap> TwoColourReduction(TIEBitmap& image);
