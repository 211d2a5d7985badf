/*
 * Remaps an image's rows for an orientation code by working out, for each destination row, a
 * source start position and a per-pixel step, then copying whole-byte pixels or 1- and 4-bit
 * sub-byte pixels along that line. IEOrientRows fills every row in one pass. IEApplyOrientation
 * snapshots the bitmap plane and the mask plane, reallocates each at the turned size, and refills
 * it from the snapshot.
 */
#include "image/ie_orientation.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/ie_bitmap.h"
#include "image/ie_mask.h"

namespace {

// Any bit count other than 1 is read as 4 bits: pixel x = 3 is the low nibble of byte 1, and x = 2
// is its high nibble.
inline int GetSub(const uint8_t* row, int x, int bits) {
  if (bits == 1) return (row[x >> 3] >> (7 - (x & 7))) & 1;
  return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;  // 4 bits
}

inline void PutSub(uint8_t* row, int x, int bits, int v) {
  if (bits == 1) {
    const uint8_t m = static_cast<uint8_t>(0x80 >> (x & 7));
    row[x >> 3] = static_cast<uint8_t>(v ? (row[x >> 3] | m) : (row[x >> 3] & ~m));
  } else {
    const int shift = (x & 1) ? 0 : 4;
    // The target nibble is cleared before the new value is ORed in, so the other pixel sharing the
    // byte keeps its value.
    row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & ~(0x0F << shift)) | ((v & 0x0F) << shift));
  }
}

// One destination row: pixel x comes from (sx0 + sxStep * x, sy0 + syStep * x).
template <int Bytes>
void GatherRow(uint8_t* d, int dw, const uint8_t* const* src, int sx0, int sxStep, int sy0, int syStep) {
  int sx = sx0, sy = sy0;
  for (int x = 0; x < dw; ++x, sx += sxStep, sy += syStep) {
    const uint8_t* s = src[sy] + static_cast<size_t>(sx) * Bytes;
    std::memcpy(d + static_cast<size_t>(x) * Bytes, s, Bytes);
  }
}

void GatherRowSub(uint8_t* d, int dw, int bits, const uint8_t* const* src, int sx0, int sxStep, int sy0, int syStep) {
  int sx = sx0, sy = sy0;
  for (int x = 0; x < dw; ++x, sx += sxStep, sy += syStep) PutSub(d, x, bits, GetSub(src[sy], sx, bits));
}

}  // namespace

void IEOrientRow(int o, int bits, int w, int h, const uint8_t* const* srcRows, int y, uint8_t* d) {
  if (w <= 0 || h <= 0) return;
  // Codes outside 2..8 are handled as 1, a plain copy.
  if (o < 2 || o > 8) o = 1;
  const int dw = IEOrientationSwapsAxes(o) ? h : w;
  // Source of pixel (x, y) of the result, as a start and a step along x.
  int sx0 = 0, sxStep = 1, sy0 = y, syStep = 0;
  // Example, code 6 with w = 4, h = 3: result row y = 1 has dw = 3 pixels taken from column 1 of
  // source rows 2, 1, 0, so result pixel 0 comes from the bottom source row.
  switch (o) {
    case 1: break;
    case 2: sx0 = w - 1; sxStep = -1; break;
    case 3: sx0 = w - 1; sxStep = -1; sy0 = h - 1 - y; break;
    case 4: sy0 = h - 1 - y; break;
    case 5: sx0 = y; sxStep = 0; sy0 = 0; syStep = 1; break;
    case 6: sx0 = y; sxStep = 0; sy0 = h - 1; syStep = -1; break;
    case 7: sx0 = w - 1 - y; sxStep = 0; sy0 = h - 1; syStep = -1; break;
    default: sx0 = w - 1 - y; sxStep = 0; sy0 = 0; syStep = 1; break;  // 8
  }
  // Unturned whole-byte rows (codes 1 and 4) are copied with a single memcpy. 1- and 4-bit rows
  // always go pixel by pixel.
  if (bits >= 8 && sxStep == 1 && syStep == 0) {
    std::memcpy(d, srcRows[sy0], static_cast<size_t>(w) * static_cast<size_t>(bits / 8));
    return;
  }
  switch (bits) {
    case 8: GatherRow<1>(d, dw, srcRows, sx0, sxStep, sy0, syStep); break;
    case 16: GatherRow<2>(d, dw, srcRows, sx0, sxStep, sy0, syStep); break;
    case 24: GatherRow<3>(d, dw, srcRows, sx0, sxStep, sy0, syStep); break;
    case 32: GatherRow<4>(d, dw, srcRows, sx0, sxStep, sy0, syStep); break;
    default: GatherRowSub(d, dw, bits, srcRows, sx0, sxStep, sy0, syStep); break;
  }
}

void IEOrientRows(int o, int bits, int w, int h, const uint8_t* const* srcRows, uint8_t* const* dstRows) {
  // When the axes swap, the result has w rows, so dstRows must hold that many row pointers.
  const int dh = IEOrientationSwapsAxes(o) ? w : h;
  for (int y = 0; y < dh; ++y) IEOrientRow(o, bits, w, h, srcRows, y, dstRows[y]);
}

namespace {

// A private copy of a plane, with its row table, so the plane can be reallocated.
struct TPlaneCopy {
  // The rows entries point into bytes, so bytes is never resized after construction.
  std::vector<uint8_t> bytes;
  std::vector<const uint8_t*> rows;
  template <class RowOf>
  TPlaneCopy(int h, int rowLen, RowOf rowOf) : bytes(static_cast<size_t>(rowLen) * static_cast<size_t>(h)) {
    rows.resize(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
      uint8_t* r = bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(rowLen);
      std::memcpy(r, rowOf(y), static_cast<size_t>(rowLen));
      rows[static_cast<size_t>(y)] = r;
    }
  }
};

}  // namespace

bool IEApplyOrientation(TIEBitmap& bitmap, TIEMask* mask, int o) {
  // Code 1, unknown codes and a bitmap without storage all answer true and change nothing.
  if (o < 2 || o > 8 || !bitmap.HasStorage()) return true;
  const int w = bitmap.Width(), h = bitmap.Height();
  const bool swap = IEOrientationSwapsAxes(o);
  const int dw = swap ? h : w, dh = swap ? w : h;
  const TIEBitmapFormat format = bitmap.PixelFormat();
  const int bits = bitmap.BitCount();
  std::vector<TIERGB> palette;
  // The palette is saved before Allocate and copied back afterwards, up to the smaller of the two
  // counts.
  if (bitmap.Palette() != nullptr) palette.assign(bitmap.Palette(), bitmap.Palette() + bitmap.PaletteCount());
  {
    // The block scope frees the bitmap's snapshot before the mask's snapshot is made.
    const TPlaneCopy copy(h, bitmap.RowLen(), [&](int y) { return bitmap.ScanLine(y); });
    bitmap.Allocate(dw, dh, format);
    // On a failed allocation, or one at a different bit depth, the function answers false and the
    // snapshot is discarded with the block.
    if (!bitmap.HasStorage() || bitmap.BitCount() != bits) return false;
    if (!palette.empty() && bitmap.Palette() != nullptr)
      std::copy_n(palette.begin(), std::min<size_t>(palette.size(), static_cast<size_t>(bitmap.PaletteCount())),
                  bitmap.Palette());
    // Rows of a mapped bitmap are valid one at a time: one destination row per call.
    for (int y = 0; y < dh; ++y) IEOrientRow(o, bits, w, h, copy.rows.data(), y, bitmap.ScanLine(y));
  }
  // A mask whose size differs from the unturned bitmap's is left untouched.
  if (mask != nullptr && mask->HasBits() && mask->Width() == w && mask->Height() == h) {
    const int maskBits = mask->BitCount();
    const TPlaneCopy copy(h, mask->RowLen(), [&](int y) { return mask->ScanLine(y); });
    // The all-maximum flag is carried across AllocateBits and set again afterwards, because
    // turning only moves values and never changes them.
    const bool allMax = mask->AllMaximum();
    mask->AllocateBits(dw, dh, maskBits);
    if (!mask->HasBits()) return false;
    // The mask's rows are gathered into a table so that IEOrientRows can fill them all in one
    // call.
    std::vector<uint8_t*> rows(static_cast<size_t>(dh));
    for (int y = 0; y < dh; ++y) rows[static_cast<size_t>(y)] = mask->ScanLine(y);
    IEOrientRows(o, maskBits, w, h, copy.rows.data(), rows.data());
    mask->SetAllMaximum(allMax);
  }
  return true;
}
