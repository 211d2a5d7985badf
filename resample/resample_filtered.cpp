// The filtered resize: a horizontal pass into an intermediate of dw by sh, then a vertical pass
// into the destination, both with integer weights scaled by 256.
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "image/ie_bitmap.h"
#include "resample/resample_contributors.h"
#include "resample/resample_core.h"
#include "resample/resample_parallel.h"

namespace {

// One source row into dw intermediate pixels of C samples; off holds index x C.
template <int C>
void HorizontalRow(const uint8_t* src, const TContributorTable& t, const int32_t* off, int dw, uint8_t* out) {
  const uint32_t* start = t.start.data();
  const int32_t* wt = t.weight.data();
  for (int i = 0; i < dw; ++i) {
    int32_t s[C] = {};
    for (uint32_t k = start[i], e = start[i + 1]; k < e; ++k) {
      const uint8_t* p = src + off[k];
      const int32_t w = wt[k];
      for (int c = 0; c < C; ++c) s[c] += w * p[c];
    }
    const TClampedDivider& d = t.divide[i];
    for (int c = 0; c < C; ++c) out[C * i + c] = d(s[c]);
  }
}

ZX_RESAMPLE_CLONES
void AccumulateRow(int32_t* acc, const uint8_t* row, int32_t w, int n) {
  for (int s = 0; s < n; ++s) acc[s] += w * row[s];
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
  std::vector<int32_t> colOffset;  // contributor index x channels
  uint8_t* inter = nullptr;        // dw x C samples per row, sh rows
  size_t interStride = 0;

  void Horizontal(int begin, int end) const {
    std::vector<uint8_t> scratch(src.bilevel ? static_cast<size_t>(src.width) : 0);
    const int dw = dst.width;
    for (int y = begin; y < end; ++y) {
      const uint8_t* r = src.Row(y, scratch.data());
      uint8_t* out = inter + static_cast<size_t>(y) * interStride;
      if (src.channels == 3) HorizontalRow<3>(r, cols, colOffset.data(), dw, out);
      else HorizontalRow<1>(r, cols, colOffset.data(), dw, out);
    }
  }

  void Vertical(int begin, int end) const {
    const int n = static_cast<int>(interStride);
    std::vector<int32_t> acc(static_cast<size_t>(n));
    std::vector<uint8_t> scratch(dst.grey24 ? static_cast<size_t>(dst.width) : 0);
    for (int y = begin; y < end; ++y) {
      std::fill(acc.begin(), acc.end(), 0);
      for (uint32_t k = rows.start[y], e = rows.start[y + 1]; k < e; ++k)
        AccumulateRow(acc.data(), inter + static_cast<size_t>(rows.index[k]) * interStride, rows.weight[k], n);
      uint8_t* out = dst.Begin(y, scratch.data());
      DivideRow(acc.data(), out, n, rows.divide[y]);
      dst.End(y, out);
    }
  }
};

}  // namespace

bool FilteredResize(const TSourcePlane& src, const TTargetPlane& dst, TResampleFilter filter, void* sender,
                    const TIEProgressEvent& progress) {
  const int sw = src.width, sh = src.height, dw = dst.width, dh = dst.height;
  if (!HasResampleKernel(filter) || src.channels == 0 || !dst.Valid() || src.channels != dst.channels) return false;
  if (sw <= 0 || sh <= 0 || (sw < 2 && sh < 2)) return false;
  const uint64_t interBytes = uint64_t(dw) * uint64_t(dst.channels) * uint64_t(sh);
  if (interBytes > IEMaxImageBytes() || interBytes > SIZE_MAX) return false;
  try {
    TFilteredJob job{src, dst, BuildContributors(sw, dw, filter), BuildContributors(sh, dh, filter), {}, nullptr, 0};
    std::unique_ptr<uint8_t[]> inter(new (std::nothrow) uint8_t[static_cast<size_t>(interBytes)]);
    if (!inter) return false;
    job.inter = inter.get();
    job.interStride = static_cast<size_t>(dw) * static_cast<size_t>(dst.channels);
    job.colOffset.resize(job.cols.index.size());
    for (size_t k = 0; k < job.colOffset.size(); ++k) job.colOffset[k] = job.cols.index[k] * src.channels;

    const double denom = dw + sh + 0.5;
    std::function<void(int)> reportRow, reportColumns;
    if (progress) {
      reportRow = [&](int k) { progress(sender, ProgressFigure(k + 1.0, denom)); };
      // The second pass runs row by row; the per-column figures follow in proportion.
      reportColumns = [&, next = 0](int y) mutable {
        const int upto = static_cast<int>(int64_t(y + 1) * dw / dh);
        for (; next < upto; ++next) progress(sender, ProgressFigure(double(sh) + next + 1.0, denom));
      };
    }
    RunRows(sh, src.stable, [&](int b, int e) { job.Horizontal(b, e); }, reportRow);
    RunRows(dh, dst.stable, [&](int b, int e) { job.Vertical(b, e); }, reportColumns);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}
