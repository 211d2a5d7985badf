/*
 * Registers the JPEG reader and writer in the built-in codec slot, with a probe that accepts any
 * stream where FindJPEGStart finds a start of image.
 */
#include "codecs/jpeg/jpeg_install.h"

#include "codecs/jpeg/jpeg_codec.h"
#include "io/builtin_codecs.h"

namespace {

void Reader(TIEReadArgs& a) { ReadJPEG(a.Stream, a.Bitmap, a.Params, a.ParamsOnly, a.Progress); }
void Writer(TIEWriteArgs& a) { WriteJPEG(a.Stream, a.Bitmap, a.Params, a.Progress); }
bool Probe(TStream& stream) { return FindJPEGStart(stream) >= 0; }

}  // namespace

void IEInstallJPEGCodec() {
  TIEBuiltinCodec codec;
  codec.Reader = &Reader;
  codec.Writer = &Writer;
  codec.Probe = &Probe;
  IEInstallBuiltinCodec(ftJPEG, codec);
}
