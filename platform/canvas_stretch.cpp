/*
 * Scales part of a QImage onto a destination rectangle by nearest pixel, computing only the part
 * that can be seen. IndexMap turns each visible destination column and row into a source index.
 * StretchNearest then builds an image of the visible part in the source format and copies pixels
 * row by row, using StretchRowBits for 1-bit images and StretchRowBytes for whole-byte depths.
 * IntersectRects supplies the visible part and is also used by the canvas for clipping.
 */
#include "platform/canvas_stretch.h"

#include <algorithm>
#include <cstring>
#include <vector>

TRect IntersectRects(const TRect& a, const TRect& b) {
  const TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                std::min(a.Bottom, b.Bottom)};
  // A non-overlap gives a default TRect, not an inverted one.
  return r.IsEmpty() ? TRect{} : r;
}

namespace {

// Source index of each destination index first .. first + count - 1 of a span of dsize pixels
// showing ssize source pixels from sstart, kept inside 0 .. limit - 1.
std::vector<int> IndexMap(int64_t first, int count, int64_t dsize, int64_t sstart, int64_t ssize, int limit) {
  std::vector<int> map(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    // Offsets and sizes reach 2^32 on absurd rectangles: the product needs more than 64 bits.
    const __int128 num = static_cast<__int128>(2 * (first + i) + 1) * ssize;
    const int64_t s = sstart + static_cast<int64_t>(num / (2 * static_cast<__int128>(dsize)));
    map[static_cast<size_t>(i)] = static_cast<int>(std::clamp<int64_t>(s, 0, limit - 1));
  }
  return map;
}

void StretchRowBits(const uchar* in, uchar* out, const std::vector<int>& xmap) {
  // The row is cleared first because the loop below only sets bits.
  std::memset(out, 0, (xmap.size() + 7) / 8);
  for (size_t i = 0; i < xmap.size(); ++i) {
    const int s = xmap[i];
    // Bits are most significant first: pixel s sits in byte s / 8 under mask 0x80 >> (s % 8).
    if (in[s >> 3] & (0x80 >> (s & 7))) out[i >> 3] |= static_cast<uchar>(0x80 >> (i & 7));
  }
}

template <int Bytes>
void StretchRowBytes(const uchar* in, uchar* out, const std::vector<int>& xmap) {
  for (size_t i = 0; i < xmap.size(); ++i, out += Bytes) {
    // Each destination pixel copies the Bytes bytes of its mapped source pixel.
    const uchar* p = in + static_cast<size_t>(xmap[i]) * Bytes;
    for (int b = 0; b < Bytes; ++b) out[b] = p[b];
  }
}

}  // namespace

QImage StretchNearest(const QImage& image, const TRect& src, const TRect& dest, const TRect& visible, TPoint* at) {
  if (image.isNull() || src.IsEmpty() || dest.IsEmpty()) return QImage();
  const TRect part = IntersectRects(dest, visible);
  if (part.IsEmpty()) return QImage();
  const int depth = image.depth();
  if (depth != 1 && depth != 8 && depth != 16 && depth != 24 && depth != 32) return QImage();
  // 1-bit images in another bit order are converted to Format_Mono and stretched again, so
  // StretchRowBits always reads the most-significant-first layout.
  if (depth == 1 && image.format() != QImage::Format_Mono) return StretchNearest(
      image.convertToFormat(QImage::Format_Mono), src, dest, visible, at);

  const int pw = part.Width(), ph = part.Height();
  QImage out(pw, ph, image.format());
  if (out.isNull()) return QImage();  // too large to allocate
  // Indexed results keep the source colour table, so indices keep their colours.
  if (depth <= 8) out.setColorTable(image.colorTable());
  const std::vector<int> xmap =
      IndexMap(int64_t(part.Left) - dest.Left, pw, int64_t(dest.Right) - dest.Left, src.Left,
               int64_t(src.Right) - src.Left, image.width());
  const std::vector<int> ymap =
      IndexMap(int64_t(part.Top) - dest.Top, ph, int64_t(dest.Bottom) - dest.Top, src.Top,
               int64_t(src.Bottom) - src.Top, image.height());
  // Only the pixels' bytes are copied, not any row padding.
  const size_t rowBytes = depth == 1 ? (size_t(pw) + 7) / 8 : size_t(pw) * size_t(depth / 8);
  for (int y = 0; y < ph; ++y) {
    uchar* row = out.scanLine(y);
    // When enlarging, consecutive rows often map to the same source row, and the row already made
    // is copied instead of built again.
    if (y > 0 && ymap[size_t(y)] == ymap[size_t(y) - 1]) {
      std::memcpy(row, out.constScanLine(y - 1), rowBytes);
      continue;
    }
    const uchar* in = image.constScanLine(ymap[size_t(y)]);
    switch (depth) {
      case 1: StretchRowBits(in, row, xmap); break;
      case 8: StretchRowBytes<1>(in, row, xmap); break;
      case 16: StretchRowBytes<2>(in, row, xmap); break;
      case 24: StretchRowBytes<3>(in, row, xmap); break;
      default: StretchRowBytes<4>(in, row, xmap); break;
    }
  }
  if (at != nullptr) *at = TPoint{part.Left, part.Top};
  return out;
}
