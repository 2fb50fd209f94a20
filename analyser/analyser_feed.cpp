#include "analyser/spectrum_analyser.h"

namespace bvdsp {

BVDSP_REALTIME void FeedSpectrumAnalyser(SpectrumAnalyser *analyser, int32_t channel, float *const *buffers,
                                         int32_t channelCount, int32_t frames) {
  if (frames <= 0 || channelCount < 1) return;
  SampleRing *ring = &analyser->Ring;
  if (channelCount == 1 || (channel >= 0 && channel < channelCount)) {
    const float *source = buffers[channelCount == 1 ? 0 : channel];
    for (int32_t i = 0; i < frames; ++i) SampleRingPush(ring, source[i]);
    return;
  }
  const float divisor = float(channelCount);
  for (int32_t i = 0; i < frames; ++i) {
    float sum = 0.0f;
    for (int32_t c = 0; c < channelCount; ++c) sum += buffers[c][i];
    SampleRingPush(ring, sum / divisor);
  }
}

}  // namespace bvdsp
