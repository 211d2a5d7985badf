#include "codecs/tiff/tiff_store.h"

#include "codecs/tiff/tiff_color.h"
#include "codecs/tiff/tiff_info.h"
#include "image/ie_mask.h"

TTiffLayout TiffLayoutOf(const TIFFImageInfo& i) {
  const int p = i.Photometric, s = i.SamplesPerPixel, b = i.BitsPerSample;
  if (p == 2 && (s == 3 || s == 4) && b == 8) return tlRGB8;
  if (p == 2 && (s == 3 || s == 4) && b == 16) return tlRGB16;
  if (p == 2 && s == 1 && b == 16) return tlRGB555;
  if (p == 3 && s == 2 && b == 8) return tlPaletteAlpha;
  if (p == 3 && s == 1 && b >= 1 && b <= 8) return tlPalette;
  if ((p == 0 || p == 1) && s == 1 && b >= 2 && b <= 8) return tlGrey;
  if ((p == 0 || p == 1) && s == 1 && b == 16) return tlGrey16;
  if ((p == 0 || p == 1) && s == 1 && b == 1) return tlBilevel;
  if (p == 5 && s == 4 && b == 8) return tlCMYK;
  if (p == 8 && s == 3 && b == 8) return tlLab;
  return tlUnsupported;
}

namespace {

inline void Put(uint8_t* row, int64_t x, const TIERGB& c) {
  row[3 * x] = c.b;
  row[3 * x + 1] = c.g;
  row[3 * x + 2] = c.r;
}

inline void PutGrey(uint8_t* row, int64_t x, uint8_t g) { row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = g; }

void InvertBits(uint8_t* row, int64_t from, int64_t n) {
  for (int64_t x = from; x < from + n; ++x) row[x >> 3] ^= static_cast<uint8_t>(0x80 >> (x & 7));
}

TIERGB MapEntry(const TIFFImageInfo& info, uint8_t index) {
  return index < info.ColorMap.size() ? info.ColorMap[index] : TIERGB{};
}

}  // namespace

void StoreTiffRow(TTiffLayout layout, const TIFFImageInfo& info, const uint8_t* src, const TTiffStoreTarget& t) {
  uint8_t* row = t.Row;
  const int s = info.SamplesPerPixel;
  const bool white0 = info.Photometric == 0;
  switch (layout) {
    case tlRGB8:
      for (int64_t i = 0; i < t.Count; ++i) {
        const uint8_t* p = src + i * s;
        Put(row, t.X + i, TIERGB{p[2], p[1], p[0]});
        if (s == 4 && t.Mask != nullptr) t.Mask[t.X + i] = p[3];
      }
      break;
    case tlRGB16: {
      const int hi = info.Intel ? 1 : 0;
      for (int64_t i = 0; i < t.Count; ++i) {
        const uint8_t* p = src + 2 * i * s + hi;
        Put(row, t.X + i, TIERGB{p[4], p[2], p[0]});
      }
      break;
    }
    case tlRGB555:
      for (int64_t i = 0; i < t.Count; ++i) {
        const uint8_t* p = src + 2 * i;
        const unsigned v = info.Intel ? (p[0] | p[1] << 8) : (p[0] << 8 | p[1]);
        Put(row, t.X + i,
            TIERGB{static_cast<uint8_t>((v & 31) * 8), static_cast<uint8_t>(((v >> 5) & 31) * 8),
                   static_cast<uint8_t>(((v >> 10) & 31) * 8)});
      }
      break;
    case tlPaletteAlpha:
      for (int64_t i = 0; i < t.Count; ++i) {
        Put(row, t.X + i, MapEntry(info, src[2 * i]));
        if (t.Mask != nullptr) t.Mask[t.X + i] = static_cast<uint8_t>(255 - src[2 * i + 1]);
      }
      break;
    case tlPalette:
      for (int64_t i = 0; i < t.Count; ++i) Put(row, t.X + i, MapEntry(info, src[i]));
      break;
    case tlGrey: {
      const int b = info.BitsPerSample;
      const int maxv = (1 << b) - 1;
      for (int64_t i = 0; i < t.Count; ++i) {
        // 4-bit samples arrive already multiplied by 16; the other small depths are scaled.
        int g = src[i];
        if (b != 8 && b != 4) g = g * 255 / maxv;
        PutGrey(row, t.X + i, static_cast<uint8_t>(white0 ? 255 - g : g));
      }
      break;
    }
    case tlGrey16:
      for (int64_t i = 0; i < t.Count; ++i) {
        const uint8_t* p = src + 2 * i;
        const unsigned v = info.Intel ? (p[0] | p[1] << 8) : (p[0] << 8 | p[1]);
        PutGrey(row, t.X + i, static_cast<uint8_t>(white0 ? (0xFFFF - v) >> 8 : v >> 8));
      }
      break;
    case tlBilevel: {
      IECopyBits(src, 0, row, t.X, t.Count);
      const int c = info.Compression;
      const bool fax = c >= 2 && c <= 4;
      if ((white0 && !fax) || (info.Photometric == 1 && fax)) InvertBits(row, t.X, t.Count);
      break;
    }
    case tlCMYK:
      for (int64_t i = 0; i < t.Count; ++i) {
        const uint8_t* p = src + 4 * i;
        Put(row, t.X + i, CMYKToRGB(p[0], p[1], p[2], p[3]));
      }
      break;
    case tlLab:
      for (int64_t i = 0; i < t.Count; ++i) {
        const uint8_t* p = src + 3 * i;
        Put(row, t.X + i, LabToRGB(p[0], p[1], p[2]));
      }
      break;
    case tlUnsupported: break;
  }
}
