// The working state behind TIEQuantizer, shared by its entry points.
#pragma once
#include <memory>

#include "codecs/quantize/exact_palette.h"
#include "codecs/quantize/median_cut.h"
#include "codecs/quantize/neuquant.h"
#include "codecs/quantize/quantizer.h"

struct TIEQuantizer::Method {
  std::unique_ptr<TIEExactPalette> exact;  // the image has no more colours than asked for
  std::unique_ptr<TIEMedianCut> median;
  std::unique_ptr<TIENeuQuant> neuquant;
};
