#include "codecs/jpeg2000/jpeg2000_install.h"

#include "codecs/jpeg2000/jpeg2000_codec.h"
#include "codecs/jpeg2000/jpeg2000_color.h"
#include "io/builtin_codecs.h"

namespace {

// One reader for both types: it accepts either signature, the loader records the type.
void Reader(TIEReadArgs& a) { ReadJ2000(a.Stream, a.Bitmap, a.Params, a.ParamsOnly, a.Progress); }
void WriterJP2(TIEWriteArgs& a) { WriteJ2000(a.Stream, a.Bitmap, a.Params, ioJ2kFormatJP2, a.Progress); }
void WriterJ2K(TIEWriteArgs& a) { WriteJ2000(a.Stream, a.Bitmap, a.Params, ioJ2kFormatJ2K, a.Progress); }

}  // namespace

void IEInstallJPEG2000Codec() {
  J2kYCbCrTables();  // built here, before any reader can run on another thread
  TIEBuiltinCodec jp2;
  jp2.Reader = &Reader;
  jp2.Writer = &WriterJP2;
  jp2.Probe = &IsJP2;
  IEInstallBuiltinCodec(ftJP2, jp2);
  TIEBuiltinCodec j2k;
  j2k.Reader = &Reader;
  j2k.Writer = &WriterJ2K;
  j2k.Probe = &IsJ2K;
  IEInstallBuiltinCodec(ftJ2K, j2k);
}
