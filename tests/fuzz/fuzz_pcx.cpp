// Fuzz target: arbitrary bytes through the PCX reader (whole length, a shorter length, and
// parameters only); small decoded images go back through the writer.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_common.h"
#include "codecs/pcx/pcx_codec.h"
#include "image/ie_bitmap.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzLimitMemory();
  const int64_t n = static_cast<int64_t>(size);
  for (int64_t length : {n, n / 2, int64_t{0}}) {
    TMemoryViewStream stream(data, size);
    TIEBitmap bitmap;
    bitmap.SetStorage(ibsMemory);
    TIOParamsVals params(nullptr);
    bool aborting = false;
    TProgressRec progress;
    progress.Aborting = &aborting;
    ReadPCX(stream, bitmap, params, length == 0, progress, length);
    if (bitmap.HasStorage() && int64_t{bitmap.Width()} * bitmap.Height() <= 4096) {
      TMemoryStream out;
      TProgressRec wp;
      params.PcxCompression = (size & 1) ? ioPcxRLE : ioPcxUncompressed;
      // Full colour or one bit: the palette depths would spend the run in the quantizer.
      params.BitsPerSample = bitmap.PixelFormat() == ibf1Bit ? 1 : 8;
      params.SamplesPerPixel = bitmap.PixelFormat() == ibf1Bit ? 1 : 3;
      WritePCX(out, bitmap, params, wp);
    }
  }
  return 0;
}
