// TIEBitmap storage: allocation, row access, resizing, hand-over, wrapping, filling, alpha.
#include "image/ie_bitmap.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/color.h"
#include "platform/memory_advice.h"
#include "platform/system_info.h"

namespace {

// Generous for real pictures (a 4 GiB image is about 1.4 gigapixels at 24 bits), yet never
// more than the machine holds, so a lying header cannot push the system into swap.
uint64_t DefaultMaxImageBytes() {
  constexpr uint64_t kDefault = uint64_t{4} << 30;
  const uint64_t physical = TotalPhysicalMemory();
  // A report of zero, meaning the amount is unknown, keeps the 4 GiB default rather than making a
  // zero cap that would refuse every image.
  return physical != 0 && physical < kDefault ? physical : kDefault;
}

// Read by background I/O threads while the application may set it.
std::atomic<uint64_t> g_max_image_bytes{DefaultMaxImageBytes()};

// Only 1-bit and 24-bit have their own toolkit depth; grey, palette, 16-bit grey and ibfNone all
// map to 8 bits, which is why AllocateStorage narrows 16-bit grey for TBitmap storage.
TPixelFormat ToolkitFormat(TIEBitmapFormat f) {
  switch (f) {
    case ibf1Bit: return pf1bit;
    case ibf24RGB: return pf24bit;
    default: return pf8bit;
  }
}

}  // namespace

// Relaxed order is enough because only the number itself is shared; no other data is published
// along with it.
uint64_t IEMaxImageBytes() { return g_max_image_bytes.load(std::memory_order_relaxed); }
void SetIEMaxImageBytes(uint64_t bytes) { g_max_image_bytes.store(bytes, std::memory_order_relaxed); }

uint32_t TIEBitmap::DefaultMappingThreshold() {
  const uint64_t avail = AvailablePhysicalMemory();
  if (avail == 0) return 8388608u;
  // Halved in 64 bits and clamped: a signed 32-bit halving overflows above 4 GiB free.
  return static_cast<uint32_t>(std::min<uint64_t>(avail / 2, UINT32_MAX));
}

// mapping_ always holds an object, even for memory storage, and the threshold is measured once,
// when the bitmap is built.
TIEBitmap::TIEBitmap() : mapping_(std::make_unique<TIEMemoryMapped>()), mapping_threshold_(DefaultMappingThreshold()) {}

std::unique_ptr<TIEBitmap> TIEBitmap::CreateSized(int width, int height, TIEBitmapStorage storage) {
  auto b = std::make_unique<TIEBitmap>();
  // Marking the bitmap as an alpha bitmap before Allocate makes AlphaChannel return null on it, so
  // an alpha channel never gets a channel of its own.
  b->is_alpha_ = true;
  b->storage_ = storage;
  b->Allocate(width, height, ibf8Gray);
  return b;
}

TIEBitmap::~TIEBitmap() { FreeImage(); }

bool TIEBitmap::HasStorage() const {
  if (width_ <= 0 || height_ <= 0 || format_ == ibfNone) return false;
  switch (storage_) {
    case ibsMemory: return memory_ != nullptr;
    case ibsMappedFile: return mapping_ && mapping_->IsOpen();
    case ibsTBitmap: return tbitmap_ != nullptr && !tbitmap_->Empty() && row_table_.size() == static_cast<size_t>(height_);
  }
  return false;
}

void TIEBitmap::UnmapCurrent() {
  if (current_view_ != nullptr) {
    mapping_->UnmapView(current_view_);
    current_view_ = nullptr;
  }
}

// Drops pixels, palette and row tables but keeps the alpha channel, sizes, format and storage
// kind; a wrapped TBitmap stays attached because its caller owns it.
void TIEBitmap::ReleaseStorage() {
  UnmapCurrent();
  palette_.reset();
  palette_count_ = 0;
  std::free(memory_);
  memory_ = nullptr;
  if (mapping_) mapping_->Close();
  row_table_.clear();
  row_table_.shrink_to_fit();
  row_offset_low_.clear();
  row_offset_high_.clear();
  row_offset_rem_.clear();
  spare_row_.clear();
  if (!wrapped_) {
    owned_tbitmap_.reset();
    tbitmap_ = nullptr;
  }
}

// format_, storage_, is_alpha_ and mapping_threshold_ survive, which WrapTBitmap relies on when it
// reads the kept format_.
void TIEBitmap::FreeImage() {
  alpha_.reset();
  ReleaseStorage();
  owned_tbitmap_.reset();
  tbitmap_ = nullptr;
  wrapped_ = false;
  width_ = height_ = 0;
  bitcount_ = 0;
  rowlen_ = 0;
  allmax_ = false;
}

// TBitmap storage reads rows only through this cached table, so it must be rebuilt after every
// resize of the toolkit bitmap; HasStorage treats a table whose length differs from height_ as no
// storage.
void TIEBitmap::RebuildRowTable() {
  row_table_.assign(static_cast<size_t>(std::max(height_, 0)), nullptr);
  if (tbitmap_ == nullptr || tbitmap_->Empty()) {
    row_table_.clear();
    return;
  }
  for (int y = 0; y < height_; ++y) row_table_[static_cast<size_t>(y)] = tbitmap_->ScanLine(y);
}

void TIEBitmap::Allocate(int width, int height, TIEBitmapFormat format) {
  ReleaseStorage();
  width_ = width;
  height_ = height;
  format_ = format;
  // Format values past ibf24RGB index entry 0 of the bits table, and the row length is clamped so
  // that an absurd width cannot wrap the int.
  bitcount_ = kIEBitsPerPixel[format <= ibf24RGB ? format : 0];
  rowlen_ = static_cast<int>(std::min<int64_t>(IERowLen(width, bitcount_), INT_MAX));
  allmax_ = false;
  // Empty sizes or ibfNone keep the requested dimensions but allocate nothing.
  if (width <= 0 || height <= 0 || format == ibfNone) return;
  AllocateStorage();
}

void TIEBitmap::AllocateStorage() {
  const int64_t rowlen = IERowLen(width_, bitcount_);
  // Computed in 64 bits: a 40000-byte row times 60000 rows is 2.4e9 bytes, which is already past
  // INT_MAX.
  const uint64_t total = static_cast<uint64_t>(rowlen) * static_cast<uint64_t>(height_);
  auto fail = [this] {
    // Nothing could hold the image: leave an empty bitmap so that row loops do nothing.
    ReleaseStorage();
    width_ = height_ = 0;
    rowlen_ = 0;
  };
  if (rowlen <= 0 || rowlen > INT_MAX || total > IEMaxImageBytes()) return fail();

  if (format_ == ibf8Palette) {
    palette_.reset(new TIERGB[256]());
    palette_count_ = 256;
  }

  if (storage_ == ibsTBitmap) {
    if (tbitmap_ == nullptr) {
      owned_tbitmap_ = std::make_unique<TBitmap>();
      tbitmap_ = owned_tbitmap_.get();
    }
    // The format is set while the bitmap is 1 by 1, and the full size is applied only afterwards.
    tbitmap_->SetSize(1, 1);
    tbitmap_->SetPixelFormat(ToolkitFormat(format_));
    // The toolkit has no 16-bit grey, so the bitmap silently becomes 8-bit grey; callers see
    // PixelFormat change after Allocate.
    if (format_ == ibf16Gray) {
      format_ = ibf8Gray;
      bitcount_ = 8;
      rowlen_ = static_cast<int>(IERowLen(width_, 8));
    }
    tbitmap_->SetSize(width_, height_);
    if (tbitmap_->Empty()) return fail();
    RebuildRowTable();
    return;
  }

  bool try_mapped = storage_ == ibsMappedFile;
  // Example: with an 8 MiB threshold, a 1000 by 1000 24-bit image of 3,000,000 bytes goes to
  // memory, while totals of 4 GiB or more always try a mapped file first.
  if (try_mapped && total < (uint64_t{1} << 32) && total < mapping_threshold_) {
    storage_ = ibsMemory;
    try_mapped = false;
  }
  // The first pass tries a mapping (if wanted) and then calloc. The second pass only happens when
  // calloc failed and no mapping was tried yet, and it tries a file before calloc again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (try_mapped) {
      if (mapping_->Create("", static_cast<uint32_t>(total), static_cast<uint32_t>(total >> 32))) {
        storage_ = ibsMappedFile;
        row_offset_low_.resize(static_cast<size_t>(height_));
        row_offset_high_.resize(static_cast<size_t>(height_));
        row_offset_rem_.resize(static_cast<size_t>(height_));
        for (int y = 0; y < height_; ++y) {
          const uint64_t off = static_cast<uint64_t>(y) * static_cast<uint64_t>(rowlen);
          // Views start on 64 KiB boundaries. For example, row 5 with 30000-byte rows is at offset
          // 150000, which splits into a base of 131072 and a remainder of 18928, with a high part
          // of 0.
          row_offset_low_[y] = static_cast<uint32_t>(off) & 0xFFFF0000u;
          row_offset_high_[y] = static_cast<uint32_t>(off >> 32);
          row_offset_rem_[y] = static_cast<uint32_t>(off & 0xFFFF);
        }
        return;
      }
      storage_ = ibsMemory;  // a failed mapping silently selects memory
      try_mapped = false;
    }
    // calloc: large blocks come from the OS as lazily zeroed pages, so clearing is free.
    memory_ = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(total), 1));
    if (memory_ != nullptr) {
      AdviseHugePages(memory_, static_cast<size_t>(total));
      storage_ = ibsMemory;
      return;
    }
    if (attempt == 0 && !mapping_->IsOpen()) try_mapped = true;  // memory is short: try a file
  }
  fail();
}

uint8_t* TIEBitmap::ScanLine(int row) {
  switch (storage_) {
    // Memory rows are stored bottom-up: with 10 rows of 40 bytes, row 0 starts at byte 360. No row
    // is range-checked.
    case ibsMemory: return memory_ + static_cast<size_t>(height_ - 1 - row) * static_cast<size_t>(rowlen_);
    case ibsTBitmap: return row_table_[static_cast<size_t>(row)];
    case ibsMappedFile: break;
  }
  // Each call unmaps the previous view, which is why an earlier row pointer dies here; the view
  // spans the remainder plus one row.
  UnmapCurrent();
  const uint32_t rem = row_offset_rem_[static_cast<size_t>(row)];
  uint8_t* view = mapping_->MapView(row_offset_high_[row], row_offset_low_[row], rem + static_cast<size_t>(rowlen_));
  if (view == nullptr) {
    // Out of address space: hand out a scratch row rather than a null pointer.
    spare_row_.resize(static_cast<size_t>(rowlen_));
    return spare_row_.data();
  }
  current_view_ = view;
  return view + rem;
}

void TIEBitmap::HandOver(TIEBitmap& target) {
  if (&target == this) return;
  // The target's old image goes first. Raw pointers such as memory_ and tbitmap_ are copied and
  // then cleared on this side, so exactly one bitmap frees them.
  target.FreeImage();
  target.mapping_ = std::move(mapping_);
  target.width_ = width_;
  target.height_ = height_;
  target.bitcount_ = bitcount_;
  target.current_view_ = current_view_;
  target.rowlen_ = rowlen_;
  target.format_ = format_;
  target.palette_ = std::move(palette_);
  target.palette_count_ = palette_count_;
  target.alpha_ = std::move(alpha_);
  target.is_alpha_ = is_alpha_;
  target.memory_ = memory_;
  target.tbitmap_ = tbitmap_;
  target.owned_tbitmap_ = std::move(owned_tbitmap_);
  target.row_table_ = std::move(row_table_);
  target.storage_ = storage_;
  target.allmax_ = allmax_;
  target.wrapped_ = wrapped_;
  target.row_offset_low_ = std::move(row_offset_low_);
  target.row_offset_high_ = std::move(row_offset_high_);
  target.row_offset_rem_ = std::move(row_offset_rem_);
  target.mapping_threshold_ = mapping_threshold_;

  // The source keeps its storage_, is_alpha_ and threshold, so a following Allocate on it uses the
  // same storage kind.
  mapping_ = std::make_unique<TIEMemoryMapped>();
  width_ = height_ = 0;
  bitcount_ = 0;
  current_view_ = nullptr;
  rowlen_ = 0;
  format_ = ibfNone;
  palette_count_ = 0;
  memory_ = nullptr;
  tbitmap_ = nullptr;
  row_table_.clear();
  allmax_ = false;
  wrapped_ = false;
  spare_row_.clear();
}

void TIEBitmap::CopyRowsFrom(TIEBitmap& src, int rows, int bytes) {
  // 16-bit samples keep their high byte, the odd byte, matching Fill, which writes the low byte
  // first.
  const bool narrow16 = src.format_ == ibf16Gray && format_ == ibf8Gray;
  for (int y = 0; y < rows; ++y) {
    // Source and destination are different bitmaps, so with mapped storage both row pointers stay
    // valid until the next ScanLine on each.
    const uint8_t* s = src.ScanLine(y);
    uint8_t* d = ScanLine(y);
    if (narrow16) {
      const int n = std::min(width_, src.width_);
      for (int x = 0; x < n; ++x) d[x] = s[2 * x + 1];
    } else {
      std::memcpy(d, s, static_cast<size_t>(bytes));
    }
  }
  if (src.palette_ && palette_) std::memcpy(palette_.get(), src.palette_.get(), 256 * sizeof(TIERGB));
}

void TIEBitmap::SetWidth(int width) {
  if (width == width_) return;
  if (storage_ == ibsTBitmap) {
    if (tbitmap_ == nullptr) {
      owned_tbitmap_ = std::make_unique<TBitmap>();
      tbitmap_ = owned_tbitmap_.get();
      tbitmap_->SetPixelFormat(ToolkitFormat(format_));
    }
    tbitmap_->SetWidth(width);
    // The width is read back from the toolkit, which may not honour the request.
    width_ = tbitmap_->Width();
    rowlen_ = static_cast<int>(IERowLen(width_, bitcount_));
    RebuildRowTable();
    if (alpha_) alpha_->SetWidth(width_);
    return;
  }
  if (format_ == ibfNone || height_ <= 0 || !HasStorage()) {
    width_ = width;
    rowlen_ = static_cast<int>(std::min<int64_t>(IERowLen(width, bitcount_), INT_MAX));
    return;
  }
  // The old pixels move into tmp, new storage of the same kind is allocated, and the overlapping
  // rows and bytes are copied; tmp frees the old storage when it goes out of scope. If Allocate
  // fails, height_ is 0 and nothing is copied.
  TIEBitmap tmp;
  HandOver(tmp);
  Allocate(width, tmp.height_, tmp.format_);
  CopyRowsFrom(tmp, std::min(height_, tmp.height_), std::min(rowlen_, tmp.rowlen_));
  // The alpha channel follows the picture instead of being dropped with the old storage.
  alpha_ = std::move(tmp.alpha_);
  is_alpha_ = tmp.is_alpha_;
  if (alpha_) alpha_->SetWidth(width_);
  allmax_ = false;
}

void TIEBitmap::SetHeight(int height) {
  if (height == height_) return;
  if (storage_ == ibsTBitmap) {
    if (tbitmap_ == nullptr) {
      owned_tbitmap_ = std::make_unique<TBitmap>();
      tbitmap_ = owned_tbitmap_.get();
      tbitmap_->SetPixelFormat(ToolkitFormat(format_));
    }
    tbitmap_->SetHeight(height);
    height_ = tbitmap_->Height();
    rowlen_ = static_cast<int>(IERowLen(width_, bitcount_));
    RebuildRowTable();
    if (alpha_) alpha_->SetHeight(height_);
    return;
  }
  if (format_ == ibfNone || width_ <= 0 || !HasStorage()) {
    // Without pixels only the number is recorded; rowlen_ depends on width alone, so it is left
    // unchanged.
    height_ = height;
    return;
  }
  TIEBitmap tmp;
  HandOver(tmp);
  Allocate(tmp.width_, height, tmp.format_);
  CopyRowsFrom(tmp, std::min(height_, tmp.height_), std::min(rowlen_, tmp.rowlen_));
  alpha_ = std::move(tmp.alpha_);
  is_alpha_ = tmp.is_alpha_;
  if (alpha_) alpha_->SetHeight(height_);
  allmax_ = false;
}

void TIEBitmap::SetStorage(TIEBitmapStorage storage) {
  if (storage == storage_) return;
  if (!HasStorage()) {
    storage_ = storage;
    return;
  }
  TIEBitmap tmp;
  HandOver(tmp);
  storage_ = storage;
  mapping_threshold_ = tmp.mapping_threshold_;
  Allocate(tmp.width_, tmp.height_, tmp.format_);
  // The copy is skipped when the new kind cannot hold the image, leaving it 0 by 0. CopyRowsFrom
  // moves the palette into the fresh one, and SyncPalette then pushes it to the toolkit.
  if (HasStorage()) CopyRowsFrom(tmp, height_, std::min(rowlen_, tmp.rowlen_));
  SyncPalette();
  alpha_ = std::move(tmp.alpha_);
  is_alpha_ = tmp.is_alpha_;
  allmax_ = tmp.allmax_;
}

void TIEBitmap::WrapTBitmap(TBitmap* bmp) {
  FreeImage();
  if (bmp == nullptr) return;
  if (bmp->PixelFormat() == pf1bit) {
    format_ = ibf1Bit;
  } else if (bmp->PixelFormat() == pf24bit) {
    format_ = ibf24RGB;
  } else if (!(bmp->PixelFormat() == pf8bit && (format_ == ibf8Gray || format_ == ibf8Palette))) {
    // Rows of another depth than the kept format would be written past their ends:
    // the wrapped bitmap is brought to 24 bits instead.
    bmp->SetPixelFormat(pf24bit);
    format_ = ibf24RGB;
  }
  width_ = bmp->Width();
  height_ = bmp->Height();
  bitcount_ = kIEBitsPerPixel[format_];
  rowlen_ = static_cast<int>(IERowLen(width_, bitcount_));
  storage_ = ibsTBitmap;
  // Marks the TBitmap as the caller's, so that ReleaseStorage leaves the pointer alone.
  wrapped_ = true;
  tbitmap_ = bmp;
  RebuildRowTable();
}

TIERGB TIEBitmap::GetPixelRGB(int x, int y) {
  const uint8_t* row = ScanLine(y);
  switch (format_) {
    case ibf1Bit: {
      // Bits run from the most significant downward: x = 9 tests bit 0x40 of byte 1.
      const uint8_t v = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      return TIERGB{v, v, v};
    }
    case ibf8Palette: return palette_ ? palette_[row[x]] : TIERGB{};
    case ibf8Gray: return TIERGB{row[x], row[x], row[x]};
    case ibf16Gray: return TIERGB{row[2 * x + 1], row[2 * x + 1], row[2 * x + 1]};
    case ibf24RGB: return TIERGB{row[3 * x], row[3 * x + 1], row[3 * x + 2]};
    default: return TIERGB{};
  }
}

void TIEBitmap::Fill(int32_t value) {
  if (format_ == ibfNone || !HasStorage()) return;
  switch (format_) {
    case ibf1Bit:
      // Any positive value sets every bit. The 1-bit and 8-bit cases also fill the row padding,
      // while the 16-bit and 24-bit loops stop at width_.
      for (int y = 0; y < height_; ++y) std::memset(ScanLine(y), value > 0 ? 255 : 0, static_cast<size_t>(rowlen_));
      allmax_ = value > 0;
      break;
    case ibf8Palette:
    case ibf8Gray:
      for (int y = 0; y < height_; ++y) std::memset(ScanLine(y), value & 255, static_cast<size_t>(rowlen_));
      allmax_ = value == 255;
      break;
    case ibf16Gray:
      for (int y = 0; y < height_; ++y) {
        uint8_t* row = ScanLine(y);
        for (int x = 0; x < width_; ++x) {
          row[2 * x] = static_cast<uint8_t>(value & 255);
          row[2 * x + 1] = static_cast<uint8_t>((value >> 8) & 255);
        }
      }
      allmax_ = value == 65535;
      break;
    case ibf24RGB: {
      const TColor c = ColorToRGB(value);
      // Pixels are written in blue, green, red byte order; equal channels take the faster memset.
      const uint8_t px[3] = {GetBValue(c), GetGValue(c), GetRValue(c)};
      for (int y = 0; y < height_; ++y) {
        uint8_t* row = ScanLine(y);
        if (px[0] == px[1] && px[1] == px[2]) {
          std::memset(row, px[0], static_cast<size_t>(width_) * 3);
        } else {
          for (int x = 0; x < width_; ++x) std::memcpy(row + 3 * x, px, 3);
        }
      }
      allmax_ = (c & 0xFFFFFF) == 0xFFFFFF;
      break;
    }
    default: break;
  }
}

void TIEBitmap::SyncPalette() {
  // Only TBitmap storage has a toolkit palette to update, and the count is limited by that
  // palette's own size.
  if (storage_ != ibsTBitmap || palette_count_ < 1 || tbitmap_ == nullptr || !palette_) return;
  TPaletteEntry entries[256];
  const int n = std::min(palette_count_, 256);
  for (int i = 0; i < n; ++i) entries[i] = {palette_[i].r, palette_[i].g, palette_[i].b, 0};
  tbitmap_->SetPaletteEntries(0, std::min(n, tbitmap_->PaletteCount()), entries);
}

TCanvas& TIEBitmap::Canvas() {
  // Memory and mapped images are converted to TBitmap storage. If that leaves no toolkit bitmap,
  // an empty one is made, so a canvas is always returned.
  if (storage_ == ibsMemory || storage_ == ibsMappedFile) SetStorage(ibsTBitmap);
  if (tbitmap_ == nullptr) {
    owned_tbitmap_ = std::make_unique<TBitmap>();
    tbitmap_ = owned_tbitmap_.get();
  }
  return tbitmap_->Canvas();
}

TIEBitmap* TIEBitmap::AlphaChannel() {
  if (is_alpha_) return nullptr;
  if (!alpha_) {
    // Made lazily with the same size and storage as the picture, and filled with 255.
    alpha_ = CreateSized(width_, height_, storage_);
    // A new channel starts opaque so that it never hides the picture.
    alpha_->Fill(255);
  }
  return alpha_.get();
}

void TIEBitmap::RemoveAlphaChannel() {
  // An alpha bitmap never owns a channel, so the call does nothing on it.
  if (!is_alpha_) alpha_.reset();
}
