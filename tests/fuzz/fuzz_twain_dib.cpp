// Fuzz target: a native transfer's packed DIB from a source, whole and cut short.
#include <cstddef>
#include <cstdint>

#include "acquire/twain_dib.h"
#include "image/ie_bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (size_t length : {size, size / 2}) {
    TIEBitmap bitmap;
    bitmap.SetStorage(ibsMemory);
    PackedDibToBitmap(data, length, bitmap);
  }
  return 0;
}
