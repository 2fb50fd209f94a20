/*
 * Gives the portable loops whose arithmetic the SSE2 kernels repeat, and chooses between the two
 * sets when compiled.
 */
#include "analyser/analysis_kernels.h"

namespace bvdsp {

void ClampAndWindowReference(const float *samples, const float *window, float *out, int32_t count, float limit) {
  for (int32_t i = 0; i < count; ++i) {
    const float sample = samples[2 * i];
    // A NaN fails this comparison and becomes -limit; testing sample < -limit instead would let it
    // through, and the next line would make it +limit.
    const float raised = sample > -limit ? sample : -limit;
    const float clamped = raised < limit ? raised : limit;
    out[i] = clamped * window[i];
  }
}

void OneSidedPowerReference(const float *re, const float *im, float *power, int32_t half, float scale) {
  for (int32_t k = 0; k <= half; ++k) {
    const float r = re[k];
    const float magnitude = r * r + im[k] * im[k];
    // The end bins have no mirror image to fold in, so they are not doubled.
    power[k] = (k == 0 || k == half ? magnitude : 2.0f * magnitude) * scale;
  }
}

ClampAndWindowFunction BestClampAndWindow() {
#if defined(__SSE2__)
  return ClampAndWindowSse2;
#else
  return ClampAndWindowReference;
#endif
}

OneSidedPowerFunction BestOneSidedPower() {
#if defined(__SSE2__)
  return OneSidedPowerSse2;
#else
  return OneSidedPowerReference;
#endif
}

}  // namespace bvdsp
