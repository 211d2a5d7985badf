/*
 * Registers the TIFF reader, writer and page counter under ftTIFF through adapters that unpack the
 * framework's argument structs. It also points the EXIF block reader hook at ReadExifBlock.
 */
#include "codecs/tiff/tiff_install.h"

#include "codecs/tiff/tiff_codec.h"
#include "io/builtin_codecs.h"

namespace {

void Reader(TIEReadArgs& a) {
  ReadTIFF(a.Bitmap, a.Stream, a.ImageCount, false, true, a.Alpha, a.ParamsOnly, a.Progress, &a.Params);
}

void Writer(TIEWriteArgs& a) { WriteTIFF(a.Stream, false, a.Bitmap, a.Progress, a.Params); }

int Counter(TStream& stream) { return CountTIFFPages(stream); }

}  // namespace

void IEInstallTIFFCodec() {
  TIEBuiltinCodec codec;
  codec.Reader = &Reader;
  codec.Writer = &Writer;
  codec.Counter = &Counter;
  IEInstallBuiltinCodec(ftTIFF, codec);
  IEExifBlockReader = &ReadExifBlock;
}
