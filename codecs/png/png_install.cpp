/*
 * Registers PNG with the built-in codec table: a signature probe and two adapters that unpack the
 * framework's argument records.
 */
#include "codecs/png/png_install.h"

#include <png.h>

#include "codecs/png/png_codec.h"
#include "io/builtin_codecs.h"
#include "platform/stream.h"

bool IsPNG(TStream& stream) {
  png_byte sig[8] = {};
  const int64_t got = stream.Read(sig, 8);
  // Only the bytes actually read are stepped back, so a 3-byte stream is restored and then
  // rejected.
  if (got > 0) stream.Seek(-got, soCurrent);
  return got == 8 && png_sig_cmp(sig, 0, 8) == 0;
}

namespace {

// Reads without a mask slot (parameter reads) compose transparency on the background.
void ReadArgs(TIEReadArgs& a) {
  ReadPNG(a.Stream, a.Bitmap, a.Params, a.ParamsOnly || a.Alpha == nullptr, a.Alpha, a.ParamsOnly, a.Progress);
}

void WriteArgs(TIEWriteArgs& a) { WritePNG(a.Stream, a.Bitmap, a.Params, a.Alpha, a.Progress); }

}  // namespace

void IEInstallPNGCodec() {
  TIEBuiltinCodec codec;
  codec.Reader = ReadArgs;
  codec.Writer = WriteArgs;
  codec.Probe = IsPNG;
  IEInstallBuiltinCodec(ftPNG, codec);
}
