#include "resample/resample_horizontal.h"

#include <algorithm>
#include <climits>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's AVX-512 headers start some results from a deliberately undefined register.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#define ZX_RESAMPLE_VECTOR 1
#endif

uint32_t ExactMul32(const TContributorTable& t, int i) {
  const int64_t d = t.weightSum[i] != 0 ? t.weightSum[i] : 256;
  int64_t absSum = 0;
  for (uint32_t k = t.start[i]; k < t.start[i + 1]; ++k)
    absSum += t.weight[k] < 0 ? -int64_t{t.weight[k]} : t.weight[k];
  if (d < 2 || absSum * 255 * d >= (int64_t{1} << 32)) return 0;
  return static_cast<uint32_t>(((int64_t{1} << 32) + d - 1) / d);
}

namespace {

using TOutput = THorizontalPass::TOutput;
using TBatch = THorizontalPass::TBatch;

// Output i of one row of C-sample pixels, the plain way.
template <int C>
void PlainPixel(const uint8_t* src, const TContributorTable& t, const int32_t* off, int i, uint8_t* out) {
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
void PlainRow(const uint8_t* src, const TContributorTable& t, const int32_t* off, int dw, uint8_t* out) {
  for (int i = 0; i < dw; ++i) PlainPixel<C>(src, t, off, i, out);
}

#ifdef ZX_RESAMPLE_VECTOR
#define ZX_SSE41 __attribute__((target("sse4.1")))
#define ZX_AVX2 __attribute__((target("avx2")))
#define ZX_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vnni")))

// Sum of an output's pairs, one pair per 16-bit multiply-add: the samples of two neighbouring
// pixels side by side (b0 b1 g0 g1 r0 r1) times the two weights.
ZX_SSE41 inline __m128i PairSum(const uint8_t* s, const uint32_t* pw, uint32_t begin, uint32_t end) {
  const __m128i spread = _mm_setr_epi8(0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1);
  __m128i acc = _mm_setzero_si128();
  for (uint32_t k = begin; k < end; ++k, s += 6) {
    const __m128i two = _mm_shuffle_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s)), spread);
    acc = _mm_add_epi32(acc, _mm_madd_epi16(two, _mm_set1_epi32(static_cast<int32_t>(pw[k]))));
  }
  return acc;
}

// Two pairs per step: both halves of a 256-bit register take the same 16 source bytes, the low
// half spreads pixels 0 and 1, the high half pixels 2 and 3.
ZX_AVX2 inline __m128i WideSum(const uint8_t* s, const uint32_t* pw, uint32_t begin, uint32_t end) {
  const __m256i spread = _mm256_setr_epi8(0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1,  //
                                          6, -1, 9, -1, 7, -1, 10, -1, 8, -1, 11, -1, -1, -1, -1, -1);
  const __m256i halves = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
  __m256i acc = _mm256_setzero_si256();
  for (uint32_t k = begin; k < end; k += 2, s += 12) {
    const __m256i four = _mm256_shuffle_epi8(
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s))), spread);
    const __m256i w = _mm256_permutevar8x32_epi32(
        _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pw + k))), halves);
    acc = _mm256_add_epi32(acc, _mm256_madd_epi16(four, w));
  }
  return _mm_add_epi32(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
}

// Divides the three sums of an output and stores its pixel; the fourth byte written at px + 3
// (when it is not the last output) belongs to the next output, written after it.
ZX_SSE41 inline void StoreOutput(__m128i acc, const TOutput& o, const TClampedDivider& d, bool last, uint8_t* px) {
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

struct TRowArgs {
  const uint8_t* src;
  const TContributorTable& t;
  const int32_t* off;
  const TOutput* plan;
  const uint32_t* pw;
  int dw;
  uint8_t* out;
};

ZX_SSE41 inline void PairOutput(const TRowArgs& a, int i) {
  const TOutput& o = a.plan[i];
  if (!o.paired) return PlainPixel<3>(a.src, a.t, a.off, i, a.out);
  StoreOutput(PairSum(a.src + o.firstByte, a.pw, o.pairBegin, o.pairEnd), o, a.t.divide[i], i + 1 == a.dw,
              a.out + 3 * i);
}

ZX_AVX2 inline void WideOutput(const TRowArgs& a, int i) {
  const TOutput& o = a.plan[i];
  if (!o.paired || !o.wide) return PairOutput(a, i);
  StoreOutput(WideSum(a.src + o.firstByte, a.pw, o.pairBegin, o.pairEnd), o, a.t.divide[i], i + 1 == a.dw,
              a.out + 3 * i);
}

ZX_SSE41 void PairRow(const TRowArgs& a) {
  for (int i = 0; i < a.dw; ++i) PairOutput(a, i);
}

ZX_AVX2 void WideRow(const TRowArgs& a) {
  for (int i = 0; i < a.dw; ++i) WideOutput(a, i);
}

// A batch of outputs from one 128-byte window of the row: each sum (an output's channel) takes
// D (1 to 4) consecutive 32-bit lanes, 4 D bytes picked from the window by a byte permute and multiplied
// with signed 8-bit weights by a dot product of four; the D lanes are then added, the sums of
// both registers gathered into one, divided through their multipliers and stored.
template <int D>
ZX_AVX512 void BatchedRow(const TRowArgs& a, const TBatch* batches, size_t batchCount, const uint8_t* tables) {
  constexpr int perRegister = 16 / D;
  alignas(64) int32_t gatherIdx[16];
  for (int k = 0; k < 16; ++k) gatherIdx[k] = k < perRegister ? k * D : 16 + (k - perRegister) * D;
  const __m512i gather = _mm512_load_si512(gatherIdx);
  size_t b = 0;
  for (int i = 0; i < a.dw;) {
    if (b == batchCount || batches[b].firstOutput != static_cast<uint32_t>(i)) {
      WideOutput(a, i);
      ++i;
      continue;
    }
    const TBatch& batch = batches[b++];
    const uint8_t* tab = tables + batch.tables;
    _mm_prefetch(reinterpret_cast<const char*>(a.src + batch.base + 4096), _MM_HINT_T0);
    const __m512i w0 = _mm512_maskz_loadu_epi8(batch.loadMask[0], a.src + batch.base);
    const __m512i w1 = _mm512_maskz_loadu_epi8(batch.loadMask[1], a.src + batch.base + 64);
    __m512i lo = _mm512_dpbusd_epi32(_mm512_setzero_si512(),
                                     _mm512_permutex2var_epi8(w0, _mm512_loadu_si512(tab), w1),
                                     _mm512_loadu_si512(tab + 128));
    __m512i hi = _mm512_dpbusd_epi32(_mm512_setzero_si512(),
                                     _mm512_permutex2var_epi8(w0, _mm512_loadu_si512(tab + 64), w1),
                                     _mm512_loadu_si512(tab + 192));
    if constexpr (D == 2 || D == 4) {
      lo = _mm512_add_epi32(lo, _mm512_srli_epi64(lo, 32));
      hi = _mm512_add_epi32(hi, _mm512_srli_epi64(hi, 32));
    }
    if constexpr (D == 3) {
      lo = _mm512_add_epi32(_mm512_add_epi32(lo, _mm512_alignr_epi32(lo, lo, 1)), _mm512_alignr_epi32(lo, lo, 2));
      hi = _mm512_add_epi32(_mm512_add_epi32(hi, _mm512_alignr_epi32(hi, hi, 1)), _mm512_alignr_epi32(hi, hi, 2));
    }
    if constexpr (D == 4) {
      lo = _mm512_add_epi32(lo, _mm512_bsrli_epi128(lo, 8));
      hi = _mm512_add_epi32(hi, _mm512_bsrli_epi128(hi, 8));
    }
    const __m512i sums = _mm512_max_epi32(_mm512_permutex2var_epi32(lo, gather, hi), _mm512_setzero_si512());
    const __m512i m = _mm512_loadu_si512(tab + 256);
    const __m512i even = _mm512_srli_epi64(_mm512_mul_epu32(sums, m), 32);
    const __m512i odd = _mm512_mul_epu32(_mm512_srli_epi64(sums, 32), _mm512_srli_epi64(m, 32));
    const __m512i q = _mm512_mask_blend_epi32(0xAAAA, even, odd);
    _mm_mask_storeu_epi8(a.out + 3 * i, (1u << (3 * batch.count)) - 1, _mm512_cvtusepi32_epi8(q));
    i += static_cast<int>(batch.count);
  }
}

int DetectSimdLevel() {
  __builtin_cpu_init();  // may run from a static initializer, before the runtime's own
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
      __builtin_cpu_supports("avx512vnni"))
    return 3;
  if (__builtin_cpu_supports("avx2")) return 2;
  return __builtin_cpu_supports("sse4.1") ? 1 : 0;
}
#else
int DetectSimdLevel() { return 0; }
#endif

}  // namespace

int BestSimdLevel() {
  static const int level = DetectSimdLevel();
  return level;
}

THorizontalPass::THorizontalPass(const TContributorTable& cols, int srcWidth, int dw, int channels, int simd)
    : t_(cols), srcWidth_(srcWidth), dw_(dw), channels_(channels), simd_(std::clamp(simd, 0, BestSimdLevel())) {
  off_.resize(t_.index.size());
  for (size_t k = 0; k < off_.size(); ++k) off_[k] = t_.index[k] * channels_;
  if (channels_ != 3) simd_ = 0;
  if (simd_ >= 1) BuildPairs();
  if (simd_ >= 3) BuildBatches();
}

void THorizontalPass::BuildPairs() {
  outputs_.assign(static_cast<size_t>(dw_), TOutput{});
  for (int i = 0; i < dw_; ++i) {
    TOutput& o = outputs_[i];
    const uint32_t b = t_.start[i], e = t_.start[i + 1];
    o.mul32 = ExactMul32(t_, i);
    bool ok = b != e;
    for (uint32_t k = b; ok && k < e; ++k)
      ok = t_.index[k] == t_.index[b] + static_cast<int32_t>(k - b) && t_.weight[k] >= -32768 && t_.weight[k] <= 32767;
    if (!ok) continue;
    // The last pair reads 8 bytes from its first pixel (an odd tail pairs with a zero weight).
    const int64_t lastPairPixel = t_.index[b] + 2 * ((int64_t(e - b) - 1) / 2);
    if (3 * lastPairPixel + 8 > 3 * int64_t{srcWidth_}) continue;
    o.paired = true;
    o.firstByte = 3 * t_.index[b];
    o.pairBegin = static_cast<uint32_t>(pairWeight_.size());
    for (uint32_t k = b; k < e; k += 2) {
      const uint16_t w0 = static_cast<uint16_t>(t_.weight[k]);
      const uint16_t w1 = static_cast<uint16_t>(k + 1 < e ? t_.weight[k + 1] : 0);
      pairWeight_.push_back(uint32_t{w0} | (uint32_t{w1} << 16));
    }
    o.pairEnd = static_cast<uint32_t>(pairWeight_.size());
    const int64_t doubles = (o.pairEnd - o.pairBegin + 1) / 2;
    if ((o.pairEnd - o.pairBegin) % 2 != 0) pairWeight_.push_back(0);
    o.wide = 3 * (t_.index[b] + 4 * (doubles - 1)) + 16 <= 3 * int64_t{srcWidth_};
  }
}

void THorizontalPass::BuildBatches() {
  // Outputs whose weights fit in 8 signed bits and whose divisions go through a multiplier; in
  // practice reductions below one half. Their contributors may be anywhere in the window, so
  // the mirrored ones at the row ends qualify too.
  const int count = dw_;
  std::vector<int32_t> lowByte(count), highByte(count);  // first and last sample byte used
  auto taps = [&](int i) { return static_cast<int>(t_.start[i + 1] - t_.start[i]); };
  auto eligible = [&](int i) {
    if (outputs_[i].mul32 == 0 || taps(i) == 0 || taps(i) > 16 || highByte[i] - lowByte[i] >= 128) return false;
    for (uint32_t k = t_.start[i]; k < t_.start[i + 1]; ++k)
      if (t_.weight[k] < -128 || t_.weight[k] > 127) return false;
    return true;
  };
  int most = 0;
  for (int i = 0; i < count; ++i) {
    int32_t lo = INT32_MAX, hi = -1;
    for (uint32_t k = t_.start[i]; k < t_.start[i + 1]; ++k) {
      lo = std::min(lo, 3 * t_.index[k]);
      hi = std::max(hi, 3 * t_.index[k] + 2);
    }
    lowByte[i] = lo;
    highByte[i] = hi;
    if (eligible(i)) most = std::max(most, taps(i));
  }
  if (most == 0) return;
  dwordsPerSum_ = (most + 3) / 4;
  const int D = dwordsPerSum_;
  const int maxOutputs = std::min(16, 2 * (16 / D)) / 3;  // sums: two registers in, one out
  const int64_t rowBytes = 3 * int64_t{srcWidth_};
  for (int i = 0; i < count;) {
    if (!eligible(i)) {
      ++i;
      continue;
    }
    const int32_t base = lowByte[i];
    int n = 1;
    while (i + n < count && n < maxOutputs && eligible(i + n) && lowByte[i + n] >= base &&
           highByte[i + n] - base < 128)
      ++n;
    TBatch batch;
    batch.firstOutput = static_cast<uint32_t>(i);
    batch.count = static_cast<uint32_t>(n);
    batch.base = base;
    for (int half = 0; half < 2; ++half) {
      const int64_t inside = std::clamp<int64_t>(rowBytes - base - 64 * half, 0, 64);
      batch.loadMask[half] = inside >= 64 ? ~uint64_t{0} : (uint64_t{1} << inside) - 1;
    }
    batch.tables = static_cast<uint32_t>(batchTables_.size());
    batchTables_.resize(batchTables_.size() + kBatchTableBytes, 0);
    uint8_t* tab = batchTables_.data() + batch.tables;
    const int perRegister = 16 / D;
    for (int j = 0; j < n; ++j) {
      const int o = i + j;
      const uint32_t first = t_.start[o];
      for (int c = 0; c < 3; ++c) {
        const int unit = 3 * j + c;
        const int reg = unit / perRegister, slot = unit % perRegister;
        uint8_t* idx = tab + 64 * reg + 4 * D * slot;
        uint8_t* wt = tab + 128 + 64 * reg + 4 * D * slot;
        for (int k = 0; k < taps(o); ++k) {
          idx[k] = static_cast<uint8_t>(3 * t_.index[first + k] + c - base);
          wt[k] = static_cast<uint8_t>(static_cast<int8_t>(t_.weight[first + k]));
        }
        const uint32_t mul = outputs_[o].mul32;
        std::memcpy(tab + 256 + 4 * unit, &mul, 4);
      }
    }
    batches_.push_back(batch);
    i += n;
  }
}

void THorizontalPass::Run(const uint8_t* src, uint8_t* out) const {
  if (simd_ == 0) {
    if (channels_ == 3) PlainRow<3>(src, t_, off_.data(), dw_, out);
    else PlainRow<1>(src, t_, off_.data(), dw_, out);
    return;
  }
#ifdef ZX_RESAMPLE_VECTOR
  const TRowArgs a{src, t_, off_.data(), outputs_.data(), pairWeight_.data(), dw_, out};
  if (simd_ == 3 && !batches_.empty()) {
    const TBatch* b = batches_.data();
    const uint8_t* tables = batchTables_.data();
    if (dwordsPerSum_ == 1) return BatchedRow<1>(a, b, batches_.size(), tables);
    if (dwordsPerSum_ == 2) return BatchedRow<2>(a, b, batches_.size(), tables);
    if (dwordsPerSum_ == 3) return BatchedRow<3>(a, b, batches_.size(), tables);
    return BatchedRow<4>(a, b, batches_.size(), tables);
  }
  if (simd_ >= 2) return WideRow(a);
  PairRow(a);
#endif
}
