/*
 * Registers the TGA reader, writer and probe under ftTGA; reading skips alpha whenever the caller
 * gives no alpha slot.
 */
#include "codecs/tga/tga_install.h"

#include "codecs/tga/tga_codec.h"
#include "io/builtin_codecs.h"

namespace {
void Read(TIEReadArgs& a) {
  ReadTGA(a.Stream, a.Bitmap, a.Params, a.Alpha == nullptr, a.Alpha, a.ParamsOnly, a.Progress);
}
void Write(TIEWriteArgs& a) { WriteTGA(a.Stream, a.Bitmap, a.Params, a.Alpha, a.Progress); }
}  // namespace

void IEInstallTGACodec() {
  TIEBuiltinCodec c;
  c.Reader = &Read;
  c.Writer = &Write;
  c.Probe = &IsTGA;
  IEInstallBuiltinCodec(ftTGA, c);
}
