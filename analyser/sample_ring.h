// A one-producer, one-consumer ring of float samples: the audio thread pushes, a control
// thread reads the newest samples. Samples are relaxed atomic words; the indices are
// atomic words in allocations of their own, stored with release and loaded with acquire.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/realtime.h"

namespace bvdsp {

struct SampleRing {
  float *Samples;                    // Capacity relaxed atomic words
  int32_t Capacity;                  // the component's sample rate: one second
  std::atomic<uint32_t> *WriteIndex; // next slot to write; producer stores
  std::atomic<uint32_t> *ReadIndex;  // where the last read stopped; consumer stores
};

// Capacity at least 2. False (and nothing allocated) when an allocation fails.
bool SampleRingCreate(SampleRing *ring, int32_t capacity);
void SampleRingDestroy(SampleRing *ring);
BVDSP_REALTIME bool SampleRingPush(SampleRing *ring, float sample);
// Copies up to count newest samples, oldest first, into destination[0], [2], [4], ...
int32_t SampleRingReadLatest(SampleRing *ring, float *destination, int32_t count);
void SampleRingClear(SampleRing *ring);

}  // namespace bvdsp
