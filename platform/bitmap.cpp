/*
 * Stores a bitmap as one zero-filled buffer of rows padded to four bytes, sized by Reallocate,
 * with a palette vector for the indexed formats. Format changes go through RGB: PixelRGB reads any
 * format as 0x00BBGGRR and PutRGB writes it back, matching indexed formats to the nearest palette
 * entry. SetSize keeps the overlapping pixels, Assign copies them and SetPixelFormat converts
 * them.
 */
#include "platform/bitmap.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/canvas.h"

int PixelFormatBits(TPixelFormat f) {
  switch (f) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    default: return 32;
  }
}

namespace {

// Rounds the bits up to whole 32-bit words: 10 pixels of 4 bits are 40 bits, so a row takes 8
// bytes.
int64_t RowBytes(int width, int bits) { return ((static_cast<int64_t>(width) * bits + 31) / 32) * 4; }

const TPaletteEntry kVga16[16] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},   {0, 128, 0, 0},   {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0}, {0, 128, 128, 0}, {192, 192, 192, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},   {0, 255, 0, 0},   {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0}, {0, 255, 255, 0}, {255, 255, 255, 0}};

}  // namespace

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() = default;

int TBitmap::BitsPerPixel() const { return PixelFormatBits(format_); }

TCanvas& TBitmap::Canvas() {
  // Created on first use and kept for the bitmap's life.
  if (!canvas_) canvas_ = std::make_unique<TBitmapCanvas>(*this);
  return *canvas_;
}

void TBitmap::SetDefaultPalette() {
  switch (format_) {
    case pf1bit:
      palette_ = {{0, 0, 0, 0}, {255, 255, 255, 0}};
      break;
    case pf4bit:
      palette_.assign(kVga16, kVga16 + 16);
      break;
    case pf8bit:
      palette_.resize(256);
      for (int i = 0; i < 256; ++i) palette_[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
      break;
    // Formats above 8 bits carry no palette.
    default:
      palette_.clear();
  }
}

void TBitmap::Reallocate(int w, int h, TPixelFormat f, bool keep) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  const int64_t rl = RowBytes(w, PixelFormatBits(f));
  const int64_t total = rl * h;
  std::unique_ptr<uint8_t[]> nb;
  if (total > 0) {
    nb.reset(new (std::nothrow) uint8_t[static_cast<size_t>(total)]);
    if (!nb) {  // out of memory: the bitmap becomes empty rather than half-sized
      w = h = 0;
    } else {
      std::memset(nb.get(), 0, static_cast<size_t>(total));
      // With keep, the overlapping rows and the shorter row length are copied, so pixels keep
      // their place from the top left and the rest stays zero.
      if (keep && bits_) {
        const int rows = std::min(h, height_);
        const int64_t n = std::min<int64_t>(rl, rowlen_);
        for (int y = 0; y < rows; ++y)
          std::memcpy(nb.get() + y * rl, bits_.get() + static_cast<int64_t>(y) * rowlen_, static_cast<size_t>(n));
      }
    }
  }
  bits_ = std::move(nb);
  width_ = w;
  height_ = h;
  // After a failed allocation w is 0, so rowlen_ becomes 0 and ByteSize answers 0.
  rowlen_ = static_cast<int>(w > 0 && h > 0 ? rl : RowBytes(w, PixelFormatBits(f)));
  format_ = f;
}

void TBitmap::SetSize(int w, int h) {
  // An unchanged size returns without marking the bitmap modified.
  if (w == width_ && h == height_) return;
  Reallocate(w, h, format_, true);
  modified_ = true;
}

uint32_t TBitmap::PixelRGB(int x, int y) const {
  const uint8_t* row = ScanLine(y);
  auto pal = [&](int i) -> uint32_t {
    // An index beyond the palette reads as black.
    if (i >= static_cast<int>(palette_.size())) return 0;
    const TPaletteEntry& e = palette_[static_cast<size_t>(i)];
    return e.peRed | (e.peGreen << 8) | (static_cast<uint32_t>(e.peBlue) << 16);
  };
  switch (format_) {
    case pf1bit: return pal((row[x >> 3] >> (7 - (x & 7))) & 1);
    case pf4bit: return pal((x & 1) ? (row[x >> 1] & 15) : (row[x >> 1] >> 4));
    case pf8bit: return pal(row[x]);
    case pf15bit: {
      const uint16_t v = static_cast<uint16_t>(row[2 * x] | (row[2 * x + 1] << 8));
      // Each 5-bit field is shifted up by 3, so 31 becomes 248.
      return (((v >> 10) & 31) << 3) | ((((v >> 5) & 31) << 3) << 8) | (((v & 31) << 3) << 16);
    }
    case pf16bit: {
      const uint16_t v = static_cast<uint16_t>(row[2 * x] | (row[2 * x + 1] << 8));
      // Green keeps 6 bits, shifted up by 2: 0xFFFF reads as 248, 252, 248.
      return ((v >> 11) << 3) | ((((v >> 5) & 63) << 2) << 8) | (((v & 31) << 3) << 16);
    }
    // 24- and 32-bit rows store blue, green, red, so the bytes are swapped into 0x00BBGGRR.
    case pf24bit: return row[3 * x + 2] | (row[3 * x + 1] << 8) | (static_cast<uint32_t>(row[3 * x]) << 16);
    default: return row[4 * x + 2] | (row[4 * x + 1] << 8) | (static_cast<uint32_t>(row[4 * x]) << 16);
  }
}

namespace {

int NearestEntry(const std::vector<TPaletteEntry>& pal, uint32_t rgb) {
  const int r = rgb & 255, g = (rgb >> 8) & 255, b = (rgb >> 16) & 255;
  // Uses the squared distance; ties keep the lowest index, and an empty palette answers 0.
  int best = 0, bestd = 1 << 30;
  for (size_t i = 0; i < pal.size(); ++i) {
    const int d = (pal[i].peRed - r) * (pal[i].peRed - r) + (pal[i].peGreen - g) * (pal[i].peGreen - g) +
                  (pal[i].peBlue - b) * (pal[i].peBlue - b);
    if (d < bestd) {
      bestd = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

void PutRGB(uint8_t* row, int x, TPixelFormat f, uint32_t rgb, const std::vector<TPaletteEntry>& pal) {
  const uint8_t r = rgb & 255, g = (rgb >> 8) & 255, b = (rgb >> 16) & 255;
  switch (f) {
    case pf1bit: {
      const int i = NearestEntry(pal, rgb);
      // Any entry other than 0 sets the bit.
      if (i) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      else row[x >> 3] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
      break;
    }
    case pf4bit: {
      const int i = NearestEntry(pal, rgb);
      if (x & 1) row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0xF0) | i);
      else row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0x0F) | (i << 4));
      break;
    }
    case pf8bit: row[x] = static_cast<uint8_t>(NearestEntry(pal, rgb)); break;
    case pf15bit: {
      const uint16_t v = static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
      row[2 * x] = v & 255;
      row[2 * x + 1] = v >> 8;
      break;
    }
    case pf16bit: {
      const uint16_t v = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
      row[2 * x] = v & 255;
      row[2 * x + 1] = v >> 8;
      break;
    }
    case pf24bit: row[3 * x] = b; row[3 * x + 1] = g; row[3 * x + 2] = r; break;
    default: row[4 * x] = b; row[4 * x + 1] = g; row[4 * x + 2] = r; row[4 * x + 3] = 0; break;
  }
}

}  // namespace

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == format_) return;
  if (Empty()) {
    Reallocate(width_, height_, format, false);
    SetDefaultPalette();
    return;
  }
  // old takes over the pixel buffer and a copy of the palette so the old pixels can still be read
  // while the new buffer is filled; it frees them on return.
  TBitmap old;
  old.width_ = width_;
  old.height_ = height_;
  old.rowlen_ = rowlen_;
  old.format_ = format_;
  old.bits_ = std::move(bits_);
  old.palette_ = palette_;
  Reallocate(width_, height_, format, false);
  // The conversion matches against the new default palette, not the old one.
  SetDefaultPalette();
  // A failed allocation leaves an empty bitmap with nothing to convert.
  if (!bits_) return;
  for (int y = 0; y < height_; ++y) {
    uint8_t* row = ScanLine(y);
    for (int x = 0; x < width_; ++x) PutRGB(row, x, format_, old.PixelRGB(x, y), palette_);
  }
  modified_ = true;
}

bool TBitmap::Monochrome() const {
  // Black must come first: a white, black palette answers false.
  if (format_ != pf1bit || palette_.size() != 2) return false;
  const TPaletteEntry& a = palette_[0];
  const TPaletteEntry& b = palette_[1];
  return a.peRed == 0 && a.peGreen == 0 && a.peBlue == 0 && b.peRed == 255 && b.peGreen == 255 && b.peBlue == 255;
}

void TBitmap::SetMonochrome(bool mono) {
  if (mono) {
    SetPixelFormat(pf1bit);
    // SetPixelFormat returns early for a bitmap that is already pf1bit, so black and white are set
    // here as well.
    palette_ = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  } else if (format_ == pf1bit) {
    SetPixelFormat(pfDevice);
  }
}

void TBitmap::GetPaletteEntries(int first, int count, TPaletteEntry* out) const {
  for (int i = 0; i < count; ++i) {
    const int k = first + i;
    out[i] = (k >= 0 && k < static_cast<int>(palette_.size())) ? palette_[static_cast<size_t>(k)] : TPaletteEntry{};
  }
}

void TBitmap::SetPaletteEntries(int first, int count, const TPaletteEntry* entries) {
  for (int i = 0; i < count; ++i) {
    const int k = first + i;
    if (k >= 0 && k < static_cast<int>(palette_.size())) palette_[static_cast<size_t>(k)] = entries[i];
  }
  // Set even when no index was in range.
  modified_ = true;
}

void TBitmap::Assign(const TBitmap& source) {
  if (&source == this) return;
  Reallocate(source.width_, source.height_, source.format_, false);
  palette_ = source.palette_;
  // Both bitmaps now share width, height and format, so ByteSize fits both buffers; a failed
  // allocation skips the copy.
  if (bits_ && source.bits_) std::memcpy(bits_.get(), source.bits_.get(), ByteSize());
  modified_ = true;
}
