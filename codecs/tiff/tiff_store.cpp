/*
 * Maps a TIFF page's photometric interpretation, sample count and depth onto one of the layouts
 * the reader can store, reports pages it cannot, and writes decoded samples into a 1-bit or 24-bit
 * bitmap row. TTiffRowStore fixes the layout, the alpha sample and a TSampleConverter once per
 * page. Store then takes the packed samples of a span of pixels, converts them to bytes and writes
 * BGR triples, bits and mask bytes from column t.X on.
 */
#include "codecs/tiff/tiff_store.h"

#include <algorithm>

#include "codecs/tiff/tiff_color.h"
#include "codecs/tiff/tiff_info.h"
#include "image/ie_mask.h"

// The order of tests matters: single-sample 16-bit RGB is read as 5-5-5 packed, and grey
// photometrics reach tlGrey only after the 1-bit unsigned case took tlBilevel.
TTiffLayout TiffLayoutOf(const TIFFImageInfo& i) {
  const int p = i.Photometric, s = i.SamplesPerPixel, b = i.BitsPerSample;
  const bool uns = i.SampleFormat == sfUnsigned;
  if (p == 2 && s >= 3) return tlRGB;
  // YCbCr arrives as RGB: out of libjpeg, or converted by the reader from its data units.
  if (p == 6 && s == 3) return tlRGB;
  if (p == 2 && s == 1 && b == 16 && uns) return tlRGB555;
  if (p == 3 && (s == 1 || s == 2) && b <= 8 && uns) return tlPalette;
  if ((p == 0 || p == 1) && s == 1 && b == 1 && uns) return tlBilevel;
  if (p == 0 || p == 1) return tlGrey;
  if (p == 5 && s >= 4) return tlCMYK;
  if (p == 8 && s >= 3) return tlLab;
  return tlUnsupported;
}

// LogLuv photometrics are refused by name before any layout is tried; YCbCr kept as data units is
// held to 8-bit, three contiguous samples, no predictor and subsampling of 1, 2 or 4.
const char* TiffLayoutProblem(const TIFFImageInfo& i) {
  if (i.SamplesPerPixel < 1) return "TIFF: no samples per pixel";
  if (i.Photometric == 32844 || i.Photometric == 32845) return "TIFF: LogLuv pages are not supported";
  if (i.YCbCrUnits()) {
    const int h = i.YCbCrSubH, v = i.YCbCrSubV;
    if ((h != 1 && h != 2 && h != 4) || (v != 1 && v != 2 && v != 4)) return "TIFF: YCbCr subsampling not supported";
    if (i.BitsPerSample != 8 || i.SamplesPerPixel != 3 || i.PlanarConfiguration == 2 || i.Predictor != 1)
      return "TIFF: YCbCr pages other than 8-bit contiguous without a predictor are not supported";
  }
  if (i.Photometric == 3 && i.BitsPerSample > 8) return "TIFF: palette pages of more than 8 bits are not supported";
  if (const char* why = TSampleConverter::Problem(i.BitsPerSample, i.SampleFormat)) return why;
  if (TiffLayoutOf(i) == tlUnsupported) return "TIFF: photometric interpretation and samples not supported";
  return nullptr;
}

// The first sample after the colour ones is alpha for RGB, grey and palette whatever ExtraSamples
// says; for CMYK and Lab only when ExtraSamples marks it associated (1) or unassociated (2).
int TiffAlphaSample(const TIFFImageInfo& i) {
  const int s = i.SamplesPerPixel;
  const bool marked = i.ExtraSamples == 1 || i.ExtraSamples == 2;
  switch (TiffLayoutOf(i)) {
    case tlRGB: return s >= 4 ? 3 : -1;
    case tlGrey:
    case tlPalette: return s >= 2 ? 1 : -1;
    case tlCMYK: return s >= 5 && marked ? 4 : -1;
    case tlLab: return s >= 4 && marked ? 3 : -1;
    default: return -1;
  }
}

namespace {

// Writes one pixel of a 24-bit row in blue, green, red order.
inline void Put(uint8_t* row, int64_t x, uint8_t r, uint8_t g, uint8_t b) {
  row[3 * x] = b;
  row[3 * x + 1] = g;
  row[3 * x + 2] = r;
}

// Flips n bits from bit `from` on, most significant bit first in each byte; from 6 with n 3 flips
// bits 6 and 7 of byte 0 and bit 0 of byte 1.
void InvertBits(uint8_t* row, int64_t from, int64_t n) {
  for (int64_t x = from; x < from + n; ++x) row[x >> 3] ^= static_cast<uint8_t>(0x80 >> (x & 7));
}

// Premultiplied colour back to straight colour.
inline uint8_t Unpremultiply(uint8_t c, uint8_t a) {
  // Zero alpha gives 0; half of a is added for rounding and the result capped at 255, so c 100
  // with a 128 gives 25564/128 = 199.
  if (a == 0) return 0;
  return static_cast<uint8_t>(std::min(255, (c * 255 + a / 2) / a));
}

}  // namespace

// info is held by reference and must outlive the store; palette samples are converted raw so they
// stay indices, Lab keeps the two's-complement high byte of a and b, and NoAlpha drops any alpha
// sample.
TTiffRowStore::TTiffRowStore(const TIFFImageInfo& info)
    : info_(info),
      layout_(TiffLayoutOf(info)),
      alpha_(info.NoAlpha ? -1 : TiffAlphaSample(info)),
      associated_(info.ExtraSamples == 1),
      convert_(info.BitsPerSample, info.SampleFormat, info.Intel, layout_ == tlPalette, layout_ == tlLab) {}

void TTiffRowStore::Store(const uint8_t* src, const TTiffStoreTarget& t) {
  uint8_t* row = t.Row;
  const int s = info_.SamplesPerPixel;
  const bool white0 = info_.Photometric == 0;
  if (layout_ == tlBilevel) {
    IECopyBits(src, 0, row, t.X, t.Count);
    const int c = info_.Compression;
    const bool fax = c >= 2 && c <= 4;
    // Inversion depends on the codec: non-fax WhiteIsZero rows and fax BlackIsZero rows are
    // flipped, fax meaning compressions 2 to 4.
    if ((white0 && !fax) || (info_.Photometric == 1 && fax)) InvertBits(row, t.X, t.Count);
    return;
  }
  if (layout_ == tlRGB555) {
    // Each 16-bit pixel packs 5 bits per channel, red highest; multiplying by 8 reaches 248 at
    // most, so 0x7FFF gives 248 in every channel.
    for (int64_t i = 0; i < t.Count; ++i) {
      const uint8_t* p = src + 2 * i;
      const unsigned v = info_.Intel ? (p[0] | p[1] << 8) : (p[0] << 8 | p[1]);
      Put(row, t.X + i, static_cast<uint8_t>(((v >> 10) & 31) * 8), static_cast<uint8_t>(((v >> 5) & 31) * 8),
          static_cast<uint8_t>((v & 31) * 8));
    }
    return;
  }
  // All s samples of every pixel, alpha included, become one byte each.
  const uint8_t* v = convert_.Convert(src, t.Count * s);
  uint8_t* mask = alpha_ >= 0 ? t.Mask : nullptr;
  // Colour is unpremultiplied only for associated alpha, and only when a mask row is there to take
  // the alpha.
  const bool straight = !associated_ || mask == nullptr;
  switch (layout_) {
    case tlRGB:
      for (int64_t i = 0; i < t.Count; ++i) {
        const uint8_t* p = v + i * s;
        if (straight) {
          Put(row, t.X + i, p[0], p[1], p[2]);
        } else {
          const uint8_t a = p[alpha_];
          Put(row, t.X + i, Unpremultiply(p[0], a), Unpremultiply(p[1], a), Unpremultiply(p[2], a));
        }
        if (mask != nullptr) mask[t.X + i] = p[alpha_];
      }
      break;
    case tlGrey:
      for (int64_t i = 0; i < t.Count; ++i) {
        const uint8_t* p = v + i * s;
        uint8_t g = straight ? p[0] : Unpremultiply(p[0], p[alpha_]);
        // WhiteIsZero grey is inverted after unpremultiplying.
        if (white0) g = static_cast<uint8_t>(255 - g);
        Put(row, t.X + i, g, g, g);
        if (mask != nullptr) mask[t.X + i] = p[alpha_];
      }
      break;
    case tlPalette:
      for (int64_t i = 0; i < t.Count; ++i) {
        const uint8_t* p = v + i * s;
        // Indices past the colour map's end get a value-initialized TIERGB.
        const TIERGB c = p[0] < info_.ColorMap.size() ? info_.ColorMap[p[0]] : TIERGB{};
        Put(row, t.X + i, c.r, c.g, c.b);
        if (mask != nullptr) mask[t.X + i] = p[alpha_];
      }
      break;
    case tlCMYK:
      for (int64_t i = 0; i < t.Count; ++i) {
        const uint8_t* p = v + i * s;
        // Only the first four samples take part in the colour.
        const TIERGB c = CMYKToRGB(p[0], p[1], p[2], p[3]);
        Put(row, t.X + i, c.r, c.g, c.b);
        if (mask != nullptr) mask[t.X + i] = p[alpha_];
      }
      break;
    case tlLab:
      for (int64_t i = 0; i < t.Count; ++i) {
        const uint8_t* p = v + i * s;
        const TIERGB c = LabToRGB(p[0], p[1], p[2]);
        Put(row, t.X + i, c.r, c.g, c.b);
        if (mask != nullptr) mask[t.X + i] = p[alpha_];
      }
      break;
    default: break;
  }
}
