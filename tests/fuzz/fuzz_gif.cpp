// Fuzz target: arbitrary bytes through the GIF reader with the LZW coders installed (first and
// a later frame, parameters only), the frame counter, and the TIFF LZW decoder as a strip;
// small decoded images go back through the writer.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_common.h"
#include "codecs/gif/gif_codec.h"
#include "codecs/lzw/lzw_install.h"
#include "codecs/lzw/tiff_lzw.h"
#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "io/builtin_codecs.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    FuzzLimitMemory();
    IEInstallLzwCoders();
    return true;
  }();
  (void)ready;
  const int later = size > 0 ? data[size - 1] % 4 : 1;
  for (int index : {0, later, -1}) {
    TMemoryViewStream stream(data, size);
    TIEBitmap bitmap;
    bitmap.SetStorage(ibsMemory);
    TIOParamsVals params(nullptr);
    params.GifImageIndex = index < 0 ? 0 : index;
    bool aborting = false;
    TProgressRec progress;
    progress.Aborting = &aborting;
    TIEAlphaSlot alpha;
    int count = 0;
    ReadGIF(stream, bitmap, count, false, &alpha, index < 0, progress, params);
    if (bitmap.HasStorage() && int64_t{bitmap.Width()} * bitmap.Height() <= 4096) {
      TMemoryStream out;
      TProgressRec wp;
      // One bit or a small median-cut palette: NeuQuant would spend the run.
      params.BitsPerSample = (size & 1) ? 1 : 4;
      WriteGIF(out, bitmap, params, wp);
    }
  }
  TMemoryViewStream stream(data, size);
  CountGIFFrames(stream);

  const int rowBytes = size > 0 ? 1 + data[0] % 64 : 1;
  void* state = nullptr;
  for (int row = 0; row < 64; ++row)
    if (TiffLzwDecompress(data, static_cast<int64_t>(size), rowBytes, &state) == nullptr) break;
  TiffLzwDecompress(nullptr, 0, 0, &state);
  return 0;
}
