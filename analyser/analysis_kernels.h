// The per-point loops of an analysis around its FFT: the clamp and window of the
// samples, and the one-sided power spectrum. Each has a portable reference and, where
// the build has SSE2, a vector kernel whose lanes do the reference's arithmetic, so both
// give the same bits.
#pragma once

#include <cstdint>

namespace bvdsp {

// out[i] = min(limit, max(-limit, samples[2 i])) * window[i] for i below count, with the
// IEEE maximum and minimum of a comparison that is false for a NaN: a NaN sample
// becomes -limit.
// samples: I: 2 * count floats, the samples in the even ones
// window:  I: count floats
// out:     O: count floats, not overlapping samples
using ClampAndWindowFunction = void (*)(const float *samples, const float *window, float *out, int32_t count,
                                        float limit);
// power[k] = (re[k]^2 + im[k]^2) * scale for k = 0 and k = half, and
// (2 * (re[k]^2 + im[k]^2)) * scale in between, for k = 0 .. half, in ascending k.
// re, im: I: half + 1 floats each
// power:  O: half + 1 floats; may be re itself (float k is written after re[k] is read)
using OneSidedPowerFunction = void (*)(const float *re, const float *im, float *power, int32_t half, float scale);

void ClampAndWindowReference(const float *samples, const float *window, float *out, int32_t count, float limit);
void OneSidedPowerReference(const float *re, const float *im, float *power, int32_t half, float scale);
#if defined(__SSE2__)
void ClampAndWindowSse2(const float *samples, const float *window, float *out, int32_t count, float limit);
void OneSidedPowerSse2(const float *re, const float *im, float *power, int32_t half, float scale);
#endif

// The fastest kernels this build has.
ClampAndWindowFunction BestClampAndWindow();
OneSidedPowerFunction BestOneSidedPower();

}  // namespace bvdsp
