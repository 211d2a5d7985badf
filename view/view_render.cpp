#include "view/view_render.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "image/ie_mask.h"
#include "platform/bitmap.h"
#include "resample/resample_parallel.h"

namespace {

constexpr int kFracBits = 14;
constexpr int64_t kOne = int64_t{1} << kFracBits;

int64_t FixedStep(int src, int dest) { return static_cast<int64_t>(std::trunc(static_cast<double>(src) / dest * kOne)); }

inline uint8_t Blend(int d, int s, int a) { return static_cast<uint8_t>(d + (((s - d) * a) >> 8)); }

struct TSpan {
  int rowFirst, rowLast, colFirst, colLast;
};

// Below this many target pixels a second thread costs more than it saves.
constexpr int64_t kParallelPixels = 64 * 1024;

// Runs body(target row pointer at colFirst, source row) over rows begin..end-1 of the span
// (relative to rowFirst). A row that maps to the same source row as the one above is copied
// from it when the job allows; a band starts without a row to reuse.
template <class Body>
void ForEachTargetRow(const TIEPixelTarget& t, const TIENearestJob& j, const TSpan& s, const std::vector<int>& srcRows,
                      int begin, int end, Body body) {
  const size_t bytes = static_cast<size_t>(s.colLast - s.colFirst + 1) * 3;
  int prev = -1;
  for (int i = s.rowFirst + begin; i < s.rowFirst + end; ++i) {
    const int sy = srcRows[static_cast<size_t>(i - s.rowFirst)];
    uint8_t* out = t.rows[i] + 3 * s.colFirst;
    if (j.rowReuse && sy == prev) {
      std::memcpy(out, t.rows[i - 1] + 3 * s.colFirst, bytes);
      continue;
    }
    prev = sy;
    body(out, sy);
  }
}

// 24-bit source: offsets[x - colFirst] is the byte offset of the source pixel of column x.
// Rows begin..end-1 of the span (relative to rowFirst); a band starts without a row to reuse.
void Render24(const TIEPixelTarget& t, const TBitmap& src, const TIENearestJob& j, const TSpan& s, int64_t rs,
              int64_t cs, const std::vector<int>& srcRows, const std::vector<int32_t>& offsets, int begin, int end) {
  const int n = s.colLast - s.colFirst + 1;
  const size_t bytes = static_cast<size_t>(n) * 3;
  const int firstSrcCol = j.SX + (s.colFirst - j.L);
  const bool block = rs == kOne && cs == kOne && j.alpha == nullptr && firstSrcCol >= 0 && firstSrcCol + n <= src.Width();
  // Columns whose four-byte read stays inside the last row (offsets never decrease).
  const int safeInLastRow = static_cast<int>(
      std::upper_bound(offsets.begin(), offsets.end(), src.RowLen() - 4) - offsets.begin());
  ForEachTargetRow(t, j, s, srcRows, begin, end, [&](uint8_t* out, int sy) {
    const uint8_t* in = src.ScanLine(sy);
    if (block) {
      std::memcpy(out, in + 3 * firstSrcCol, bytes);
    } else if (j.alpha == nullptr) {
      // Four-byte moves: the fourth byte lands on the next target pixel, rewritten next; the
      // fourth byte read stays inside the bitmap (the next row, or the padding of the last).
      const int32_t* off = offsets.data();
      const int wide = sy < src.Height() - 1 ? n - 1 : std::min(n - 1, safeInLastRow);
      int x = 0;
      for (; x < wide; ++x, out += 3) {
        uint32_t v;
        std::memcpy(&v, in + off[x], 4);
        std::memcpy(out, &v, 4);
      }
      for (; x < n; ++x, out += 3) {
        const uint8_t* p = in + off[x];
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
      }
    } else {
      const uint8_t* a = j.alpha->ScanLine(sy);
      const int32_t* off = offsets.data();
      for (int x = 0; x < n; ++x, out += 3) {
        const uint8_t* p = in + off[x];
        const int av = a[off[x] / 3];
        out[0] = Blend(out[0], p[0], av);
        out[1] = Blend(out[1], p[1], av);
        out[2] = Blend(out[2], p[2], av);
      }
    }
  });
}

// 1-bit source: cols[x - colFirst] is the source column of column x.
void Render1(const TIEPixelTarget& t, const TBitmap& src, const TIENearestJob& j, const TSpan& s,
             const std::vector<int>& srcRows, const std::vector<int32_t>& cols, int begin, int end) {
  const int n = s.colLast - s.colFirst + 1;
  ForEachTargetRow(t, j, s, srcRows, begin, end, [&](uint8_t* out, int sy) {
    const uint8_t* in = src.ScanLine(sy);
    const uint8_t* a = j.alpha != nullptr ? j.alpha->ScanLine(sy) : nullptr;
    for (int x = 0; x < n; ++x, out += 3) {
      const int c = cols[static_cast<size_t>(x)];
      const uint8_t v = ((in[c >> 3] << (c & 7)) & 0x80) ? 255 : 0;
      const uint8_t r = a != nullptr ? Blend(out[2], v, a[c]) : v;  // blends as grey, on red
      out[0] = out[1] = out[2] = r;
    }
  });
}

}  // namespace

void IERenderNearest(const TIEPixelTarget& t, const TBitmap& src, const TIENearestJob& j) {
  const int W = src.Width(), H = src.Height();
  const bool mono = src.PixelFormat() == pf1bit;
  if (W <= 0 || H <= 0 || j.DW <= 0 || j.DH <= 0 || j.SW <= 0 || j.SH <= 0) return;
  if (!mono && src.PixelFormat() != pf24bit) return;
  if (j.alpha != nullptr && (j.alpha->Width() != W || j.alpha->Height() != H || j.alpha->BitCount() != 8 ||
                             !j.alpha->HasBits()))
    return;
  const int64_t rs = FixedStep(j.SH, j.DH), cs = FixedStep(j.SW, j.DW);
  TSpan s;
  s.rowFirst = std::max({j.T, t.clip.Top, 0});
  s.rowLast = std::min({j.T + j.DH - 1, t.height - 1, t.clip.Bottom - 1});
  s.colFirst = std::max({j.L, t.clip.Left, 0});
  s.colLast = std::min({j.L + j.DW - 1, t.width - 1, t.clip.Right - 1});
  if (s.rowFirst > s.rowLast || s.colFirst > s.colLast) return;

  // Tables of this call: source row of every target row, source column (or byte offset) of
  // every target column, clamped into the bitmap.
  std::vector<int> srcRows(static_cast<size_t>(s.rowLast - s.rowFirst + 1));
  for (int i = s.rowFirst; i <= s.rowLast; ++i)
    srcRows[static_cast<size_t>(i - s.rowFirst)] =
        static_cast<int>(std::clamp<int64_t>(((rs * (i - j.T)) >> kFracBits) + j.SY, 0, H - 1));
  std::vector<int32_t> cols(static_cast<size_t>(s.colLast - s.colFirst + 1));
  for (int x = s.colFirst; x <= s.colLast; ++x) {
    const auto c = static_cast<int32_t>(std::clamp<int64_t>(((cs * (x - j.L)) >> kFracBits) + j.SX, 0, W - 1));
    cols[static_cast<size_t>(x - s.colFirst)] = mono ? c : 3 * c;
  }
  const int n = s.rowLast - s.rowFirst + 1;
  const bool parallel = int64_t{n} * (s.colLast - s.colFirst + 1) >= kParallelPixels;
  RunRows(
      n, parallel,
      [&](int begin, int end) {
        if (mono)
          Render1(t, src, j, s, srcRows, cols, begin, end);
        else
          Render24(t, src, j, s, rs, cs, srcRows, cols, begin, end);
      },
      {});
}

void IEBlit24(const TIEPixelTarget& t, const TBitmap& picture, int x, int y) {
  const TRect k = IEClipped(t, TRect{x, y, x + picture.Width(), y + picture.Height()});
  if (k.IsEmpty() || picture.PixelFormat() != pf24bit) return;
  const size_t bytes = static_cast<size_t>(k.Width()) * 3;
  for (int row = k.Top; row < k.Bottom; ++row)
    std::memcpy(t.rows[row] + 3 * k.Left, picture.ScanLine(row - y) + 3 * (k.Left - x), bytes);
}

void IEBlendBlit24(const TIEPixelTarget& t, const TBitmap& picture, const TBitmap& alpha24, int x, int y) {
  const TRect k = IEClipped(t, TRect{x, y, x + picture.Width(), y + picture.Height()});
  if (k.IsEmpty() || picture.PixelFormat() != pf24bit || alpha24.PixelFormat() != pf24bit ||
      alpha24.Width() != picture.Width() || alpha24.Height() != picture.Height())
    return;
  for (int row = k.Top; row < k.Bottom; ++row) {
    uint8_t* d = t.rows[row] + 3 * k.Left;
    const uint8_t* s = picture.ScanLine(row - y) + 3 * (k.Left - x);
    const uint8_t* a = alpha24.ScanLine(row - y) + 3 * (k.Left - x);
    for (int i = 0; i < 3 * k.Width(); i += 3) {
      const int o = a[i];
      for (int c = 0; c < 3; ++c) d[i + c] = static_cast<uint8_t>((s[i + c] * o + d[i + c] * (255 - o) + 127) / 255);
    }
  }
}
