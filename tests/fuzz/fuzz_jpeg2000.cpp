// Fuzzes the JPEG 2000 reader (header-only and full reads of either signature) and, for small
// images it accepts, the writer in both containers on the decoded pixels.
#include <cstdint>
#include <cstdlib>

#include "tests/fuzz/fuzz_common.h"
#include "codecs/jpeg2000/jpeg2000_codec.h"
#include "image/ie_bitmap.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzLimitMemory();

  TMemoryViewStream header(data, size);
  TFuzzRead head;
  ReadJ2000(header, head.Bitmap, head.Params, true, head.Progress);
  if (head.Bitmap.Width() != 0) std::abort();  // a header-only read must not allocate

  TMemoryViewStream s(data, size);
  TIOParamsVals params(nullptr);
  TIEBitmap bitmap;
  bool aborting = false;
  TProgressRec progress;
  progress.Aborting = &aborting;
  ReadJ2000(s, bitmap, params, false, progress);
  if (aborting) return 0;
  if (bitmap.Width() != params.Width || bitmap.Height() != params.Height) std::abort();
  if (bitmap.PixelFormat() != ibf24RGB && bitmap.PixelFormat() != ibf1Bit) std::abort();

  if (static_cast<int64_t>(bitmap.Width()) * bitmap.Height() > 128 * 128) return 0;
  const uint8_t options = data[size - 1];
  params.J2kColorSpace = static_cast<TIEJ2kColorSpace>(options % 3);
  params.J2kProgression = static_cast<TIEJ2kProgression>((options >> 2) & 1);
  params.J2kRate = (options & 0x10) ? 0.25 : 1.0;
  params.BitsPerSample = 1 + (options >> 5) * 2;
  TMemoryStream out;
  bool writeAborting = false;
  TProgressRec writeProgress;
  writeProgress.Aborting = &writeAborting;
  WriteJ2000(out, bitmap, params, (options & 0x08) ? ioJ2kFormatJ2K : ioJ2kFormatJP2, writeProgress);
  if (writeAborting) std::abort();  // a decoded image must be writable
  return 0;
}
