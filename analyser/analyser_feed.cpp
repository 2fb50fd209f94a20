#include "analyser/spectrum_analyser.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bvdsp {
namespace {

// Averages go to the ring in runs of this many frames, computed on the stack.
constexpr int32_t kAverageRun = 64;

// average[i] = (((0 + b0[i]) + b1[i]) + ... ) / divisor for i below run: each frame's
// float sum adds the buffers in slot order, in the vector lanes as in the scalar tail.
BVDSP_REALTIME void AverageRun(float *const *buffers, int32_t channelCount, int32_t start, int32_t run,
                               float divisor, float *average) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128 divisors = _mm_set1_ps(divisor);
  for (; i + 4 <= run; i += 4) {
    __m128 sum = _mm_setzero_ps();
    for (int32_t c = 0; c < channelCount; ++c) sum = _mm_add_ps(sum, _mm_loadu_ps(buffers[c] + start + i));
    _mm_storeu_ps(average + i, _mm_div_ps(sum, divisors));
  }
#endif
  for (; i < run; ++i) {
    float sum = 0.0f;
    for (int32_t c = 0; c < channelCount; ++c) sum += buffers[c][start + i];
    average[i] = sum / divisor;
  }
}

}  // namespace

BVDSP_REALTIME void FeedSpectrumAnalyser(SpectrumAnalyser *analyser, int32_t channel, float *const *buffers,
                                         int32_t channelCount, int32_t frames) {
  if (frames <= 0 || channelCount < 1) return;
  SampleRing *ring = &analyser->Ring;
  if (channelCount == 1 || (channel >= 0 && channel < channelCount)) {
    SampleRingPushBlock(ring, buffers[channelCount == 1 ? 0 : channel], frames);
    return;
  }
  const float divisor = float(channelCount);
  float average[kAverageRun];
  for (int32_t start = 0; start < frames; start += kAverageRun) {
    const int32_t run = frames - start < kAverageRun ? frames - start : kAverageRun;
    AverageRun(buffers, channelCount, start, run, divisor, average);
    // A full ring drops the rest of the block.
    if (SampleRingPushBlock(ring, average, run) < run) return;
  }
}

}  // namespace bvdsp
