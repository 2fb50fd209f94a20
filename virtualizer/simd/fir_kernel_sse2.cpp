// FIR kernel for SSE2 processors: four consecutive outputs per 128-bit register.
// Each lane runs the reference arithmetic of fir_kernel.h (one accumulator per
// output, ascending taps, separate multiply and add), so the results equal the C
// reference bit for bit. Eight accumulators (32 outputs) are in flight to cover the
// latency of the dependent additions. The two-filter kernel runs a speaker's direct
// and cross filters over one window: each loaded input vector feeds both filters'
// multiplies, which halves the loads per multiply-add.
#include <emmintrin.h>

#include "virtualizer/fir_kernel.h"

namespace bvdsp {

void FirKernelSse2(const float *taps, int32_t tapCount, const float *window, float *out, int32_t count) {
  const float *newest = window + (tapCount - 1);
  int32_t n = 0;
  for (; n + 32 <= count; n += 32) {
    __m128 a0 = _mm_setzero_ps(), a1 = _mm_setzero_ps(), a2 = _mm_setzero_ps(),
           a3 = _mm_setzero_ps(), a4 = _mm_setzero_ps(), a5 = _mm_setzero_ps(),
           a6 = _mm_setzero_ps(), a7 = _mm_setzero_ps();
    for (int32_t k = 0; k < tapCount; ++k) {
      const float *x = newest + n - k;
      const __m128 h = _mm_set1_ps(taps[k]);
      a0 = _mm_add_ps(a0, _mm_mul_ps(h, _mm_loadu_ps(x)));
      a1 = _mm_add_ps(a1, _mm_mul_ps(h, _mm_loadu_ps(x + 4)));
      a2 = _mm_add_ps(a2, _mm_mul_ps(h, _mm_loadu_ps(x + 8)));
      a3 = _mm_add_ps(a3, _mm_mul_ps(h, _mm_loadu_ps(x + 12)));
      a4 = _mm_add_ps(a4, _mm_mul_ps(h, _mm_loadu_ps(x + 16)));
      a5 = _mm_add_ps(a5, _mm_mul_ps(h, _mm_loadu_ps(x + 20)));
      a6 = _mm_add_ps(a6, _mm_mul_ps(h, _mm_loadu_ps(x + 24)));
      a7 = _mm_add_ps(a7, _mm_mul_ps(h, _mm_loadu_ps(x + 28)));
    }
    _mm_storeu_ps(out + n, a0);
    _mm_storeu_ps(out + n + 4, a1);
    _mm_storeu_ps(out + n + 8, a2);
    _mm_storeu_ps(out + n + 12, a3);
    _mm_storeu_ps(out + n + 16, a4);
    _mm_storeu_ps(out + n + 20, a5);
    _mm_storeu_ps(out + n + 24, a6);
    _mm_storeu_ps(out + n + 28, a7);
  }
  for (; n + 8 <= count; n += 8) {
    __m128 a0 = _mm_setzero_ps(), a1 = _mm_setzero_ps();
    for (int32_t k = 0; k < tapCount; ++k) {
      const float *x = newest + n - k;
      const __m128 h = _mm_set1_ps(taps[k]);
      a0 = _mm_add_ps(a0, _mm_mul_ps(h, _mm_loadu_ps(x)));
      a1 = _mm_add_ps(a1, _mm_mul_ps(h, _mm_loadu_ps(x + 4)));
    }
    _mm_storeu_ps(out + n, a0);
    _mm_storeu_ps(out + n + 4, a1);
  }
  for (; n + 4 <= count; n += 4) {
    __m128 a0 = _mm_setzero_ps();
    for (int32_t k = 0; k < tapCount; ++k) {
      const float *x = newest + n - k;
      a0 = _mm_add_ps(a0, _mm_mul_ps(_mm_set1_ps(taps[k]), _mm_loadu_ps(x)));
    }
    _mm_storeu_ps(out + n, a0);
  }
  if (n < count) FirKernelReference(taps, tapCount, window + n, out + n, count - n);
}

namespace {

// Keeps a loaded vector in its register, so that both multiplies use one load.
inline __m128 Pinned(__m128 v) {
  __asm__("" : "+x"(v));
  return v;
}

// Outputs n .. n + 4·Vectors - 1 of both filters.
template <int Vectors>
inline void TwoFilterRun(const float *tapsA, const float *tapsB, int32_t tapCount, const float *newest, float *outA,
                         float *outB) {
  __m128 a[Vectors], b[Vectors];
#pragma GCC unroll 8
  for (int j = 0; j < Vectors; ++j) a[j] = b[j] = _mm_setzero_ps();
  for (int32_t k = 0; k < tapCount; ++k) {
    const float *x = newest - k;
    const __m128 ha = _mm_set1_ps(tapsA[k]);
    const __m128 hb = _mm_set1_ps(tapsB[k]);
#pragma GCC unroll 8
    for (int j = 0; j < Vectors; ++j) {
      const __m128 v = Pinned(_mm_loadu_ps(x + 4 * j));
      a[j] = _mm_add_ps(a[j], _mm_mul_ps(ha, v));
      b[j] = _mm_add_ps(b[j], _mm_mul_ps(hb, v));
    }
  }
#pragma GCC unroll 8
  for (int j = 0; j < Vectors; ++j) {
    _mm_storeu_ps(outA + 4 * j, a[j]);
    _mm_storeu_ps(outB + 4 * j, b[j]);
  }
}

}  // namespace

void FirTwoFilterKernelSse2(const float *tapsA, const float *tapsB, int32_t tapCount, const float *window,
                            float *outA, float *outB, int32_t count) {
  const float *newest = window + (tapCount - 1);
  int32_t n = 0;
  for (; n + 16 <= count; n += 16) TwoFilterRun<4>(tapsA, tapsB, tapCount, newest + n, outA + n, outB + n);
  for (; n + 4 <= count; n += 4) TwoFilterRun<1>(tapsA, tapsB, tapCount, newest + n, outA + n, outB + n);
  if (n < count) FirTwoFilterKernelReference(tapsA, tapsB, tapCount, window + n, outA + n, outB + n, count - n);
}

}  // namespace bvdsp
