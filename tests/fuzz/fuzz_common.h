// What every fuzz harness shares: the memory fence and the state of one read.
#pragma once
#include "image/ie_bitmap.h"
#include "io/codec_types.h"
#include "io/io_params.h"

// Once per process: inputs may not ask for more image memory than a fuzzer can hold.
inline void FuzzLimitMemory() {
  static const bool limited = [] {
    SetIEMaxImageBytes(256 << 20);
    return true;
  }();
  (void)limited;
}

// A parameters record, a target bitmap and a progress record pointing at its own flag.
struct TFuzzRead {
  TIOParamsVals Params{nullptr};
  TIEBitmap Bitmap;
  bool Aborting = false;
  TProgressRec Progress;
  TFuzzRead() { Progress.Aborting = &Aborting; }
  TFuzzRead(const TFuzzRead&) = delete;
  TFuzzRead& operator=(const TFuzzRead&) = delete;
};
