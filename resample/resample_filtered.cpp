// The filtered resize: a horizontal pass into intermediate rows of dw pixels, then a vertical
// pass into the destination, both with integer weights scaled by 256. Without a progress
// callback the intermediate rows are made on demand in a small ring that stays in cache;
// with one, the whole intermediate is made first so that the figures follow the two passes.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ZX_RESAMPLE_PAIRS 1
#endif

#include "image/ie_bitmap.h"
#include "resample/resample_contributors.h"
#include "resample/resample_core.h"
#include "resample/resample_parallel.h"

namespace {

// Outputs of a 3-channel horizontal pass whose contributors are consecutive source pixels
// are summed two contributors at a time with one 16-bit multiply-add; the sums are the same
// integers as the plain loop's (weights and samples fit in 16 bits, products and sums in 32).
struct TPairOutput {
  int32_t firstByte = 0;   // byte offset of the first contributor
  uint32_t pairBegin = 0;  // pairs pairBegin .. pairEnd - 1 of the plan
  uint32_t pairEnd = 0;
  // ceil(2^32 / divisor) when every sum of the output divides exactly by a multiply with it
  // (positive divisor d, largest |sum| x d below 2^32); 0 otherwise.
  uint32_t mul32 = 0;
  bool paired = false;  // false: the plain loop
  // Two pairs at a time from one 16-byte load stay inside the row; an odd count of pairs is
  // followed by a zero pair in the plan.
  bool wide = false;
};

struct TPairPlan {
  std::vector<TPairOutput> outputs;
  std::vector<uint32_t> pairWeight;  // two 16-bit weights per pair, the first in the low half
};

TPairPlan BuildPairPlan(const TContributorTable& t, int srcWidth, int dw) {
  TPairPlan p;
  p.outputs.assign(static_cast<size_t>(dw), TPairOutput{});
  for (int i = 0; i < dw; ++i) {
    TPairOutput& o = p.outputs[i];
    const uint32_t b = t.start[i], e = t.start[i + 1];
    const int64_t d = t.weightSum[i] != 0 ? t.weightSum[i] : 256;
    int64_t absSum = 0;
    bool ok = b != e;
    for (uint32_t k = b; k < e; ++k) {
      absSum += t.weight[k] < 0 ? -int64_t{t.weight[k]} : t.weight[k];
      ok = ok && t.index[k] == t.index[b] + static_cast<int32_t>(k - b) && t.weight[k] >= -32768 &&
           t.weight[k] <= 32767;
    }
    if (d >= 2 && absSum * 255 * d < (int64_t{1} << 32))
      o.mul32 = static_cast<uint32_t>(((int64_t{1} << 32) + d - 1) / d);
    if (!ok) continue;
    // The last pair reads 8 bytes from its first pixel (the odd tail pairs with a zero weight):
    // they must stay inside the row.
    const int64_t lastPairPixel = t.index[b] + 2 * ((int64_t(e - b) - 1) / 2);
    if (3 * lastPairPixel + 8 > 3 * int64_t{srcWidth}) continue;
    o.paired = true;
    o.firstByte = 3 * t.index[b];
    o.pairBegin = static_cast<uint32_t>(p.pairWeight.size());
    for (uint32_t k = b; k < e; k += 2) {
      const uint16_t w0 = static_cast<uint16_t>(t.weight[k]);
      const uint16_t w1 = static_cast<uint16_t>(k + 1 < e ? t.weight[k + 1] : 0);
      p.pairWeight.push_back(uint32_t{w0} | (uint32_t{w1} << 16));
    }
    o.pairEnd = static_cast<uint32_t>(p.pairWeight.size());
    const int64_t doubles = (o.pairEnd - o.pairBegin + 1) / 2;
    if ((o.pairEnd - o.pairBegin) % 2 != 0) p.pairWeight.push_back(0);
    o.wide = 3 * (t.index[b] + 4 * (doubles - 1)) + 16 <= 3 * int64_t{srcWidth};
  }
  return p;
}

// Output i of one source row of C-sample pixels, the plain way; off holds index x C.
template <int C>
void HorizontalPixel(const uint8_t* src, const TContributorTable& t, const int32_t* off, int i, uint8_t* out) {
  int32_t s[C] = {};
  for (uint32_t k = t.start[i], e = t.start[i + 1]; k < e; ++k) {
    const uint8_t* p = src + off[k];
    const int32_t w = t.weight[k];
    for (int c = 0; c < C; ++c) s[c] += w * p[c];
  }
  const TClampedDivider& d = t.divide[i];
  for (int c = 0; c < C; ++c) out[C * i + c] = d(s[c]);
}

template <int C>
void HorizontalRowPlain(const uint8_t* src, const TContributorTable& t, const int32_t* off, int dw, uint8_t* out) {
  for (int i = 0; i < dw; ++i) HorizontalPixel<C>(src, t, off, i, out);
}

#ifdef ZX_RESAMPLE_PAIRS
#define ZX_SSE41 __attribute__((target("sse4.1")))
#define ZX_AVX2 __attribute__((target("avx2")))

// The sum of an output's pairs, one pair at a time.
ZX_SSE41 inline __m128i PairSum(const uint8_t* s, const uint32_t* pw, uint32_t begin, uint32_t end) {
  // Samples of two neighbouring pixels side by side: b0 b1 g0 g1 r0 r1, zero-extended to 16 bits.
  const __m128i spread = _mm_setr_epi8(0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1);
  __m128i acc = _mm_setzero_si128();
  for (uint32_t k = begin; k < end; ++k, s += 6) {
    const __m128i two = _mm_shuffle_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s)), spread);
    acc = _mm_add_epi32(acc, _mm_madd_epi16(two, _mm_set1_epi32(static_cast<int32_t>(pw[k]))));
  }
  return acc;
}

// Divides the three sums of output i and stores its pixel; the fourth byte written at px + 3
// (when i is not the last output) is the next output's, written after it.
ZX_SSE41 inline void StoreOutput(__m128i acc, const TPairOutput& o, const TClampedDivider& d, bool last,
                                 uint8_t* px) {
  if (o.mul32 == 0) {
    alignas(16) int32_t sum[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(sum), acc);
    for (int c = 0; c < 3; ++c) px[c] = d(sum[c]);
    return;
  }
  // Negative sums give 0; the quotient is the high half of sum x mul32; above 255 gives 255.
  const __m128i a = _mm_max_epi32(acc, _mm_setzero_si128());
  const __m128i m = _mm_set1_epi32(static_cast<int32_t>(o.mul32));
  const __m128i even = _mm_srli_epi64(_mm_mul_epu32(a, m), 32);
  const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), m);
  const __m128i q = _mm_blend_epi16(even, odd, 0xCC);
  const uint32_t bgr =
      static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packus_epi32(q, q), _mm_setzero_si128())));
  if (!last) {
    std::memcpy(px, &bgr, 4);
  } else {
    px[0] = static_cast<uint8_t>(bgr);
    px[1] = static_cast<uint8_t>(bgr >> 8);
    px[2] = static_cast<uint8_t>(bgr >> 16);
  }
}

ZX_SSE41 void HorizontalRowPairs(const uint8_t* src, const TContributorTable& t, const int32_t* off,
                                 const TPairPlan& p, int dw, uint8_t* out) {
  const uint32_t* const pw = p.pairWeight.data();
  const TPairOutput* const plan = p.outputs.data();
  for (int i = 0; i < dw; ++i) {
    const TPairOutput& o = plan[i];
    if (!o.paired) {
      HorizontalPixel<3>(src, t, off, i, out);
      continue;
    }
    StoreOutput(PairSum(src + o.firstByte, pw, o.pairBegin, o.pairEnd), o, t.divide[i], i + 1 == dw, out + 3 * i);
  }
}

// Two pairs at a time: both halves of a 256-bit register take the same 16 source bytes, the
// low half spreads pixels 0 and 1, the high half pixels 2 and 3.
ZX_AVX2 void HorizontalRowWide(const uint8_t* src, const TContributorTable& t, const int32_t* off,
                               const TPairPlan& p, int dw, uint8_t* out) {
  const __m256i spread = _mm256_setr_epi8(0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1,  //
                                          6, -1, 9, -1, 7, -1, 10, -1, 8, -1, 11, -1, -1, -1, -1, -1);
  const __m256i halves = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
  const uint32_t* const pw = p.pairWeight.data();
  const TPairOutput* const plan = p.outputs.data();
  for (int i = 0; i < dw; ++i) {
    const TPairOutput& o = plan[i];
    if (!o.paired) {
      HorizontalPixel<3>(src, t, off, i, out);
      continue;
    }
    __m128i sum;
    if (o.wide) {
      const uint8_t* s = src + o.firstByte;
      __m256i acc = _mm256_setzero_si256();
      for (uint32_t k = o.pairBegin; k < o.pairEnd; k += 2, s += 12) {
        const __m256i four =
            _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s))),
                                spread);
        const __m256i w = _mm256_permutevar8x32_epi32(
            _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pw + k))), halves);
        acc = _mm256_add_epi32(acc, _mm256_madd_epi16(four, w));
      }
      sum = _mm_add_epi32(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
    } else {
      sum = PairSum(src + o.firstByte, pw, o.pairBegin, o.pairEnd);
    }
    StoreOutput(sum, o, t.divide[i], i + 1 == dw, out + 3 * i);
  }
}

int BestSimdLevel() {
  if (__builtin_cpu_supports("avx2")) return 2;
  return __builtin_cpu_supports("sse4.1") ? 1 : 0;
}
#else
int BestSimdLevel() { return 0; }
#endif

std::atomic<int> g_simdLevel{BestSimdLevel()};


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
  TPairPlan pairs;
  int simd = 0;  // 0: plain loops; 1: pairs; 2: two pairs at a time where they fit
  size_t interStride = 0;  // dw x C samples

  // Source row y through the horizontal pass into out (interStride samples).
  void HorizontalInto(int y, uint8_t* scratch, uint8_t* out) const {
    const uint8_t* r = src.Row(y, scratch);
    const int dw = dst.width;
#ifdef ZX_RESAMPLE_PAIRS
    if (simd == 2) return HorizontalRowWide(r, cols, colOffset.data(), pairs, dw, out);
    if (simd == 1) return HorizontalRowPairs(r, cols, colOffset.data(), pairs, dw, out);
#endif
    if (src.channels == 3) HorizontalRowPlain<3>(r, cols, colOffset.data(), dw, out);
    else HorizontalRowPlain<1>(r, cols, colOffset.data(), dw, out);
  }

  template <typename RowOf>
  void VerticalRow(int y, int32_t* acc, uint8_t* scratch, RowOf interRow) const {
    const int n = static_cast<int>(interStride);
    std::fill(acc, acc + n, 0);
    for (uint32_t k = rows.start[y], e = rows.start[y + 1]; k < e; ++k)
      AccumulateRow(acc, interRow(rows.index[k]), rows.weight[k], n);
    uint8_t* out = dst.Begin(y, scratch);
    DivideRow(acc, out, n, rows.divide[y]);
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
    TFilteredJob job{src, dst, BuildContributors(sw, dw, filter), BuildContributors(sh, dh, filter), {}, {}, 0,
                     0};
    job.interStride = static_cast<size_t>(dw) * static_cast<size_t>(dst.channels);
    job.colOffset.resize(job.cols.index.size());
    for (size_t k = 0; k < job.colOffset.size(); ++k) job.colOffset[k] = job.cols.index[k] * src.channels;
#ifdef ZX_RESAMPLE_PAIRS
    if (src.channels == 3 && !src.bilevel && g_simdLevel.load() > 0) {
      job.pairs = BuildPairPlan(job.cols, sw, dw);
      job.simd = g_simdLevel.load();
    }
#endif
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
