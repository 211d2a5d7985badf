// Fuzz target: arbitrary bytes through the PNG reader, with a mask or composed on a background
// (chosen by the last byte), then small results written back and read again.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_common.h"
#include "codecs/png/png_codec.h"
#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "io/builtin_codecs.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/stream.h"

namespace {

void Read(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, TIEAlphaSlot* slot, bool& aborting) {
  TProgressRec progress;
  progress.Aborting = &aborting;
  ReadPNG(stream, bitmap, params, slot == nullptr, slot, false, progress);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzLimitMemory();
  const bool compose = size > 0 && (data[size - 1] & 1) != 0;
  TMemoryViewStream stream(data, size);
  TIEBitmap bitmap;
  bitmap.SetStorage(ibsMemory);
  TIOParamsVals params(nullptr);
  TIEAlphaSlot slot;
  bool aborting = false;
  Read(stream, bitmap, params, compose ? nullptr : &slot, aborting);
  // The writer over what was read, with the file's own parameters (palette, interlacing).
  if (aborting || !bitmap.HasStorage() || bitmap.Width() * bitmap.Height() > 4096) return 0;
  TMemoryStream out;
  bool write_aborting = false;
  TProgressRec progress;
  progress.Aborting = &write_aborting;
  WritePNG(out, bitmap, params, slot.Mask(), progress);
  out.SetPosition(0);
  TIEBitmap again;
  again.SetStorage(ibsMemory);
  TIOParamsVals params2(nullptr);
  bool again_aborting = false;
  Read(out, again, params2, nullptr, again_aborting);
  if (write_aborting || again_aborting) __builtin_trap();  // our own output must read back
  return 0;
}
