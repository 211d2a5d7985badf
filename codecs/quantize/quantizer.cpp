/*
 * Picks one way to build a palette for a 24-bit image, then sends every colour lookup to that way.
 * Both constructors turn their bitmap into a TIEQuantSource and pass it to Build. Build tries
 * these in order: an identity grey ramp when 256 colours are asked for and every pixel is grey,
 * the image's own colours when they fit, median cut below 128 colours, and NeuQuant otherwise.
 * Build leaves gray_ set, or one member of Method filled, or (for a count below 1) neither. Index
 * and IndexRow test these in the same order.
 */
#include "codecs/quantize/quantizer.h"

#include <algorithm>

#include "codecs/quantize/quant_source.h"
#include "codecs/quantize/quantizer_method.h"
#include "platform/bitmap.h"

namespace {

// An empty source counts as grey, so an empty image asked for 256 colours gets the grey ramp.
bool AllGray(const TIEQuantSource& image) {
  if (image.Pixels() == 0) return true;
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* p = image.row(y);
    for (int x = 0; x < image.width; ++x, p += 3) {
      if (p[0] != p[1] || p[1] != p[2]) return false;
    }
  }
  return true;
}

}  // namespace

// A bitmap that is not 24-bit, or is empty, leaves the source with zero size and no row function,
// which Pixels() reports as 0.
TIEQuantizer::TIEQuantizer(TBitmap& image, int colorCount, TIERGB* palette) {
  TIEQuantSource source;
  if (image.PixelFormat() == pf24bit && !image.Empty()) {
    source.width = image.Width();
    source.height = image.Height();
    // The lambda holds image by reference, so this source must not outlive the constructor.
    source.row = [&image](int y) -> const uint8_t* { return image.ScanLine(y); };
  }
  Build(source, colorCount, palette);
}

TIEQuantizer::~TIEQuantizer() = default;

void TIEQuantizer::Build(const TIEQuantSource& image, int colorCount, TIERGB* palette) {
  // Below 1 nothing is built: method_ stays null, so Index answers 0 and IndexRow writes zeros.
  if (colorCount < 1) return;
  // Palette formats index at most 256 entries.
  colorCount = std::min(colorCount, 256);
  // The ramp sets palette[i] = (i, i, i), so a grey pixel's index is its own channel value and
  // lookups need no search.
  if (colorCount == 256 && AllGray(image)) {
    gray_ = true;
    if (palette != nullptr) {
      for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<uint8_t>(i);
        palette[i] = CreateRGB(v, v, v);
      }
    }
    return;
  }
  method_ = std::make_unique<Method>();
  // An image with no more colours than asked for keeps them exactly: a palette picture saved
  // again must not have its colours moved by a re-quantisation.
  auto exact = std::make_unique<TIEExactPalette>(image, colorCount);
  // Only when the image's colours number no more than colorCount is the exact palette kept;
  // entries past Count() keep the caller's values.
  if (exact->Fits()) {
    if (palette != nullptr)
      for (int i = 0; i < exact->Count(); ++i) palette[i] = exact->Entry(i);
    method_->exact = std::move(exact);
    return;
  }
  if (colorCount < 128) {
    method_->median = std::make_unique<TIEMedianCut>(image, colorCount, palette);
  } else {
    method_->neuquant = std::make_unique<TIENeuQuant>(image, colorCount, palette);
  }
}

int TIEQuantizer::Index(TIERGB color) const {
  // For grey image colours, red equals the other channels and is the ramp index.
  if (gray_) return color.r;
  if (!method_) return 0;
  if (method_->exact) return method_->exact->Index(color);
  if (method_->median) return method_->median->Index(color);
  return method_->neuquant->Index(color);
}

void TIEQuantizer::IndexRow(const uint8_t* bgr, int count, uint8_t* indices) const {
  if (gray_) {
    // bgr[3 * x + 2] is the red byte of pixel x.
    for (int x = 0; x < count; ++x) indices[x] = bgr[3 * x + 2];
  } else if (!method_) {
    // A negative count writes nothing.
    std::fill_n(indices, std::max(count, 0), uint8_t{0});
  } else if (method_->exact) {
    method_->exact->IndexRow(bgr, count, indices);
  } else if (method_->median) {
    method_->median->IndexRow(bgr, count, indices);
  } else {
    method_->neuquant->IndexRow(bgr, count, indices);
  }
}
