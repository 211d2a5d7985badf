// Fuzz target: arbitrary bytes through the portable bitmap probe and reader; small decoded
// images go back through the writer with the comments that were read.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_common.h"
#include "codecs/pxm/pxm_codec.h"
#include "image/ie_bitmap.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzLimitMemory();
  {
    TMemoryViewStream probe(data, size);
    IsPXM(probe);
  }
  TMemoryViewStream stream(data, size);
  TIEBitmap bitmap;
  bitmap.SetStorage(ibsMemory);
  TIOParamsVals params(nullptr);
  bool aborting = false;
  TProgressRec progress;
  progress.Aborting = &aborting;
  ReadPXM(stream, bitmap, params, false, progress);
  if (bitmap.HasStorage() && int64_t{bitmap.Width()} * bitmap.Height() <= 4096) {
    TMemoryStream out;
    TProgressRec wp;
    WritePXM(out, bitmap, params, wp);
  }
  return 0;
}
