// The filtered resize: a horizontal pass into intermediate rows of dw pixels, then a vertical
// pass into the destination, both with integer weights scaled by 256. Without a progress
// callback the intermediate rows are made on demand in a small ring that stays in cache;
// with one, the whole intermediate is made first so that the figures follow the two passes.
#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <vector>

#include "image/ie_bitmap.h"
#include "resample/resample_contributors.h"
#include "resample/resample_core.h"
#include "resample/resample_horizontal.h"
#include "resample/resample_parallel.h"
#include "resample/resample_vertical.h"

namespace {

std::atomic<int> g_simdLevel{BestSimdLevel()};

ZX_RESAMPLE_CLONES
void StartRow(int32_t* acc, const uint8_t* row, int32_t w, int n) {
  for (int s = 0; s < n; ++s) acc[s] = w * row[s];
}

ZX_RESAMPLE_CLONES
void AccumulateRow(int32_t* acc, const uint8_t* row, int32_t w, int n) {
  for (int s = 0; s < n; ++s) acc[s] += w * row[s];
}

// Two rows per pass over the sums: half the loads and stores of the accumulator.
ZX_RESAMPLE_CLONES
void AccumulateRows(int32_t* acc, const uint8_t* a, int32_t wa, const uint8_t* b, int32_t wb, int n) {
  for (int s = 0; s < n; ++s) acc[s] += wa * a[s] + wb * b[s];
}

// Truncating division by a positive divisor d through ceil(2^32 / d), exact while every
// |sum| x d stays below 2^32; negative sums give 0, quotients above 255 give 255.
ZX_RESAMPLE_CLONES
void DivideRow32(const int32_t* acc, uint8_t* out, int n, uint32_t mul) {
  for (int s = 0; s < n; ++s) {
    const uint32_t a = static_cast<uint32_t>(acc[s] > 0 ? acc[s] : 0);
    const uint32_t q = static_cast<uint32_t>((uint64_t{a} * mul) >> 32);
    out[s] = static_cast<uint8_t>(q > 255 ? 255 : q);
  }
}

ZX_RESAMPLE_CLONES
void DivideRowFast(const int32_t* acc, uint8_t* out, int n, uint64_t mul, int shift) {
  for (int s = 0; s < n; ++s) {
    const int32_t a = acc[s];
    const uint64_t q = (static_cast<uint64_t>(a > 0 ? a : 0) * mul) >> shift;
    out[s] = static_cast<uint8_t>(q > 255 ? 255 : q);
  }
}

void DivideRow(const int32_t* acc, uint8_t* out, int n, const TClampedDivider& d) {
  if (d.Fast()) {
    DivideRowFast(acc, out, n, d.Multiplier(), TClampedDivider::Shift());
    return;
  }
  for (int s = 0; s < n; ++s) out[s] = d(acc[s]);
}

struct TFilteredJob {
  const TSourcePlane& src;
  const TTargetPlane& dst;
  TContributorTable cols, rows;
  std::unique_ptr<THorizontalPass> horizontal;
  std::vector<uint32_t> rowMul32;  // ExactMul32 of every output row
  int simd = 0;                    // ResampleSimdLevel when the job started
  size_t interStride = 0;  // dw x C samples

  // Source row y through the horizontal pass into out (interStride samples).
  void HorizontalInto(int y, uint8_t* scratch, uint8_t* out) const { horizontal->Run(src.Row(y, scratch), out); }


  template <typename RowOf>
  void VerticalRow(int y, int32_t* acc, uint8_t* scratch, RowOf interRow) const {
    const int n = static_cast<int>(interStride);
    uint32_t k = rows.start[y];
    const uint32_t e = rows.start[y + 1];
    uint8_t* out = dst.Begin(y, scratch);
    if (e - k <= uint32_t{kVectorRows} && rowMul32[y] != 0 && simd >= 3) {
      const uint8_t* from[kVectorRows];
      for (uint32_t j = k; j < e; ++j) from[j - k] = interRow(rows.index[j]);
      if (VerticalRowVector(from, rows.weight.data() + k, static_cast<int>(e - k), rowMul32[y], out, n, simd)) {
        dst.End(y, out);
        return;
      }
    }
    if (k == e) std::fill(acc, acc + n, 0);
    else StartRow(acc, interRow(rows.index[k]), rows.weight[k], n), ++k;
    for (; k + 1 < e; k += 2)
      AccumulateRows(acc, interRow(rows.index[k]), rows.weight[k], interRow(rows.index[k + 1]), rows.weight[k + 1], n);
    if (k < e) AccumulateRow(acc, interRow(rows.index[k]), rows.weight[k], n);
    if (rowMul32[y] != 0) DivideRow32(acc, out, n, rowMul32[y]);
    else DivideRow(acc, out, n, rows.divide[y]);
    dst.End(y, out);
  }

  // Two passes over a whole intermediate of sh rows.
  void Horizontal(uint8_t* inter, int begin, int end) const {
    std::vector<uint8_t> scratch(src.bilevel ? static_cast<size_t>(src.width) : 0);
    for (int y = begin; y < end; ++y) HorizontalInto(y, scratch.data(), inter + static_cast<size_t>(y) * interStride);
  }

  void Vertical(const uint8_t* inter, int begin, int end) const {
    std::vector<int32_t> acc(interStride);
    std::vector<uint8_t> scratch(dst.grey24 ? static_cast<size_t>(dst.width) : 0);
    for (int y = begin; y < end; ++y)
      VerticalRow(y, acc.data(), scratch.data(),
                  [&](int r) { return inter + static_cast<size_t>(r) * interStride; });
  }

  // Rows a ring must hold so that every output row finds all its contributors at once.
  int RingRows() const {
    int ring = 1;
    for (size_t y = 0; y + 1 < rows.start.size(); ++y) {
      const uint32_t b = rows.start[y], e = rows.start[y + 1];
      if (b == e) continue;
      const auto [lo, hi] = std::minmax_element(rows.index.begin() + b, rows.index.begin() + e);
      ring = std::max(ring, *hi - *lo + 1);
    }
    return ring;
  }

  // Output rows begin .. end - 1, intermediate rows made on demand into a ring slot chosen by
  // the source row; rows of one output never share a slot.
  void Streamed(int ring, int begin, int end) const {
    std::vector<uint8_t> slots(static_cast<size_t>(ring) * interStride);
    std::vector<int> held(static_cast<size_t>(ring), -1);
    std::vector<int32_t> acc(interStride);
    std::vector<uint8_t> inScratch(src.bilevel ? static_cast<size_t>(src.width) : 0);
    std::vector<uint8_t> outScratch(dst.grey24 ? static_cast<size_t>(dst.width) : 0);
    for (int y = begin; y < end; ++y)
      VerticalRow(y, acc.data(), outScratch.data(), [&](int r) {
        const int slot = r % ring;
        uint8_t* at = slots.data() + static_cast<size_t>(slot) * interStride;
        if (held[slot] != r) {
          HorizontalInto(r, inScratch.data(), at);
          held[slot] = r;
        }
        return at;
      });
  }
};

}  // namespace

int ResampleSimdLevel() { return g_simdLevel.load(); }
void SetResampleSimdLevel(int level) { g_simdLevel.store(std::clamp(level, 0, BestSimdLevel())); }

bool FilteredResize(const TSourcePlane& src, const TTargetPlane& dst, TResampleFilter filter, void* sender,
                    const TIEProgressEvent& progress) {
  const int sw = src.width, sh = src.height, dw = dst.width, dh = dst.height;
  if (!HasResampleKernel(filter) || src.channels == 0 || !dst.Valid() || src.channels != dst.channels) return false;
  if (sw <= 0 || sh <= 0 || (sw < 2 && sh < 2)) return false;
  // The size of a whole intermediate bounds the work whichever way it is done.
  const uint64_t interBytes = uint64_t(dw) * uint64_t(dst.channels) * uint64_t(sh);
  if (interBytes > IEMaxImageBytes() || interBytes > SIZE_MAX) return false;
  try {
    TFilteredJob job{src, dst, BuildContributors(sw, dw, filter), BuildContributors(sh, dh, filter), {}, {}, 0, 0};
    job.interStride = static_cast<size_t>(dw) * static_cast<size_t>(dst.channels);
    job.rowMul32.resize(static_cast<size_t>(dh));
    for (int y = 0; y < dh; ++y) job.rowMul32[y] = ExactMul32(job.rows, y);
    job.simd = g_simdLevel.load();
    job.horizontal = std::make_unique<THorizontalPass>(job.cols, sw, dw, src.channels, job.simd);
    if (!progress) {
      // Each thread keeps its own ring; the rows on either side of the split are made twice.
      const int ring = job.RingRows();
      RunRows(dh, src.stable && dst.stable, [&](int b, int e) { job.Streamed(ring, b, e); }, {});
      return true;
    }
    std::unique_ptr<uint8_t[]> inter(new (std::nothrow) uint8_t[static_cast<size_t>(interBytes)]);
    if (!inter) return false;
    const double denom = dw + sh + 0.5;
    std::function<void(int)> reportRow = [&](int k) { progress(sender, ProgressFigure(k + 1.0, denom)); };
    // The second pass runs row by row; the per-column figures follow in proportion.
    std::function<void(int)> reportColumns = [&, next = 0](int y) mutable {
      const int upto = static_cast<int>(int64_t(y + 1) * dw / dh);
      for (; next < upto; ++next) progress(sender, ProgressFigure(double(sh) + next + 1.0, denom));
    };
    RunRows(sh, src.stable, [&](int b, int e) { job.Horizontal(inter.get(), b, e); }, reportRow);
    RunRows(dh, dst.stable, [&](int b, int e) { job.Vertical(inter.get(), b, e); }, reportColumns);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}
