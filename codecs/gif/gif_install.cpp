/*
 * Adapts the GIF reader, writer and counter to the built-in codec signatures and registers them
 * under ftGIF. A null Alpha slot means no alpha is read.
 */
#include "codecs/gif/gif_install.h"

#include "codecs/gif/gif_codec.h"
#include "io/builtin_codecs.h"

namespace {
void Read(TIEReadArgs& a) {
  ReadGIF(a.Stream, a.Bitmap, a.ImageCount, a.Alpha == nullptr, a.Alpha, a.ParamsOnly, a.Progress, a.Params);
}
void Write(TIEWriteArgs& a) { WriteGIF(a.Stream, a.Bitmap, a.Params, a.Progress); }
int Count(TStream& stream) { return CountGIFFrames(stream); }
}  // namespace

void IEInstallGIFCodec() {
  TIEBuiltinCodec c;
  c.Reader = &Read;
  c.Writer = &Write;
  c.Counter = &Count;
  IEInstallBuiltinCodec(ftGIF, c);
}
