/*
 * Points the GIF and TIFF LZW slots at these coders, then refreshes the GIF registry entry.
 */
#include "codecs/lzw/lzw_install.h"

#include "codecs/lzw/gif_lzw.h"
#include "codecs/lzw/tiff_lzw.h"
#include "io/codec_types.h"
#include "io/format_registry.h"

void IEInstallLzwCoders() {
  DefaultGifLzwDecompress = &GifLzwDecompress;
  DefaultGifLzwCompress = &GifLzwCompress;
  DefaultTiffLzwDecompress = &TiffLzwDecompress;
  DefaultTiffLzwCompress = &TiffLzwCompress;
  RefreshGIFEntry();
}
