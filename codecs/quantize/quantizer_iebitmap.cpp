// The TIEBitmap entry point, apart so that the toolkit-bitmap path does not need the container.
#include <algorithm>

#include "codecs/quantize/exact_palette.h"
#include "codecs/quantize/quant_source.h"
#include "codecs/quantize/quantizer.h"
#include "codecs/quantize/quantizer_method.h"
#include "image/ie_bitmap.h"

namespace {

// Only an ibf24RGB bitmap with storage gives a readable source; any other gives one whose Pixels()
// is 0.
TIEQuantSource SourceOf(TIEBitmap& image) {
  TIEQuantSource source;
  if (image.PixelFormat() == ibf24RGB && image.HasStorage()) {
    source.width = image.Width();
    source.height = image.Height();
    source.row = [&image](int y) -> const uint8_t* { return image.ScanLine(y); };
  }
  return source;
}

}  // namespace

TIEQuantizer::TIEQuantizer(TIEBitmap& image, int colorCount, TIERGB* palette) {
  Build(SourceOf(image), colorCount, palette);
}

int TIEQuantizer::DistinctColours(TIEBitmap& image, int limit) {
  // Because of the clamp the answer is at most 257: limit 300 on an image of 1000 colours gives
  // 257.
  limit = std::clamp(limit, 0, 256);
  const TIEExactPalette colours(SourceOf(image), limit);
  return colours.Fits() ? colours.Count() : limit + 1;
}
