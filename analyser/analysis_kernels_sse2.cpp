// The analysis' clamp-and-window and power loops in SSE2, four points per instruction
// with the reference's arithmetic (see analysis_kernels.h). maxps and minps return their
// second operand unless the first compares greater (less), as the reference's
// comparisons do, NaN included.
#include "analyser/analysis_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace bvdsp {

void ClampAndWindowSse2(const float *samples, const float *window, float *out, int32_t count, float limit) {
  const __m128 upper = _mm_set1_ps(limit);
  const __m128 lower = _mm_set1_ps(-limit);
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128 low = _mm_loadu_ps(samples + 2 * i);
    const __m128 high = _mm_loadu_ps(samples + 2 * i + 4);
    const __m128 even = _mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 clamped = _mm_min_ps(_mm_max_ps(even, lower), upper);
    _mm_storeu_ps(out + i, _mm_mul_ps(clamped, _mm_loadu_ps(window + i)));
  }
  ClampAndWindowReference(samples + 2 * i, window + i, out + i, count - i, limit);
}

void OneSidedPowerSse2(const float *re, const float *im, float *power, int32_t half, float scale) {
  if (half < 2) {
    OneSidedPowerReference(re, im, power, half, scale);
    return;
  }
  const float r0 = re[0];
  power[0] = (r0 * r0 + im[0] * im[0]) * scale;
  const __m128 two = _mm_set1_ps(2.0f);
  const __m128 scales = _mm_set1_ps(scale);
  int32_t k = 1;
  for (; k + 4 <= half; k += 4) {
    const __m128 r = _mm_loadu_ps(re + k);
    const __m128 i = _mm_loadu_ps(im + k);
    const __m128 magnitude = _mm_add_ps(_mm_mul_ps(r, r), _mm_mul_ps(i, i));
    _mm_storeu_ps(power + k, _mm_mul_ps(_mm_mul_ps(two, magnitude), scales));
  }
  for (; k <= half; ++k) {
    const float r = re[k];
    const float magnitude = r * r + im[k] * im[k];
    power[k] = (k == half ? magnitude : 2.0f * magnitude) * scale;
  }
}

}  // namespace bvdsp
#endif
