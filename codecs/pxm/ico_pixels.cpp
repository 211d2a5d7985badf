// Icon pixels: the XOR rows bottom-up, then the AND mask (1 = transparent).
#include <cstring>
#include <vector>

#include "codecs/common/byte_reader.h"
#include "codecs/common/size_check.h"
#include "codecs/pxm/ico_format.h"
#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "io/codec_types.h"

namespace {

inline int IndexAt(const uint8_t* row, int x, int bits) {
  switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> (x & 1 ? 0 : 4)) & 15;
    default: return row[x];
  }
}

inline bool Bit(const uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

// Applies one AND row: transparent pixels get the background (one-bit images: the XOR bit
// inverted on a white background, else kept) and mask value 0.
void ApplyAndRow(const uint8_t* andRow, const TIconImage& img, uint8_t* out, uint8_t* maskRow) {
  const bool whiteBack = img.background == CreateRGB(255, 255, 255);
  for (int x = 0; x < img.width; ++x) {
    if (!Bit(andRow, x)) continue;
    if (maskRow != nullptr) maskRow[x] = 0;
    if (img.oneBit) {
      if (whiteBack) out[x >> 3] ^= static_cast<uint8_t>(0x80 >> (x & 7));
    } else {
      std::memcpy(out + 3 * x, &img.background, 3);
    }
  }
}

}  // namespace

bool DecodeIconPixels(TByteReader& in, const TIconImage& img, TIEBitmap& bitmap, TIEMask* mask,
                      TProgressRec& progress) {
  const int w = img.width, h = img.height, bits = img.bits;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return true;  // rows stay blank
  const auto xorRow = static_cast<size_t>(PaddedRowBytes(w, bits, 4));
  const auto andRow = static_cast<size_t>(PaddedRowBytes(w, 1, 4));
  std::vector<uint8_t> buf(xorRow > andRow ? xorRow : andRow);
  // 32-bit images: alpha per pixel (top-down), kept until it is known whether any is non-zero.
  std::vector<uint8_t> alpha(bits == 32 ? static_cast<size_t>(w) * h : 0);
  bool anyAlpha = false;
  progress.per = 100.0 / h;
  for (int i = 0; i < h; ++i) {
    const int target = h - 1 - i;
    const bool ok = in.Read(buf.data(), xorRow);
    uint8_t* out = bitmap.ScanLine(target);
    if (img.oneBit) {
      std::memcpy(out, buf.data(), static_cast<size_t>((w + 7) / 8));
    } else if (bits <= 8) {
      for (int x = 0; x < w; ++x) std::memcpy(out + 3 * x, &img.palette[IndexAt(buf.data(), x, bits)], 3);
    } else if (bits == 24) {
      std::memcpy(out, buf.data(), static_cast<size_t>(w) * 3);
    } else {
      uint8_t* a = alpha.data() + static_cast<size_t>(target) * w;
      for (int x = 0; x < w; ++x) {
        std::memcpy(out + 3 * x, &buf[4 * static_cast<size_t>(x)], 3);
        a[x] = buf[4 * static_cast<size_t>(x) + 3];
        anyAlpha |= a[x] != 0;
      }
    }
    ReportProgress(progress, i + 1);
    if (!ok) return false;
    if (Aborted(progress)) return true;
  }
  if (anyAlpha) {
    // The alpha channel decides; fully transparent pixels take the background colour.
    for (int y = 0; y < h; ++y) {
      const uint8_t* a = alpha.data() + static_cast<size_t>(y) * w;
      uint8_t* out = bitmap.ScanLine(y);
      for (int x = 0; x < w; ++x)
        if (a[x] == 0) std::memcpy(out + 3 * x, &img.background, 3);
      if (mask != nullptr) std::memcpy(mask->ScanLine(y), a, static_cast<size_t>(w));
    }
    return true;
  }
  for (int i = 0; i < h; ++i) {
    const int target = h - 1 - i;
    if (!in.Read(buf.data(), andRow)) return false;
    ApplyAndRow(buf.data(), img, bitmap.ScanLine(target), mask != nullptr ? mask->ScanLine(target) : nullptr);
  }
  return true;
}
