// The per-buffer sample loops of the frame: the gain stage's multiply, the parallel
// mode's sum (also the speaker-layout fold's adding step) and the peak meter's scan,
// vectorised where the processor has SSE2. Each touches every sample with the same
// single operation as a plain loop, so the results do not depend on the path.
#pragma once

#include <cstdint>

#include "engine/realtime.h"

namespace bvdsp {

// samples[i] = samples[i] * gain for i < frames (nothing when frames < 1), a gain of 1
// included: that product still quiets a signalling NaN, and flushes a denormal when the
// thread runs with DAZ or FTZ. Skipping it safely needs a scan of the samples of its
// own, which saves nothing measurable in a whole render block.
BVDSP_REALTIME void ScaleSamples(float *samples, int32_t frames, float gain);

// dst[i] = dst[i] + src[i] for i < frames (nothing when frames < 1); dst and src do not
// overlap.
BVDSP_REALTIME void AddSamples(float *dst, const float *src, int32_t frames);
// dst[i] = dst[i] + gain * src[i] with the product rounded before the sum, for i < frames
// (nothing when frames < 1). dst and src may overlap: the samples then go one by one in
// ascending order, each reading what the earlier ones wrote.
BVDSP_REALTIME void AddScaledSamples(float *dst, const float *src, int32_t frames, float gain);

// Whether two runs of count >= 0 samples share any sample.
BVDSP_REALTIME inline bool BuffersOverlap(const float *x, const float *y, int32_t count) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(x), b = reinterpret_cast<uintptr_t>(y);
  const uintptr_t bytes = uintptr_t(uint32_t(count)) * sizeof(float);
  return a < b + bytes && b < a + bytes;
}

// The larger of peak and each |samples[i]|, i < frames, where a magnitude replaces the
// peak only when it is strictly larger (a NaN never does).
BVDSP_REALTIME float PeakOfSamples(const float *samples, int32_t frames, float peak);

}  // namespace bvdsp
