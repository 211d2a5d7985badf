/*
 * Turns the bitmaps and masks into row-at-a-time planes for the resize. A source plane hands out
 * rows of interleaved samples, expanding 1-bit rows into a scratch buffer. A target plane has the
 * resize compute into the row itself, or into scratch that End then spreads into grey 24-bit
 * pixels; Begin and End must be called in pairs for each row. Each factory returns a default
 * plane, with no channels, for formats it does not take, and marks storage in a mapped file as not
 * stable.
 */
#include "resample/resample_planes.h"

#include "image/ie_bitmap.h"
#include "image/ie_mask.h"
#include "platform/bitmap.h"

const uint8_t* TSourcePlane::Row(int y, uint8_t* scratch) const {
  const uint8_t* r = row(y);
  if (!bilevel) return r;
  // Bit x sits in byte x / 8 under mask 0x80 >> (x % 8): x = 10 reads byte 1 with mask 0x20.
  for (int x = 0; x < width; ++x) scratch[x] = (r[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
  return scratch;
}

// For grey24 the single computed sample cannot go into the 3-byte row, so it goes to scratch until
// End.
uint8_t* TTargetPlane::Begin(int y, uint8_t* scratch) const { return grey24 ? scratch : row(y); }

void TTargetPlane::End(int y, const uint8_t* computed) const {
  // For ordinary planes Begin already pointed at the row itself, so there is nothing to copy.
  if (!grey24) return;
  uint8_t* out = row(y);
  for (int x = 0; x < width; ++x) {
    const uint8_t g = computed[x];
    out[3 * x] = g;
    out[3 * x + 1] = g;
    out[3 * x + 2] = g;
  }
}

TSourcePlane SourcePlane(TBitmap& bmp) {
  TSourcePlane p;
  // The default plane has 0 channels, which makes TTargetPlane::Valid false and marks the format
  // as unsupported.
  if (bmp.Empty() || (bmp.PixelFormat() != pf24bit && bmp.PixelFormat() != pf1bit)) return p;
  p.width = bmp.Width();
  p.height = bmp.Height();
  p.bilevel = bmp.PixelFormat() == pf1bit;
  p.channels = p.bilevel ? 1 : 3;
  p.stable = true;
  p.row = [&bmp](int y) -> const uint8_t* { return bmp.ScanLine(y); };
  return p;
}

TSourcePlane SourcePlane(TIEBitmap& bmp) {
  TSourcePlane p;
  if (bmp.PixelFormat() != ibf24RGB || !bmp.HasStorage()) return p;
  p.width = bmp.Width();
  p.height = bmp.Height();
  p.channels = 3;
  // Rows of a mapped file are not handed to several threads.
  p.stable = bmp.Storage() != ibsMappedFile;
  p.row = [&bmp](int y) -> const uint8_t* { return bmp.ScanLine(y); };
  return p;
}

TSourcePlane SourcePlane(TIEMask& mask) {
  TSourcePlane p;
  if (mask.BitCount() != 8 || !mask.HasBits() || mask.Width() <= 0 || mask.Height() <= 0) return p;
  p.width = mask.Width();
  p.height = mask.Height();
  p.channels = 1;
  p.stable = true;
  p.row = [&mask](int y) -> const uint8_t* { return mask.ScanLine(y); };
  return p;
}

TTargetPlane TargetPlane(TBitmap& bmp, bool grey) {
  TTargetPlane p;
  if (bmp.Empty() || bmp.PixelFormat() != pf24bit) return p;
  p.width = bmp.Width();
  p.height = bmp.Height();
  p.channels = grey ? 1 : 3;
  p.grey24 = grey;
  p.stable = true;
  // The lambda keeps a reference to bmp, so the bitmap must outlive the plane.
  p.row = [&bmp](int y) { return bmp.ScanLine(y); };
  return p;
}

TTargetPlane TargetPlane(TIEBitmap& bmp) {
  TTargetPlane p;
  if (bmp.PixelFormat() != ibf24RGB || !bmp.HasStorage()) return p;
  p.width = bmp.Width();
  p.height = bmp.Height();
  p.channels = 3;
  p.stable = bmp.Storage() != ibsMappedFile;
  p.row = [&bmp](int y) { return bmp.ScanLine(y); };
  return p;
}

TTargetPlane TargetPlane(TIEMask& mask) {
  TTargetPlane p;
  if (mask.BitCount() != 8 || !mask.HasBits() || mask.Width() <= 0 || mask.Height() <= 0) return p;
  p.width = mask.Width();
  p.height = mask.Height();
  p.channels = 1;
  p.stable = true;
  p.row = [&mask](int y) { return mask.ScanLine(y); };
  return p;
}
