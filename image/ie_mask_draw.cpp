// Drawing a mask for the view: inverted fill, marching outline, copying through the mask.
#include <algorithm>
#include <cstring>

#include "image/ie_mask.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"

namespace {

// Keeps the fixed-point products within 64 bits and the outline cache within reason.
constexpr int kMaxDrawSide = 1 << 24;
constexpr int64_t kMaxDrawArea = int64_t{1} << 30;

// Rejects empty rectangles, any side above 2^24 and a destination above 2^30 pixels. Every drawing
// entry point returns on false, which keeps i * step in MapPositions within 64 bits (at most 2^24
// * 2^38) and bounds the outline cache.
bool DrawableSizes(const TRect& dest, const TRect& src) {
  if (dest.IsEmpty() || src.IsEmpty()) return false;
  if (dest.Width() > kMaxDrawSide || dest.Height() > kMaxDrawSide) return false;
  if (src.Width() > kMaxDrawSide || src.Height() > kMaxDrawSide) return false;
  return int64_t{dest.Width()} * dest.Height() <= kMaxDrawArea;
}

// Reads bit i of a 1-bit row, most significant bit first: for i = 10 it reads byte 1, shifted
// right by 5.
inline int Bit(const uint8_t* row, int i) { return (row[i >> 3] >> (7 - (i & 7))) & 1; }

// Nearest-pixel map of n destination positions onto [start, start + len), 14-bit fixed point;
// positions outside lo..hi become -1.
void MapPositions(std::vector<int>& out, int n, int start, int len, int lo, int hi) {
  out.resize(static_cast<size_t>(n));
  // For len 4 and n 8 the step is 8192 (0.5 in 14-bit fixed point), so the positions map to start
  // + 0, 0, 1, 1, 2, 2, 3, 3.
  const int64_t step = (int64_t{len} << 14) / n;
  for (int i = 0; i < n; ++i) {
    const int64_t v = start + ((i * step) >> 14);
    // A -1 marks a position outside the clamped box. ScaleForOutline leaves it clear, and
    // VisitOutline skips rows marked this way.
    out[static_cast<size_t>(i)] = (v >= lo && v <= hi) ? static_cast<int>(v) : -1;
  }
}

// One outline pixel collected by the canvas form of DrawOutline; second selects color2.
struct TOutlinePixel {
  int x, y;
  bool second;
};

// An empty bitmap of the given format and size, every byte set to fill.
void PrepareBitmap(TBitmap& bmp, TPixelFormat format, int w, int h, uint8_t fill) {
  // The fill runs only when the bitmap actually got storage, and callers check Bits() again
  // afterwards.
  bmp.SetPixelFormat(format);
  bmp.SetSize(w, h);
  if (bmp.Bits() != nullptr) std::memset(bmp.Bits(), fill, bmp.ByteSize());
}

}  // namespace

void TIEMask::ScaleForOutline(const TRect& dest, const TRect& src) {
  const int w = dest.Width(), h = dest.Height();
  scaledw_ = w;
  scaledh_ = h;
  // Rows are padded to a multiple of 4 bytes: w = 33 gives ((33 + 31) / 32) * 4 = 8 bytes.
  scaledrowlen_ = static_cast<int>(((int64_t{w} + 31) / 32) * 4);
  const size_t rl = static_cast<size_t>(scaledrowlen_);
  // Zeroing the whole cache keeps every position mapped to -1, and every unvisited row, clear.
  scaled_.assign(rl * static_cast<size_t>(h), 0);
  // Pixels outside the box are clear by definition of the box.
  MapPositions(scaledcols_, w, src.Left, src.Width(), std::max(x1_, 0), std::min(x2_, width_ - 1));
  MapPositions(scaledrows_, h, src.Top, src.Height(), std::max(y1_, 0), std::min(y2_, height_ - 1));
  for (int j = 0; j < h; ++j) {
    const int r = scaledrows_[static_cast<size_t>(j)];
    if (r < 0) continue;
    uint8_t* out = scaled_.data() + rl * static_cast<size_t>(j);
    // If row j - 1 maps to the same non-negative mask row, it has already been sampled, so copying
    // it is equivalent to resampling.
    if (j > 0 && scaledrows_[static_cast<size_t>(j - 1)] == r) {
      std::memcpy(out, out - rl, rl);  // magnified: the same mask row again
      continue;
    }
    const uint8_t* in = ScanLine(r);
    for (int i = 0; i < w; ++i) {
      const int c = scaledcols_[static_cast<size_t>(i)];
      if (c >= 0 && Bit(in, c)) out[i >> 3] |= static_cast<uint8_t>(0x80 >> (i & 7));
    }
  }
}

template <class Emit>
void TIEMask::VisitOutline(const TRect& dest, const TRect& src, int phase, Emit&& emit) {
  // Rebuilds the cache on every call. A set cache pixel is a border when any of its up to eight
  // in-cache neighbours is clear.
  ScaleForOutline(dest, src);
  const int w = scaledw_, h = scaledh_;
  const size_t rl = static_cast<size_t>(scaledrowlen_);
  // These are the same box bounds, clamped to the plane, that ScaleForOutline mapped with. They
  // decide borders on the cache's outer ring.
  const int bx1 = std::max(x1_, 0), by1 = std::max(y1_, 0);
  const int bx2 = std::min(x2_, width_ - 1), by2 = std::min(y2_, height_ - 1);
  for (int j = 0; j < h; ++j) {
    const int my = scaledrows_[static_cast<size_t>(j)];
    if (my < 0) continue;
    const uint8_t* cur = scaled_.data() + rl * static_cast<size_t>(j);
    const uint8_t* up = j > 0 ? cur - rl : nullptr;
    const uint8_t* down = j + 1 < h ? cur + rl : nullptr;
    const bool edgeRow = up == nullptr || down == nullptr;
    const bool boxRow = my == by1 || my == by2;
    for (int i = 0; i < w; ++i) {
      if (cur[i >> 3] == 0) {
        // Together with the loop's ++i this moves to the next byte: at i = 9, i becomes 15 and the
        // loop resumes at 16.
        i |= 7;  // skip the rest of an empty byte
        continue;
      }
      if (!Bit(cur, i)) continue;
      const int mx = scaledcols_[static_cast<size_t>(i)];
      // On the cache's outer ring the neighbours beyond it are unknown: the pixel is a border
      // only where the selection's box ends there.
      bool border = (edgeRow || i == 0 || i == w - 1) && (boxRow || mx == bx1 || mx == bx2);
      // Clamping l and r keeps the neighbour columns inside the cache at column 0 and column w -
      // 1.
      const int l = std::max(i - 1, 0), r = std::min(i + 1, w - 1);
      for (int k = l; k <= r && !border; ++k)
        border = (up && !Bit(up, k)) || (down && !Bit(down, k)) || (k != i && !Bit(cur, k));
      if (!border) continue;
      const int x = dest.Left + i, y = dest.Top + j;
      // The colour changes every four diagonals: x + y + phase = 3 gives color1, 4..7 give color2
      // and 8 gives color1 again. Changing phase shifts the pattern along the outline.
      emit(x, y, ((x + y + phase) & 4) != 0);
    }
  }
}

void TIEMask::DrawOutline(TBitmap& target, const TRect& dest, const TRect& src, TColor color1, TColor color2,
                          int phase) {
  if (!CanDraw() || !DrawableSizes(dest, src) || target.Empty()) return;
  const int bpp = target.PixelFormat() == pf24bit ? 3 : target.PixelFormat() == pf32bit ? 4 : 0;
  if (bpp == 0) {
    DrawOutline(target.Canvas(), dest, src, color1, color2, phase);
    return;
  }
  const TColor c[2] = {ColorToRGB(color1), ColorToRGB(color2)};
  // Bytes are in B, G, R order as stored in 24- and 32-bit rows. Only 3 bytes are written, so the
  // fourth byte of a 32-bit pixel is kept.
  const uint8_t px[2][3] = {{GetBValue(c[0]), GetGValue(c[0]), GetRValue(c[0])},
                            {GetBValue(c[1]), GetGValue(c[1]), GetRValue(c[1])}};
  const int tw = target.Width(), th = target.Height();
  VisitOutline(dest, src, phase, [&](int x, int y, bool second) {
    // dest may reach beyond the target, so each outline pixel is clipped on its own.
    if (x < 0 || y < 0 || x >= tw || y >= th) return;
    std::memcpy(target.ScanLine(y) + static_cast<size_t>(x) * bpp, px[second ? 1 : 0], 3);
  });
  target.SetModified(true);
}

void TIEMask::DrawOutline(TCanvas& canvas, const TRect& dest, const TRect& src, TColor color1, TColor color2,
                          int phase) {
  if (!CanDraw() || !DrawableSizes(dest, src)) return;
  std::vector<TOutlinePixel> pixels;
  // The box starts inverted, so the first pixel sets all four sides and Right and Bottom end one
  // past the last pixel.
  TRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  VisitOutline(dest, src, phase, [&](int x, int y, bool second) {
    pixels.push_back({x, y, second});
    box = TRect{std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1), std::max(box.Bottom, y + 1)};
  });
  if (pixels.empty()) return;
  // Two copies over the outline's box: AND clears the outline pixels to black, OR paints
  // their colours; everything else is ANDed with white and ORed with black, so unchanged.
  const int w = box.Width(), h = box.Height();
  TBitmap hole, paint;
  PrepareBitmap(hole, pf1bit, w, h, 0xFF);
  PrepareBitmap(paint, pf24bit, w, h, 0x00);
  if (hole.Bits() == nullptr || paint.Bits() == nullptr) return;
  const TColor c[2] = {ColorToRGB(color1), ColorToRGB(color2)};
  for (const TOutlinePixel& p : pixels) {
    const int x = p.x - box.Left, y = p.y - box.Top;
    // Clears the pixel's bit in the 1-bit row: x = 10 clears bit 0x20 of byte 1.
    hole.ScanLine(y)[x >> 3] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
    uint8_t* q = paint.ScanLine(y) + static_cast<size_t>(x) * 3;
    const TColor col = c[p.second ? 1 : 0];
    q[0] = GetBValue(col);
    q[1] = GetGValue(col);
    q[2] = GetRValue(col);
  }
  // The copy mode is saved and restored so that the canvas's later copies are unaffected. The AND
  // copy must come first; if the OR copy ran first, the AND would turn the painted colours black.
  const TCopyMode mode = canvas.CopyMode();
  const TRect all{0, 0, w, h};
  canvas.SetCopyMode(cmSrcAnd);
  canvas.CopyRect(box, hole, all);
  canvas.SetCopyMode(cmSrcPaint);
  canvas.CopyRect(box, paint, all);
  canvas.SetCopyMode(mode);
}

void TIEMask::DrawInverted(TCanvas& canvas, const TRect& dest, const TRect& src) {
  if (!CanDraw() || !DrawableSizes(dest, src)) return;
  // Only the part of src inside the plane is copied; the rest of the stretch inverts nothing.
  const int sx0 = std::max(src.Left, 0), sy0 = std::max(src.Top, 0);
  const int sx1 = std::min(src.Right, width_), sy1 = std::min(src.Bottom, height_);
  // When src does not overlap the plane there is nothing to invert.
  if (sx0 >= sx1 || sy0 >= sy1) return;
  TBitmap plane;
  PrepareBitmap(plane, pf1bit, sx1 - sx0, sy1 - sy0, 0x00);
  if (plane.Bits() == nullptr) return;
  // Plane row y - sy0 receives the bits of mask row y, starting at column sx0.
  for (int y = sy0; y < sy1; ++y) IECopyBits(ScanLine(y), sx0, plane.ScanLine(y - sy0), 0, sx1 - sx0);
  const TCopyMode mode = canvas.CopyMode();
  canvas.SetCopyMode(cmSrcInvert);
  // The source rectangle is src shifted by (sx0, sy0) into the plane's coordinates, so the stretch
  // ratio stays that of dest against src.
  canvas.CopyRect(dest, plane, TRect{src.Left - sx0, src.Top - sy0, src.Right - sx0, src.Bottom - sy0});
  canvas.SetCopyMode(mode);
}

namespace {

// Copies the pixels x0..x1 of one row whose mask test passes.
template <class IsSet>
void CopyRowThrough(uint8_t* to, const uint8_t* from, int x0, int x1, bool oneBit, IsSet isSet) {
  // The caller has already clipped x0..x1 to the plane and to both bitmaps.
  for (int x = x0; x <= x1; ++x) {
    if (!isSet(x)) continue;
    if (oneBit) {
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
      // Sets or clears only this pixel's bit in the target, copying the source bit and keeping the
      // neighbouring bits.
      to[x >> 3] = (from[x >> 3] & bit) ? (to[x >> 3] | bit) : (to[x >> 3] & static_cast<uint8_t>(~bit));
    } else {
      // A 24-bit pixel is 3 bytes at offset 3 * x.
      std::memcpy(to + static_cast<size_t>(x) * 3, from + static_cast<size_t>(x) * 3, 3);
    }
  }
}

}  // namespace

void TIEMask::CopyThroughMask(TBitmap& target, const TBitmap& source) {
  if (!bits_ || IsEmpty() || target.Empty() || source.Empty()) return;
  const TPixelFormat f = target.PixelFormat();
  if (f != source.PixelFormat() || (f != pf24bit && f != pf1bit)) return;
  // The range is the box intersected with the plane and with both bitmaps. An empty intersection
  // means the loops do not run.
  const int x0 = std::max(x1_, 0), y0 = std::max(y1_, 0);
  const int x1 = std::min({x2_, width_ - 1, target.Width() - 1, source.Width() - 1});
  const int y1 = std::min({y2_, height_ - 1, target.Height() - 1, source.Height() - 1});
  const bool oneBit = f == pf1bit;
  for (int y = y0; y <= y1; ++y) {
    const uint8_t* m = ScanLine(y);
    // A 1-bit mask tests its bit; an 8-bit mask treats any non-zero value as set.
    if (bitcount_ == 1)
      CopyRowThrough(target.ScanLine(y), source.ScanLine(y), x0, x1, oneBit, [m](int x) { return Bit(m, x) != 0; });
    else
      CopyRowThrough(target.ScanLine(y), source.ScanLine(y), x0, x1, oneBit, [m](int x) { return m[x] != 0; });
  }
  // The target is marked modified whenever the clipped range is non-empty, even if no mask pixel
  // in it was set.
  if (y0 <= y1 && x0 <= x1) target.SetModified(true);
}
