// WriteJ2000: bitmap rows into OpenJPEG components, the option text parsed into encoder
// settings, then encoding in the requested container.
#include <algorithm>
#include <string>

#include "codecs/jpeg2000/jpeg2000_codec.h"
#include "codecs/jpeg2000/jpeg2000_opj.h"
#include "codecs/jpeg2000/jpeg2000_options.h"
#include "image/ie_bitmap.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/stream.h"

namespace {

constexpr int kMaxResolutions = 6;  // the encoder's usual five decomposition levels

// OpenJPEG refuses more decomposition levels than the smaller side can halve.
int Resolutions(int width, int height) {
  // Levels start at 1 and grow once for each halving of the smaller side, up to 6; a smaller side
  // of 20 halves through 10, 5, 2 and 1, giving 5.
  int levels = 1;
  for (int side = std::min(width, height); side > 1 && levels < kMaxResolutions; side >>= 1) ++levels;
  return levels;
}

// Components from the rows; false when the flag stopped the copy.
bool FillComponents(TIEBitmap& bitmap, opj_image_t& image, int64_t maxval, TProgressRec& progress) {
  const int width = bitmap.Width();
  const int height = bitmap.Height();
  const bool bilevel = bitmap.PixelFormat() == ibf1Bit;
  const bool grey = image.numcomps == 1;
  // The share of 100 for each row, with the count of rows done passed to ReportProgress after each
  // row.
  progress.per = 100.0 / height;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = bitmap.ScanLine(y);
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width);
    if (bilevel) {
      OPJ_INT32* g = image.comps[0].data + at;
      // Pixel x is in byte x >> 3, most significant bit first; x = 10 reads byte 1, shifted by 5.
      for (int x = 0; x < width; ++x) g[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
    } else if (grey) {
      OPJ_INT32* g = image.comps[0].data + at;
      for (int x = 0; x < width; ++x, row += 3)
        g[x] = static_cast<OPJ_INT32>((21 * row[2] + 71 * row[1] + 8 * row[0]) * maxval / (100 * 255));
    } else {
      OPJ_INT32* r = image.comps[0].data + at;
      OPJ_INT32* g = image.comps[1].data + at;
      OPJ_INT32* b = image.comps[2].data + at;
      for (int x = 0; x < width; ++x, row += 3) {
        // 24-bit rows store blue first, so row[2] is red.
        r[x] = static_cast<OPJ_INT32>(row[2] * maxval / 255);
        g[x] = static_cast<OPJ_INT32>(row[1] * maxval / 255);
        b[x] = static_cast<OPJ_INT32>(row[0] * maxval / 255);
      }
    }
    ReportProgress(progress, y + 1);
    // The abort check runs after each row; when it fires, the components stay partly filled and
    // WriteJ2000 stops before any encoding.
    if (Aborted(progress)) return false;
  }
  return true;
}

void SetupEncoder(opj_cparameters_t& p, const TJ2kEncodeOptions& options, int width, int height, int components) {
  opj_set_default_encoder_parameters(&p);
  p.tcp_numlayers = 1;
  p.tcp_rates[0] = static_cast<float>(options.Ratio);  // 0: lossless
  p.cp_disto_alloc = 1;
  p.prog_order = options.Progression == ioJ2kRLCP ? OPJ_RLCP : OPJ_LRCP;
  // The multi-component transform is turned on only for three components.
  p.tcp_mct = components == 3 ? 1 : 0;
  p.numresolution = Resolutions(width, height);
}

}  // namespace

void WriteJ2000(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, TIEJ2kFormat format,
                TProgressRec& progress) {
  const TIEBitmapFormat pixels = bitmap.PixelFormat();
  if ((pixels != ibf1Bit && pixels != ibf24RGB) || bitmap.Width() <= 0 || bitmap.Height() <= 0)
    return SetAborting(progress, "JPEG 2000 writer needs a 1-bit or 24-bit image");
  // A 1-bit bitmap forces precision 1 and grey, and writes both back into the caller's params.
  if (pixels == ibf1Bit) {
    params.BitsPerSample = 1;
    params.J2kColorSpace = ioJ2kGrayScale;
  }
  // Precision outside what OpenJPEG encodes falls back to 8 bits instead of failing.
  const int precision = params.BitsPerSample >= 1 && params.BitsPerSample <= 16 ? params.BitsPerSample : 8;
  const int64_t maxval = (int64_t{1} << precision) - 1;
  // A 24-bit bitmap whose colour space is grey becomes one component through the luma weights in
  // FillComponents.
  const int components = params.J2kColorSpace == ioJ2kGrayScale ? 1 : 3;
  const int width = bitmap.Width();
  const int height = bitmap.Height();

  // All three entries are filled; only the first `components` are passed on as the image's
  // components.
  opj_image_cmptparm_t geometry[3] = {};
  for (opj_image_cmptparm_t& c : geometry) {
    c.dx = 1;
    c.dy = 1;
    c.w = static_cast<OPJ_UINT32>(width);
    c.h = static_cast<OPJ_UINT32>(height);
    c.prec = static_cast<OPJ_UINT32>(precision);
    c.sgnd = 0;
  }
  TOpjImage image(opj_image_create(static_cast<OPJ_UINT32>(components), geometry,
                                   components == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB));
  if (!image) return SetAborting(progress, "JPEG 2000 image could not be allocated");
  image->x0 = 0;
  image->y0 = 0;
  image->x1 = static_cast<OPJ_UINT32>(width);
  image->y1 = static_cast<OPJ_UINT32>(height);
  // FillComponents returns false only after the abort flag is set, so nothing more is done here.
  if (!FillComponents(bitmap, *image, maxval, progress)) return;

  // Rate and progression go through the shared option text and its parser; text the parser rejects
  // aborts before any byte is written.
  const std::string text = J2kOptionText(params.J2kRate, params.J2kProgression);
  TJ2kEncodeOptions options;
  if (!ParseJ2kOptions(text, options)) return SetAborting(progress, "JPEG 2000 options are not valid");
  opj_cparameters_t settings;
  SetupEncoder(settings, options, width, height, components);

  TOpjMessages messages;
  TOpjStreamBinding binding;
  binding.Stream = &stream;
  binding.Start = stream.Position();
  TOpjCodec codec(opj_create_compress(format == ioJ2kFormatJ2K ? OPJ_CODEC_J2K : OPJ_CODEC_JP2));
  TOpjStream sink = OpjWriteStream(binding);
  if (!codec || !sink) return SetAborting(progress, "JPEG 2000 encoder could not be created");
  OpjRouteMessages(codec.get(), messages);
  // The && chain stops at the first stage that fails, so later stages never run on a failed setup.
  const bool ok = opj_setup_encoder(codec.get(), &settings, image.get()) &&
                  opj_start_compress(codec.get(), image.get(), sink.get()) && opj_encode(codec.get(), sink.get()) &&
                  opj_end_compress(codec.get(), sink.get());
  // Failures reported through the message handlers or the stream binding count even when every
  // call returned true.
  if (!ok || messages.Failed || binding.Failed) SetAborting(progress, "JPEG 2000 encoding failed");
}
