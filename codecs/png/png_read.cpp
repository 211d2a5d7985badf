// The PNG reader: libpng delivers 1-bit rows or blue, green, red (and alpha) rows that go
// straight into the bitmap, or through one row buffer into the bitmap and the mask.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "codecs/common/byte_reader.h"
#include "codecs/common/size_check.h"
#include "codecs/png/png_codec.h"
#include "codecs/png/png_io.h"
#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "io/builtin_codecs.h"
#include "io/io_params.h"
#include "platform/stream.h"
#include "platform/system_info.h"

namespace {

// Widest and tallest image libpng accepts here (the library's own limit for any side).
constexpr png_uint_32 kMaxSide = png_uint_32{1} << 24;
// Deflate cannot expand its input by more than this, so the file bounds the image it holds.
constexpr int64_t kDeflateMaxRatio = 1032;
// Ancillary chunks are kept in memory by libpng; none we read is near this size.
constexpr png_alloc_size_t kChunkMemoryMax = 1 << 20;

// Owns libpng's read and info structures.
class TPngReadStructs {
 public:
  explicit TPngReadStructs(TPngIO& io) {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, PngErrorJump, PngIgnoreWarning);
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
  }
  ~TPngReadStructs() {
    if (png_ != nullptr) png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr);
  }
  TPngReadStructs(const TPngReadStructs&) = delete;
  TPngReadStructs& operator=(const TPngReadStructs&) = delete;
  bool Ok() const { return png_ != nullptr && info_ != nullptr; }
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

struct TPngHeader {
  png_uint_32 Width = 0;
  png_uint_32 Height = 0;
  int BitDepth = 0;
  int ColorType = 0;
  int Interlace = 0;
};

// Chunks we never use: libpng skips them instead of decompressing text or profiles, which is
// where small files hide large allocations.
void SkipUnusedChunks(png_structp png) {
  static const png_byte kUnused[] =
      "cHRM\0eXIf\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0sCAL\0sBIT\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kUnused, 14);
}

// A sample of the file's depth as 8 bits.
uint8_t SampleTo8(png_uint_16 v, int depth) {
  if (depth == 16) return static_cast<uint8_t>(v >> 8);
  if (depth >= 8) return static_cast<uint8_t>(v);
  const int max = (1 << depth) - 1;
  return static_cast<uint8_t>(std::min<int>(v, max) * 255 / max);
}

// The bKGD colour as 8-bit channels. libpng gives grey and colour values at the file's depth
// and palette backgrounds as the palette's 8-bit colour.
TIERGB BackgroundOf(const png_color_16& c, const TPngHeader& h) {
  if (h.ColorType == PNG_COLOR_TYPE_PALETTE) return CreateRGB(c.red, c.green, c.blue);
  if ((h.ColorType & PNG_COLOR_MASK_COLOR) == 0) {
    const uint8_t g = SampleTo8(c.gray, h.BitDepth);
    return CreateRGB(g, g, g);
  }
  return CreateRGB(SampleTo8(c.red, h.BitDepth), SampleTo8(c.green, h.BitDepth), SampleTo8(c.blue, h.BitDepth));
}

// A background in screen values is given in 8-bit values at every depth: libpng takes it at
// the depth it delivers, which is 8 bits once 16-bit samples are scaled down.
png_color_16 ScreenBackground(const TIERGB& c) {
  png_color_16 bg{};
  bg.red = c.r;
  bg.green = c.g;
  bg.blue = c.b;
  bg.gray = static_cast<png_uint_16>((21 * c.r + 71 * c.g + 8 * c.b) / 100);
  return bg;
}

int FileChannels(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
  }
}

int DpiOf(png_uint_32 pixelsPerMetre, int fallback) {
  if (pixelsPerMetre == 0) return fallback;
  return static_cast<int>(std::nearbyint(pixelsPerMetre / 100.0 * 2.54));
}

void FillParams(TIOParamsVals& params, png_structp png, png_infop info, const TPngHeader& h) {
  params.Width = static_cast<int32_t>(h.Width);
  params.Height = static_cast<int32_t>(h.Height);
  params.BitsPerSample = h.BitDepth;
  params.SamplesPerPixel = FileChannels(h.ColorType);
  params.DpiX = DpiOf(png_get_x_pixels_per_meter(png, info), DefaultDpiX);
  params.DpiY = DpiOf(png_get_y_pixels_per_meter(png, info), DefaultDpiY);
  params.FreeColorMap();
  png_colorp palette = nullptr;
  int count = 0;
  if (h.ColorType == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(png, info, &palette, &count) != 0 && count > 0) {
    std::vector<TIERGB> map(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) map[i] = CreateRGB(palette[i].red, palette[i].green, palette[i].blue);
    params.SetColorMap(map.data(), count);
  }
  params.PngInterlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
}

// Copies the pixels of one Adam7 pass (pass -1: all pixels) from a blue, green, red, alpha
// row into a bitmap row and, when given, a mask row.
void MergeRow(const uint8_t* bgra, uint8_t* bgr, uint8_t* alpha, int width, int pass) {
  const int start = pass < 0 ? 0 : static_cast<int>(PNG_PASS_START_COL(pass));
  const int step = pass < 0 ? 1 : static_cast<int>(PNG_PASS_COL_OFFSET(pass));
  for (int x = start; x < width; x += step) {
    const uint8_t* s = bgra + 4 * static_cast<size_t>(x);
    uint8_t* d = bgr + 3 * static_cast<size_t>(x);
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
    if (alpha != nullptr) alpha[x] = s[3];
  }
}

// Whether a 1-bit file stays bilevel: grey files and palettes of exactly black then white
// without transparency. Any other two colours are a colour picture and are expanded.
bool KeepsBits(png_structp png, png_infop info, const TPngHeader& h) {
  if (h.BitDepth != 1) return false;
  if (h.ColorType == PNG_COLOR_TYPE_GRAY) return true;
  png_colorp palette = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &palette, &count) == 0 || count != 2) return false;
  if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) return false;
  const png_color& b = palette[0];
  const png_color& w = palette[1];
  return b.red == 0 && b.green == 0 && b.blue == 0 && w.red == 255 && w.green == 255 && w.blue == 255;
}

// Asks libpng for the transformations; answers the number of passes.
int RequestTransformations(png_structp png, png_infop info, const TPngHeader& h) {
  const bool palette = h.ColorType == PNG_COLOR_TYPE_PALETTE;
  const bool grey = (h.ColorType & PNG_COLOR_MASK_COLOR) == 0;
  const bool bits = KeepsBits(png, info, h);
  if (palette && !bits) png_set_expand(png);
  if (h.ColorType == PNG_COLOR_TYPE_GRAY && h.BitDepth >= 2 && h.BitDepth <= 7) png_set_expand(png);
  // A transparent colour of a grey or colour file becomes alpha too (bilevel files keep their bits).
  if (!palette && h.BitDepth > 1 && png_get_valid(png, info, PNG_INFO_tRNS) != 0) png_set_expand(png);
  // Rounded, not truncated: 16-bit samples (alpha above all) land on the nearest 8-bit value.
  if (h.BitDepth == 16) png_set_scale_16(png);
  if (h.BitDepth >= 2 && h.BitDepth <= 7) png_set_packing(png);
  if (grey && h.BitDepth > 1) png_set_gray_to_rgb(png);
  if (!bits) png_set_bgr(png);
  return png_set_interlace_handling(png);
}

// Sets up the background composition; answers the background read from the file, if any.
void RequestComposition(png_structp png, png_infop info, const TPngHeader& h, TIOParamsVals& params) {
  png_color_16p file_bg = nullptr;
  const bool has_bkgd = png_get_bKGD(png, info, &file_bg) != 0 && file_bg != nullptr;
  if (has_bkgd) params.PngBackground = BackgroundOf(*file_bg, h);
  if (KeepsBits(png, info, h)) return;
  if (has_bkgd) {
    png_set_background(png, file_bg, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
  } else {
    const png_color_16 bg = ScreenBackground(params.PngBackground);
    png_set_background(png, &bg, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
  }
}

}  // namespace

void ReadPNG(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, bool composeOnBackground,
             TIEAlphaSlot* alphaMask, bool paramsOnly, TProgressRec& progress) {
  TByteReader reader(stream);
  TPngIO io;
  io.Reader = &reader;
  io.Progress = &progress;
  TPngReadStructs s(io);
  if (!s.Ok()) {
    SetAborting(progress, "PNG structures could not be created");
    return;
  }
  png_structp png = s.png_;
  png_infop info = s.info_;
  const bool compose = composeOnBackground || alphaMask == nullptr;
  TPngHeader h;
  int passes = 1;
  int channels = 0;
  size_t rowbytes = 0;
  int out_depth = 0;
  const auto fail = [&](const char* why) {
    if (io.Pending) std::rethrow_exception(io.Pending);
    SetAborting(progress, why);
  };

  bool ok = PngGuard(png, [&] {
    png_set_read_fn(png, &io, PngReadData);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(png, kChunkMemoryMax);
    SkipUnusedChunks(png);
    png_read_info(png, info);
    png_get_IHDR(png, info, &h.Width, &h.Height, &h.BitDepth, &h.ColorType, &h.Interlace, nullptr, nullptr);
  });
  if (!ok) return fail("PNG header is not readable");

  if (compose && !PngGuard(png, [&] { RequestComposition(png, info, h, params); })) {
    return fail("PNG background is not readable");
  }
  FillParams(params, png, info, h);
  if (paramsOnly) return;

  // Validate the size before libpng or we allocate rows: deflate bounds what the file can hold.
  const int w = static_cast<int>(h.Width);
  const int ht = static_cast<int>(h.Height);
  const int64_t raw_row = PaddedRowBytes(w, int64_t{h.BitDepth} * FileChannels(h.ColorType), 1);
  int64_t raw = 0;
  const bool justified = raw_row > 0 && CheckedMul(raw_row + 1, ht, raw) &&
                         InputJustifies(reader.End() - reader.Start(), raw, kDeflateMaxRatio);
  if (const char* why = ImageSizeProblem(w, ht)) return fail(why);
  if (!justified) return fail("PNG image is larger than its file can hold");

  ok = PngGuard(png, [&] {
    passes = RequestTransformations(png, info, h);
    png_read_update_info(png, info);
    channels = png_get_channels(png, info);
    rowbytes = png_get_rowbytes(png, info);
    out_depth = png_get_bit_depth(png, info);
  });
  if (!ok) return fail("PNG transformations failed");
  const bool bilevel = out_depth == 1 && channels == 1;
  const bool via_buffer = out_depth == 8 && channels == 4;
  if (!bilevel && !via_buffer && !(out_depth == 8 && channels == 3)) return fail("PNG layout is not supported");

  bitmap.Allocate(w, ht, bilevel ? ibf1Bit : ibf24RGB);
  if (!bitmap.HasStorage()) return fail("PNG image could not be allocated");
  if (!via_buffer && rowbytes > static_cast<size_t>(bitmap.RowLen())) return fail("PNG rows are longer than expected");
  // Only files that can carry transparency (an alpha channel or tRNS: libpng then delivers four
  // channels) get a mask; an opaque file costs no alpha plane.
  TIEMask* mask = nullptr;
  if (!compose && via_buffer) {
    mask = &alphaMask->Ensure();
    mask->AllocateBits(w, ht, 8);
    mask->Fill(255);
    if (!mask->HasBits()) return fail("PNG alpha mask could not be allocated");
    mask->SetAllMaximum(false);
  }
  std::vector<uint8_t> buffer(via_buffer ? std::max<size_t>(rowbytes, 4 * static_cast<size_t>(w)) : 0);

  progress.per = 100.0 / (static_cast<double>(ht) * passes);
  int done = 0;
  const bool interlaced = h.Interlace != PNG_INTERLACE_NONE && passes > 1;
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < ht; ++y) {
      png_bytep row = via_buffer ? buffer.data() : bitmap.ScanLine(y);
      if (!PngGuard(png, [&] { png_read_rows(png, &row, nullptr, 1); })) return fail("PNG image data is corrupt");
      if (via_buffer && (!interlaced || PNG_ROW_IN_INTERLACE_PASS(y, pass))) {
        MergeRow(buffer.data(), bitmap.ScanLine(y), mask != nullptr ? mask->ScanLine(y) : nullptr, w,
                 interlaced ? pass : -1);
      }
      ReportProgress(progress, ++done);
      if (Aborted(progress)) return;
    }
  }
  if (!PngGuard(png, [&] { png_read_end(png, nullptr); })) fail("PNG end is corrupt");
}
