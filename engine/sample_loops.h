// The per-buffer sample loops of the frame: the gain stage's multiply, the parallel
// mode's sum and the peak meter's scan, vectorised where the processor has SSE2. Each touches every sample with
// the same single operation as a plain loop, so the results do not depend on the path.
#pragma once

#include <cstdint>

#include "engine/realtime.h"

namespace bvdsp {

// samples[i] = samples[i] * gain for i < frames (nothing when frames < 1). A gain of
// exactly 1 leaves the buffer as it is without a pass over it whenever the product would
// be the sample itself, bit for bit: that holds for every sample unless the thread
// flushes denormals (MXCSR's DAZ or FTZ) or a sample is a signalling NaN (the product is
// its quiet twin); in those cases the multiply runs.
BVDSP_REALTIME void ScaleSamples(float *samples, int32_t frames, float gain);

// dst[i] = dst[i] + src[i], and dst[i] = dst[i] + gain * src[i] with the product rounded
// before the sum, for i < frames (nothing when frames < 1); dst and src do not overlap.
BVDSP_REALTIME void AddSamples(float *dst, const float *src, int32_t frames);
BVDSP_REALTIME void AddScaledSamples(float *dst, const float *src, int32_t frames, float gain);

// The larger of peak and each |samples[i]|, i < frames, where a magnitude replaces the
// peak only when it is strictly larger (a NaN never does).
BVDSP_REALTIME float PeakOfSamples(const float *samples, int32_t frames, float peak);

}  // namespace bvdsp
