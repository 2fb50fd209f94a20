// The virtualizer's FIR designs on the control thread, through the exports: a group
// redesign (the parameter of one speaker group, which designs and reloads its filters)
// and a whole creation with its disposal (which designs all four groups).
#include "bench/bench_host.h"

namespace {

using bench::BenchHost;

// A pair group's payload (ids 6, 12, 14): Gain, Level, crossDelayMs, CrossLevel,
// PhaseScale, FirEnable, UseStoredIR. The centre (id 8) reads Gain, Level, PhaseScale,
// FirEnable, UseStoredIR.
struct GroupPayload {
  uint8_t bytes[22];
  uint32_t size;
};

GroupPayload Payload(int32_t parameter, float level) {
  GroupPayload p{};
  uint8_t *at = p.bytes;
  auto f32 = [&at](float v) {
    std::memcpy(at, &v, 4);
    at += 4;
  };
  f32(1.0f);
  f32(level);
  if (parameter != 8) {
    f32(0.3f);  // a fractional delay at 44.1 and 48 kHz: the cross phase is stretched
    f32(0.9f);
  }
  f32(1.0f);
  *at++ = 1;  // FirEnable
  *at++ = 0;  // parametric mode
  p.size = uint32_t(at - p.bytes);
  return p;
}

// Alternates between two levels so that every call designs a different filter set.
void GroupRedesign(benchmark::State &state) {
  const int32_t parameter = int32_t(state.range(0));
  const int32_t rate = int32_t(state.range(1));
  BenchHost host;
  BVDSPAPI_CreateComponent(host.instance, BVDSP_COMPONENT_SURROUND_VIRTUALIZER, 0, rate, rate);
  const GroupPayload payloads[2] = {Payload(parameter, 0.8f), Payload(parameter, 1.1f)};
  int32_t which = 0;
  for (auto _ : state) {
    const GroupPayload &p = payloads[which];
    which ^= 1;
    benchmark::DoNotOptimize(BVDSPAPI_SetParameter(host.instance, 0, parameter, 0, p.bytes, p.size));
  }
}

void VirtualizerCreateDispose(benchmark::State &state) {
  const int32_t rate = int32_t(state.range(0));
  BenchHost host;
  for (auto _ : state) {
    BVDSPAPI_CreateComponent(host.instance, BVDSP_COMPONENT_SURROUND_VIRTUALIZER, 0, rate, rate);
    BVDSPAPI_DisposeComponent(host.instance, BVDSP_COMPONENT_SURROUND_VIRTUALIZER, 0);
  }
}

}  // namespace

// Parameter ids: 6 front, 8 centre, 12 back, 14 side.
BENCHMARK(GroupRedesign)
    ->ArgNames({"parameter", "rate"})
    ->ArgsProduct({{6, 8, 12, 14}, {48000}})
    ->Args({6, 44100})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(VirtualizerCreateDispose)->ArgName("rate")->Arg(48000)->Arg(44100)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
