/*
 * Registers PCX reading and writing in the built-in codec table through adapters that unpack the
 * framework's argument records.
 */
#include "codecs/pcx/pcx_install.h"

#include "codecs/pcx/pcx_codec.h"
#include "io/builtin_codecs.h"

namespace {
void Read(TIEReadArgs& a) { ReadPCX(a.Stream, a.Bitmap, a.Params, a.ParamsOnly, a.Progress, a.Length); }
void Write(TIEWriteArgs& a) { WritePCX(a.Stream, a.Bitmap, a.Params, a.Progress); }
}  // namespace

void IEInstallPCXCodec() {
  TIEBuiltinCodec c;
  c.Reader = &Read;
  c.Writer = &Write;
  IEInstallBuiltinCodec(ftPCX, c);
}
