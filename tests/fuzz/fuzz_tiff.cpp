// Fuzz target: arbitrary bytes through the TIFF reader (the requested page and page 1, with
// alpha), the page counter and the EXIF block reader.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_common.h"
#include "codecs/tiff/tiff_codec.h"
#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "io/builtin_codecs.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzLimitMemory();
  for (int page : {0, 1}) {
    TMemoryViewStream stream(data, size);
    TIEBitmap bitmap;
    bitmap.SetStorage(ibsMemory);
    TIOParamsVals params(nullptr);
    params.TiffPageIndex = page;
    TIEAlphaSlot alpha;
    bool aborting = false;
    TProgressRec progress;
    progress.Aborting = &aborting;
    int pages = 0;
    ReadTIFF(bitmap, stream, pages, false, true, &alpha, false, progress, &params);
  }
  {
    TMemoryViewStream stream(data, size);
    CountTIFFPages(stream);
  }
  if (size >= 6 && data[0] == 'E') {
    TIOParamsVals params(nullptr);
    ReadExifBlock(data, static_cast<int64_t>(size), params);
  }
  return 0;
}
