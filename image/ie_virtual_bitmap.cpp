/*
 * Keeps one large 1-, 8- or 24-bit image in a temporary mapped file cut into fixed-size tiles,
 * each stored as padded rows, bottom-up. Every access goes through ForEachPiece, which clips a
 * rectangle to the image and walks it tile by tile, mapping each tile only for the callback on its
 * piece, so at most one tile view is open at a time. Copying in, pixel callbacks, drawing and
 * check-out all work piece by piece through TileRow and CopyPixels. Allocate must come first;
 * Free, also run by the destructor, writes checked-out bitmaps back before closing the file.
 */
#include "image/ie_virtual_bitmap.h"

#include <algorithm>
#include <cstring>

#include "image/ie_bitmap.h"
#include "image/ie_virtual_reduce.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"

namespace {

// With rows padded to four bytes, a 1-bit tile takes 128 bytes by 512 rows and an 8-bit tile 256
// by 256, 65536 bytes each; a 24-bit tile takes 1536 bytes by 512 rows.
void TileSize(int bitcount, int& w, int& h) {
  switch (bitcount) {
    case 1: w = 1024, h = 512; break;
    case 8: w = 256, h = 256; break;
    default: w = 512, h = 512; break;
  }
}

// 1-bit pixels have no whole-byte offsets, so this gives 0 there; CopyPixels and ProcessPixels
// handle 1 bit with bit masks instead.
int BytesOf(int bitcount, int pixels) { return bitcount == 1 ? 0 : pixels * (bitcount / 8); }

// Copies n pixels of a row from pixel sx of src to pixel dx of dst.
void CopyPixels(int bitcount, const uint8_t* src, int sx, uint8_t* dst, int dx, int n) {
  // Bits run most significant first; each destination bit is set or cleared on its own so that
  // neighbouring pixels in the same byte keep their values.
  if (bitcount == 1) {
    for (int i = 0; i < n; ++i) {
      const int s = sx + i, d = dx + i;
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (d & 7));
      if (src[s >> 3] & (0x80 >> (s & 7))) dst[d >> 3] |= bit;
      else dst[d >> 3] &= static_cast<uint8_t>(~bit);
    }
    return;
  }
  std::memcpy(dst + BytesOf(bitcount, dx), src + BytesOf(bitcount, sx), static_cast<size_t>(BytesOf(bitcount, n)));
}

// A toolkit bitmap of the store's depth (8 bits as a grey ramp).
std::unique_ptr<TBitmap> MakeBitmap(int bitcount, int w, int h) {
  auto bmp = std::make_unique<TBitmap>();
  if (bitcount == 1) {
    bmp->SetMonochrome(true);
  } else if (bitcount == 8) {
    bmp->SetPixelFormat(pf8bit);
    TPaletteEntry ramp[256];
    // Entry i is grey level i in every channel, so an 8-bit value reads as its own grey.
    for (int i = 0; i < 256; ++i) ramp[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    bmp->SetPaletteEntries(0, 256, ramp);
  } else {
    bmp->SetPixelFormat(pf24bit);
  }
  bmp->SetSize(w, h);
  return bmp;
}

}  // namespace

void TIEVirtualBitmap::Allocate(int width, int height, int bitcount) {
  // Free runs first, so re-allocating writes any checked-out bitmaps back into the old file before
  // it closes.
  Free();
  if (width <= 0 || height <= 0 || (bitcount != 1 && bitcount != 8 && bitcount != 24)) return;
  width_ = static_cast<uint32_t>(width);
  height_ = static_cast<uint32_t>(height);
  bitcount_ = bitcount;
  TileSize(bitcount, tilew_, tileh_);
  // Tile counts round up: a width of 1000 at 24 bits gives 512-pixel tiles and tilesx_ 2, the
  // second tile only partly used.
  tilesx_ = (width + tilew_ - 1) / tilew_;
  tilesy_ = (height + tileh_ - 1) / tileh_;
  tilerowlen_ = ((tilew_ * bitcount + 31) / 32) * 4;
  const uint64_t size = FileSize();
  // The 64-bit size is passed as low and high halves; on failure the sizes are zeroed, so
  // ForEachPiece visits nothing.
  if (!mapping_.Create("", static_cast<uint32_t>(size), static_cast<uint32_t>(size >> 32))) {
    width_ = height_ = 0;
    bitcount_ = 0;
    tilesx_ = tilesy_ = 0;
  }
}

void TIEVirtualBitmap::Free() {
  // The write-back needs the mapping still open, so it comes before Close.
  for (const TCheckedOut& c : checkedout_) CopyIn(c);
  checkedout_.clear();
  mapping_.Close();
  width_ = height_ = 0;
  bitcount_ = 0;
  tilesx_ = tilesy_ = 0;
}

uint8_t* TIEVirtualBitmap::MapTile(int tx, int ty) {
  if (!mapping_.IsOpen()) return nullptr;
  const uint64_t tileBytes = uint64_t(tilerowlen_) * uint64_t(tileh_);
  // Tiles lie in row-major order: tile (tx, ty) starts (tx + ty * tilesx_) tile sizes into the
  // file.
  const uint64_t offset = (uint64_t(tx) + uint64_t(ty) * uint64_t(tilesx_)) * tileBytes;
  uint8_t* view = mapping_.MapView(static_cast<uint32_t>(offset >> 32), static_cast<uint32_t>(offset),
                                   static_cast<size_t>(tileBytes));
  if (view != nullptr) {
    ++mapcount_;
    // mapped_ counts open views and maxmapped_ keeps its peak for MaxMappedAtOnce.
    maxmapped_ = std::max(maxmapped_, ++mapped_);
  }
  return view;
}

void TIEVirtualBitmap::UnmapTile(uint8_t* view) {
  mapping_.UnmapView(view);
  --mapped_;
}

uint8_t* TIEVirtualBitmap::TileRow(const TPiece& p, int y) const {
  // lastCovered is the image's last row inside this tile band and goes to stored row 0. With
  // height 700 and tileh_ 512, band 1 covers rows 512 to 699, so row 699 is stored row 0 and row
  // 512 stored row 187; the rest of that tile stays unused.
  const int lastCovered = std::min<int>(static_cast<int>(height_), (p.ty + 1) * tileh_) - 1;
  return p.tile + static_cast<size_t>(lastCovered - y) * static_cast<size_t>(tilerowlen_);
}

template <class F>
void TIEVirtualBitmap::ForEachPiece(int x, int y, int width, int height, F&& f) {
  // Bounds are computed in 64 bits so that x + width cannot overflow before clipping to the image.
  const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  const int64_t x1 = std::min<int64_t>(int64_t(x) + width, width_), y1 = std::min<int64_t>(int64_t(y) + height, height_);
  if (!mapping_.IsOpen() || x0 >= x1 || y0 >= y1) return;
  // The outer loop steps through tile bands, the inner through tile columns; each step ends at the
  // tile edge or the clipped rectangle's edge, whichever comes first.
  for (int64_t by = y0; by < y1;) {
    const int ty = static_cast<int>(by / tileh_);
    const int64_t bandEnd = std::min<int64_t>(y1, int64_t(ty + 1) * tileh_);
    for (int64_t bx = x0; bx < x1;) {
      const int tx = static_cast<int>(bx / tilew_);
      const int64_t pieceEnd = std::min<int64_t>(x1, int64_t(tx + 1) * tilew_);
      uint8_t* tile = MapTile(tx, ty);
      // A tile that cannot be mapped is skipped without any error, leaving that piece untouched.
      if (tile != nullptr) {
        f(TPiece{tx, ty, int(bx), int(by), int(pieceEnd - bx), int(bandEnd - by), tile});
        UnmapTile(tile);
      }
      bx = pieceEnd;
    }
    by = bandEnd;
  }
}

void TIEVirtualBitmap::CopyFromBitmap(TIEBitmap& bitmap, int x, int y, int width, int height) {
  const TIEBitmapFormat f = bitmap.PixelFormat();
  // Only formats matching the store's depth are copied byte for byte; any other pairing does
  // nothing.
  const bool fits = (bitcount_ == 1 && f == ibf1Bit) || (bitcount_ == 8 && (f == ibf8Palette || f == ibf8Gray)) ||
                    (bitcount_ == 24 && f == ibf24RGB);
  if (!fits || !bitmap.HasStorage()) return;
  // The rectangle is cut to the bitmap here and to the store in ForEachPiece; bitmap and store
  // share coordinates, so image row r and column p.x are read straight from the bitmap.
  const int w = std::min(width, bitmap.Width() - x), h = std::min(height, bitmap.Height() - y);
  ForEachPiece(x, y, w, h, [&](const TPiece& p) {
    for (int r = p.y; r < p.y + p.h; ++r)
      CopyPixels(bitcount_, bitmap.ScanLine(r), p.x, TileRow(p, r), p.x - p.tx * tilew_, p.w);
  });
}

void TIEVirtualBitmap::ProcessPixels(int x, int y, TIEVirtualPixelProc callback, void* data, int width, int height) {
  if (callback == nullptr) return;
  ForEachPiece(x, y, width, height, [&](const TPiece& p) {
    for (int r = p.y; r < p.y + p.h; ++r) {
      uint8_t* row = TileRow(p, r);
      for (int c = p.x; c < p.x + p.w; ++c) {
        const int tc = c - p.tx * tilew_;
        // For 8 and 24 bits the callback gets a pointer into the mapped tile, so writes land in
        // the file; the pointer is valid only during the callback, since the tile is unmapped
        // after its piece.
        if (bitcount_ != 1) {
          callback(c, r, row + BytesOf(bitcount_, tc), data);
          continue;
        }
        // For 1 bit the callback works on a copy holding 0 or 1; the bit is rewritten only if the
        // value changed, and any non-zero value sets it.
        const uint8_t mask = static_cast<uint8_t>(0x80 >> (tc & 7));
        const uint8_t before = (row[tc >> 3] & mask) ? 1 : 0;
        uint8_t pixel = before;
        callback(c, r, &pixel, data);
        if (pixel != before) {
          if (pixel) row[tc >> 3] |= mask;
          else row[tc >> 3] &= static_cast<uint8_t>(~mask);
        }
      }
    }
  });
}

void TIEVirtualBitmap::Draw(TCanvas& canvas, void* /*drawHandle*/, bool reduceBilevel, const TRect& source,
                            const TRect& dest) {
  // Returning on empty rectangles also keeps DrawPiece's scale factors from dividing by zero.
  if (source.IsEmpty() || dest.IsEmpty()) return;
  ForEachPiece(source.Left, source.Top, source.Width(), source.Height(),
               [&](const TPiece& p) { DrawPiece(canvas, reduceBilevel, p, source, dest); });
}

void TIEVirtualBitmap::DrawPiece(TCanvas& canvas, bool reduceBilevel, const TPiece& p, const TRect& source,
                                 const TRect& dest) {
  // Each piece goes to its scaled place, one pixel larger so that neighbours leave no gap.
  const double sx = double(dest.Width()) / source.Width(), sy = double(dest.Height()) / source.Height();
  // Offsets scale with the source: drawing 1000 source pixels onto 250 gives sx 0.25, so a piece
  // at x 512, 488 wide, lands at dest.Left + 128 with dw 123.
  const int dx = dest.Left + static_cast<int>((p.x - source.Left) * sx);
  const int dy = dest.Top + static_cast<int>((p.y - source.Top) * sy);
  const int dw = std::min(static_cast<int>(sx * p.w) + 1, dest.Width());
  const int dh = std::min(static_cast<int>(sy * p.h) + 1, dest.Height());
  const int left = p.x - p.tx * tilew_;
  // A 1-bit piece that shrinks in either direction, with reduceBilevel set, is box-reduced to grey
  // and drawn unscaled at dw by dh instead of being stretched.
  if (reduceBilevel && bitcount_ == 1 && (dw < p.w || dh < p.h)) {
    auto grey = MakeBitmap(24, dw, dh);
    // The reduction reads rows relative to the piece (r maps to image row p.y + r) and columns in
    // tile coordinates from left to left + p.w - 1; each grey byte fills all three channels.
    IEReduceBilevelRows([&](int r) -> const uint8_t* { return TileRow(p, p.y + r); }, left, 0, left + p.w - 1,
                        p.h - 1, dw, dh, [&](int r, const uint8_t* g) {
                          uint8_t* out = grey->ScanLine(r);
                          for (int i = 0; i < dw; ++i) out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = g[i];
                        });
    canvas.Draw(dx, dy, *grey);
    return;
  }
  auto piece = MakeBitmap(bitcount_, p.w, p.h);
  for (int r = 0; r < p.h; ++r) CopyPixels(bitcount_, TileRow(p, p.y + r), left, piece->ScanLine(r), 0, p.w);
  const TCopyMode mode = canvas.CopyMode();
  // Plain copying is forced for the stretch, then the caller's copy mode is restored.
  canvas.SetCopyMode(cmSrcCopy);
  canvas.StretchDraw(TRect{dx, dy, dx + dw, dy + dh}, *piece);
  canvas.SetCopyMode(mode);
}

TBitmap* TIEVirtualBitmap::CheckOut(const TRect& rect) {
  // The rectangle is clipped to the image; the bitmap has the clipped size and its row 0 is image
  // row r.Top.
  const TRect r{std::max(rect.Left, 0), std::max(rect.Top, 0), std::min<int32_t>(rect.Right, int32_t(width_)),
                std::min<int32_t>(rect.Bottom, int32_t(height_))};
  if (!mapping_.IsOpen() || r.IsEmpty()) return nullptr;
  TCheckedOut c{MakeBitmap(bitcount_, r.Width(), r.Height()), r};
  ForEachPiece(r.Left, r.Top, r.Width(), r.Height(), [&](const TPiece& p) {
    for (int y = p.y; y < p.y + p.h; ++y)
      CopyPixels(bitcount_, TileRow(p, y), p.x - p.tx * tilew_, c.bitmap->ScanLine(y - r.Top), p.x - r.Left, p.w);
  });
  // The returned pointer stays valid as the vector grows, since each entry owns its bitmap through
  // a unique_ptr; it ends with CheckIn or Free.
  checkedout_.push_back(std::move(c));
  return checkedout_.back().bitmap.get();
}

void TIEVirtualBitmap::CopyIn(const TCheckedOut& c) {
  TBitmap& bmp = *c.bitmap;
  const bool same = bmp.Width() == c.rect.Width() && bmp.Height() == c.rect.Height() &&
                    bmp.BitsPerPixel() == (bitcount_ == 8 ? 8 : bitcount_);
  if (!same) return;  // reshaped by the caller: nothing sensible to write back
  // Write-back mirrors CheckOut: bitmap row y - rect.Top, column p.x - rect.Left, goes to that
  // image pixel's tile row and column.
  ForEachPiece(c.rect.Left, c.rect.Top, c.rect.Width(), c.rect.Height(), [&](const TPiece& p) {
    for (int y = p.y; y < p.y + p.h; ++y)
      CopyPixels(bitcount_, bmp.ScanLine(y - c.rect.Top), p.x - c.rect.Left, TileRow(p, y), p.x - p.tx * tilew_, p.w);
  });
}

void TIEVirtualBitmap::CheckIn(TBitmap* bitmap) {
  auto it = std::find_if(checkedout_.begin(), checkedout_.end(),
                         [&](const TCheckedOut& c) { return c.bitmap.get() == bitmap; });
  // A pointer that did not come from CheckOut, or was already checked in, is ignored.
  if (it == checkedout_.end()) return;
  CopyIn(*it);
  // Erasing destroys the bitmap, so the caller's pointer is invalid afterwards.
  checkedout_.erase(it);
}
