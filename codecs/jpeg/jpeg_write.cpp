#include <algorithm>
#include <memory>
#include <vector>

#include "codecs/jpeg/jpeg_codec.h"
#include "codecs/jpeg/jpeg_shim.h"
#include "codecs/jpeg/jpeg_stream_io.h"
#include "image/ie_bitmap.h"
#include "io/codec_types.h"
#include "io/io_params.h"

namespace {

struct TEncoderFree {
  void operator()(ZxJpegEncoder* e) const { zx_jpeg_encoder_destroy(e); }
};
using TEncoderPtr = std::unique_ptr<ZxJpegEncoder, TEncoderFree>;

// How bitmap rows reach libjpeg.
enum TRowPath : uint8_t {
  wpDirect,   // libjpeg takes blue, green, red rows itself (RGB files too)
  wpCMYK,     // CMYK and YCCK files: inverted CMYK into a row buffer
};

struct TColorSetup {
  J_COLOR_SPACE input;
  int components;
  J_COLOR_SPACE file;
  TRowPath path;
};

TColorSetup ColorSetup(TIEJpegColorSpace space) {
  switch (space) {
    case ioJpegGrayScale: return {JCS_EXT_BGR, 3, JCS_GRAYSCALE, wpDirect};
    case ioJpegYCbCr: return {JCS_EXT_BGR, 3, JCS_YCbCr, wpDirect};
    case ioJpegCMYK: return {JCS_CMYK, 4, JCS_CMYK, wpCMYK};
    case ioJpegYCbCrK: return {JCS_CMYK, 4, JCS_YCCK, wpCMYK};
    default: return {JCS_EXT_BGR, 3, JCS_RGB, wpDirect};
  }
}

J_DCT_METHOD DctMethod(TIEJpegDCTMethod m) {
  switch (m) {
    case ioJpegIFAST: return JDCT_IFAST;
    case ioJpegFLOAT: return JDCT_FLOAT;
    default: return JDCT_ISLOW;
  }
}

// A resolution that is not set keeps libjpeg's default density (1, which readers of this
// library take as "unknown").
void SetDensity(UINT16& density, int dpi) {
  if (dpi > 0) density = static_cast<UINT16>(std::min(dpi, 65535));
}

// The row handed to libjpeg: the bitmap row itself or the converted copy in buffer.
uint8_t* PrepareRow(TRowPath path, uint8_t* src, std::vector<uint8_t>& buffer, int width) {
  uint8_t* out = buffer.data();
  switch (path) {
    case wpDirect: return src;
    case wpCMYK:
      for (int x = 0; x < width; ++x, src += 3, out += 4) JpegRGBToCMYK(TIERGB{src[0], src[1], src[2]}, out);
      break;
  }
  return buffer.data();
}

// A libjpeg failure has set the aborting flag already (error manager); it leaves as the
// exception the writer's callers expect.
void Check(int ok) {
  if (!ok) throw EIEJpegException();
}

}  // namespace

void WriteJPEG(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress) {
  TIEBitmap* src = &bitmap;
  std::unique_ptr<TIEBitmap> copy;
  if (bitmap.PixelFormat() != ibf24RGB) {
    copy = std::make_unique<TIEBitmap>();
    copy->Assign(&bitmap);
    copy->SetPixelFormat(ibf24RGB);
    src = copy.get();
  }
  const int w = src->Width(), h = src->Height();
  const TColorSetup cs = ColorSetup(params.JpegColorSpace);

  TJpegStreamIO io(stream, progress);
  TEncoderPtr e(zx_jpeg_encoder_create(io.IO()));
  Check(e != nullptr);
  jpeg_compress_struct& ci = e->cinfo;
  ci.image_width = static_cast<JDIMENSION>(std::max(w, 0));
  ci.image_height = static_cast<JDIMENSION>(std::max(h, 0));
  ci.input_components = cs.components;
  ci.in_color_space = cs.input;
  Check(zx_jpeg_set_defaults(e.get()));
  Check(zx_jpeg_set_colorspace(e.get(), cs.file));
  ci.density_unit = 1;
  SetDensity(ci.X_density, params.DpiX);
  SetDensity(ci.Y_density, params.DpiY);
  ci.dct_method = DctMethod(params.JpegDCTMethod);
  ci.optimize_coding = params.JpegOptimalHuffman ? TRUE : FALSE;
  ci.smoothing_factor = std::clamp(params.JpegSmoothing, 0, 100);
  Check(zx_jpeg_set_quality(e.get(), params.JpegQuality, 1));
  if (params.JpegProgressive) Check(zx_jpeg_simple_progression(e.get()));
  // An empty image makes libjpeg fail here, before any row is asked for.
  Check(zx_jpeg_start_compress(e.get()));
  for (int i = 0; i < params.JpegMarkers.Count(); ++i)
    Check(zx_jpeg_write_marker(e.get(), params.JpegMarkers.MarkerCode(i), params.JpegMarkers.MarkerData(i),
                               static_cast<unsigned int>(params.JpegMarkers.MarkerLength(i))));

  std::vector<uint8_t> buffer;
  if (cs.path != wpDirect) buffer.resize(static_cast<size_t>(w) * static_cast<size_t>(cs.components));
  progress.per = 100.0 / h;
  for (int y = 0; y < h; ++y) {
    Check(zx_jpeg_write_scanline(e.get(), PrepareRow(cs.path, src->ScanLine(y), buffer, w)));
    ReportProgress(progress, y + 1);
    if (Aborted(progress)) break;
  }
  if (!Aborted(progress)) Check(zx_jpeg_finish_compress(e.get()));
}
