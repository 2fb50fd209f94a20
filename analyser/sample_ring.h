// A one-producer, one-consumer ring of float samples: the audio thread pushes, a control
// thread reads the newest samples. Samples are relaxed atomic words; the indices are
// atomic words in allocations of their own, stored with release and loaded with acquire.
//
// Threads: SampleRingPush and SampleRingPushBlock on the audio thread only (the one
// producer);
// SampleRingReadLatest and SampleRingClear on a control thread (the one consumer);
// SampleRingCreate and SampleRingDestroy while neither side runs.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/realtime.h"

namespace bvdsp {

static_assert(std::atomic<uint32_t>::is_always_lock_free);
static_assert(std::atomic_ref<float>::is_always_lock_free);

struct SampleRing {
  float *Samples;                    // Capacity relaxed atomic words
  int32_t Capacity;                  // the component's sample rate: one second
  std::atomic<uint32_t> *WriteIndex; // next slot to write; producer stores
  std::atomic<uint32_t> *ReadIndex;  // where the last read stopped; consumer stores
};

// Capacity at least 2. False (and nothing allocated, the ring zeroed) when the capacity
// is below 2 or an allocation fails. A new ring holds zeros, WriteIndex 1, ReadIndex 0.
bool SampleRingCreate(SampleRing *ring, int32_t capacity);
// Frees what the ring holds and zeroes it; safe on a zeroed ring.
void SampleRingDestroy(SampleRing *ring);
// Stores one sample unless the ring is full (the next write slot is the read slot);
// false when the sample was dropped.
// Tests only (the feed calls SampleRingPushBlock, one publish per block); kept as its reference.
BVDSP_REALTIME bool SampleRingPush(SampleRing *ring, float sample);
// Stores samples[0 .. count-1] in order until the ring is full and drops the rest;
// returns the number stored. The same as count pushes, except that the indices are
// loaded once and WriteIndex is published once, after the last sample: a read that
// overlaps the call sees all of its samples or none.
BVDSP_REALTIME int32_t SampleRingPushBlock(SampleRing *ring, const float *samples, int32_t count);
// Copies up to count newest samples, oldest first, into destination[0], [2], [4], ...
// (the odd floats are not touched), moves ReadIndex to the write position and returns
// the number copied. A count of Capacity copies nothing; a larger one copies the
// newest (count mod Capacity); a count of 0 or less copies nothing.
int32_t SampleRingReadLatest(SampleRing *ring, float *destination, int32_t count);
// Zeroes every sample slot; the indices stay.
void SampleRingClear(SampleRing *ring);

}  // namespace bvdsp
