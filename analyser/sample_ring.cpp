// Placeholder ring: accepts nothing until the ring lands.
#include "analyser/sample_ring.h"

namespace bvdsp {
bool SampleRingCreate(SampleRing *ring, int32_t capacity) {
  *ring = {};
  ring->Capacity = capacity;
  return true;
}
void SampleRingDestroy(SampleRing *ring) { *ring = {}; }
bool SampleRingPush(SampleRing *, float) { return false; }
int32_t SampleRingReadLatest(SampleRing *, float *, int32_t) { return 0; }
void SampleRingClear(SampleRing *) {}
}  // namespace bvdsp
