/*
 * Registers the BMP codec: two adapters unpack the I/O layer's argument records into ReadBMP and
 * WriteBMP calls, and IEInstallBMPCodec enters them under ftBMP.
 */
#include "codecs/bmp/bmp_install.h"

#include "codecs/bmp/bmp_codec.h"
#include "io/builtin_codecs.h"

namespace {

void Reader(TIEReadArgs& a) { ReadBMP(a.Stream, a.Bitmap, a.Length, a.ParamsOnly, a.Progress, a.Params, a.Alpha); }
void Writer(TIEWriteArgs& a) { WriteBMP(a.Stream, a.Bitmap, a.Params, a.Progress); }

}  // namespace

void IEInstallBMPCodec() {
  TIEBuiltinCodec codec;
  codec.Reader = &Reader;
  codec.Writer = &Writer;
  IEInstallBuiltinCodec(ftBMP, codec);
}
