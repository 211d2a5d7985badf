// The TIEBitmap entry point, apart so that the toolkit-bitmap path does not need the container.
#include "codecs/quantize/quant_source.h"
#include "codecs/quantize/quantizer.h"
#include "codecs/quantize/quantizer_method.h"
#include "image/ie_bitmap.h"

TIEQuantizer::TIEQuantizer(TIEBitmap& image, int colorCount, TIERGB* palette) {
  TIEQuantSource source;
  if (image.PixelFormat() == ibf24RGB && image.HasStorage()) {
    source.width = image.Width();
    source.height = image.Height();
    source.row = [&image](int y) -> const uint8_t* { return image.ScanLine(y); };
  }
  Build(source, colorCount, palette);
}
