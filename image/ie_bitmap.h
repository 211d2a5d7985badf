// TIEBitmap: the image container. Five pixel formats, three storage kinds, rows addressed
// top-down through ScanLine and padded to four bytes, an optional 8-bit alpha channel.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "image/ie_memory_mapped.h"
#include "image/ie_types.h"

class TBitmap;
class TCanvas;
class TIEMask;
class TIEDibbitmap;

class TIEBaseBitmap {
 public:
  virtual ~TIEBaseBitmap() = default;
  virtual uint8_t* ScanLine(int row) = 0;
  virtual int BitCount() const = 0;
  virtual int Height() const = 0;
  virtual int Width() const = 0;
  virtual TIEBitmapFormat PixelFormat() const = 0;
  virtual int RowLen() const = 0;
  virtual void Allocate(int width, int height, TIEBitmapFormat format) = 0;
  virtual void Assign(TIEBaseBitmap* source) = 0;
};

class TIEBitmap : public TIEBaseBitmap {
 public:
  TIEBitmap();
  // An alpha-channel bitmap: 8-bit grey of the given size and storage.
  static std::unique_ptr<TIEBitmap> CreateSized(int width, int height, TIEBitmapStorage storage);
  ~TIEBitmap() override;
  TIEBitmap(const TIEBitmap&) = delete;
  TIEBitmap& operator=(const TIEBitmap&) = delete;

  // Row 0 is the top row. With mapped-file storage the pointer is valid only until the next
  // ScanLine call on this bitmap. Must not be called on a bitmap without storage.
  uint8_t* ScanLine(int row) override;
  int BitCount() const override { return static_cast<int>(bitcount_); }
  int Height() const override { return height_; }
  int Width() const override { return width_; }
  TIEBitmapFormat PixelFormat() const override { return format_; }
  int RowLen() const override { return rowlen_; }
  // Contents are zero after allocation. Sizes that overflow or that neither memory nor a
  // mapped file can hold allocate nothing and leave the bitmap 0 by 0: see HasStorage.
  void Allocate(int width, int height, TIEBitmapFormat format) override;
  // Copies a TIEBitmap; any other source is ignored.
  void Assign(TIEBaseBitmap* source) override;
  void Assign(TBitmap* source) { if (source != nullptr) CopyFromTBitmap(*source); }

  // True when rows exist (ScanLine may be called).
  bool HasStorage() const;

  void FreeImage();
  void HandOver(TIEBitmap& target);
  void SetWidth(int width);
  void SetHeight(int height);
  void SetPixelFormat(TIEBitmapFormat format);
  TIEBitmapStorage Storage() const { return storage_; }
  void SetStorage(TIEBitmapStorage storage);
  uint32_t MappingThreshold() const { return mapping_threshold_; }
  void SetMappingThreshold(uint32_t bytes) { mapping_threshold_ = bytes; }
  bool AllMaximum() const { return allmax_; }
  void SetAllMaximum(bool v) { allmax_ = v; }

  // The 256-entry palette of ibf8Palette images (null otherwise).
  TIERGB* Palette() { return palette_.get(); }
  const TIERGB* Palette() const { return palette_.get(); }
  int PaletteCount() const { return palette_count_; }

  void WrapTBitmap(TBitmap* bmp);
  bool IsWrapped() const { return wrapped_; }
  TBitmap* VclBitmap() { return tbitmap_; }
  void CopyToTBitmap(TBitmap& bmp);
  void CopyFromTBitmap(TBitmap& bmp);
  void CopyFromMask(const TIEMask* mask);
  void CopyToMask(TIEMask& mask);
  void CopyFromDIB(TIEDibbitmap* dib);
  TIERGB GetPixelRGB(int x, int y);
  void Fill(int32_t value);
  void SyncPalette();
  TCanvas& Canvas();

  TIEBitmap* AlphaChannel();
  bool HasAlphaChannel() const { return alpha_ != nullptr; }
  void RemoveAlphaChannel();
  bool IsAlpha() const { return is_alpha_; }

  // Measured once per bitmap: half the available physical memory (64-bit, clamped to the
  // 32-bit field), or 8 MiB when the system reports nothing.
  static uint32_t DefaultMappingThreshold();

 private:
  void ReleaseStorage();
  void AllocateStorage();
  void RebuildRowTable();
  void UnmapCurrent();
  void ConvertTo(TIEBitmapFormat format);
  void ConvertTBitmap(TIEBitmapFormat format);
  void CopyRowsFrom(TIEBitmap& src, int rows, int bytes);

  std::unique_ptr<TIEMemoryMapped> mapping_;
  int width_ = 0;
  int height_ = 0;
  uint32_t bitcount_ = 0;
  uint8_t* current_view_ = nullptr;
  int rowlen_ = 0;
  TIEBitmapFormat format_ = ibfNone;
  std::unique_ptr<TIERGB[]> palette_;
  int palette_count_ = 0;
  std::unique_ptr<TIEBitmap> alpha_;
  bool is_alpha_ = false;
  uint8_t* memory_ = nullptr;  // calloc'd block of ibsMemory rows
  TBitmap* tbitmap_ = nullptr;
  std::unique_ptr<TBitmap> owned_tbitmap_;
  std::vector<uint8_t*> row_table_;
  TIEBitmapStorage storage_ = ibsMappedFile;
  bool allmax_ = false;
  bool wrapped_ = false;
  std::vector<uint32_t> row_offset_low_, row_offset_high_, row_offset_rem_;
  uint32_t mapping_threshold_ = 0;
  // Row handed out when a view cannot be mapped, so that a write goes nowhere harmful.
  std::vector<uint8_t> spare_row_;
};

// The process-wide cap on one decoded image's bytes, checked before any pixel buffer is
// made: the last fence against absurd sizes. The default is 4 GiB, or the machine's physical
// memory when that is less; the application (and zxtool --max-memory) may change it.
uint64_t IEMaxImageBytes();
void SetIEMaxImageBytes(uint64_t bytes);
