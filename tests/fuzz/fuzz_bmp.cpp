// Fuzz target: arbitrary bytes through the BMP reader, as a file load (length given, with an
// alpha slot for bit-field alpha) and as a stream load (length from the header, no slot).
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_common.h"
#include "codecs/bmp/bmp_codec.h"
#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "io/builtin_codecs.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzLimitMemory();
  for (int64_t length : {static_cast<int64_t>(size), int64_t{0}}) {
    TMemoryViewStream stream(data, size);
    TIEBitmap bitmap;
    bitmap.SetStorage(ibsMemory);
    TIOParamsVals params(nullptr);
    bool aborting = false;
    TProgressRec progress;
    progress.Aborting = &aborting;
    TIEAlphaSlot slot;
    ReadBMP(stream, bitmap, length, false, progress, params, length != 0 ? &slot : nullptr);
    // A mask that was made covers the picture.
    if (const TIEMask* m = slot.Mask(); m != nullptr && m->HasBits() &&
                                        (m->Width() != bitmap.Width() || m->Height() != bitmap.Height()))
      __builtin_trap();
  }
  return 0;
}
