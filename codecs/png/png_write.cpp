// The PNG writer: bilevel grey, palette (entry 0 is the background, transparent when the mask
// has transparency), RGB or RGB with alpha, rows handed to libpng one at a time.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "codecs/common/working_bitmap.h"
#include "codecs/png/png_codec.h"
#include "codecs/png/png_io.h"
#include "codecs/quantize/quantizer.h"
#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/stream.h"

namespace {

// Owns libpng's write and info structures.
class TPngWriteStructs {
 public:
  explicit TPngWriteStructs(TPngIO& io) {
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, PngErrorJump, PngIgnoreWarning);
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
  }
  ~TPngWriteStructs() {
    if (png_ != nullptr) png_destroy_write_struct(&png_, info_ != nullptr ? &info_ : nullptr);
  }
  TPngWriteStructs(const TPngWriteStructs&) = delete;
  TPngWriteStructs& operator=(const TPngWriteStructs&) = delete;
  bool Ok() const { return png_ != nullptr && info_ != nullptr; }
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// Image data per IDAT chunk: each chunk costs the stream three writes.
constexpr size_t kIdatBytes = 64 * 1024;

enum TPngKind : uint8_t { pkGrey1, pkPalette, pkRGB, pkRGBA };

// The alpha of the mask row by row as 8-bit values. A mask that is uniformly opaque, or whose
// plane does not cover the image, is not used.
class TAlphaSource {
 public:
  TAlphaSource(TIEMask* mask, int width, int height) : width_(width) {
    if (mask != nullptr && mask->HasBits() && !mask->AllMaximum() && mask->Width() >= width &&
        mask->Height() >= height && (mask->BitCount() == 8 || mask->BitCount() == 1)) {
      mask_ = mask;
      if (mask->BitCount() == 1) expanded_.resize(static_cast<size_t>(width));
    }
  }
  bool Used() const { return mask_ != nullptr; }
  const uint8_t* Row(int y) {
    const uint8_t* row = mask_->ScanLine(y);
    if (mask_->BitCount() == 8) return row;
    for (int x = 0; x < width_; ++x) expanded_[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    return expanded_.data();
  }

 private:
  TIEMask* mask_ = nullptr;
  int width_;
  std::vector<uint8_t> expanded_;
};

png_uint_32 PixelsPerMetre(int dpi) {
  return dpi <= 0 ? 0 : static_cast<png_uint_32>(std::nearbyint(dpi * 100.0 / 2.54));
}

int FilterOf(TIEPngFilter f) {
  switch (f) {
    case ioPngFilterSub: return PNG_FILTER_SUB;
    case ioPngFilterPaeth: return PNG_FILTER_PAETH;
    default: return PNG_FILTER_NONE;
  }
}

// The palette of a palette image: entry 0 the background, then the quantizer's colours.
// An opaque picture of exactly 256 colours (a GIF saved again, say) takes all 256 entries
// for its own colours instead, so that none of them is merged away.
struct TPngPalette {
  std::unique_ptr<TIEQuantizer> Quantizer;
  png_color Entries[256] = {};
  int Count = 0;
  int BackgroundIndex = 0;
  int First = 1;  // the entry of the quantizer's index 0
};

void BuildPalette(TIEBitmap& work, const TIOParamsVals& params, bool transparency, TPngPalette& p) {
  const int bits = std::clamp(params.BitsPerSample, 1, 8);
  const int n = 1 << bits;
  TIERGB colours[256] = {};
  const bool ownColours = !transparency && n == 256 && TIEQuantizer::DistinctColours(work, 256) == 256;
  p.First = ownColours ? 0 : 1;
  p.Quantizer = std::make_unique<TIEQuantizer>(work, ownColours ? 256 : std::min(n, 255), colours);
  p.Count = ownColours ? 256 : std::min(n + 1, 256);
  p.Entries[0] = png_color{params.PngBackground.r, params.PngBackground.g, params.PngBackground.b};
  for (int i = p.First; i < p.Count; ++i)
    p.Entries[i] = png_color{colours[i - p.First].r, colours[i - p.First].g, colours[i - p.First].b};
  p.BackgroundIndex = p.Quantizer->Index(params.PngBackground) + p.First;
}

// One palette row: quantizer index + First, or 0 where the pixel is not fully opaque.
void PaletteRow(const TPngPalette& p, const uint8_t* bgr, const uint8_t* alpha, int width, uint8_t* out) {
  p.Quantizer->IndexRow(bgr, width, out);
  for (int x = 0; x < width; ++x)
    out[x] = (alpha != nullptr && alpha[x] < 255) ? 0 : static_cast<uint8_t>(out[x] + p.First);
}

void RGBARow(const uint8_t* bgr, const uint8_t* alpha, int width, uint8_t* out) {
  for (int x = 0; x < width; ++x) {
    out[0] = bgr[0];
    out[1] = bgr[1];
    out[2] = bgr[2];
    out[3] = alpha[x];
    bgr += 3;
    out += 4;
  }
}

}  // namespace

void WritePNG(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, TIEMask* alphaMask,
              TProgressRec& progress) {
  TPngIO io;
  io.Out = &stream;
  io.Progress = &progress;
  TPngWriteStructs s(io);
  if (!s.Ok()) throw EInvalidGraphic();
  png_structp png = s.png_;
  png_infop info = s.info_;
  const auto failed = [&] {
    if (io.Pending) std::rethrow_exception(io.Pending);
    throw EInvalidGraphic();
  };

  std::unique_ptr<TIEBitmap> copy;
  TIEBitmap* work = &bitmap;
  if (params.BitsPerSample == 1) {
    TIERGB colours[2];
    bool reduced = false;
    work = &OneBitWorking(bitmap, copy, colours, reduced);
  } else {
    work = &Rgb24Working(bitmap, copy);
  }
  const int w = work->Width();
  const int h = work->Height();
  if (!work->HasStorage() && w > 0 && h > 0) failed();

  TAlphaSource alpha(alphaMask, w, h);
  const TPngKind kind = work->PixelFormat() == ibf1Bit ? pkGrey1
                        : params.SamplesPerPixel == 1  ? pkPalette
                        : alpha.Used()                 ? pkRGBA
                                                       : pkRGB;
  TPngPalette palette;
  png_color_16 background{};
  if (kind == pkPalette) {
    BuildPalette(*work, params, alpha.Used(), palette);
    background.index = static_cast<png_byte>(palette.BackgroundIndex);
  } else if (kind != pkGrey1) {
    // bKGD values are at the image's depth, 8 bits.
    background.red = params.PngBackground.r;
    background.green = params.PngBackground.g;
    background.blue = params.PngBackground.b;
  }
  static const int kColorType[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_PALETTE, PNG_COLOR_TYPE_RGB,
                                   PNG_COLOR_TYPE_RGB_ALPHA};
  png_byte transparent = 0;
  int passes = 1;
  const bool ok = PngGuard(png, [&] {
    png_set_write_fn(png, &io, PngWriteData, PngFlushData);
    png_set_compression_buffer_size(png, kIdatBytes);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), kind == pkGrey1 ? 1 : 8,
                 kColorType[kind], params.PngInterlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (kind == pkPalette) {
      png_set_PLTE(png, info, palette.Entries, palette.Count);
      if (alpha.Used()) png_set_tRNS(png, info, &transparent, 1, nullptr);
    }
    png_set_pHYs(png, info, PixelsPerMetre(params.DpiX), PixelsPerMetre(params.DpiY), PNG_RESOLUTION_METER);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, FilterOf(params.PngFilter));
    png_set_bKGD(png, info, &background);
    png_set_compression_level(png, std::clamp(params.PngCompression, 0, 9));
    png_set_bgr(png);
    png_write_info(png, info);
    passes = png_set_interlace_handling(png);
  });
  if (!ok) failed();

  std::vector<uint8_t> row(kind == pkPalette ? static_cast<size_t>(w) : kind == pkRGBA ? 4 * static_cast<size_t>(w) : 0);
  progress.per = 100.0 / (static_cast<double>(h) * passes);
  const bool interlaced = passes > 1;
  int done = 0;
  for (int pass = 0; pass < passes && !Aborted(progress); ++pass) {
    for (int y = 0; y < h; ++y) {
      png_bytep data = work->ScanLine(y);
      if (!row.empty()) {
        // Rows outside the pass are skipped by libpng; building them would be wasted work.
        if (!interlaced || PNG_ROW_IN_INTERLACE_PASS(y, pass)) {
          const uint8_t* a = alpha.Used() ? alpha.Row(y) : nullptr;
          if (kind == pkPalette) {
            PaletteRow(palette, data, a, w, row.data());
          } else {
            RGBARow(data, a, w, row.data());
          }
        }
        data = row.data();
      }
      if (!PngGuard(png, [&] { png_write_rows(png, &data, 1); })) failed();
      ReportProgress(progress, ++done);
      if (Aborted(progress)) break;
    }
  }
  if (!Aborted(progress) && !PngGuard(png, [&] { png_write_end(png, nullptr); })) failed();
}
