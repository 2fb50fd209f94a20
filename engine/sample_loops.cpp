// The frame's sample loops; see sample_loops.h.
#include "engine/sample_loops.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bvdsp {

void ScaleSamples(float *samples, int32_t frames, float gain) {
  if (frames < 1) return;
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128 g = _mm_set1_ps(gain);
  for (; i + 8 <= frames; i += 8) {
    _mm_storeu_ps(samples + i, _mm_mul_ps(_mm_loadu_ps(samples + i), g));
    _mm_storeu_ps(samples + i + 4, _mm_mul_ps(_mm_loadu_ps(samples + i + 4), g));
  }
#endif
  for (; i < frames; ++i) samples[i] *= gain;
}

void AddSamples(float *dst, const float *src, int32_t frames) {
  int32_t i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= frames; i += 4) _mm_storeu_ps(dst + i, _mm_add_ps(_mm_loadu_ps(dst + i), _mm_loadu_ps(src + i)));
#endif
  for (; i < frames; ++i) dst[i] = dst[i] + src[i];
}

void AddScaledSamples(float *dst, const float *src, int32_t frames, float gain) {
  if (frames < 1) return;
  int32_t i = 0;
#if defined(__SSE2__)
  if (!BuffersOverlap(dst, src, frames)) {
    // The sum as dst + (gain·src) and the product as gain·src, operand for operand: the
    // order decides which NaN a sum of two NaNs keeps, and the speaker-layout fold has
    // always kept this one.
    const __m128 g = _mm_set1_ps(gain);
    for (; i + 16 <= frames; i += 16) {
      const __m128 s0 = _mm_loadu_ps(src + i), s1 = _mm_loadu_ps(src + i + 4);
      const __m128 s2 = _mm_loadu_ps(src + i + 8), s3 = _mm_loadu_ps(src + i + 12);
      const __m128 d0 = _mm_loadu_ps(dst + i), d1 = _mm_loadu_ps(dst + i + 4);
      const __m128 d2 = _mm_loadu_ps(dst + i + 8), d3 = _mm_loadu_ps(dst + i + 12);
      _mm_storeu_ps(dst + i, _mm_add_ps(d0, _mm_mul_ps(g, s0)));
      _mm_storeu_ps(dst + i + 4, _mm_add_ps(d1, _mm_mul_ps(g, s1)));
      _mm_storeu_ps(dst + i + 8, _mm_add_ps(d2, _mm_mul_ps(g, s2)));
      _mm_storeu_ps(dst + i + 12, _mm_add_ps(d3, _mm_mul_ps(g, s3)));
    }
    for (; i + 4 <= frames; i += 4) {
      _mm_storeu_ps(dst + i, _mm_add_ps(_mm_loadu_ps(dst + i), _mm_mul_ps(g, _mm_loadu_ps(src + i))));
    }
  }
#endif
  // Overlapping buffers run sample by sample, so that a sample written earlier is read
  // back exactly as the plain loop would.
  for (; i < frames; ++i) {
    const float product = gain * src[i];
    dst[i] = dst[i] + product;
  }
}

float PeakOfSamples(const float *samples, int32_t frames, float peak) {
  int32_t i = 0;
#if defined(__SSE2__)
  if (frames >= 8) {
    // maxps(m, p) is m > p ? m : p, the meter's own rule, lane by lane; the lanes then meet
    // by the same rule. The order does not matter: only a strictly larger magnitude ever
    // replaces, so the result is the initial peak or the largest magnitude, never a NaN
    // (unless the peak started as one, which then stays).
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 p0 = _mm_set1_ps(peak), p1 = p0;
    for (; i + 8 <= frames; i += 8) {
      p0 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(samples + i), magnitude), p0);
      p1 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(samples + i + 4), magnitude), p1);
    }
    alignas(16) float lanes[8];
    _mm_store_ps(lanes, p0);
    _mm_store_ps(lanes + 4, p1);
    for (const float lane : lanes) {
      if (lane > peak) peak = lane;
    }
  }
#endif
  for (; i < frames; ++i) {
    const float magnitude = std::fabs(samples[i]);
    if (magnitude > peak) peak = magnitude;  // a NaN never replaces the meter
  }
  return peak;
}

}  // namespace bvdsp
