#include <climits>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "codecs/common/size_check.h"
#include "codecs/jpeg/jpeg_codec.h"
#include "codecs/jpeg/jpeg_shim.h"
#include "codecs/jpeg/jpeg_stream_io.h"
#include "image/ie_bitmap.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/stream.h"
#include "platform/system_info.h"

namespace {

// The densest JPEG data an encoder makes is a flat image: about 770 bytes of 24-bit pixels
// per byte of file (cjpeg, progressive or optimised). Even with hand-made Huffman tables a
// scan that carries DC values needs a bit per block, about 1500 bytes of pixels per byte for
// greyscale; a header claiming more than this is lying or its data has run out.
constexpr int64_t kMaxExpansion = 2048;

struct TDecoderFree {
  void operator()(ZxJpegDecoder* d) const { zx_jpeg_decoder_destroy(d); }
};
using TDecoderPtr = std::unique_ptr<ZxJpegDecoder, TDecoderFree>;

// How decoded rows reach the bitmap's blue, green, red rows.
enum TRowPath : uint8_t {
  rpDirect,   // libjpeg converts to blue, green, red itself (RGB files too)
  rpCMYK,     // CMYK and YCCK files: inverted CMYK to RGB
  rpOther,    // unknown colour spaces: any number of samples per pixel
};

TRowPath SetupColorSpace(jpeg_decompress_struct& ci, TIOParamsVals& params) {
  switch (ci.jpeg_color_space) {
    case JCS_GRAYSCALE:
      params.JpegColorSpace = ioJpegGrayScale;
      params.SamplesPerPixel = 1;
      ci.out_color_space = JCS_EXT_BGR;
      return rpDirect;
    case JCS_RGB:
      params.JpegColorSpace = ioJpegRGB;
      params.SamplesPerPixel = 3;
      ci.out_color_space = JCS_EXT_BGR;
      return rpDirect;
    case JCS_YCbCr:
      params.JpegColorSpace = ioJpegYCbCr;
      params.SamplesPerPixel = 3;
      ci.out_color_space = JCS_EXT_BGR;
      return rpDirect;
    case JCS_CMYK:
      params.JpegColorSpace = ioJpegCMYK;
      params.SamplesPerPixel = 4;
      ci.out_color_space = JCS_CMYK;
      return rpCMYK;
    case JCS_YCCK:
      params.JpegColorSpace = ioJpegYCbCrK;
      params.SamplesPerPixel = 4;
      ci.out_color_space = JCS_CMYK;
      return rpCMYK;
    default:
      return rpOther;
  }
}

J_DCT_METHOD DctMethod(TIEJpegDCTMethod m) {
  switch (m) {
    case ioJpegIFAST: return JDCT_IFAST;
    case ioJpegFLOAT: return JDCT_FLOAT;
    default: return JDCT_ISLOW;
  }
}

// Unit 0 makes the densities an aspect ratio only (files without a JFIF header say 1:1):
// the resolution stays at the library default rather than a "1 dpi" that prints miles wide.
int DensityToDpi(int unit, int density, int fallback) {
  if (unit == 0 || density <= 0) return fallback;
  return unit == 2 ? static_cast<int>(std::trunc(density * 2.54)) : density;
}

int ScaleDenominator(const TIOParamsVals& params, int storedW, int storedH) {
  switch (params.JpegScale) {
    case ioJpegScaleHalf: return 2;
    case ioJpegScaleQuarter: return 4;
    case ioJpegScaleEighth: return 8;
    case ioJpegScaleAuto:
      if (params.Width > 0 && params.Height > 0)
        for (int n = 3; n >= 0; --n)
          if ((storedW >> n) >= params.Width && (storedH >> n) >= params.Height) return 1 << n;
      return 1;
    default: return 1;
  }
}

// Stores one decoded row (in `decoded` unless libjpeg wrote straight into dst) as blue,
// green, red.
void StoreRow(TRowPath path, const uint8_t* decoded, int components, uint8_t* dst, int width) {
  switch (path) {
    case rpDirect: break;
    case rpCMYK:
      for (int x = 0; x < width; ++x, decoded += 4, dst += 3) {
        const TIERGB c = JpegCMYKToRGB(decoded);
        dst[0] = c.b;
        dst[1] = c.g;
        dst[2] = c.r;
      }
      break;
    case rpOther:
      // One or two samples: the first as grey; more: the first three as red, green, blue.
      for (int x = 0; x < width; ++x, decoded += components, dst += 3) {
        const bool grey = components < 3;
        dst[0] = decoded[grey ? 0 : 2];
        dst[1] = decoded[grey ? 0 : 1];
        dst[2] = decoded[0];
      }
      break;
  }
}

// Refuses sizes the bitmap cap or the input cannot justify, and bounds libjpeg's own
// whole-image buffers (progressive files keep every coefficient: about twice a 24-bit
// bitmap of the stored size).
bool SizeJustified(jpeg_decompress_struct& ci, int64_t inputBytes, TProgressRec& progress) {
  if (const char* why = ImageSizeProblem(ci.output_width, ci.output_height)) {
    SetAborting(progress, why);
    return false;
  }
  int64_t pixels = 0, bytes = 0;
  if (!CheckedMul(ci.image_width, ci.image_height, pixels) || !CheckedMul(pixels, 3, bytes) ||
      !InputJustifies(inputBytes, bytes, kMaxExpansion)) {
    SetAborting(progress, "JPEG size not justified by the data");
    return false;
  }
  const uint64_t budget = IEMaxImageBytes() > static_cast<uint64_t>(LONG_MAX / 2) ? static_cast<uint64_t>(LONG_MAX)
                                                                                  : IEMaxImageBytes() * 2;
  ci.mem->max_memory_to_use = static_cast<long>(budget);
  return true;
}

void DecodeRows(ZxJpegDecoder& d, TRowPath path, TIEBitmap& bitmap, TProgressRec& progress) {
  jpeg_decompress_struct& ci = d.cinfo;
  const int w = static_cast<int>(ci.output_width), h = static_cast<int>(ci.output_height);
  bitmap.Allocate(w, h, ibf24RGB);
  if (!bitmap.HasStorage()) return SetAborting(progress, "cannot allocate the JPEG bitmap");
  progress.per = 100.0 / h;
  std::vector<uint8_t> buffer;
  if (path != rpDirect) buffer.resize(static_cast<size_t>(w) * static_cast<size_t>(ci.output_components));
  // Multi-scan files have taken in all their data before the first row: their rows are
  // all as good as the data allowed, so a truncation found there does not stop the rows.
  const bool truncatedBeforeRows = zx_jpeg_decoder_truncated(&d) != 0;
  int rows = 0;
  while (rows < h) {
    uint8_t* dst = bitmap.ScanLine(rows);
    if (zx_jpeg_read_scanline(&d, path == rpDirect ? dst : buffer.data()) != 1) break;
    StoreRow(path, buffer.data(), ci.output_components, dst, w);
    ++rows;
    ReportProgress(progress, rows);
    if (!truncatedBeforeRows && zx_jpeg_decoder_truncated(&d)) break;  // the rest would be filler
    if (Aborted(progress)) break;
  }
  if (rows < h || zx_jpeg_decoder_truncated(&d)) SetAborting(progress, "truncated JPEG data");
}

// Every kept marker in file order, less a leading APP0 (the JFIF header that the writer
// makes anew).
void CopyMarkers(const jpeg_decompress_struct& ci, TIOParamsVals& params) {
  params.JpegMarkers.Clear();
  bool first = true;
  for (jpeg_saved_marker_ptr m = ci.marker_list; m != nullptr; m = m->next) {
    const bool skip = first && m->marker == JPEG_APP0;
    first = false;
    if (skip) continue;
    params.JpegMarkers.AddMarker(m->marker, m->data, static_cast<uint16_t>(m->data_length));
  }
}

// Header and pixels; answers when done or at the first failure.
void Decode(ZxJpegDecoder& d, TIEBitmap& bitmap, TIOParamsVals& params, bool paramsOnly, int64_t inputBytes,
            TProgressRec& progress) {
  jpeg_decompress_struct& ci = d.cinfo;
  if (!zx_jpeg_read_header(&d)) return SetAborting(progress, "no JPEG image");
  params.BitsPerSample = 8;
  const TRowPath path = SetupColorSpace(ci, params);
  ci.dct_method = DctMethod(params.JpegDCTMethod);
  params.JpegDensityUnit = ci.density_unit;
  params.DpiX = DensityToDpi(ci.density_unit, ci.X_density, DefaultDpiX);
  params.DpiY = DensityToDpi(ci.density_unit, ci.Y_density, DefaultDpiY);
  params.FreeColorMap();
  params.JpegProgressive = ci.progressive_mode != 0;
  params.JpegOriginalWidth = static_cast<int32_t>(ci.image_width);
  params.JpegOriginalHeight = static_cast<int32_t>(ci.image_height);
  const int denom = ScaleDenominator(params, params.JpegOriginalWidth, params.JpegOriginalHeight);
  ci.scale_num = 1;
  ci.scale_denom = static_cast<unsigned int>(denom);
  params.JpegScaleUsed = denom;
  if (!zx_jpeg_calc_output_dimensions(&d)) return;
  params.Width = static_cast<int32_t>(ci.output_width);
  params.Height = static_cast<int32_t>(ci.output_height);
  if (paramsOnly) return;
  if (!SizeJustified(ci, inputBytes, progress)) return;
  if (!zx_jpeg_start_decompress(&d)) return;
  params.Width = static_cast<int32_t>(ci.output_width);
  params.Height = static_cast<int32_t>(ci.output_height);
  DecodeRows(d, path, bitmap, progress);
}

}  // namespace

int64_t FindJPEGStart(TStream& stream) {
  const int64_t pos = stream.Position();
  uint8_t buf[102];
  int64_t got = 0;
  while (got < static_cast<int64_t>(sizeof(buf))) {
    const int64_t n = stream.Read(buf + got, static_cast<int64_t>(sizeof(buf)) - got);
    if (n <= 0) break;
    got += n;
  }
  stream.Seek(pos, soBeginning);
  for (int64_t s = 0; s + 3 <= got && s < 100; ++s)
    if (buf[s] == 0xFF && buf[s + 1] == 0xD8 && buf[s + 2] == 0xFF) return pos + s;
  return -1;
}

void ReadJPEG(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, bool paramsOnly, TProgressRec& progress) {
  params.JpegWarningTotal = 0;
  params.JpegWarningCode = 0;
  const int64_t start = FindJPEGStart(stream);
  if (start < 0) return SetAborting(progress, "no JPEG start of image");
  stream.Seek(start, soBeginning);
  const int64_t inputBytes = stream.Size() - start;

  TJpegStreamIO io(stream, progress);
  TDecoderPtr d(zx_jpeg_decoder_create(io.IO()));
  if (!d) return;
  Decode(*d, bitmap, params, paramsOnly, inputBytes, progress);
  CopyMarkers(d->cinfo, params);
  if (!Aborted(progress) && !paramsOnly) zx_jpeg_finish_decompress(d.get());
  if (d->err.pub.num_warnings > 0) {
    params.JpegWarningTotal = static_cast<int32_t>(d->err.pub.num_warnings);
    params.JpegWarningCode = d->err.warning_code;
  }
}
