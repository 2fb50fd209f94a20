// The test-tone generator, in single precision throughout.
#include "virtualizer/triangle_oscillator.h"

#include <cmath>

namespace bvdsp {

void TriangleOscillatorSetParams(TriangleOscillator *osc, float frequencyHz, float skew, float sampleRate) {
  if (osc == nullptr) return;
  osc->Increment = frequencyHz / sampleRate;
  osc->Skew = skew;
  osc->UpSlope = skew > 0.0f ? 1.0f / skew : 1.0f;
  // A skew of 1 or more has no falling ramp; the rising slope then stays 1/skew.
  osc->DownSlope = skew < 1.0f ? 1.0f / (1.0f - skew) : 0.0f;
}

void TriangleOscillatorRender(TriangleOscillator *osc, float *buffer, int32_t offset, int32_t count) {
  if (osc == nullptr || buffer == nullptr || count < 1) return;
  float phase = osc->Phase;
  const float increment = osc->Increment;
  const float skew = osc->Skew;
  const float upSlope = osc->UpSlope;
  const float downSlope = osc->DownSlope;
  float *out = buffer + offset;
  for (int32_t i = 0; i < count; ++i) {
    out[i] = phase <= skew ? phase * upSlope : (1.0f - phase) * downSlope;
    phase = phase + increment;
    if (phase >= 1.0f) phase = phase - 1.0f;  // once: an increment of 1 or more is not folded back
  }
  // A non-finite increment leaves a non-finite phase that no later increment folds back
  // into 0..1; it restarts from 0, so the tone resumes once its frequency is finite again.
  if (!std::isfinite(phase)) phase = 0.0f;
  osc->Phase = phase;
}

}  // namespace bvdsp
