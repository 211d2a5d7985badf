// TIEDibbitmap: a bottom-up 1-bit or 24-bit device-independent bitmap with a canvas.
#pragma once
#include <cstdint>
#include <memory>

#include "image/ie_bitmap.h"

class TIEDibbitmap : public TIEBaseBitmap {
 public:
  TIEDibbitmap();
  ~TIEDibbitmap() override;

  uint8_t* ScanLine(int row) override { return bits_.get() + static_cast<size_t>(height_ - 1 - row) * rowlen_; }
  int BitCount() const override { return bitcount_; }
  int Height() const override { return height_; }
  int Width() const override { return width_; }
  TIEBitmapFormat PixelFormat() const override;
  int RowLen() const override { return rowlen_; }
  // Accepts ibf1Bit and ibf24RGB with positive sizes; anything else does nothing.
  void Allocate(int width, int height, TIEBitmapFormat format) override;
  // Accepts another TIEDibbitmap only.
  void Assign(TIEBaseBitmap* source) override;
  // The bottom-up pixel bits (the DIB section).
  uint8_t* Bits() { return bits_.get(); }
  // A toolkit bitmap sharing nothing: a top-down copy for drawing with a canvas.
  void CopyToTBitmap(TBitmap& bmp);

 private:
  void Free();
  int width_ = 0;
  int height_ = 0;
  int bitcount_ = 0;
  int rowlen_ = 0;
  std::unique_ptr<uint8_t[]> bits_;
};

// TIEWorkBitmap: a plain bottom-up scratch buffer.
class TIEWorkBitmap {
 public:
  TIEWorkBitmap(int width, int bitCount, int height);
  void Allocate(int width, int height, int bitCount);
  uint8_t* ScanLine(int row) { return bits_.get() + static_cast<size_t>(height_ - 1 - row) * rowlen_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int BitCount() const { return bitcount_; }
  int RowLen() const { return rowlen_; }

 private:
  int width_ = 0;
  int height_ = 0;
  int bitcount_ = 0;
  int rowlen_ = 0;
  std::unique_ptr<uint8_t[]> bits_;
};
