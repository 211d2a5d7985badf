// ReadJ2000: header fence, OpenJPEG decoding, then components (any precision, any sub-sampling)
// scaled to 8 bits into the bitmap.
#include <algorithm>
#include <cstring>
#include <vector>

#include "codecs/jpeg2000/jpeg2000_codec.h"
#include "codecs/jpeg2000/jpeg2000_color.h"
#include "codecs/jpeg2000/jpeg2000_header.h"
#include "codecs/jpeg2000/jpeg2000_opj.h"
#include "codecs/jpeg2000/jpeg2000_spaces.h"
#include "image/ie_bitmap.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "platform/stream.h"
#include "platform/system_info.h"

namespace {

// Decides how decoded planes become pixels: Grey uses one plane, CMYK four, and every other kind
// three (see PlanesOf).
enum class TJ2kKind { Grey, RGB, YCbCr, CMYK, ESYCC, Lab, Unsupported };

// By the JP2 colour box's enumerated space (OpenJPEG names it only after decoding): 12 CMYK,
// 14 CIELab, 16 sRGB, 17 greyscale, 18 sYCC, 24 e-sYCC; others are not supported.
TJ2kKind Classify(int32_t enumcs, uint32_t components) {
  switch (enumcs) {
    // Kinds needing several planes are refused here when too few components exist; RGB and YCbCr
    // are instead caught later by ComponentsMatch.
    case 12: return components >= 4 ? TJ2kKind::CMYK : TJ2kKind::Unsupported;
    case 14: return components >= 3 ? TJ2kKind::Lab : TJ2kKind::Unsupported;
    case 16: return TJ2kKind::RGB;
    case 17: return TJ2kKind::Grey;
    case 18: return TJ2kKind::YCbCr;
    case 24: return components >= 3 ? TJ2kKind::ESYCC : TJ2kKind::Unsupported;
    // Raw code streams and JP2 files described by an ICC profile name no colour space.
    case -1: return components >= 3 ? TJ2kKind::RGB : TJ2kKind::Grey;
    default: return TJ2kKind::Unsupported;
  }
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b; }  // a >= 0 here

// One decoded component seen through the image's pixel grid, scaled to 8 bits.
class TComponentView {
 public:
  TComponentView(const opj_image_t& image, const opj_image_comp_t& c) : c_(c) {
    // Signed samples are shifted up by half the range so the minimum becomes 0. E.g. prec 12
    // signed gives bias 2048 and maxval 4095.
    const int64_t maxval = (int64_t{1} << c.prec) - 1;
    const int64_t bias = c.sgnd ? int64_t{1} << (c.prec - 1) : 0;
    const int width = static_cast<int>(image.x1 - image.x0);
    columns_.resize(static_cast<size_t>(width));
    // Each pixel column's sample index is computed once, so Row does only lookups; -1 marks a
    // column outside the component.
    for (int x = 0; x < width; ++x) columns_[x] = Index(image.x0 + static_cast<int64_t>(x), c.dx, c.x0, c.w);
    // Up to 16 bits, a table of maxval+1 entries (at most 65536) replaces the division; wider
    // precisions divide per sample in Scale.
    if (c.prec <= 16) {
      lut_.resize(static_cast<size_t>(maxval) + 1);
      // Linear scaling maps 0 to 0 and maxval to 255; e.g. prec 12, value 2048 gives 2048*255/4095
      // = 127.
      for (int64_t v = 0; v <= maxval; ++v) lut_[v] = static_cast<uint8_t>(v * 255 / maxval);
    }
    maxval_ = maxval;
    bias_ = bias;
    y0_ = image.y0;
  }

  // The 8-bit samples of pixel row y; pixels outside the component are 0.
  void Row(int y, uint8_t* out) const {
    // Rows are sampled like columns: the pixel's reference-grid row divided by dy, minus the
    // component's first row.
    const int64_t row = Index(y0_ + static_cast<int64_t>(y), c_.dy, c_.y0, c_.h);
    if (row < 0) {
      std::fill(out, out + columns_.size(), uint8_t{0});
      return;
    }
    const OPJ_INT32* src = c_.data + row * static_cast<int64_t>(c_.w);
    for (size_t x = 0; x < columns_.size(); ++x) {
      const int64_t col = columns_[x];
      out[x] = col < 0 ? 0 : Scale(src[col]);
    }
  }

 private:
  // Nearest lower sample of a reference-grid coordinate, or -1 outside the component.
  static int64_t Index(int64_t ref, uint32_t step, uint32_t first, uint32_t count) {
    const int64_t i = FloorDiv(ref, step) - first;
    return i >= 0 && i < count ? i : -1;
  }

  uint8_t Scale(int64_t v) const {
    // Out-of-range decoded values are clamped before scaling, which keeps the table index inside
    // lut_.
    v = std::clamp<int64_t>(v + bias_, 0, maxval_);
    return lut_.empty() ? static_cast<uint8_t>(v * 255 / maxval_) : lut_[static_cast<size_t>(v)];
  }

  // A reference into the decoded image, so a view must not outlive the opj_image_t it was built
  // from.
  const opj_image_comp_t& c_;
  std::vector<int64_t> columns_;
  std::vector<uint8_t> lut_;
  int64_t maxval_ = 1;
  int64_t bias_ = 0;
  uint32_t y0_ = 0;
};

// The decoded components agree with the image area and their declared sub-sampling.
bool ComponentsMatch(const opj_image_t& image, uint32_t needed) {
  if (image.comps == nullptr || image.numcomps < needed || image.x1 <= image.x0 || image.y1 <= image.y0) return false;
  for (uint32_t i = 0; i < needed; ++i) {
    const opj_image_comp_t& c = image.comps[i];
    // Steps over 255 cannot come from SIZ, where each is one byte.
    if (c.data == nullptr || c.prec < 1 || c.prec > 31 || c.dx == 0 || c.dy == 0 || c.dx > 255 || c.dy > 255) return false;
    // The component origin must be ceil(image.x0 / dx), the rule J2kComponentExtent also uses, so
    // Index lines up with the data; e.g. x0 5 and dx 2 give 3.
    if (c.x0 != (image.x0 + c.dx - 1) / c.dx || c.y0 != (image.y0 + c.dy - 1) / c.dy) return false;
    if (c.w != J2kComponentExtent(image.x0, image.x1, static_cast<int>(c.dx)) ||
        c.h != J2kComponentExtent(image.y0, image.y1, static_cast<int>(c.dy)))
      return false;
  }
  return true;
}

// Also the number of components ComponentsMatch demands and StoreRows reads.
int PlanesOf(TJ2kKind kind) { return kind == TJ2kKind::Grey ? 1 : kind == TJ2kKind::CMYK ? 4 : 3; }

void StoreRows(const opj_image_t& image, TJ2kKind kind, const TJ2kLabRanges& lab, TIEBitmap& bitmap,
               TProgressRec& progress) {
  const int width = bitmap.Width();
  const int height = static_cast<int>(image.y1 - image.y0);
  const bool bilevel = bitmap.PixelFormat() == ibf1Bit;
  const int planes = PlanesOf(kind);
  std::vector<TComponentView> views;
  views.reserve(planes);
  for (int i = 0; i < planes; ++i) views.emplace_back(image, image.comps[i]);
  // One scratch row of width bytes per plane. With fewer planes, p1 to p3 alias plane 0, so every
  // pointer stays valid.
  std::vector<uint8_t> rows(static_cast<size_t>(width) * planes);
  uint8_t* p0 = rows.data();
  uint8_t* p1 = p0 + (planes >= 3 ? width : 0);
  uint8_t* p2 = p0 + (planes >= 3 ? 2 * width : 0);
  uint8_t* p3 = p0 + (planes == 4 ? 3 * width : 0);
  const TJ2kYCbCrTables& tables = J2kYCbCrTables();
  progress.per = 100.0 / height;
  for (int y = 0; y < height; ++y) {
    for (int i = 0; i < planes; ++i) views[i].Row(y, rows.data() + static_cast<size_t>(i) * width);
    uint8_t* out = bitmap.ScanLine(y);
    // Bilevel output sets a bit for each nonzero sample of plane 0, most significant bit first.
    // The bytes are cleared beforehand because bits are ORed in.
    if (bilevel) {
      std::fill(out, out + (width + 7) / 8, uint8_t{0});
      for (int x = 0; x < width; ++x)
        if (p0[x] != 0) out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    } else if (kind == TJ2kKind::YCbCr) {
      // Pixels are stored as B, G, R, hence out[2] receives red.
      for (int x = 0; x < width; ++x, out += 3) J2kYCbCrToRGB(tables, p0[x], p1[x], p2[x], out[2], out[1], out[0]);
    } else if (kind == TJ2kKind::CMYK) {
      for (int x = 0; x < width; ++x, out += 3) J2kCmykToBgr(p0[x], p1[x], p2[x], p3[x], out);
    } else if (kind == TJ2kKind::ESYCC) {
      for (int x = 0; x < width; ++x, out += 3) J2kESyccToBgr(p0[x], p1[x], p2[x], out);
    } else if (kind == TJ2kKind::Lab) {
      for (int x = 0; x < width; ++x, out += 3) J2kLabToBgr(lab, p0[x], p1[x], p2[x], out);
    } else {
      // Covers RGB and Grey. With one plane, p1 and p2 point at p0, so a grey sample fills all
      // three bytes.
      for (int x = 0; x < width; ++x, out += 3) {
        out[0] = p2[x];
        out[1] = p1[x];
        out[2] = p0[x];
      }
    }
    ReportProgress(progress, y + 1);
    if (Aborted(progress)) {
      // Rows never written show black, not old memory.
      for (int r = y + 1; r < height; ++r) std::memset(bitmap.ScanLine(r), 0, static_cast<size_t>(bitmap.RowLen()));
      return;
    }
  }
}

}  // namespace

void ReadJ2000(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, bool paramsOnly, TProgressRec& progress) {
  // The signature decides between JP2 and a raw code stream; both probes restore the position.
  const bool jp2 = IsJP2(stream);
  if (!jp2 && !IsJ2K(stream)) return SetAborting(progress, "JPEG 2000 signature not found");
  TOpjStreamBinding binding;
  binding.Stream = &stream;
  // OpenJPEG offsets count from the current position, so an image starting at an offset reads
  // correctly; the window runs to the stream's end.
  binding.Start = stream.Position();
  binding.End = stream.Size();
  TJ2kSizeHeader header;
  // The header checks restore the stream position, so the binding still matches where OpenJPEG
  // will start.
  if (const char* why = ReadJ2kSizeHeader(stream, jp2, header)) return SetAborting(progress, why);
  const int64_t available = binding.End - binding.Start;
  // This check applies even for paramsOnly, because OpenJPEG builds its per-tile state while
  // reading the main header.
  if (const char* why = CheckJ2kHeaderBudget(header, available)) return SetAborting(progress, why);
  // Every fence stands before OpenJPEG sees the file.
  if (!paramsOnly) {
    if (const char* why = CheckJ2kDecodeBudget(header, available)) return SetAborting(progress, why);
    if (const char* why = CheckJ2kTileParts(stream, header)) return SetAborting(progress, why);
  }

  TOpjMessages messages;
  TOpjCodec codec(opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
  TOpjStream source = OpjReadStream(binding);
  if (!codec || !source) return SetAborting(progress, "JPEG 2000 decoder could not be created");
  OpjRouteMessages(codec.get(), messages);
  opj_dparameters_t dparams;
  opj_set_default_decoder_parameters(&dparams);
  opj_image_t* raw = nullptr;
  // Any false short-circuits the chain, and raw is adopted by image on the next line whether or
  // not it was set.
  bool ok = opj_setup_decoder(codec.get(), &dparams) && opj_decoder_set_strict_mode(codec.get(), OPJ_TRUE) &&
            opj_read_header(source.get(), codec.get(), &raw);
  TOpjImage image(raw);
  // messages.Failed catches errors reported while a call still returned true; binding.Failed
  // catches exceptions the callbacks swallowed.
  if (!ok || !image || messages.Failed || binding.Failed) return SetAborting(progress, "JPEG 2000 header is not readable");

  // Classification uses the colour box parsed by the header fence, since OpenJPEG names the space
  // only after decoding.
  const TJ2kKind kind = Classify(header.EnumCS, image->numcomps);
  if (kind == TJ2kKind::Unsupported) return SetAborting(progress, "JPEG 2000 colour space is not supported");
  if (image->numcomps < 1 || image->comps == nullptr || image->x1 <= image->x0 || image->y1 <= image->y0)
    return SetAborting(progress, "JPEG 2000 header is not readable");
  const int width = static_cast<int>(image->x1 - image->x0);
  const int height = static_cast<int>(image->y1 - image->y0);
  params.BitsPerSample = static_cast<int32_t>(image->comps[0].prec);
  params.SamplesPerPixel = PlanesOf(kind);
  params.DpiX = DefaultDpiX;
  params.DpiY = DefaultDpiY;
  params.FreeColorMap();
  params.Width = width;
  params.Height = height;
  // A header-only read stops here: nothing is decoded and the bitmap is left untouched.
  if (paramsOnly) return;

  ok = opj_decode(codec.get(), source.get(), image.get()) && opj_end_decompress(codec.get(), source.get());
  if (!ok || messages.Failed || binding.Failed) return SetAborting(progress, "JPEG 2000 data is corrupt");
  // Palettes and channel definitions may have changed the components while decoding.
  const uint32_t needed = static_cast<uint32_t>(PlanesOf(kind));
  // The decoded area must equal the header's, because width and height already went into the
  // parameters and will size the bitmap.
  if (image->x1 - image->x0 != static_cast<uint32_t>(width) || image->y1 - image->y0 != static_cast<uint32_t>(height) ||
      !ComponentsMatch(*image, needed))
    return SetAborting(progress, "JPEG 2000 components do not match the image");

  // Only a single 1-bit Grey plane becomes ibf1Bit; anything else, including 1-bit RGB, is
  // expanded to 24-bit.
  bitmap.Allocate(width, height, params.BitsPerSample == 1 && params.SamplesPerPixel == 1 ? ibf1Bit : ibf24RGB);
  if (!bitmap.HasStorage()) return SetAborting(progress, "JPEG 2000 image could not be allocated");
  TJ2kLabRanges lab;
  if (kind == TJ2kKind::Lab) {
    // The Lab ranges depend on the three component precisions and on the colour box's ranges and
    // offsets when it gave them.
    const int precision[3] = {static_cast<int>(image->comps[0].prec), static_cast<int>(image->comps[1].prec),
                              static_cast<int>(image->comps[2].prec)};
    lab = J2kLabRangesOf(header.LabGiven, header.LabRangeOffset, precision);
  }
  StoreRows(*image, kind, lab, bitmap, progress);
}
