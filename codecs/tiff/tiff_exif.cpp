/*
 * Decodes a JPEG EXIF APP1 payload. The bytes after the 6-byte header are copied into a memory
 * stream, which is read as a TIFF twice under a private abort flag. The read of page 0 fills a
 * temporary params, whose EXIF fields and description are copied to the caller. The read of page 1
 * decodes into params.ExifThumbnail, which the first read also used.
 */
#include <cstring>
#include <memory>

#include "codecs/tiff/tiff_codec.h"
#include "image/ie_bitmap.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/stream.h"

namespace {

void ReadExifPage(TMemoryStream& stream, TIOParamsVals& temp, TIEBitmap& thumbnail) {
  bool aborting = false;  // private: a failed EXIF page must not fail the caller's read
  TProgressRec progress;
  progress.Aborting = &aborting;
  int pages = 0;
  stream.SetPosition(0);
  // Reading from position 0 with base-at-position makes the offsets count from the TIFF header,
  // and alpha is not read.
  ReadTIFF(thumbnail, stream, pages, true, true, nullptr, false, progress, &temp);
}

}  // namespace

bool ReadExifBlock(const uint8_t* data, int64_t length, TIOParamsVals& params) {
  // Only five bytes are compared; the sixth header byte is skipped by the +6 below.
  if (data == nullptr || length < 6 || std::memcmp(data, "Exif\0", 5) != 0) return false;
  TMemoryStream stream;
  stream.SetSize(length - 6);
  if (length > 6) std::memcpy(stream.Memory(), data + 6, static_cast<size_t>(length - 6));
  if (!params.ExifThumbnail) params.ExifThumbnail = std::make_unique<TIEBitmap>();
  TIOParamsVals temp(nullptr);
  temp.TiffPageIndex = 0;
  ReadExifPage(stream, temp, *params.ExifThumbnail);
  // Only the TIEExifFields part of temp is copied; the other fields of params stay as they were.
  static_cast<TIEExifFields&>(params) = static_cast<const TIEExifFields&>(temp);
  params.ExifHasData = true;
  params.ExifImageDescription = temp.TiffImageDescription;
  // After this read, only the bitmap it decodes is kept; temp is not copied again.
  temp.TiffPageIndex = 1;
  ReadExifPage(stream, temp, *params.ExifThumbnail);
  return true;
}
