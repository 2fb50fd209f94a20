// BVDSPAPI_Process over 512-frame blocks: time per block and the real-time factor at
// 48 kHz (block duration over processing time; above 1 is faster than real time).
#include <benchmark/benchmark.h>

#include <cstring>

#include "bvdsp.h"
#include "engine/instance.h"

namespace {

constexpr int32_t kFrames = 512;
constexpr double kRate = 48000.0;

struct Bench {
  DspInstance *instance = BVDSPAPI_Initialize(0, "bench", nullptr, 0, 0, 0);
  alignas(64) float source[8][kFrames];
  alignas(64) float samples[8][kFrames];
  float *channels[8];
  AudioBlock block{channels, 0, 0, 0};

  Bench() {
    for (int k = 0; k < 8; ++k) {
      channels[k] = samples[k];
      for (int i = 0; i < kFrames; ++i) source[k][i] = float((i * (k + 3)) % 101 - 50) / 200.0f;
    }
  }
  ~Bench() {
    for (int id = 0; id < BVDSP_MAX_COMPONENTS; ++id) {
      if (instance->ComponentSlots[id]) BVDSPAPI_DisposeComponent(instance, 0, id);
    }
    BVDSPAPI_Free(instance);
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

void Run(benchmark::State &state, Bench &bench, const StreamFormat &in, const StreamFormat &out) {
  for (auto _ : state) {
    // A fresh block each time, as a host hands over: in-place processing would otherwise
    // drift the levels block after block. The copy (16 KB) is part of the measured time.
    std::memcpy(bench.samples, bench.source, sizeof(bench.samples));
    BVDSPAPI_Process(bench.instance, &bench.block, &in, &out);
    benchmark::DoNotOptimize(bench.samples[0][0]);
    benchmark::ClobberMemory();
  }
  state.counters["realtime_factor"] =
      benchmark::Counter(double(state.iterations()) * kFrames / kRate, benchmark::Counter::kIsRate);
}

void EffectsOffSevenOneToStereo(benchmark::State &state) {
  Bench bench;
  bench.SetU8(0, -2, 0);
  const uint8_t highPass[9] = {1, 0, 0, 0xF0, 0x42, 0x81, 0x04, 0x35, 0x3F};  // on, 120 Hz, Q 0.7071
  BVDSPAPI_SetParameter(bench.instance, 0, -23, 0, highPass, sizeof(highPass));
  Run(state, bench, Format(8, 0x63F), Format(2, 0x3));
}

void ChannelMapperSevenOneToStereo(benchmark::State &state) {
  Bench bench;
  BVDSPAPI_CreateComponent(bench.instance, BVDSP_COMPONENT_CHANNEL_MAPPER, 0, 48000, 48000);
  bench.SetF32(0, -11, 1.0f);
  Run(state, bench, Format(8, 0x63F), Format(2, 0x3));
}

void ChannelMapperStereoToSevenOne(benchmark::State &state) {
  Bench bench;
  BVDSPAPI_CreateComponent(bench.instance, BVDSP_COMPONENT_CHANNEL_MAPPER, 0, 48000, 48000);
  bench.SetF32(0, -11, 1.0f);
  Run(state, bench, Format(2, 0x3), Format(8, 0x63F));
}

}  // namespace

BENCHMARK(EffectsOffSevenOneToStereo);
BENCHMARK(ChannelMapperSevenOneToStereo);
BENCHMARK(ChannelMapperStereoToSevenOne);
BENCHMARK_MAIN();
