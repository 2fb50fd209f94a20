// The virtualizer's designs on the control thread, through the exports: creating a
// virtualizer (every group designed at once) and redesigning one speaker group (the
// front pair's gain, level and cross delay set again).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "bvdsp.h"

namespace {

DspInstance *NewInstance() { return BVDSPAPI_Initialize(0, "bench", nullptr, 0, 0, 0); }

void VirtualizerCreation(benchmark::State &state) {
  DspInstance *instance = NewInstance();
  for (auto _ : state) {
    BVDSPAPI_CreateComponent(instance, BVDSP_COMPONENT_SURROUND_VIRTUALIZER, 0, 48000, 48000);
    state.PauseTiming();
    BVDSPAPI_DisposeComponent(instance, 0, 0);
    state.ResumeTiming();
  }
  BVDSPAPI_Free(instance);
}

void GroupRedesign(benchmark::State &state) {
  DspInstance *instance = NewInstance();
  BVDSPAPI_CreateComponent(instance, BVDSP_COMPONENT_SURROUND_VIRTUALIZER, 0, 48000, 48000);
  const float fields[3] = {1.0f, 0.8f, 0.25f};  // gain, level, cross delay in ms
  uint8_t payload[sizeof(fields)];
  std::memcpy(payload, fields, sizeof(payload));
  for (auto _ : state) {
    BVDSPAPI_SetParameter(instance, 0, 6, 0, payload, sizeof(payload));
  }
  BVDSPAPI_DisposeComponent(instance, 0, 0);
  BVDSPAPI_Free(instance);
}

}  // namespace

BENCHMARK(VirtualizerCreation)->Unit(benchmark::kMicrosecond);
BENCHMARK(GroupRedesign)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
