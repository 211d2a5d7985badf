// TBitmap: the toolkit bitmap. Rows are top-down, padded to four bytes; 1/4/8-bit
// bitmaps carry a palette. Drawing goes through Canvas(), backed by QPainter.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class TCanvas;

enum TPixelFormat : uint8_t { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

struct TPaletteEntry {
  uint8_t peRed = 0;
  uint8_t peGreen = 0;
  uint8_t peBlue = 0;
  uint8_t peFlags = 0;
};

class TBitmap {
 public:
  TBitmap();
  ~TBitmap();
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Resizing keeps the overlapping rows; new pixels are zero.
  void SetWidth(int w) { SetSize(w, height_); }
  void SetHeight(int h) { SetSize(width_, h); }
  void SetSize(int w, int h);
  bool Empty() const { return width_ <= 0 || height_ <= 0; }

  TPixelFormat PixelFormat() const { return format_; }
  // Changing the format converts the pixels (through RGB) and installs a default palette.
  void SetPixelFormat(TPixelFormat format);
  int BitsPerPixel() const;
  // 1-bit with the palette black, white.
  bool Monochrome() const;
  void SetMonochrome(bool mono);

  int PaletteCount() const { return static_cast<int>(palette_.size()); }
  TPaletteEntry PaletteEntry(int index) const { return palette_[static_cast<size_t>(index)]; }
  void GetPaletteEntries(int first, int count, TPaletteEntry* out) const;
  void SetPaletteEntries(int first, int count, const TPaletteEntry* entries);

  int RowLen() const { return rowlen_; }
  // Top-down row pointer; the caller keeps row within 0..Height-1.
  uint8_t* ScanLine(int row) { return bits_.get() + static_cast<size_t>(row) * static_cast<size_t>(rowlen_); }
  const uint8_t* ScanLine(int row) const { return bits_.get() + static_cast<size_t>(row) * static_cast<size_t>(rowlen_); }
  uint8_t* Bits() { return bits_.get(); }
  size_t ByteSize() const { return static_cast<size_t>(rowlen_) * static_cast<size_t>(height_ > 0 ? height_ : 0); }

  TCanvas& Canvas();

  // The modified mark of a picture (set by whoever changed the pixels).
  bool Modified() const { return modified_; }
  void SetModified(bool m) { modified_ = m; }

  // Copies size, format, palette and pixels.
  void Assign(const TBitmap& source);

  // Pixel colour as 0x00BBGGRR (any format); used by conversions and tests.
  uint32_t PixelRGB(int x, int y) const;

 private:
  void Reallocate(int w, int h, TPixelFormat f, bool keep);
  void SetDefaultPalette();

  int width_ = 0;
  int height_ = 0;
  int rowlen_ = 0;
  TPixelFormat format_ = pfDevice;
  std::unique_ptr<uint8_t[]> bits_;
  std::vector<TPaletteEntry> palette_;
  std::unique_ptr<TCanvas> canvas_;
  bool modified_ = false;
};

// Bits per pixel of a toolkit pixel format (device and custom are stored as 32 bits).
int PixelFormatBits(TPixelFormat f);
