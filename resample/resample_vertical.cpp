#include "resample/resample_vertical.h"

#include "resample/resample_horizontal.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's AVX-512 headers start some results from a deliberately undefined register.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

namespace {

// The quotient of each non-negative 32-bit lane by the row's divisor: the high half of a x mul.
__attribute__((target("avx512f,avx512bw"))) inline __m512i Quotients(__m512i acc, __m512i mul) {
  const __m512i a = _mm512_max_epi32(acc, _mm512_setzero_si512());
  const __m512i even = _mm512_srli_epi64(_mm512_mul_epu32(a, mul), 32);
  const __m512i odd = _mm512_mul_epu32(_mm512_srli_epi64(a, 32), mul);
  return _mm512_mask_blend_epi32(0xAAAA, even, odd);
}

// Two rows per step: their bytes interleaved and widened to 16 bits meet the two weights in one
// 16-bit dot product. The four sum registers hold samples 0-3, 4-7, 8-11 and 12-15 of every
// 128-bit lane; the saturating packs at the end put them back in order.
__attribute__((target("avx512f,avx512bw,avx512vnni"))) void VerticalRow512(const uint8_t* const* rows,
                                                                             const int32_t* weight, int taps,
                                                                             uint32_t mul32, uint8_t* out, int n) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i mul = _mm512_set1_epi32(static_cast<int32_t>(mul32));
  const int pairs = (taps + 1) / 2;
  // Two 16-bit weights per pair, the first in the low half; an odd last row pairs with 0.
  int32_t pairWeight[(kVectorRows + 1) / 2];
  for (int p = 0; p < pairs; ++p) {
    const int k = 2 * p;
    const uint32_t wb = k + 1 < taps ? static_cast<uint32_t>(weight[k + 1]) : 0;
    pairWeight[p] = static_cast<int32_t>((static_cast<uint32_t>(weight[k]) & 0xFFFF) | (wb << 16));
  }
  for (int s = 0; s < n; s += 64) {
    const __mmask64 mask = n - s >= 64 ? ~__mmask64{0} : (__mmask64{1} << (n - s)) - 1;
    __m512i acc0 = zero, acc1 = zero, acc2 = zero, acc3 = zero;
    for (int p = 0; p < pairs; ++p) {
      const int k = 2 * p;
      const __m512i w = _mm512_set1_epi32(pairWeight[p]);
      const __m512i a = _mm512_maskz_loadu_epi8(mask, rows[k] + s);
      const __m512i b = k + 1 < taps ? _mm512_maskz_loadu_epi8(mask, rows[k + 1] + s) : zero;
      const __m512i lo = _mm512_unpacklo_epi8(a, b);
      const __m512i hi = _mm512_unpackhi_epi8(a, b);
      acc0 = _mm512_dpwssd_epi32(acc0, _mm512_unpacklo_epi8(lo, zero), w);
      acc1 = _mm512_dpwssd_epi32(acc1, _mm512_unpackhi_epi8(lo, zero), w);
      acc2 = _mm512_dpwssd_epi32(acc2, _mm512_unpacklo_epi8(hi, zero), w);
      acc3 = _mm512_dpwssd_epi32(acc3, _mm512_unpackhi_epi8(hi, zero), w);
    }
    const __m512i first = _mm512_packus_epi32(Quotients(acc0, mul), Quotients(acc1, mul));
    const __m512i second = _mm512_packus_epi32(Quotients(acc2, mul), Quotients(acc3, mul));
    _mm512_mask_storeu_epi8(out + s, mask, _mm512_packus_epi16(first, second));
  }
}

}  // namespace

bool VerticalRowVector(const uint8_t* const* rows, const int32_t* weight, int taps, uint32_t mul32, uint8_t* out,
                       int n, int simdLevel) {
  if (simdLevel < 3 || BestSimdLevel() < 3 || mul32 == 0 || taps <= 0 || taps > kVectorRows) return false;
  for (int k = 0; k < taps; ++k)
    if (weight[k] < -32768 || weight[k] > 32767) return false;
  VerticalRow512(rows, weight, taps, mul32, out, n);
  return true;
}

#else
bool VerticalRowVector(const uint8_t* const*, const int32_t*, int, uint32_t, uint8_t*, int, int) { return false; }
#endif
