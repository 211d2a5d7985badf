// Fuzz target: arbitrary bytes through the TGA probe and reader (with and without an alpha
// slot); small decoded images go back through the writer with the alpha that was read.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_common.h"
#include "codecs/tga/tga_codec.h"
#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "io/builtin_codecs.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzLimitMemory();
  {
    TMemoryViewStream probe(data, size);
    IsTGA(probe);
  }
  for (bool noAlpha : {false, true}) {
    TMemoryViewStream stream(data, size);
    TIEBitmap bitmap;
    bitmap.SetStorage(ibsMemory);
    TIOParamsVals params(nullptr);
    TIEAlphaSlot slot;
    bool aborting = false;
    TProgressRec progress;
    progress.Aborting = &aborting;
    ReadTGA(stream, bitmap, params, noAlpha, noAlpha ? nullptr : &slot, false, progress);
    if (bitmap.HasStorage() && int64_t{bitmap.Width()} * bitmap.Height() <= 4096) {
      TMemoryStream out;
      TProgressRec wp;
      // Full colour or one bit: the palette depths would spend the run in the quantizer.
      params.BitsPerSample = bitmap.PixelFormat() == ibf1Bit ? 1 : 8;
      params.SamplesPerPixel = bitmap.PixelFormat() == ibf1Bit ? 1 : 3;
      WriteTGA(out, bitmap, params, slot.Mask(), wp);
    }
  }
  return 0;
}
