// TIEBitmap pixel-format conversions and copies to and from toolkit bitmaps, masks and DIBs.
#include <algorithm>
#include <cstring>

#include "codecs/quantize/quantizer.h"
#include "image/ie_bitmap.h"
#include "image/ie_dib_bitmap.h"
#include "image/ie_mask.h"
#include "platform/bitmap.h"

namespace {

// Ordered-dither thresholds; the first index is the column mod 8, the second the row mod 8.
constexpr uint8_t kDither[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},   {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};

// The weights 21, 71 and 8 sum to 100, so white (255, 255, 255) maps to 255. Callers pass red,
// green, blue, while 24-bit pixels are stored blue first.
inline uint8_t Gray8(int r, int g, int b) { return static_cast<uint8_t>((21 * r + 71 * g + 8 * b) / 100); }
// The same weighted sum divided by 400 instead of 100 gives 0..63; white gives 25500 / 400 = 63.
inline uint8_t Lum64(int r, int g, int b) { return static_cast<uint8_t>((21 * r + 71 * g + 8 * b) / 400); }
// The weights sum to 256000, i.e. 256 per unit of 8-bit level, so white gives 65280, not 65535.
inline uint16_t Gray16(int r, int g, int b) {
  return static_cast<uint16_t>((54272 * r + 182528 * g + 19200 * b) / 1000);
}

// Packs one row of 0..63 values into 1-bit pixels by the ordered dither.
void DitherRow(const uint8_t* v, int width, int y, uint8_t* out) {
  // The row is cleared first and bits are only set, so the padding bits past width stay zero.
  std::memset(out, 0, static_cast<size_t>((width + 7) / 8));
  // Thresholds are indexed [column mod 8][row mod 8], so jy picks the second index.
  const int jy = y & 7;
  for (int x = 0; x < width; ++x) {
    // A value v sets a pixel only where the threshold is below v, so v of each 64 cells light up
    // and 0 lights none. Pixel 0 goes in bit 0x80 of byte 0.
    if (v[x] > kDither[x & 7][jy]) out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
  }
}

void Put16(uint8_t* p, uint16_t v) {
  // Low byte first; the converters read the high byte s[2x+1] as the sample's 8-bit value.
  p[0] = static_cast<uint8_t>(v & 255);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// Row kernels for the common conversions: one tight loop each, chosen once per image.
void Gray8From24(const uint8_t* s, uint8_t* d, int w) {
  // s[2] is red, s[1] green and s[0] blue.
  for (int x = 0; x < w; ++x, s += 3) d[x] = Gray8(s[2], s[1], s[0]);
}

void Rgb24FromGray8(const uint8_t* s, uint8_t* d, int w) {
  // One grey level is written to blue, green and red alike.
  for (int x = 0; x < w; ++x, d += 3) d[0] = d[1] = d[2] = s[x];
}

// Gives the same bits as Lum64 followed by DitherRow, but builds each output byte in a register
// instead of going through a scratch row.
void DitherFrom24(const uint8_t* s, uint8_t* d, int w, int y) {
  uint8_t t[8];
  // Each block of eight starts at a column that is a multiple of 8, so i equals x & 7 and t[i] is
  // that column's threshold for this row.
  for (int i = 0; i < 8; ++i) t[i] = kDither[i][y & 7];
  const int full = w / 8;
  for (int bx = 0; bx < full; ++bx, s += 24) {
    uint8_t out = 0;
    // Pixel i goes to bit 7 - i, the same most-significant-first order as DitherRow.
    for (int i = 0; i < 8; ++i) out |= static_cast<uint8_t>((Lum64(s[3 * i + 2], s[3 * i + 1], s[3 * i]) > t[i]) << (7 - i));
    d[bx] = out;
  }
  // The last w & 7 pixels fill the top bits of byte d[full]; its remaining low bits are zero.
  if (w & 7) {
    uint8_t out = 0;
    for (int i = 0; i < (w & 7); ++i, s += 3) out |= static_cast<uint8_t>((Lum64(s[2], s[1], s[0]) > t[i]) << (7 - i));
    d[full] = out;
  }
}

}  // namespace

void TIEBitmap::SetPixelFormat(TIEBitmapFormat format) {
  // Asking for the current format does nothing, so ConvertTo never sees a source and target of the
  // same format from here.
  if (format == format_) return;
  if (storage_ == ibsTBitmap) {
    ConvertTBitmap(format);
    return;
  }
  // With no known format or no pixels there is nothing to convert: the bitmap is only reallocated
  // in the new format.
  if (format_ == ibfNone || !HasStorage()) {
    Allocate(width_, height_, format);
    return;
  }
  ConvertTo(format);
}

void TIEBitmap::ConvertTo(TIEBitmapFormat format) {
  TIEBitmap src;
  // The current image is handed over to the local src, which stays the read side while this bitmap
  // is reallocated in the new format.
  HandOver(src);
  storage_ = src.storage_;
  mapping_threshold_ = src.mapping_threshold_;
  Allocate(src.width_, src.height_, format);
  // The alpha plane is moved back after Allocate, so the converted bitmap keeps the same alpha
  // channel.
  alpha_ = std::move(src.alpha_);
  is_alpha_ = src.is_alpha_;
  // If the new allocation fails, the bitmap is left in the new format with no pixels.
  if (!HasStorage()) return;

  const int w = width_;
  const TIEBitmapFormat from = src.format_;
  std::unique_ptr<TIEQuantizer> quant;
  // Only the 24-bit to palette case builds a quantizer; it chooses up to 256 colours from the
  // whole source into palette_, and each row is indexed later by IndexRow.
  if (from == ibf24RGB && format == ibf8Palette) {
    quant = std::make_unique<TIEQuantizer>(src, 256, palette_.get());
  } else if (format == ibf8Palette) {
    // A 1-bit source gets index 0 black and 1 white, matching the 0/1 indices written below; grey
    // sources get an identity ramp, so an index equals its grey level.
    if (from == ibf1Bit) {
      palette_[0] = TIERGB{0, 0, 0};
      palette_[1] = TIERGB{255, 255, 255};
    } else {
      for (int i = 0; i < 256; ++i) palette_[i] = TIERGB{uint8_t(i), uint8_t(i), uint8_t(i)};
    }
  }
  const TIERGB* spal = src.palette_.get();
  // One 0..63 value per pixel, used only when the target is 1-bit.
  std::vector<uint8_t> scratch(static_cast<size_t>(w));  // 0..63 values waiting to be dithered

  // Source and destination are two bitmaps, so their two row pointers may be held together.
  for (int y = 0; y < height_; ++y) {
    const uint8_t* s = src.ScanLine(y);
    uint8_t* d = ScanLine(y);
    // The three row kernels are tried before the quantizer and the general switch, and each
    // handles a whole row.
    if (from == ibf24RGB && format == ibf8Gray) {
      Gray8From24(s, d, w);
      continue;
    }
    if (from == ibf24RGB && format == ibf1Bit) {
      DitherFrom24(s, d, w, y);
      continue;
    }
    if (from == ibf8Gray && format == ibf24RGB) {
      Rgb24FromGray8(s, d, w);
      continue;
    }
    if (quant) {
      quant->IndexRow(s, w, d);
      continue;
    }
    switch (format) {
      case ibf1Bit:
        for (int x = 0; x < w; ++x) {
          switch (from) {
            case ibf8Palette: scratch[x] = Lum64(spal[s[x]].r, spal[s[x]].g, spal[s[x]].b); break;
            case ibf8Gray: scratch[x] = s[x] >> 2; break;
            // The high byte of the little-endian sample shifted right by 2 gives 0..63; for
            // example, 0xFFFF becomes 63.
            case ibf16Gray: scratch[x] = s[2 * x + 1] >> 2; break;  // sample shr 10
            // This branch covers 24-bit sources, read blue first.
            default: scratch[x] = Lum64(s[3 * x + 2], s[3 * x + 1], s[3 * x]); break;
          }
        }
        DitherRow(scratch.data(), w, y, d);
        break;
      case ibf8Palette:
        for (int x = 0; x < w; ++x) {
          switch (from) {
            // Each source bit becomes index 0 or 1, which the palette set above maps to black or
            // white.
            case ibf1Bit: d[x] = (s[x >> 3] >> (7 - (x & 7))) & 1; break;
            case ibf8Gray: d[x] = s[x]; break;
            case ibf16Gray: d[x] = s[2 * x + 1]; break;
            // Any 24-bit source went through the quantizer and never reaches this branch.
            default: d[x] = 0; break;  // 24-bit sources went through the quantizer above
          }
        }
        break;
      case ibf8Gray:
        for (int x = 0; x < w; ++x) {
          switch (from) {
            case ibf1Bit: d[x] = (s[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0; break;
            case ibf8Palette: d[x] = Gray8(spal[s[x]].r, spal[s[x]].g, spal[s[x]].b); break;
            case ibf16Gray: d[x] = s[2 * x + 1]; break;
            default: d[x] = Gray8(s[3 * x + 2], s[3 * x + 1], s[3 * x]); break;
          }
        }
        break;
      case ibf16Gray:
        for (int x = 0; x < w; ++x) {
          uint16_t v;
          switch (from) {
            // One bits give the full 65535; 8-bit grey shifted left by 8 gives at most 65280, the
            // same scale as Gray16.
            case ibf1Bit: v = (s[x >> 3] & (0x80 >> (x & 7))) ? 65535 : 0; break;
            case ibf8Palette: v = Gray16(spal[s[x]].r, spal[s[x]].g, spal[s[x]].b); break;
            case ibf8Gray: v = static_cast<uint16_t>(s[x] << 8); break;
            default: v = Gray16(s[3 * x + 2], s[3 * x + 1], s[3 * x]); break;
          }
          Put16(d + 2 * x, v);
        }
        break;
      case ibf24RGB:
        for (int x = 0; x < w; ++x) {
          TIERGB c;
          switch (from) {
            case ibf1Bit: {
              const uint8_t v = (s[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
              c = TIERGB{v, v, v};
              break;
            }
            case ibf8Palette: c = spal[s[x]]; break;
            case ibf8Gray: c = TIERGB{s[x], s[x], s[x]}; break;
            // This branch covers the 16-bit grey source: its high byte is copied to all three
            // channels.
            default: c = TIERGB{s[2 * x + 1], s[2 * x + 1], s[2 * x + 1]}; break;
          }
          // Written blue first, the same layout 24-bit sources are read in.
          d[3 * x] = c.b;
          d[3 * x + 1] = c.g;
          d[3 * x + 2] = c.r;
        }
        break;
      default: break;
    }
  }
  SyncPalette();
}

void TIEBitmap::ConvertTBitmap(TIEBitmapFormat format) {
  // Only 1-bit and 24-bit formats are converted directly inside the toolkit bitmap, and only when
  // it exists and has pixels.
  const bool bilevel_pair = (format_ == ibf1Bit && format == ibf24RGB) || (format_ == ibf24RGB && format == ibf1Bit);
  if (!bilevel_pair || tbitmap_ == nullptr || !HasStorage()) {
    // Other conversions go through memory storage and come back into the toolkit bitmap.
    TIEBitmap tmp;
    // tmp takes a memory copy, converts it, and Assign writes the result back, reshaping the
    // toolkit bitmap to the new format.
    tmp.SetStorage(ibsMemory);
    tmp.Assign(this);
    tmp.SetPixelFormat(format);
    Assign(&tmp);
    return;
  }
  const int w = width_, h = height_;
  TBitmap conv;
  // The pixel format is set while the bitmap is 1 x 1 and only then sized to w x h, the same order
  // CopyToTBitmap uses.
  conv.SetSize(1, 1);
  conv.SetPixelFormat(format == ibf1Bit ? pf1bit : pf24bit);
  conv.SetSize(w, h);
  std::vector<uint8_t> scratch(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    const uint8_t* s = tbitmap_->ScanLine(y);
    uint8_t* d = conv.ScanLine(y);
    if (format == ibf1Bit) {
      // The result matches the DitherFrom24 path of ConvertTo: Lum64 per pixel, then the ordered
      // dither.
      for (int x = 0; x < w; ++x) scratch[x] = Lum64(s[3 * x + 2], s[3 * x + 1], s[3 * x]);
      DitherRow(scratch.data(), w, y, d);
    } else {
      for (int x = 0; x < w; ++x) {
        // Each set bit becomes white and each clear bit black in all three channels.
        const uint8_t v = (s[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        d[3 * x] = d[3 * x + 1] = d[3 * x + 2] = v;
      }
    }
  }
  tbitmap_->Assign(conv);  // in place: the owner of a wrapped bitmap sees the new format
  format_ = format;
  // The bit count, row length and row table are recomputed because the toolkit bitmap's rows were
  // replaced by the new format.
  bitcount_ = kIEBitsPerPixel[format];
  rowlen_ = static_cast<int>(IERowLen(width_, bitcount_));
  RebuildRowTable();
}

void TIEBitmap::Assign(TIEBaseBitmap* source) {
  auto* src = dynamic_cast<TIEBitmap*>(source);
  // Only another TIEBitmap is copied; self-assignment and other bitmap kinds leave this one
  // unchanged.
  if (src == nullptr || src == this) return;
  // Alpha is carried over only when the source has an alpha plane and this bitmap is not itself an
  // alpha plane.
  const bool src_alpha = src->alpha_ != nullptr && !is_alpha_;
  if (storage_ == ibsMemory || storage_ == ibsMappedFile) {
    FreeImage();
    Allocate(src->width_, src->height_, src->format_);
  } else {
    Allocate(src->width_, src->height_, src->format_);  // reshapes the toolkit bitmap (16-bit grey -> 8)
    if (!src_alpha) RemoveAlphaChannel();
  }
  if (HasStorage() && src->HasStorage()) {
    // Each row copy is bounded by the shorter of the two row lengths, so neither buffer is overrun
    // when the layouts differ.
    CopyRowsFrom(*src, height_, std::min(rowlen_, src->rowlen_));
    if (src_alpha && src->alpha_->HasStorage()) {
      TIEBitmap* a = AlphaChannel();
      if (a != nullptr && a->HasStorage()) a->CopyRowsFrom(*src->alpha_, a->height_, std::min(a->rowlen_, src->alpha_->rowlen_));
      // The all-maximum flag of the alpha plane is copied even when that plane has no pixels.
      if (a != nullptr) a->allmax_ = src->alpha_->allmax_;
    }
  }
  allmax_ = src->allmax_;
  SyncPalette();
}

void TIEBitmap::CopyToTBitmap(TBitmap& bmp) {
  bmp.SetSize(1, 1);
  // Without pixels the toolkit bitmap is left at 0 x 0.
  if (!HasStorage()) {
    bmp.SetSize(0, 0);
    return;
  }
  TPaletteEntry pal[256];
  switch (format_) {
    case ibf1Bit:
      bmp.SetMonochrome(true);
      break;
    case ibf8Palette:
      bmp.SetPixelFormat(pf8bit);
      for (int i = 0; i < 256; ++i) pal[i] = {palette_[i].r, palette_[i].g, palette_[i].b, 0};
      bmp.SetPaletteEntries(0, 256, pal);
      break;
    case ibf8Gray:
    // Both grey formats become 8-bit bitmaps with a grey ramp palette; 16-bit rows are narrowed to
    // their high bytes in the loop below.
    case ibf16Gray:
      bmp.SetPixelFormat(pf8bit);
      for (int i = 0; i < 256; ++i) pal[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
      bmp.SetPaletteEntries(0, 256, pal);
      break;
    default:
      bmp.SetPixelFormat(pf24bit);
      break;
  }
  bmp.SetSize(width_, height_);
  // If the toolkit bitmap could not take the size, no rows are copied.
  if (bmp.Empty()) return;
  for (int y = 0; y < height_; ++y) {
    const uint8_t* s = ScanLine(y);
    uint8_t* d = bmp.ScanLine(y);
    if (format_ == ibf16Gray) {
      for (int x = 0; x < width_; ++x) d[x] = s[2 * x + 1];
    } else {
      // The other formats share their row byte layout with the toolkit format chosen above; the
      // shorter row length bounds the copy.
      std::memcpy(d, s, static_cast<size_t>(std::min(rowlen_, bmp.RowLen())));
    }
  }
  bmp.SetModified(true);
}

void TIEBitmap::CopyFromTBitmap(TBitmap& bmp) {
  if (storage_ == ibsTBitmap) {
    // A bitmap stored as a toolkit bitmap with none attached first gets its own owned bitmap.
    if (tbitmap_ == nullptr) {
      owned_tbitmap_ = std::make_unique<TBitmap>();
      tbitmap_ = owned_tbitmap_.get();
    }
    // When bmp is already the wrapped bitmap, it is used in place without copying.
    if (tbitmap_ != &bmp) tbitmap_->Assign(bmp);
    // Only 1-bit and 24-bit layouts are kept; any other layout is converted to 24-bit first.
    if (tbitmap_->PixelFormat() != pf1bit && tbitmap_->PixelFormat() != pf24bit) tbitmap_->SetPixelFormat(pf24bit);
    width_ = tbitmap_->Width();
    height_ = tbitmap_->Height();
    format_ = tbitmap_->PixelFormat() == pf1bit ? ibf1Bit : ibf24RGB;
    bitcount_ = kIEBitsPerPixel[format_];
    rowlen_ = static_cast<int>(IERowLen(width_, bitcount_));
    // The wrapped formats use no palette, so it is dropped.
    palette_.reset();
    palette_count_ = 0;
    RebuildRowTable();
    allmax_ = false;
    return;
  }
  const int w = bmp.Width(), h = bmp.Height();
  TIEBitmapFormat target;
  switch (bmp.PixelFormat()) {
    // A 1-bit bitmap that is not monochrome keeps its two colours as an 8-bit palette image with
    // indices 0 and 1.
    case pf1bit: target = bmp.Monochrome() ? ibf1Bit : ibf8Palette; break;
    case pf4bit:
    case pf8bit: target = ibf8Palette; break;
    case pf15bit:
    case pf16bit:
    case pf24bit:
    case pf32bit:
    case pfDevice: target = ibf24RGB; break;  // our device format is 32-bit BGRX
    // For other pixel formats the bitmap is left as it was.
    default: return;                          // custom layouts are not converted
  }
  Allocate(w, h, target);
  if (!HasStorage()) return;
  if (target == ibf8Palette) {
    // At most 256 palette entries are taken, and only as many as bmp reports.
    const int n = std::min(bmp.PaletteCount(), 256);
    for (int i = 0; i < n; ++i) {
      const TPaletteEntry e = bmp.PaletteEntry(i);
      palette_[i] = TIERGB{e.peBlue, e.peGreen, e.peRed};
    }
  }
  for (int y = 0; y < h; ++y) {
    const uint8_t* s = bmp.ScanLine(y);
    uint8_t* d = ScanLine(y);
    switch (bmp.PixelFormat()) {
      case pf1bit:
        if (target == ibf1Bit) {
          std::memcpy(d, s, static_cast<size_t>(rowlen_));
        } else {
          for (int x = 0; x < w; ++x) d[x] = (s[x >> 3] >> (7 - (x & 7))) & 1;
        }
        break;
      case pf4bit:
        // Even columns take the high nibble, odd columns the low nibble.
        for (int x = 0; x < w; ++x) d[x] = (x & 1) ? (s[x >> 1] & 15) : (s[x >> 1] >> 4);
        break;
      case pf8bit: std::memcpy(d, s, static_cast<size_t>(w)); break;
      case pf15bit:
        for (int x = 0; x < w; ++x) {
          // Each 5-5-5 word is little-endian: red is in bits 10..14, green in 5..9 and blue in
          // 0..4. Each field is shifted left by 3, so 31 becomes 248, and the result is written
          // blue first.
          const uint16_t v = static_cast<uint16_t>(s[2 * x] | (s[2 * x + 1] << 8));
          d[3 * x + 2] = static_cast<uint8_t>(((v >> 10) & 31) << 3);
          d[3 * x + 1] = static_cast<uint8_t>(((v >> 5) & 31) << 3);
          d[3 * x] = static_cast<uint8_t>((v & 31) << 3);
        }
        break;
      case pf16bit:
        for (int x = 0; x < w; ++x) {
          const uint16_t v = static_cast<uint16_t>(s[2 * x] | (s[2 * x + 1] << 8));
          // In 5-6-5, green has 6 bits and is shifted left by 2, so 63 becomes 252; red and blue
          // are shifted by 3.
          d[3 * x + 2] = static_cast<uint8_t>((v >> 11) << 3);
          d[3 * x + 1] = static_cast<uint8_t>(((v >> 5) & 63) << 2);
          d[3 * x] = static_cast<uint8_t>((v & 31) << 3);
        }
        break;
      case pf24bit: std::memcpy(d, s, static_cast<size_t>(w) * 3); break;
      default:
        // pf32bit and pfDevice pixels have four bytes; the first three are kept and the fourth is
        // dropped.
        for (int x = 0; x < w; ++x) std::memcpy(d + 3 * x, s + 4 * x, 3);
        break;
    }
  }
  allmax_ = false;
}

void TIEBitmap::CopyFromMask(const TIEMask* mask) {
  // A null mask fills the existing pixels with 255 and does not change size or format.
  if (mask == nullptr) {
    Fill(255);
    return;
  }
  // Masks of any other bit count leave the bitmap unchanged.
  if (mask->BitCount() != 1 && mask->BitCount() != 8) return;
  Allocate(mask->Width(), mask->Height(), mask->BitCount() == 1 ? ibf1Bit : ibf8Gray);
  if (HasStorage() && mask->HasBits()) {
    // Rows are copied byte for byte, bounded by the shorter row length, since mask rows and bitmap
    // rows may be padded differently.
    const size_t n = static_cast<size_t>(std::min(rowlen_, mask->RowLen()));
    for (int y = 0; y < height_; ++y) std::memcpy(ScanLine(y), mask->ScanLine(y), n);
  }
  allmax_ = mask->AllMaximum();
}

void TIEBitmap::CopyToMask(TIEMask& mask) {
  // Only 1-bit and 8-bit grey bitmaps are copied; for any other format the mask is left unchanged.
  if (format_ != ibf1Bit && format_ != ibf8Gray) return;
  mask.AllocateBits(width_, height_, format_ == ibf1Bit ? 1 : 8);
  if (HasStorage() && mask.HasBits()) {
    const size_t n = static_cast<size_t>(std::min(rowlen_, mask.RowLen()));
    for (int y = 0; y < height_; ++y) std::memcpy(mask.ScanLine(y), ScanLine(y), n);
  }
  mask.SetAllMaximum(allmax_);
}

void TIEBitmap::CopyFromDIB(TIEDibbitmap* dib) {
  if (dib == nullptr) return;
  const TIEBitmapFormat f = dib->PixelFormat();
  // A DIB without pixels reports ibfNone and leaves this bitmap unchanged.
  if (f == ibfNone) return;
  Allocate(dib->Width(), dib->Height(), f);
  if (!HasStorage()) return;
  const size_t n = static_cast<size_t>(std::min(rowlen_, dib->RowLen()));
  // The DIB's ScanLine maps row 0 to its last stored row, so row y here receives the DIB's row y
  // as displayed, top to bottom.
  for (int y = 0; y < height_; ++y) std::memcpy(ScanLine(y), dib->ScanLine(y), n);
}
