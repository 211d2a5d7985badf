// The bitmaps a writer encodes from: one-bit and 24-bit versions of the caller's bitmap, made
// without touching it.
#pragma once
#include <memory>

#include "image/ie_types.h"

class TIEBitmap;

// The distinct colours of an ibf24RGB bitmap in order of first appearance, counting no
// further than 3 (3 means "more than two"); found[] receives the first two.
int DistinctColors(TIEBitmap& bmp, TIERGB found[2]);

// The one-bit bitmap to write. An ibf1Bit source is answered as it is. A source with exactly
// two distinct colours becomes one bit with the darker colour (by (21R + 71G + 8B) / 100,
// rounded) as 0 and the lighter as 1; `colors` then holds those two and `reduced` is true.
// Anything else is a converted copy (ordered dither); `reduced` is false. Copies live in holder.
TIEBitmap& OneBitWorking(TIEBitmap& source, std::unique_ptr<TIEBitmap>& holder, TIERGB colors[2], bool& reduced);

// The ibf24RGB bitmap to write: the source itself when it is ibf24RGB, else a converted copy.
TIEBitmap& Rgb24Working(TIEBitmap& source, std::unique_ptr<TIEBitmap>& holder);
