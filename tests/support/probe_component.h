// A probe in place of a component's process callback: records what each call received
// and optionally writes a constant into the buffers it was handed.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "bvdsp.h"
#include "engine/component.h"

namespace bvdsp::test {

struct ProbeCall {
  int32_t effectsOff;
  float *const *channels;
  uint64_t hostValue;
  uint32_t mode;
  int32_t inputFrames;
  int32_t outputFrames;
  float firstSamples[BVDSP_MAX_CHANNELS];  // sample 0 of each of the eight buffers on entry
  float lastSamples[BVDSP_MAX_CHANNELS];   // sample 511 of each buffer on entry
};

struct Probe {
  std::vector<ProbeCall> calls;
  bool writes = false;    // when set, the callback writes `value` into the first
  float value = 0.0f;     // output-frames samples of all eight buffers it was handed
  std::function<void()> onCall;  // runs at the end of every call, when set
};

// Replaces the component's process callback with the probe (until the component goes).
void InstallProbe(ComponentHeader *component, Probe *probe);

}  // namespace bvdsp::test
