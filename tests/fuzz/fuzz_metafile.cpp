// Fuzz target: arbitrary bytes through the metafile player, as a parameters-only read at the
// natural size and as playback onto a small raster (so each run stays fast).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "codecs/metafile/metafile_codec.h"
#include "io/builtin_codecs.h"
#include "platform/gui_app.h"
#include "platform/stream.h"
#include "tests/fuzz/fuzz_common.h"

// fontconfig keeps its pattern caches for the life of the process; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzLimitMemory();
  // Text is drawn through the toolkit's fonts, which need an application object. It is never
  // destroyed: at exit Qt's own globals may already be gone.
  static THeadlessApplication* app = new THeadlessApplication;
  (void)app;
  for (bool paramsOnly : {true, false}) {
    TMemoryViewStream stream(data, size);
    TFuzzRead r;
    r.Bitmap.SetStorage(ibsMemory);
    TIEReadArgs args{stream, r.Bitmap, r.Params, paramsOnly, r.Progress};
    args.MetaWidth = paramsOnly ? -1 : 97;
    args.MetaHeight = paramsOnly ? -1 : 65;
    args.MetaBackground = 0xFFFFFF;
    ReadMetafile(args);
  }
  return 0;
}
