// A minimal host for the process benchmarks: one instance, eight 512-frame slot buffers
// refilled from a fixed source before every block, and the real-time factor at 48 kHz
// (block duration over processing time; above 1 is faster than real time).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>

#include "bvdsp.h"
#include "engine/instance.h"

namespace bench {

constexpr int32_t kFrames = 512;
constexpr double kRate = 48000.0;

struct BenchHost {
  DspInstance *instance = BVDSPAPI_Initialize(0, "bench", nullptr, 0, 0, 0);
  alignas(64) float source[8][kFrames];
  alignas(64) float samples[8][kFrames];
  float *channels[8];
  AudioBlock block{channels, 0, 0, 0};

  BenchHost() {
    for (int k = 0; k < 8; ++k) {
      channels[k] = samples[k];
      for (int i = 0; i < kFrames; ++i) source[k][i] = float((i * (k + 3)) % 101 - 50) / 200.0f;
    }
  }
  ~BenchHost() {
    for (int id = 0; id < BVDSP_MAX_COMPONENTS; ++id) {
      if (instance->ComponentSlots[id]) BVDSPAPI_DisposeComponent(instance, 0, id);
    }
    BVDSPAPI_Free(instance);
  }
  void Set(int32_t id, int32_t parameter, const uint8_t *payload, uint32_t size) {
    BVDSPAPI_SetParameter(instance, id, parameter, 0, payload, size);
  }
  void SetU8(int32_t id, int32_t parameter, uint8_t value) { Set(id, parameter, &value, 1); }
  void SetF32(int32_t id, int32_t parameter, float value) {
    uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    Set(id, parameter, bytes, 4);
  }
};

inline StreamFormat Format(int32_t count, uint32_t mask, int32_t frames = kFrames) {
  StreamFormat f{};
  f.ChannelCount = count;
  f.Frames = frames;
  f.SampleRate = uint32_t(kRate);
  bvdsp::SetFormatChannelMask(&f, mask);
  return f;
}

inline void RunBlocks(benchmark::State &state, BenchHost &host, const StreamFormat &in, const StreamFormat &out) {
  const int32_t frames = std::max(in.Frames, out.Frames);
  for (auto _ : state) {
    // A fresh block each time, as a host hands over: in-place processing would otherwise
    // drift the levels block after block. The copy (8 channels of the block's frames) is
    // part of the measured time.
    for (int k = 0; k < 8; ++k) std::memcpy(host.samples[k], host.source[k], sizeof(float) * size_t(frames));
    BVDSPAPI_Process(host.instance, &host.block, &in, &out);
    benchmark::DoNotOptimize(host.samples[0][0]);
    benchmark::ClobberMemory();
  }
  state.counters["realtime_factor"] =
      benchmark::Counter(double(state.iterations()) * frames / kRate, benchmark::Counter::kIsRate);
}

}  // namespace bench
