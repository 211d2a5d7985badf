#include "image/ie_mask.h"

#include <algorithm>
#include <cstring>
#include <new>

TIEMask::TIEMask() = default;
TIEMask::~TIEMask() = default;

namespace {

inline void CopyBit(const uint8_t* src, int64_t sx, uint8_t* dst, int64_t dx) {
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (dx & 7));
  if (src[sx >> 3] & (0x80 >> (sx & 7)))
    dst[dx >> 3] |= bit;
  else
    dst[dx >> 3] &= static_cast<uint8_t>(~bit);
}

}  // namespace

void IECopyBits(const uint8_t* src, int64_t sx, uint8_t* dst, int64_t dx, int64_t n) {
  // Single bits up to a destination byte boundary, whole destination bytes assembled from
  // one or two source bytes, single bits for the tail.
  for (; n > 0 && (dx & 7) != 0; --n) CopyBit(src, sx++, dst, dx++);
  const int shift = static_cast<int>(sx & 7);
  for (; n >= 8; n -= 8, sx += 8, dx += 8) {
    const uint8_t* s = src + (sx >> 3);
    // With a shift the eight bits straddle two source bytes, both inside the run.
    dst[dx >> 3] = shift == 0 ? s[0] : static_cast<uint8_t>((s[0] << shift) | (s[1] >> (8 - shift)));
  }
  for (; n > 0; --n) CopyBit(src, sx++, dst, dx++);
}

void TIEMask::EmptyBox() {
  x1_ = y1_ = INT_MAX;
  x2_ = y2_ = 0;
}

void TIEMask::SetBox(int x1, int y1, int x2, int y2) {
  x1_ = x1;
  y1_ = y1;
  x2_ = x2;
  y2_ = y2;
}

void TIEMask::FreeBits() {
  bits_.reset();
  width_ = height_ = bitcount_ = rowlen_ = 0;
}

void TIEMask::AllocateBits(int width, int height, int bits) {
  FreeBits();
  EmptyBox();
  allmax_ = false;
  if ((bits != 1 && bits != 8) || width <= 0 || height <= 0) return;
  const int64_t rowlen = bits == 1 ? ((int64_t{width} + 31) / 32) * 4 : int64_t{width};
  const uint64_t total = static_cast<uint64_t>(rowlen) * static_cast<uint64_t>(height);
  if (total > SIZE_MAX / 2) return;
  bits_.reset(new (std::nothrow) uint8_t[total]());
  if (!bits_) return;  // out of memory: the mask stays without a plane
  width_ = width;
  height_ = height;
  bitcount_ = bits;
  rowlen_ = static_cast<int>(rowlen);
}

void TIEMask::Assign(const TIEMask* source) {
  if (source == nullptr || source == this) return;
  AllocateBits(source->width_, source->height_, source->bitcount_);
  if (bits_ && source->bits_) std::memcpy(bits_.get(), source->bits_.get(), static_cast<size_t>(rowlen_) * height_);
  SetBox(source->x1_, source->y1_, source->x2_, source->y2_);
  allmax_ = source->allmax_;
}

void TIEMask::SetPixel(int x, int y, int value) {
  if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_) return;
  if (value != 0) {
    x1_ = std::min(x1_, x);
    y1_ = std::min(y1_, y);
    x2_ = std::max(x2_, x);
    y2_ = std::max(y2_, y);
  }
  if (allmax_ && !IsMaximum(value)) allmax_ = false;
  uint8_t* row = ScanLine(y);
  if (bitcount_ == 1) {
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
    if (value != 0)
      row[x >> 3] |= bit;
    else
      row[x >> 3] &= static_cast<uint8_t>(~bit);
  } else {
    row[x] = static_cast<uint8_t>(value);
  }
}

int TIEMask::GetPixel(int x, int y) const {
  if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const uint8_t* row = ScanLine(y);
  return bitcount_ == 1 ? row[x >> 3] & (0x80 >> (x & 7)) : row[x];
}

void TIEMask::Fill(int value) {
  if (!bits_) return;
  // A 1-bit plane is either all clear or all set: any other byte would be a striped mask.
  const uint8_t byte = bitcount_ == 1 ? (value != 0 ? 0xFF : 0) : static_cast<uint8_t>(value);
  std::memset(bits_.get(), byte, static_cast<size_t>(rowlen_) * height_);
  allmax_ = IsMaximum(value);
}

void TIEMask::Clear() {
  Fill(0);
  EmptyBox();
}

int64_t TIEMask::WriteSpan(int value, int64_t x1, int64_t y, int64_t x2) {
  if (!bits_ || y < 0 || y >= height_) return 0;
  x1 = std::max<int64_t>(x1, 0);
  x2 = std::min<int64_t>(x2, width_ - 1);
  if (x1 > x2) return 0;
  if (allmax_ && !IsMaximum(value)) allmax_ = false;
  uint8_t* row = ScanLine(static_cast<int>(y));
  const int64_t n = x2 - x1 + 1;
  if (bitcount_ == 8) {
    std::memset(row + x1, static_cast<uint8_t>(value), static_cast<size_t>(n));
    return n;
  }
  const uint8_t fill = value != 0 ? 0xFF : 0x00;
  int64_t x = x1;
  for (; x <= x2 && (x & 7) != 0; ++x) {
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
    row[x >> 3] = fill ? (row[x >> 3] | bit) : (row[x >> 3] & static_cast<uint8_t>(~bit));
  }
  const int64_t bytes = (x2 + 1 - x) >> 3;
  std::memset(row + (x >> 3), fill, static_cast<size_t>(bytes));
  for (x += bytes << 3; x <= x2; ++x) {
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
    row[x >> 3] = fill ? (row[x >> 3] | bit) : (row[x >> 3] & static_cast<uint8_t>(~bit));
  }
  return n;
}

void TIEMask::FillSpan(int value, int x1, int y, int x2) { WriteSpan(value, x1, y, x2); }

void TIEMask::Translate(int dx, int dy, bool clampBox) {
  if (!bits_ || IsEmpty()) return;
  // A box set from outside may reach beyond the plane; only pixels of the plane move.
  const int ox1 = std::max(x1_, 0), oy1 = std::max(y1_, 0);
  const int ox2 = std::min(x2_, width_ - 1), oy2 = std::min(y2_, height_ - 1);
  if (ox1 > ox2 || oy1 > oy2) return;
  int64_t mx = dx, my = dy;
  if (!clampBox) {
    // The move stops where the box meets the plane's border.
    mx = std::min<int64_t>(std::max<int64_t>(mx, -int64_t{ox1}), int64_t{width_} - 1 - ox2);
    my = std::min<int64_t>(std::max<int64_t>(my, -int64_t{oy1}), int64_t{height_} - 1 - oy2);
  }
  if (mx == 0 && my == 0) return;

  const size_t total = static_cast<size_t>(rowlen_) * height_;
  std::vector<uint8_t> old(bits_.get(), bits_.get() + total);
  std::memset(bits_.get(), 0, total);
  allmax_ = false;

  const int64_t nx1 = std::max<int64_t>(ox1 + mx, 0), nx2 = std::min<int64_t>(ox2 + mx, width_ - 1);
  const int64_t ny1 = std::max<int64_t>(oy1 + my, 0), ny2 = std::min<int64_t>(oy2 + my, height_ - 1);
  if (nx1 > nx2 || ny1 > ny2) {
    EmptyBox();  // everything left the plane
    return;
  }
  const int64_t n = nx2 - nx1 + 1;
  for (int64_t ny = ny1; ny <= ny2; ++ny) {
    const uint8_t* from = old.data() + RowOffset(static_cast<int>(ny - my));
    uint8_t* to = ScanLine(static_cast<int>(ny));
    if (bitcount_ == 1)
      IECopyBits(from, nx1 - mx, to, nx1, n);
    else
      std::memcpy(to + nx1, from + (nx1 - mx), static_cast<size_t>(n));
  }
  SetBox(static_cast<int>(nx1), static_cast<int>(ny1), static_cast<int>(nx2), static_cast<int>(ny2));
}

namespace {

// One non-horizontal polygon edge, walked downwards one scan line at a time.
struct TPolyEdge {
  int64_t ylow = 0;   // first scan line
  int64_t yhigh = 0;  // the edge leaves the active list at this line
  int64_t x = 0;      // x at the current line
  int64_t dx = 0;     // x extent from ylow to yhigh
  int64_t dy = 0;     // y extent, > 0
  int64_t step = 0;   // integer part of dx / dy (toward zero)
  int64_t rem = 0;    // |dx| mod dy
  int64_t err = 0;    // accumulated remainder

  // Moves the edge k lines down from ylow in one go (edges that start above the plane).
  void Advance(int64_t k) {
    const uint64_t carry = static_cast<uint64_t>(rem) * static_cast<uint64_t>(k);
    const int64_t off = (dx < 0 ? -step : step) * k + static_cast<int64_t>(carry / static_cast<uint64_t>(dy));
    x += dx < 0 ? -off : off;
    err = static_cast<int64_t>(carry % static_cast<uint64_t>(dy));
  }
  void Step() {
    x += step;
    err += rem;
    if (err >= dy) {
      x += dx < 0 ? -1 : 1;
      err -= dy;
    }
  }
};

bool EdgeBefore(const TPolyEdge& a, const TPolyEdge& b) {
  if (a.x != b.x) return a.x < b.x;
  return static_cast<double>(a.dx) * static_cast<double>(b.dy) < static_cast<double>(b.dx) * static_cast<double>(a.dy);
}

}  // namespace

void TIEMask::WidenBoxByVertex(int x, int y) {
  if (x < x1_) x1_ = x;
  if (y < y1_) y1_ = y;
  if (x > x2_) x2_ = x - 1;
  if (y > y2_) y2_ = y - 1;
  x1_ = std::clamp(x1_, 0, width_ - 1);
  x2_ = std::clamp(x2_, 0, width_ - 1);
  y1_ = std::clamp(y1_, 0, height_ - 1);
  y2_ = std::clamp(y2_, 0, height_ - 1);
}

int64_t TIEMask::FillPolygon(int value, const TPoint* points, int count) {
  if (count < 2) return 0;
  std::vector<TPolyEdge> edges;
  edges.reserve(static_cast<size_t>(count));
  int64_t top = INT64_MAX, bottom = INT64_MIN;
  for (int i = 0; i < count; ++i) {
    const TPoint& p = points[i];
    const TPoint& q = points[(i + 1) % count];
    if (value != 0) WidenBoxByVertex(p.X, p.Y);
    top = std::min<int64_t>(top, p.Y);
    bottom = std::max<int64_t>(bottom, p.Y);
    if (p.Y == q.Y) continue;
    const TPoint& lo = p.Y < q.Y ? p : q;
    const TPoint& hi = p.Y < q.Y ? q : p;
    TPolyEdge e;
    e.ylow = lo.Y;
    e.yhigh = hi.Y;
    e.x = lo.X;
    e.dx = int64_t{hi.X} - lo.X;
    e.dy = int64_t{hi.Y} - lo.Y;
    e.step = e.dx / e.dy;
    e.rem = (e.dx < 0 ? -e.dx : e.dx) % e.dy;
    edges.push_back(e);
  }
  std::sort(edges.begin(), edges.end(), [](const TPolyEdge& a, const TPolyEdge& b) { return a.ylow < b.ylow; });

  // Scan lines outside the plane are neither filled nor walked.
  const int64_t first = std::max<int64_t>(top, 0);
  const int64_t last = std::min<int64_t>(bottom, int64_t{height_} - 1);
  int64_t filled = 0;
  std::vector<TPolyEdge> active;
  size_t next = 0;
  for (int64_t y = first; y <= last; ++y) {
    std::erase_if(active, [y](const TPolyEdge& e) { return e.yhigh <= y; });
    for (TPolyEdge& e : active) e.Step();
    for (; next < edges.size() && edges[next].ylow <= y; ++next) {
      TPolyEdge e = edges[next];
      if (e.yhigh <= y) continue;
      if (e.ylow < y) e.Advance(y - e.ylow);
      active.push_back(e);
    }
    // Crossing edges swap places, so the order is restored on every line (it is nearly sorted).
    std::stable_sort(active.begin(), active.end(), EdgeBefore);
    for (size_t k = 0; k + 1 < active.size(); k += 2) filled += WriteSpan(value, active[k].x, y, active[k + 1].x - 1);
  }
  return filled;
}

void TIEMask::FillPolygons(int value, const TPoint* points, int count) {
  if (!bits_ || points == nullptr || count <= 0) return;
  const int bx1 = x1_, by1 = y1_, bx2 = x2_, by2 = y2_;
  int64_t filled = 0;
  int start = 0;
  for (int i = 0; i <= count; ++i) {
    if (i == count || points[i].X == kIEPolygonSeparator) {
      filled += FillPolygon(value, points + start, i - start);
      start = i + 1;
    }
  }
  // Nothing written: the widening by vertices did not come true, so the box is what it was.
  if (filled == 0) SetBox(bx1, by1, bx2, by2);
}
