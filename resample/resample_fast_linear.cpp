// Fast linear resize: 17-bit fixed-point interpolation when enlarging, truncating box means
// otherwise; horizontal pass into an intermediate of dw by sh, then vertical.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "image/ie_bitmap.h"
#include "resample/resample_core.h"
#include "resample/resample_kernels.h"
#include "resample/resample_parallel.h"

namespace {

// One in 17-bit fixed point: fractions f run from 0 to kOne - 1, and Lerp divides by kOne.
constexpr int32_t kOne = 131072;  // 17 fractional bits

// Per destination column (or row): left index q, fraction f, last index e of the box.
struct TFastAxis {
  std::vector<int32_t> q, q1, f, e;
  std::vector<TMeanDivider> mean;
  bool interpolate = false;

  // Example of enlarging, srcLen 2 to dstLen 4: scale is 2, and output 1 maps to p = 0.5, giving q
  // = 0, q1 = 1 and f = 65536. Example of reducing, 4 to 2: output 0 gets the box 0..2, but output
  // 1 gets only 2..2, because end uses min(i + 1, dstLen - 1).
  TFastAxis(int srcLen, int dstLen, bool epsilon) {
    const double scale = static_cast<double>(dstLen) / srcLen;
    interpolate = scale > 1.0;
    const size_t n = static_cast<size_t>(dstLen);
    q.resize(n);
    q1.resize(n);
    f.resize(n);
    e.resize(n);
    if (!interpolate) mean.resize(n);
    for (int i = 0; i < dstLen; ++i) {
      const double p = i / scale;
      const int32_t qi = static_cast<int32_t>(p);
      q[i] = qi;
      // Clamped so that the last outputs never read past the source, even when p lands on the
      // final index.
      q1[i] = std::min(qi + 1, srcLen - 1);
      f[i] = static_cast<int32_t>((p - qi) * kOne);
      // Epsilon is added before truncation; the columns pass true and the rows false.
      const double end = std::min(i + 1, dstLen - 1) / scale + (epsilon ? 1e-10 : 0.0);
      // The clamp keeps at least the sample q in every box, so the mean divider's count e - q + 1
      // is always at least 1.
      e[i] = std::clamp(static_cast<int32_t>(end), qi, srcLen - 1);
      if (!interpolate) mean[i] = TMeanDivider(static_cast<uint32_t>(e[i] - qi + 1));
    }
  }
};

// (b - a) * f stays below 2^25, since |b - a| <= 255. The division truncates toward zero, so a
// falling value stays nearer a: Lerp(10, 9, 65536) gives 10.
inline int32_t Lerp(int32_t a, int32_t b, int32_t f) { return a + (b - a) * f / kOne; }

template <int C>
void HorizontalRow(const uint8_t* src, const TFastAxis& ax, int dw, uint8_t* out) {
  // Enlarging blends pixels q and q1. Otherwise the samples of pixels q..e are summed per channel
  // and divided by the box size.
  if (ax.interpolate) {
    for (int i = 0; i < dw; ++i) {
      const uint8_t* a = src + C * ax.q[i];
      const uint8_t* b = src + C * ax.q1[i];
      const int32_t f = ax.f[i];
      for (int c = 0; c < C; ++c) out[C * i + c] = static_cast<uint8_t>(Lerp(a[c], b[c], f));
    }
    return;
  }
  for (int i = 0; i < dw; ++i) {
    uint32_t s[C] = {};
    for (const uint8_t *p = src + C * ax.q[i], *end = src + C * (ax.e[i] + 1); p < end; p += C)
      for (int c = 0; c < C; ++c) s[c] += p[c];
    for (int c = 0; c < C; ++c) out[C * i + c] = static_cast<uint8_t>(ax.mean[i](s[c]));
  }
}

ZX_RESAMPLE_CLONES
void LerpRow(const uint8_t* a, const uint8_t* b, int32_t f, uint8_t* out, int n) {
  for (int s = 0; s < n; ++s) out[s] = static_cast<uint8_t>(Lerp(a[s], b[s], f));
}

ZX_RESAMPLE_CLONES
void SumRow(uint32_t* acc, const uint8_t* row, int n) {
  for (int s = 0; s < n; ++s) acc[s] += row[s];
}

ZX_RESAMPLE_CLONES
void MeanRow(const uint32_t* acc, uint8_t* out, int n, TMeanDivider d) {
  for (int s = 0; s < n; ++s) out[s] = static_cast<uint8_t>(d(acc[s]));
}

// inter holds sh rows of stride bytes. Horizontal must fill all of them before Vertical reads rows
// q..e of it.
struct TFastJob {
  const TSourcePlane& src;
  const TTargetPlane& dst;
  TFastAxis cols, rows;
  uint8_t* inter = nullptr;
  size_t stride = 0;

  void Horizontal(int begin, int end) const {
    // The scratch buffer is only sized when the source is bilevel; otherwise an empty buffer's
    // data goes to Row.
    std::vector<uint8_t> scratch(src.bilevel ? static_cast<size_t>(src.width) : 0);
    for (int y = begin; y < end; ++y) {
      const uint8_t* r = src.Row(y, scratch.data());
      uint8_t* out = inter + static_cast<size_t>(y) * stride;
      if (src.channels == 3) HorizontalRow<3>(r, cols, dst.width, out);
      else HorizontalRow<1>(r, cols, dst.width, out);
    }
  }

  void Vertical(int begin, int end) const {
    const int n = static_cast<int>(stride);
    // The accumulator is needed only for box means; it holds n sums per destination row.
    std::vector<uint32_t> acc(rows.interpolate ? 0 : static_cast<size_t>(n));
    std::vector<uint8_t> scratch(dst.grey24 ? static_cast<size_t>(dst.width) : 0);
    for (int y = begin; y < end; ++y) {
      uint8_t* out = dst.Begin(y, scratch.data());
      if (rows.interpolate) {
        LerpRow(inter + static_cast<size_t>(rows.q[y]) * stride, inter + static_cast<size_t>(rows.q1[y]) * stride,
                rows.f[y], out, n);
      } else {
        // The sums must restart for each output row, because SumRow only adds.
        std::fill(acc.begin(), acc.end(), 0u);
        for (int r = rows.q[y]; r <= rows.e[y]; ++r) SumRow(acc.data(), inter + static_cast<size_t>(r) * stride, n);
        MeanRow(acc.data(), out, n, rows.mean[y]);
      }
      dst.End(y, out);
    }
  }
};

// Used when the sizes match; each row goes through the same Begin/End pairing as a resize.
void CopyPlane(const TSourcePlane& src, const TTargetPlane& dst) {
  std::vector<uint8_t> in(src.bilevel ? static_cast<size_t>(src.width) : 0);
  std::vector<uint8_t> out(dst.grey24 ? static_cast<size_t>(dst.width) : 0);
  const size_t bytes = static_cast<size_t>(dst.width) * static_cast<size_t>(dst.channels);
  for (int y = 0; y < dst.height; ++y) {
    const uint8_t* r = src.Row(y, in.data());
    // The source row may live in the same mapped bitmap as the destination: copy it aside.
    if (!src.stable && !src.bilevel) {
      in.assign(r, r + bytes);
      r = in.data();
    }
    uint8_t* w = dst.Begin(y, out.data());
    std::memmove(w, r, bytes);
    dst.End(y, w);
  }
}

}  // namespace

bool FastLinearResize(const TSourcePlane& src, const TTargetPlane& dst, void* sender,
                      const TIEProgressEvent& progress) {
  const int sw = src.width, sh = src.height, dw = dst.width, dh = dst.height;
  if (src.channels == 0 || !dst.Valid() || src.channels != dst.channels || sw <= 0 || sh <= 0) return false;
  const uint64_t interBytes = uint64_t(dw) * uint64_t(dst.channels) * uint64_t(sh);
  // Checked before the copy path too, so an oversized equal-size plane is also refused.
  if (interBytes > IEMaxImageBytes() || interBytes > SIZE_MAX) return false;
  try {
    if (sw == dw && sh == dh) {
      CopyPlane(src, dst);
      return true;
    }
    // The axes are built inside the try block, so a failed vector allocation returns false.
    TFastJob job{src, dst, TFastAxis(sw, dw, true), TFastAxis(sh, dh, false), nullptr, 0};
    std::unique_ptr<uint8_t[]> inter(new (std::nothrow) uint8_t[static_cast<size_t>(interBytes)]);
    if (!inter) return false;
    job.inter = inter.get();
    job.stride = static_cast<size_t>(dw) * static_cast<size_t>(dst.channels);
    // The source pass reports k and the destination pass sh + k, both over sh + dh + 0.5.
    const double denom = sh + dh + 0.5;
    std::function<void(int)> reportSource, reportDest;
    if (progress) {
      reportSource = [&](int k) { progress(sender, ProgressFigure(k, denom)); };
      reportDest = [&](int k) { progress(sender, ProgressFigure(double(sh) + k, denom)); };
    }
    // The vertical pass needs the finished intermediate, so this call must come first.
    RunRows(sh, src.stable, [&](int b, int e) { job.Horizontal(b, e); }, reportSource);
    RunRows(dh, dst.stable, [&](int b, int e) { job.Vertical(b, e); }, reportDest);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}
