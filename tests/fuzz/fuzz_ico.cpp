// Fuzz target: arbitrary bytes through the icon and cursor probes and readers, for the first
// two directory entries, with and without an alpha slot.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_common.h"
#include "codecs/pxm/ico_codec.h"
#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "io/builtin_codecs.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzLimitMemory();
  {
    // Each probe gets its own view stream so both start at the first byte; their results are not
    // used.
    TMemoryViewStream probe(data, size);
    IsICO(probe);
    TMemoryViewStream probe2(data, size);
    IsCUR(probe2);
  }
  for (int index = 0; index < 2; ++index) {
    for (bool cursor : {false, true}) {
      TMemoryViewStream stream(data, size);
      TIEBitmap bitmap;
      bitmap.SetStorage(ibsMemory);
      TIOParamsVals params(nullptr);
      // Both indexes are set so the ICO and CUR readers each pick entry 0 or entry 1.
      params.IcoImageIndex = params.CurImageIndex = index;
      // Odd-sized inputs also set a background colour, so across a corpus both settings are
      // reached.
      if (size & 1) params.IcoBackground = params.CurBackground = CreateRGB(1, 2, 3);
      TIEAlphaSlot slot;
      bool aborting = false;
      TProgressRec progress;
      progress.Aborting = &aborting;
      // Entry 1 is read with no alpha slot and entry 0 with one.
      const bool noAlpha = index == 1;
      if (cursor)
        ReadCUR(stream, bitmap, params, noAlpha, noAlpha ? nullptr : &slot, progress, false);
      else
        ReadICO(stream, bitmap, params, noAlpha, noAlpha ? nullptr : &slot, progress, false);
    }
  }
  return 0;
}
