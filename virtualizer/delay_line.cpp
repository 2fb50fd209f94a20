// Whole-sample delay lines of capacity 1920 (the cross paths), 3840 and 192000.
//
// Length is written by the control thread while the audio thread may be processing,
// so it is read once per call as a relaxed atomic value and clamped to 0..Capacity;
// Position is checked once per call, so whatever Length a call sees the ring index
// never leaves Samples.
#include <cmath>
#include <cstring>

#include "engine/atomic_fields.h"
#include "virtualizer/delay_line.h"

namespace bvdsp {

namespace {

template <int32_t Capacity>
int32_t LengthInForce(const DelayLine<Capacity> *line) {
  const int32_t length = LoadRelaxed(line->Length);
  if (length < 0) return 0;
  return length > Capacity ? Capacity : length;
}

// Runs the ring over count samples in runs up to its wrap point: run(ring, i, n)
// receives the stretch ring[0..n-1] that meets block samples i..i+n-1 and exchanges
// them element by element, reading each delayed sample before the input takes its
// place (in and out never overlap the ring). Returns false, touching nothing, while
// Length is 0: the block then passes undelayed.
template <int32_t Capacity, class Run>
bool RunRing(DelayLine<Capacity> *line, int32_t count, Run run) {
  const int32_t length = LengthInForce(line);
  if (length == 0) return false;
  int32_t position = line->Position;
  if (position < 0 || position >= Capacity) position = 0;
  float *samples = line->Samples;
  for (int32_t i = 0; i < count;) {
    // A Position at or past a shortened Length still takes one sample, then wraps.
    const int32_t room = position < length ? length - position : 1;
    const int32_t n = room < count - i ? room : count - i;
    run(samples + position, i, n);
    i += n;
    position += n;
    if (position >= length) position = 0;
  }
  line->Position = position;
  return true;
}

}  // namespace

template <int32_t Capacity>
void DelayLineSetDelayMs(DelayLine<Capacity> *line, float delayMs, int32_t sampleRate) {
  if (line == nullptr) return;
  const double samples = static_cast<double>(delayMs) * 0.001 * static_cast<double>(sampleRate);
  int32_t length;
  if (std::isnan(delayMs) || std::isnan(samples) || samples < 0.0) {
    length = 0;
  } else if (samples > static_cast<double>(Capacity)) {
    length = Capacity;
  } else {
    length = static_cast<int32_t>(samples);  // truncation toward zero
  }
  StoreRelaxed(line->Length, length);
}

template <int32_t Capacity>
void DelayLineProcess(DelayLine<Capacity> *line, const float *in, float *out, int32_t count) {
  if (line == nullptr || in == nullptr || out == nullptr || count < 1) return;
  const bool delayed = RunRing(line, count, [in, out](float *ring, int32_t i, int32_t n) {
    float *y = out + i;
    // Separate loops for in == out, so that each one vectorises.
    if (in == out) {
      for (int32_t j = 0; j < n; ++j) {
        const float d = ring[j];
        ring[j] = y[j];
        y[j] = d;
      }
    } else {
      const float *x = in + i;
      for (int32_t j = 0; j < n; ++j) {
        const float d = ring[j];
        ring[j] = x[j];
        y[j] = d;
      }
    }
  });
  if (!delayed && in != out) std::memcpy(out, in, sizeof(float) * size_t(count));
}

template <int32_t Capacity>
void DelayLineClear(DelayLine<Capacity> *line) {
  if (line == nullptr) return;
  std::memset(line->Samples, 0, sizeof(line->Samples));
}

template <int32_t Capacity>
void DelayLineReset(DelayLine<Capacity> *line) {
  if (line == nullptr) return;
  line->Position = 0;
  StoreRelaxed(line->Length, int32_t{0});
}

void DelayLineProcessScaled(DelayLine<192000> *line, const float *in, float *out, int32_t count, float gain) {
  if (line == nullptr || in == nullptr || out == nullptr || count < 1) return;
  const bool delayed = RunRing(line, count, [in, out, gain](float *ring, int32_t i, int32_t n) {
    const float *x = in + i;
    float *y = out + i;
    for (int32_t j = 0; j < n; ++j) {
      const float input = x[j];
      const float d = ring[j];
      ring[j] = input;
      y[j] = gain * d;
    }
  });
  if (!delayed) {
    for (int32_t i = 0; i < count; ++i) out[i] = gain * in[i];
  }
}

void DelayLineProcessAdd(DelayLine<192000> *line, const float *in, float *out, int32_t count, float gain) {
  if (line == nullptr || in == nullptr || out == nullptr || count < 1) return;
  const bool delayed = RunRing(line, count, [in, out, gain](float *ring, int32_t i, int32_t n) {
    const float *x = in + i;
    float *y = out + i;
    for (int32_t j = 0; j < n; ++j) {
      const float input = x[j];
      const float d = ring[j];
      ring[j] = input;
      const float scaled = gain * d;
      y[j] = y[j] + scaled;
    }
  });
  if (!delayed) {
    for (int32_t i = 0; i < count; ++i) {
      const float scaled = gain * in[i];
      out[i] = out[i] + scaled;
    }
  }
}

#define BVDSP_DELAY_LINE_INSTANCES(C)                                                    \
  template void DelayLineSetDelayMs<C>(DelayLine<C> *, float, int32_t);                 \
  template void DelayLineProcess<C>(DelayLine<C> *, const float *, float *, int32_t);   \
  template void DelayLineClear<C>(DelayLine<C> *);                                      \
  template void DelayLineReset<C>(DelayLine<C> *);

BVDSP_DELAY_LINE_INSTANCES(1920)
BVDSP_DELAY_LINE_INSTANCES(3840)
BVDSP_DELAY_LINE_INSTANCES(192000)

#undef BVDSP_DELAY_LINE_INSTANCES

}  // namespace bvdsp
