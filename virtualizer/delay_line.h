// A fixed-capacity delay by a whole number of samples. Length is set on a control
// thread (a relaxed atomic field); Samples and Position change only on the audio thread.
#pragma once

#include <cstdint>

#include "engine/realtime.h"

namespace bvdsp {

template <int32_t Capacity>
struct DelayLine {
  float Samples[Capacity];
  int32_t Position;  // next sample to read and overwrite; always below Capacity
  int32_t Length;    // current delay, 0..Capacity; 0 copies the input
};

using CrossDelayLine = DelayLine<1920>;

// The operations exist for the capacities 1920, 3840 and 192000.
// Control thread: Length = trunc(double(delayMs)·0.001·double(sampleRate)), 0 when
// negative or not a number, Capacity when larger; Position and Samples stay.
template <int32_t Capacity>
void DelayLineSetDelayMs(DelayLine<Capacity> *line, float delayMs, int32_t sampleRate);
// Audio thread: out = in delayed by Length samples (in == out allowed); reads Length
// once per call, so Position never leaves the ring whatever the control thread stores.
template <int32_t Capacity>
BVDSP_REALTIME void DelayLineProcess(DelayLine<Capacity> *line, const float *in, float *out, int32_t count);
template <int32_t Capacity>
void DelayLineClear(DelayLine<Capacity> *line);
template <int32_t Capacity>
void DelayLineReset(DelayLine<Capacity> *line);
// Only the 192000-sample line has these two: out = gain·y and out = out + gain·y, y the
// delayed sample (the input while Length is 0), in single precision.
void DelayLineProcessScaled(DelayLine<192000> *line, const float *in, float *out, int32_t count, float gain);
void DelayLineProcessAdd(DelayLine<192000> *line, const float *in, float *out, int32_t count, float gain);

}  // namespace bvdsp
