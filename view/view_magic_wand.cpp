#include "view/view_magic_wand.h"

#include <algorithm>
#include <cstdlib>

#include "image/ie_mask.h"
#include "platform/bitmap.h"

namespace {

struct TMatcher {
  uint8_t b, g, r;
  int tol;
  bool operator()(const uint8_t* row, int x) const {
    const uint8_t* p = row + static_cast<size_t>(x) * 3;
    return std::abs(p[0] - b) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - r) <= tol;
  }
};

}  // namespace

TIEWandRegion IEWandRegion(const TBitmap& bitmap, int x, int y, int tolerance, bool global) {
  TIEWandRegion region;
  const int W = bitmap.Width(), H = bitmap.Height();
  if (bitmap.PixelFormat() != pf24bit || x < 0 || y < 0 || x >= W || y >= H) return region;
  region.W = W;
  region.H = H;
  region.cells.assign(static_cast<size_t>(W) * H, 0);
  std::vector<const uint8_t*> rows(static_cast<size_t>(H));
  for (int r = 0; r < H; ++r) rows[static_cast<size_t>(r)] = bitmap.ScanLine(r);
  const uint8_t* seed = rows[static_cast<size_t>(y)] + static_cast<size_t>(x) * 3;
  const TMatcher match{seed[0], seed[1], seed[2], tolerance};
  uint8_t* cells = region.cells.data();
  if (global) {
    for (int r = 0; r < H; ++r)
      for (int c = 0; c < W; ++c) cells[static_cast<size_t>(r) * W + c] = match(rows[static_cast<size_t>(r)], c) ? 1 : 0;
    return region;
  }
  // Scanline fill with an explicit stack: each popped seed becomes a whole run, and the rows
  // above and below get one seed per run of unvisited matching pixels.
  std::vector<TPoint> stack{TPoint{x, y}};
  while (!stack.empty()) {
    const TPoint p = stack.back();
    stack.pop_back();
    const uint8_t* row = rows[static_cast<size_t>(p.Y)];
    uint8_t* line = cells + static_cast<size_t>(p.Y) * W;
    if (line[p.X] || !match(row, p.X)) continue;
    int xl = p.X, xr = p.X;
    while (xl > 0 && !line[xl - 1] && match(row, xl - 1)) --xl;
    while (xr < W - 1 && !line[xr + 1] && match(row, xr + 1)) ++xr;
    std::fill(line + xl, line + xr + 1, 1);
    for (const int ny : {p.Y - 1, p.Y + 1}) {
      if (ny < 0 || ny >= H) continue;
      const uint8_t* nrow = rows[static_cast<size_t>(ny)];
      const uint8_t* nline = cells + static_cast<size_t>(ny) * W;
      bool inRun = false;
      for (int c = xl; c <= xr; ++c) {
        const bool open = !nline[c] && match(nrow, c);
        if (open && !inRun) stack.push_back(TPoint{c, ny});
        inRun = open;
      }
    }
  }
  return region;
}

void IEWandDilate(TIEWandRegion& region) {
  const int W = region.W, H = region.H;
  if (W <= 0 || H <= 0) return;
  // Separable: a horizontal pass into a copy, then a vertical pass back.
  std::vector<uint8_t> wide(region.cells.size(), 0);
  for (int y = 0; y < H; ++y) {
    const uint8_t* s = region.cells.data() + static_cast<size_t>(y) * W;
    uint8_t* d = wide.data() + static_cast<size_t>(y) * W;
    for (int x = 0; x < W; ++x)
      d[x] = (s[x] || (x > 0 && s[x - 1]) || (x + 1 < W && s[x + 1])) ? 1 : 0;
  }
  for (int y = 0; y < H; ++y) {
    uint8_t* d = region.cells.data() + static_cast<size_t>(y) * W;
    const uint8_t* c = wide.data() + static_cast<size_t>(y) * W;
    const uint8_t* u = y > 0 ? c - W : nullptr;
    const uint8_t* b = y + 1 < H ? c + W : nullptr;
    for (int x = 0; x < W; ++x) d[x] = (c[x] || (u && u[x]) || (b && b[x])) ? 1 : 0;
  }
}

std::vector<TPoint> IEWandContour(const TIEWandRegion& region) {
  std::vector<TPoint> out;
  const int W = region.W, H = region.H;
  int sx = -1, sy = -1;
  for (int y = 0; y < H && sx < 0; ++y)
    for (int x = 0; x < W; ++x)
      if (region.cells[static_cast<size_t>(y) * W + x]) {
        sx = x;
        sy = y;
        break;
      }
  if (sx < 0) return out;
  // Walk the cracks between pixels with the region on the right, starting east along the top
  // edge of the top-left-most pixel. Ahead of a vertex lie two pixels; an empty right one turns
  // right, a filled left one turns left (so diagonal neighbours stay apart: 4-connectivity).
  static constexpr int kDx[4] = {1, 0, -1, 0}, kDy[4] = {0, 1, 0, -1};  // east, south, west, north
  // Offsets of the left-ahead and right-ahead pixels from the vertex, per direction.
  static constexpr int kLx[4] = {0, 0, -1, -1}, kLy[4] = {-1, 0, 0, -1};
  static constexpr int kRx[4] = {0, -1, -1, 0}, kRy[4] = {0, 0, -1, -1};
  int vx = sx, vy = sy, d = 0;
  out.push_back(TPoint{vx, vy});
  // Every crack is walked at most once in each direction.
  const int64_t limit = 4 * (int64_t{W} + 1) * (int64_t{H} + 1) + 8;
  for (int64_t step = 0; step < limit; ++step) {
    vx += kDx[d];
    vy += kDy[d];
    int nd = d;
    if (!region.At(vx + kRx[d], vy + kRy[d]))
      nd = (d + 1) & 3;
    else if (region.At(vx + kLx[d], vy + kLy[d]))
      nd = (d + 3) & 3;
    if (vx == sx && vy == sy && nd == 0) break;
    if (nd != d) out.push_back(TPoint{vx, vy});
    d = nd;
  }
  return out;
}

void IEWandToMask(const TIEWandRegion& region, TIEMask& mask) {
  if (mask.Width() != region.W || mask.Height() != region.H) return;
  for (int y = 0; y < region.H; ++y) {
    const uint8_t* line = region.cells.data() + static_cast<size_t>(y) * region.W;
    for (int x = 0; x < region.W;) {
      if (!line[x]) {
        ++x;
        continue;
      }
      int e = x;
      while (e + 1 < region.W && line[e + 1]) ++e;
      mask.FillSpan(1, x, y, e);
      // FillSpan leaves the box alone; the run's ends widen it.
      mask.SetPixel(x, y, 1);
      mask.SetPixel(e, y, 1);
      x = e + 1;
    }
  }
}
