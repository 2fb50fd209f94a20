// FIR kernels for AVX-512 processors: sixteen consecutive outputs per 512-bit register.
// Each lane runs the reference arithmetic of fir_kernel.h (one accumulator per output,
// ascending taps, separate multiply and add), so the results equal the C reference bit
// for bit. The outputs past the last whole register run in one register with the lanes
// past the end masked off.
#include <immintrin.h>

#include "virtualizer/fir_kernel.h"

namespace bvdsp {

namespace {

// Keeps a loaded vector in its register: without this the compiler folds the load into
// both multiplies and issues it twice.
inline __m512 Pinned(__m512 v) {
  __asm__("" : "+v"(v));
  return v;
}

// Outputs n .. n + 16·Vectors - 1 of one filter: Vectors accumulators in flight.
template <int Vectors>
inline void OneFilterRun(const float *taps, int32_t tapCount, const float *newest, float *out) {
  __m512 a[Vectors];
#pragma GCC unroll 8
  for (int j = 0; j < Vectors; ++j) a[j] = _mm512_setzero_ps();
  for (int32_t k = 0; k < tapCount; ++k) {
    const float *x = newest - k;
    const __m512 h = _mm512_set1_ps(taps[k]);
#pragma GCC unroll 8
    for (int j = 0; j < Vectors; ++j) a[j] = _mm512_add_ps(a[j], _mm512_mul_ps(h, _mm512_loadu_ps(x + 16 * j)));
  }
#pragma GCC unroll 8
  for (int j = 0; j < Vectors; ++j) _mm512_storeu_ps(out + 16 * j, a[j]);
}

// Outputs n .. n + 16·Vectors - 1 of both filters: 2·Vectors accumulators in flight, one
// load and two tap broadcasts per tap feeding 2·Vectors multiplies.
template <int Vectors>
inline void TwoFilterRun(const float *tapsA, const float *tapsB, int32_t tapCount, const float *newest, float *outA,
                         float *outB) {
  __m512 a[Vectors], b[Vectors];
#pragma GCC unroll 8
  for (int j = 0; j < Vectors; ++j) a[j] = b[j] = _mm512_setzero_ps();
  for (int32_t k = 0; k < tapCount; ++k) {
    const float *x = newest - k;
    const __m512 ha = _mm512_set1_ps(tapsA[k]);
    const __m512 hb = _mm512_set1_ps(tapsB[k]);
#pragma GCC unroll 8
    for (int j = 0; j < Vectors; ++j) {
      const __m512 v = Pinned(_mm512_loadu_ps(x + 16 * j));
      a[j] = _mm512_add_ps(a[j], _mm512_mul_ps(ha, v));
      b[j] = _mm512_add_ps(b[j], _mm512_mul_ps(hb, v));
    }
  }
#pragma GCC unroll 8
  for (int j = 0; j < Vectors; ++j) {
    _mm512_storeu_ps(outA + 16 * j, a[j]);
    _mm512_storeu_ps(outB + 16 * j, b[j]);
  }
}

// The last count < 16 outputs of one or two filters in one register each: the lanes at
// and past count are masked off, so their loads touch nothing past the window's end and
// their stores nothing past out's.
inline void TailRun(const float *tapsA, const float *tapsB, int32_t tapCount, const float *newest, float *outA,
                    float *outB, int32_t count) {
  const __mmask16 lanes = static_cast<__mmask16>((1u << count) - 1u);
  __m512 a = _mm512_setzero_ps(), b = _mm512_setzero_ps();
  for (int32_t k = 0; k < tapCount; ++k) {
    const __m512 v = Pinned(_mm512_maskz_loadu_ps(lanes, newest - k));
    a = _mm512_add_ps(a, _mm512_mul_ps(_mm512_set1_ps(tapsA[k]), v));
    if (tapsB != nullptr) b = _mm512_add_ps(b, _mm512_mul_ps(_mm512_set1_ps(tapsB[k]), v));
  }
  _mm512_mask_storeu_ps(outA, lanes, a);
  if (tapsB != nullptr) _mm512_mask_storeu_ps(outB, lanes, b);
}

}  // namespace

void FirKernelAvx512(const float *taps, int32_t tapCount, const float *window, float *out, int32_t count) {
  const float *newest = window + (tapCount - 1);
  int32_t n = 0;
  for (; n + 128 <= count; n += 128) OneFilterRun<8>(taps, tapCount, newest + n, out + n);
  for (; n + 32 <= count; n += 32) OneFilterRun<2>(taps, tapCount, newest + n, out + n);
  for (; n + 16 <= count; n += 16) OneFilterRun<1>(taps, tapCount, newest + n, out + n);
  if (n < count) TailRun(taps, nullptr, tapCount, newest + n, out + n, nullptr, count - n);
}

void FirTwoFilterKernelAvx512(const float *tapsA, const float *tapsB, int32_t tapCount, const float *window,
                              float *outA, float *outB, int32_t count) {
  const float *newest = window + (tapCount - 1);
  int32_t n = 0;
  for (; n + 64 <= count; n += 64) TwoFilterRun<4>(tapsA, tapsB, tapCount, newest + n, outA + n, outB + n);
  for (; n + 16 <= count; n += 16) TwoFilterRun<1>(tapsA, tapsB, tapCount, newest + n, outA + n, outB + n);
  if (n < count) TailRun(tapsA, tapsB, tapCount, newest + n, outA + n, outB + n, count - n);
}

}  // namespace bvdsp
