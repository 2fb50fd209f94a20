// The test-tone generator: a unipolar triangle/sawtooth of adjustable skew.
#pragma once

#include <cstdint>

#include "engine/realtime.h"

namespace bvdsp {

struct TriangleOscillator {
  float Phase;      // 0 <= Phase < 1 while the increment lies in [0, 1)
  float Increment;  // cycles per sample
  float Skew;       // phase where the rising ramp turns into the falling ramp
  float UpSlope;
  float DownSlope;
};

// Control thread; the phase is left as it is.
void TriangleOscillatorSetParams(TriangleOscillator *osc, float frequencyHz, float skew, float sampleRate);
// Writes count samples to buffer[offset] onward and advances the phase; a phase that is
// not finite at the end (a non-finite increment) restarts from 0.
BVDSP_REALTIME void TriangleOscillatorRender(TriangleOscillator *osc, float *buffer, int32_t offset, int32_t count);

}  // namespace bvdsp
