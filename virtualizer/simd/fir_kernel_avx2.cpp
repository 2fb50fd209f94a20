// FIR kernel for AVX2 processors: eight consecutive outputs per 256-bit register.
// Each lane runs the reference arithmetic of fir_kernel.h (one accumulator per
// output, ascending taps, separate multiply and add), so the results equal the C
// reference bit for bit. Eight accumulators (64 outputs) are in flight to cover the
// latency of the dependent additions. The two-filter kernel runs a speaker's direct
// and cross filters over one window: each loaded input vector feeds both filters'
// multiplies, which halves the loads per multiply-add.
#include <immintrin.h>

#include "virtualizer/fir_kernel.h"

namespace bvdsp {

void FirKernelAvx2(const float *taps, int32_t tapCount, const float *window, float *out, int32_t count) {
  const float *newest = window + (tapCount - 1);
  int32_t n = 0;
  for (; n + 64 <= count; n += 64) {
    __m256 a0 = _mm256_setzero_ps(), a1 = _mm256_setzero_ps(), a2 = _mm256_setzero_ps(),
           a3 = _mm256_setzero_ps(), a4 = _mm256_setzero_ps(), a5 = _mm256_setzero_ps(),
           a6 = _mm256_setzero_ps(), a7 = _mm256_setzero_ps();
    for (int32_t k = 0; k < tapCount; ++k) {
      const float *x = newest + n - k;
      const __m256 h = _mm256_broadcast_ss(taps + k);
      a0 = _mm256_add_ps(a0, _mm256_mul_ps(h, _mm256_loadu_ps(x)));
      a1 = _mm256_add_ps(a1, _mm256_mul_ps(h, _mm256_loadu_ps(x + 8)));
      a2 = _mm256_add_ps(a2, _mm256_mul_ps(h, _mm256_loadu_ps(x + 16)));
      a3 = _mm256_add_ps(a3, _mm256_mul_ps(h, _mm256_loadu_ps(x + 24)));
      a4 = _mm256_add_ps(a4, _mm256_mul_ps(h, _mm256_loadu_ps(x + 32)));
      a5 = _mm256_add_ps(a5, _mm256_mul_ps(h, _mm256_loadu_ps(x + 40)));
      a6 = _mm256_add_ps(a6, _mm256_mul_ps(h, _mm256_loadu_ps(x + 48)));
      a7 = _mm256_add_ps(a7, _mm256_mul_ps(h, _mm256_loadu_ps(x + 56)));
    }
    _mm256_storeu_ps(out + n, a0);
    _mm256_storeu_ps(out + n + 8, a1);
    _mm256_storeu_ps(out + n + 16, a2);
    _mm256_storeu_ps(out + n + 24, a3);
    _mm256_storeu_ps(out + n + 32, a4);
    _mm256_storeu_ps(out + n + 40, a5);
    _mm256_storeu_ps(out + n + 48, a6);
    _mm256_storeu_ps(out + n + 56, a7);
  }
  for (; n + 16 <= count; n += 16) {
    __m256 a0 = _mm256_setzero_ps(), a1 = _mm256_setzero_ps();
    for (int32_t k = 0; k < tapCount; ++k) {
      const float *x = newest + n - k;
      const __m256 h = _mm256_broadcast_ss(taps + k);
      a0 = _mm256_add_ps(a0, _mm256_mul_ps(h, _mm256_loadu_ps(x)));
      a1 = _mm256_add_ps(a1, _mm256_mul_ps(h, _mm256_loadu_ps(x + 8)));
    }
    _mm256_storeu_ps(out + n, a0);
    _mm256_storeu_ps(out + n + 8, a1);
  }
  for (; n + 8 <= count; n += 8) {
    __m256 a0 = _mm256_setzero_ps();
    for (int32_t k = 0; k < tapCount; ++k) {
      const float *x = newest + n - k;
      a0 = _mm256_add_ps(a0, _mm256_mul_ps(_mm256_broadcast_ss(taps + k), _mm256_loadu_ps(x)));
    }
    _mm256_storeu_ps(out + n, a0);
  }
  if (n < count) FirKernelReference(taps, tapCount, window + n, out + n, count - n);
}

namespace {

// Keeps a loaded vector in its register: without this the compiler folds the load into
// both multiplies and issues it twice, which undoes the point of sharing it.
inline __m256 Pinned(__m256 v) {
  __asm__("" : "+x"(v));
  return v;
}

// Outputs n .. n + 8·Vectors - 1 of both filters: 2·Vectors accumulators in flight, one
// load and two tap broadcasts per tap feeding 2·Vectors multiplies.
template <int Vectors>
inline void TwoFilterRun(const float *tapsA, const float *tapsB, int32_t tapCount, const float *newest, float *outA,
                         float *outB) {
  __m256 a[Vectors], b[Vectors];
#pragma GCC unroll 8
  for (int j = 0; j < Vectors; ++j) a[j] = b[j] = _mm256_setzero_ps();
  for (int32_t k = 0; k < tapCount; ++k) {
    const float *x = newest - k;
    const __m256 ha = _mm256_broadcast_ss(tapsA + k);
    const __m256 hb = _mm256_broadcast_ss(tapsB + k);
#pragma GCC unroll 8
    for (int j = 0; j < Vectors; ++j) {
      const __m256 v = Pinned(_mm256_loadu_ps(x + 8 * j));
      a[j] = _mm256_add_ps(a[j], _mm256_mul_ps(ha, v));
      b[j] = _mm256_add_ps(b[j], _mm256_mul_ps(hb, v));
    }
  }
#pragma GCC unroll 8
  for (int j = 0; j < Vectors; ++j) {
    _mm256_storeu_ps(outA + 8 * j, a[j]);
    _mm256_storeu_ps(outB + 8 * j, b[j]);
  }
}

}  // namespace

void FirTwoFilterKernelAvx2(const float *tapsA, const float *tapsB, int32_t tapCount, const float *window,
                            float *outA, float *outB, int32_t count) {
  const float *newest = window + (tapCount - 1);
  int32_t n = 0;
  for (; n + 32 <= count; n += 32) TwoFilterRun<4>(tapsA, tapsB, tapCount, newest + n, outA + n, outB + n);
  for (; n + 8 <= count; n += 8) TwoFilterRun<1>(tapsA, tapsB, tapCount, newest + n, outA + n, outB + n);
  if (n < count) FirTwoFilterKernelReference(tapsA, tapsB, tapCount, window + n, outA + n, outB + n, count - n);
}

}  // namespace bvdsp
