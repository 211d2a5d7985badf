/*
 * Reads one page of a TIFF or BigTIFF stream. It checks the byte-order mark and version, then
 * walks the IFD chain to count pages and load the requested one. It loads the Exif IFD when
 * present and fills the parameter record. Pixels then go either through the embedded-JPEG path or
 * through the strip and tile decoder, and the Orientation tag is undone if asked. With null params
 * the call only counts pages, which is how CountTIFFPages works, and paramsOnly stops once the
 * parameters are filled. Failures set the aborting flag through progress instead of returning an
 * error.
 */
#include <cstring>
#include <memory>
#include <vector>

#include "codecs/jpeg/jpeg_codec.h"
#include "codecs/tiff/tiff_codec.h"
#include "codecs/tiff/tiff_directory.h"
#include "codecs/tiff/tiff_info.h"
#include "codecs/tiff/tiff_params.h"
#include "codecs/tiff/tiff_pixels.h"
#include "codecs/tiff/tiff_store.h"
#include "codecs/tiff/tiff_tags.h"
#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "image/ie_orientation.h"
#include "io/builtin_codecs.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/stream.h"

namespace {

// An old-style JPEG page: the embedded JPEG stream decoded whole by the JPEG reader.
void ReadOldJpeg(TStream& stream, int64_t base, const TIFFImageInfo& info, TIEBitmap& bitmap, TProgressRec& progress) {
  const int64_t size = stream.Size();
  // JPEGInterchangeFormat is relative to base.
  const int64_t at = base + info.JPEGInterchangeFormat;
  if (at < 0 || at >= size) {
    SetAborting(progress, "JPEG data outside the file");
    return;
  }
  const int64_t rest = size - at;
  // A length of zero or less means reading to the end of the stream; otherwise the length is
  // clamped to what remains.
  const int64_t length = info.JPEGInterchangeFormatLength > 0 ? std::min(info.JPEGInterchangeFormatLength, rest) : rest;
  TMemoryStream jpeg;
  jpeg.SetSize(length);
  if (!TiffReadAt(stream, at, jpeg.Memory(), length)) {
    SetAborting(progress, "JPEG data unreadable");
    return;
  }
  jpeg.SetPosition(0);
  // The JPEG reader gets a separate record, so the TIFF parameters already filled are not
  // overwritten.
  TIOParamsVals fresh(nullptr);
  ReadJPEG(jpeg, bitmap, fresh, false, progress);
}

}  // namespace

void ReadTIFF(TIEBitmap& bitmap, TStream& stream, int& pageCount, bool noAlpha, bool baseAtPosition,
              TIEAlphaSlot* alpha, bool paramsOnly, TProgressRec& progress, TIOParamsVals* params) {
  pageCount = 0;
  const int64_t start = stream.Position();
  // With baseAtPosition every offset is taken relative to where the header starts, not to the
  // start of the stream.
  const int64_t base = baseAtPosition ? start : 0;
  uint8_t header[16];
  // Only 8 bytes are read here. The 16-byte buffer is refilled below when the header turns out to
  // be BigTIFF.
  if (!TiffReadAt(stream, start, header, 8)) {
    SetAborting(progress, "TIFF: file too short for a header");
    return;
  }
  const bool intel = header[0] == 'I' && header[1] == 'I';
  if (!intel && !(header[0] == 'M' && header[1] == 'M')) {
    SetAborting(progress, "TIFF: not a byte-order mark");
    return;
  }
  TIFFDirectory page(&stream, base, intel);
  // Version 43 is BigTIFF: 8-byte offsets, the first IFD's offset at byte 8.
  const bool big = page.Get16(header + 2) == 43;
  if (big) {
    // BigTIFF bytes 4..5 give the offset size, which must be 8. The directory reader is then
    // rebuilt for 64-bit offsets.
    if (!TiffReadAt(stream, start, header, 16) || page.Get16(header + 4) != 8) {
      SetAborting(progress, "TIFF: BigTIFF header with an offset size other than 8");
      return;
    }
    page = TIFFDirectory(&stream, base, intel, true);
  }
  // Classic TIFF keeps the first IFD offset as 32 bits at byte 4, and BigTIFF keeps it as 64 bits
  // at byte 8.
  const uint64_t first = big ? page.Get64(header + 8) : page.Get32(header + 4);
  // Nothing to load is a failure of the read, not an empty success.
  if (first == 0) {
    // When only counting, a zero offset returns silently with pageCount 0.
    if (params != nullptr) SetAborting(progress, "TIFF: the file holds no image directory");
    return;
  }
  const TIFFWalk walk = WalkTIFFChain(page, first, params != nullptr ? params->TiffPageIndex : -1);
  pageCount = walk.Pages;
  // Page counting ends here with pageCount already set.
  if (params == nullptr) return;
  if (!walk.Loaded) {
    SetAborting(progress, walk.Pages == 0 ? "TIFF: no readable image directory" : "TIFF: page index past the last page");
    return;
  }
  params->TiffImageCount = pageCount;

  TIFFDirectory exif(&stream, base, intel, big);
  bool hasExif = false;
  const int64_t exifOffset = page.Integer(kTagExifIFD, 0);
  // The Exif IFD is loaded with the same chain walker at index 0. A failed walk leaves hasExif
  // false, so the EXIF fields come from an empty directory.
  if (exifOffset > 0) hasExif = WalkTIFFChain(exif, static_cast<uint64_t>(exifOffset), 0).Loaded;

  TIFFImageInfo info;
  if (const char* why = ReadTIFFImageInfo(page, info)) {
    SetAborting(progress, why);
    return;
  }
  info.NoAlpha = noAlpha;
  FillTiffParams(*params, page, info);
  FillExifParams(*params, page, hasExif ? &exif : nullptr, info);

  if (info.Compression == 5) {
    // An LZW routine in the parameters takes precedence over the default. With neither, the page
    // is rejected before any pixels are read.
    info.LzwDecompress = params->TiffLzwDecompress != nullptr ? params->TiffLzwDecompress : DefaultTiffLzwDecompress;
    if (info.LzwDecompress == nullptr) {
      SetAborting(progress, "LZW page without an LZW plug-in");
      return;
    }
  }
  // Returning after the LZW check means a parameters-only read still reports a missing LZW
  // decoder.
  if (paramsOnly) return;

  // Old-style JPEG: the whole page is one JPEG stream where JPEGInterchangeFormat says so (or
  // without a JPEGProc tag); otherwise each strip is read as its own JPEG image.
  if (info.Compression == 6 && (!info.HasJPEGProc || info.JPEGInterchangeFormat > 0)) {
    ReadOldJpeg(stream, base, info, bitmap, progress);
  } else {
    if (const char* why = TiffPixelProblem(info, base, stream.Size())) {
      SetAborting(progress, why);
      return;
    }
    TIEMask* mask = nullptr;
    // The alpha slot is used only when alpha is wanted. The mask is created when the page carries
    // alpha and filled with 255. It is dropped again if its bits could not be allocated.
    if (!noAlpha && alpha != nullptr) {
      const bool pageAlpha = TiffAlphaSample(info) >= 0;
      if (pageAlpha && alpha->Mask() == nullptr) alpha->Ensure();
      mask = alpha->Mask();
      if (mask != nullptr) {
        mask->AllocateBits(static_cast<int>(info.ImageWidth), static_cast<int>(info.ImageLength), 8);
        mask->Fill(255);
        if (!mask->HasBits()) mask = nullptr;
      }
    }
    TTiffPixelJob job{stream, base, info, bitmap, mask, progress};
    DecodeTiffPixels(job);
  }
  // Orientation is undone even after a partial decode, as long as the bitmap has storage. The
  // alpha mask is passed along so it stays aligned with the pixels.
  if (params->TiffAdjustOrientation && info.Orientation != 1 && bitmap.HasStorage()) {
    TIEMask* mask = alpha != nullptr && !noAlpha ? alpha->Mask() : nullptr;
    if (!IEApplyOrientation(bitmap, mask, info.Orientation)) SetAborting(progress, "TIFF: no memory to orient the image");
  }
}

int CountTIFFPages(TStream& stream) {
  TIEBitmap bitmap;
  bool aborting = false;
  TProgressRec progress;
  progress.Aborting = &aborting;
  int pages = 0;
  // The arguments are noAlpha, offsets relative to the current position, no alpha slot, parameters
  // only and null params, so only the header and the IFD chain are read.
  ReadTIFF(bitmap, stream, pages, true, true, nullptr, true, progress, nullptr);
  return pages;
}
