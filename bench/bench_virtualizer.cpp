// BVDSPAPI_Process with the surround virtualizer rendering 7.1 to stereo over 512-frame
// blocks: time per block and the real-time factor at 48 kHz (block duration over
// processing time; above 1 is faster than real time).
#include <benchmark/benchmark.h>

#include <cstring>

#include "bvdsp.h"
#include "engine/instance.h"

namespace {

constexpr int32_t kFrames = 512;
constexpr double kRate = 48000.0;

struct VirtualizerBench {
  DspInstance *instance = BVDSPAPI_Initialize(0, "bench", nullptr, 0, 0, 0);
  alignas(64) float source[8][kFrames];
  alignas(64) float samples[8][kFrames];
  float *channels[8];
  AudioBlock block{channels, 0, 0, 0};

  VirtualizerBench() {
    for (int k = 0; k < 8; ++k) {
      channels[k] = samples[k];
      for (int i = 0; i < kFrames; ++i) source[k][i] = float((i * (k + 3)) % 101 - 50) / 200.0f;
    }
    BVDSPAPI_CreateComponent(instance, BVDSP_COMPONENT_SURROUND_VIRTUALIZER, 0, 48000, 48000);
    SetF32(0, -11, 1.0f);
    SetU8(0, 2, 1);
  }
  ~VirtualizerBench() {
    BVDSPAPI_DisposeComponent(instance, BVDSP_COMPONENT_SURROUND_VIRTUALIZER, 0);
    BVDSPAPI_Free(instance);
  }
  void Set(int32_t parameter, const uint8_t *payload, uint32_t size) {
    BVDSPAPI_SetParameter(instance, 0, parameter, 0, payload, size);
  }
  void SetU8(int32_t id, int32_t parameter, uint8_t value) {
    BVDSPAPI_SetParameter(instance, id, parameter, 0, &value, 1);
  }
  void SetF32(int32_t id, int32_t parameter, float value) {
    uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    BVDSPAPI_SetParameter(instance, id, parameter, 0, bytes, 4);
  }
};

StreamFormat Format(int32_t count, uint32_t mask) {
  StreamFormat f{};
  f.ChannelCount = count;
  f.Frames = kFrames;
  f.SampleRate = uint32_t(kRate);
  bvdsp::SetFormatChannelMask(&f, mask);
  return f;
}

void Run(benchmark::State &state, VirtualizerBench &bench) {
  const StreamFormat in = Format(8, 0x63F), out = Format(2, 0x3);
  for (auto _ : state) {
    // A fresh block each time, as a host hands over; the 16 KB copy is measured too.
    std::memcpy(bench.samples, bench.source, sizeof(bench.samples));
    BVDSPAPI_Process(bench.instance, &bench.block, &in, &out);
    benchmark::DoNotOptimize(bench.samples[0][0]);
    benchmark::ClobberMemory();
  }
  state.counters["realtime_factor"] =
      benchmark::Counter(double(state.iterations()) * kFrames / kRate, benchmark::Counter::kIsRate);
}

// The render alone: w = 1, equaliser off.
void VirtualizerSevenOneToStereo(benchmark::State &state) {
  VirtualizerBench bench;
  Run(state, bench);
}

// Everything on: dry/wet mix (w = 0.7), output equaliser, LFE low-pass.
void VirtualizerSevenOneToStereoFullChain(benchmark::State &state) {
  VirtualizerBench bench;
  bench.SetF32(0, -12, 0.7f);
  const uint8_t eq[12] = {0x00, 0x40, 0x1C, 0x45, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x40, 0x40};  // 2500 Hz, Q 1, +3 dB
  bench.Set(4, eq, sizeof(eq));
  bench.SetU8(0, 3, 1);
  const uint8_t lfe[14] = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0xF0, 0x42, 0x81, 0x04, 0x35, 0x3F, 1, 0};  // 1, 120 Hz, Q 0.7071
  bench.Set(10, lfe, sizeof(lfe));
  Run(state, bench);
}

}  // namespace

BENCHMARK(VirtualizerSevenOneToStereo);
BENCHMARK(VirtualizerSevenOneToStereoFullChain);
BENCHMARK_MAIN();
