/*
 * Keeps pixel buffers stored bottom-up: ScanLine(0) points at the last stored row. TIEDibbitmap
 * accepts only 1-bit and 24-bit formats. Its Allocate ignores bad arguments, but after Free it
 * leaves the bitmap empty when the size limit or the allocation fails. Assign and CopyToTBitmap
 * depend on that row flip. TIEWorkBitmap uses the same scheme for any bit count and keeps its
 * buffer when the shape is unchanged.
 */
#include "image/ie_dib_bitmap.h"

#include <cstring>
#include <new>

#include "platform/bitmap.h"

TIEDibbitmap::TIEDibbitmap() = default;
TIEDibbitmap::~TIEDibbitmap() = default;

TIEBitmapFormat TIEDibbitmap::PixelFormat() const {
  // An empty bitmap has bit count 0 and so reports ibfNone.
  return bitcount_ == 1 ? ibf1Bit : bitcount_ == 24 ? ibf24RGB : ibfNone;
}

void TIEDibbitmap::Free() {
  bits_.reset();
  width_ = height_ = bitcount_ = rowlen_ = 0;
}

void TIEDibbitmap::Allocate(int width, int height, TIEBitmapFormat format) {
  // Rejected arguments return before Free, so the old pixels and sizes stay.
  if (width <= 0 || height <= 0 || (format != ibf1Bit && format != ibf24RGB)) return;
  const int bits = format == ibf1Bit ? 1 : 24;
  const int64_t rl = IERowLen(width, bits);
  const uint64_t total = static_cast<uint64_t>(rl) * static_cast<uint64_t>(height);
  Free();
  // From here on, a size over the limit or a failed allocation leaves the bitmap empty with all
  // sizes zero.
  if (rl <= 0 || total > IEMaxImageBytes()) return;
  bits_.reset(new (std::nothrow) uint8_t[total]());
  if (!bits_) return;
  width_ = width;
  height_ = height;
  bitcount_ = bits;
  rowlen_ = static_cast<int>(rl);
}

void TIEDibbitmap::Assign(TIEBaseBitmap* source) {
  auto* src = dynamic_cast<TIEDibbitmap*>(source);
  if (src == nullptr || src == this) return;
  // An empty source reports ibfNone, so Allocate does nothing; no copy follows and this bitmap
  // keeps its old contents.
  Allocate(src->width_, src->height_, src->PixelFormat());
  if (bits_ && src->bits_) std::memcpy(bits_.get(), src->bits_.get(), static_cast<size_t>(rowlen_) * height_);
}

void TIEDibbitmap::CopyToTBitmap(TBitmap& bmp) {
  bmp.SetSize(1, 1);
  if (bitcount_ == 1) bmp.SetMonochrome(true);
  else bmp.SetPixelFormat(pf24bit);
  bmp.SetSize(width_, height_);
  if (bmp.Empty() || !bits_) return;
  // This side's ScanLine flips rows while the toolkit's does not, so the copy comes out top-down.
  for (int y = 0; y < height_; ++y) std::memcpy(bmp.ScanLine(y), ScanLine(y), static_cast<size_t>(rowlen_));
}

TIEWorkBitmap::TIEWorkBitmap(int width, int bitCount, int height) {
  if (width > 0 && height > 0) Allocate(width, height, bitCount);
}

void TIEWorkBitmap::Allocate(int width, int height, int bitCount) {
  // For the same shape with a buffer present, the old buffer is kept and its contents are not
  // cleared.
  if (width == width_ && height == height_ && bitCount == bitcount_ && bits_) return;
  bits_.reset();
  width_ = height_ = bitcount_ = rowlen_ = 0;
  const int64_t rl = IERowLen(width, bitCount);
  // A negative height counts as zero here, and the check below then leaves the bitmap empty.
  const uint64_t total = static_cast<uint64_t>(rl) * static_cast<uint64_t>(height > 0 ? height : 0);
  if (rl <= 0 || height <= 0 || total > IEMaxImageBytes()) return;
  bits_.reset(new (std::nothrow) uint8_t[total]());
  if (!bits_) return;
  width_ = width;
  height_ = height;
  bitcount_ = bitCount;
  rowlen_ = static_cast<int>(rl);
}
