#include "analyser/sample_ring.h"

#include <algorithm>
#include <new>

namespace bvdsp {
namespace {

inline void StoreSample(float *slot, float value) {
  std::atomic_ref<float>(*slot).store(value, std::memory_order_relaxed);
}

inline float LoadSample(float *slot) { return std::atomic_ref<float>(*slot).load(std::memory_order_relaxed); }

}  // namespace

bool SampleRingCreate(SampleRing *ring, int32_t capacity) {
  *ring = {};
  if (capacity < 2) return false;
  float *samples = new (std::nothrow) float[size_t(capacity)]();
  auto *writeIndex = new (std::nothrow) std::atomic<uint32_t>(1);
  auto *readIndex = new (std::nothrow) std::atomic<uint32_t>(0);
  if (samples == nullptr || writeIndex == nullptr || readIndex == nullptr) {
    delete[] samples;
    delete writeIndex;
    delete readIndex;
    return false;
  }
  ring->Samples = samples;
  ring->Capacity = capacity;
  ring->WriteIndex = writeIndex;
  ring->ReadIndex = readIndex;
  return true;
}

void SampleRingDestroy(SampleRing *ring) {
  delete[] ring->Samples;
  delete ring->WriteIndex;
  delete ring->ReadIndex;
  *ring = {};
}

BVDSP_REALTIME bool SampleRingPush(SampleRing *ring, float sample) {
  if (ring->Samples == nullptr) return false;
  const uint32_t read = ring->ReadIndex->load(std::memory_order_acquire);
  const uint32_t write = ring->WriteIndex->load(std::memory_order_relaxed);
  const uint32_t next = (write + 1) % uint32_t(ring->Capacity);
  if (next == read) return false;
  StoreSample(ring->Samples + write, sample);
  ring->WriteIndex->store(next, std::memory_order_release);
  return true;
}

BVDSP_REALTIME int32_t SampleRingPushBlock(SampleRing *ring, const float *samples, int32_t count) {
  if (ring->Samples == nullptr || count <= 0) return 0;
  const uint32_t read = ring->ReadIndex->load(std::memory_order_acquire);
  uint32_t write = ring->WriteIndex->load(std::memory_order_relaxed);
  const uint32_t capacity = uint32_t(ring->Capacity);
  // Every slot is free but the one just before the read position; both indices lie
  // below the capacity, so the sum stays below 2^32.
  const uint32_t freeSlots = (read + capacity - write - 1) % capacity;
  const int32_t stored = int32_t(std::min(uint32_t(count), freeSlots));
  float *slots = ring->Samples;
  for (int32_t i = 0; i < stored; ++i) {
    StoreSample(slots + write, samples[i]);
    if (++write == capacity) write = 0;
  }
  if (stored > 0) ring->WriteIndex->store(write, std::memory_order_release);
  return stored;
}

int32_t SampleRingReadLatest(SampleRing *ring, float *destination, int32_t count) {
  if (ring->Samples == nullptr) return 0;
  const uint32_t w = ring->WriteIndex->load(std::memory_order_acquire);
  const int64_t capacity = ring->Capacity;
  int64_t copied = 0;
  if (count > 0) {
    // From the slot count samples before w (a count of Capacity or more wraps around)
    // up to w: the newest (count mod Capacity) samples, in at most two runs.
    const int64_t start = ((int64_t(w) - count) % capacity + capacity) % capacity;
    copied = (int64_t(w) - start + capacity) % capacity;
    const int64_t first = std::min(copied, capacity - start);
    float *slots = ring->Samples;
    for (int64_t i = 0; i < first; ++i) destination[2 * i] = LoadSample(slots + start + i);
    for (int64_t i = first; i < copied; ++i) destination[2 * i] = LoadSample(slots + (i - first));
  }
  // The copy stops at the write position it started from.
  ring->ReadIndex->store(w, std::memory_order_release);
  return int32_t(copied);
}

void SampleRingClear(SampleRing *ring) {
  for (int32_t i = 0; i < ring->Capacity; ++i) StoreSample(ring->Samples + i, 0.0f);
}

}  // namespace bvdsp
