// Fuzzes the JPEG reader (all scales, header-only reads) and, for small images it accepts,
// the writer on the decoded pixels and kept markers.
#include <cstdint>
#include <cstdlib>

#include "tests/fuzz/fuzz_common.h"
#include "codecs/jpeg/jpeg_codec.h"
#include "image/ie_bitmap.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzLimitMemory();
  // The last byte picks the options so the JPEG itself can stay intact at the front.
  const uint8_t options = size > 0 ? data[size - 1] : 0;

  TMemoryViewStream header(data, size);
  TFuzzRead head;
  ReadJPEG(header, head.Bitmap, head.Params, true, head.Progress);
  if (head.Bitmap.Width() != 0) std::abort();  // a header-only read must not allocate

  TMemoryViewStream s(data, size);
  TIOParamsVals params(nullptr);
  params.JpegScale = static_cast<TIEJpegScale>(options % 5);
  params.JpegDCTMethod = static_cast<TIEJpegDCTMethod>((options / 5) % 3);
  params.Width = 40;
  params.Height = 30;
  TIEBitmap bitmap;
  bool aborting = false;
  TProgressRec progress;
  progress.Aborting = &aborting;
  ReadJPEG(s, bitmap, params, false, progress);
  if (aborting) return 0;
  if (bitmap.Width() != params.Width || bitmap.Height() != params.Height || bitmap.PixelFormat() != ibf24RGB)
    std::abort();

  if (static_cast<int64_t>(bitmap.Width()) * bitmap.Height() > 256 * 256) return 0;
  params.JpegColorSpace = static_cast<TIEJpegColorSpace>((options >> 4) % 5);
  params.JpegProgressive = (options & 0x40) != 0;
  params.JpegOptimalHuffman = (options & 0x80) != 0;
  TMemoryStream out;
  bool writeAborting = false;
  TProgressRec writeProgress;
  writeProgress.Aborting = &writeAborting;
  try {
    WriteJPEG(out, bitmap, params, writeProgress);
  } catch (const EIEJpegException&) {
    std::abort();  // a decoded image with markers libjpeg read must be writable
  }
  return 0;
}
