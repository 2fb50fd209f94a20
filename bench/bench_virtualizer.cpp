// BVDSPAPI_Process with the surround virtualizer rendering 7.1 to stereo over 512-frame
// blocks: time per block and the real-time factor at 48 kHz (block duration over
// processing time; above 1 is faster than real time).
#include "bench/bench_host.h"

namespace {

using bench::BenchHost;
using bench::Format;

struct VirtualizerBench : BenchHost {
  VirtualizerBench() {
    BVDSPAPI_CreateComponent(instance, BVDSP_COMPONENT_SURROUND_VIRTUALIZER, 0, 48000, 48000);
    SetF32(0, -11, 1.0f);
    SetU8(0, 2, 1);
  }
};

void Run(benchmark::State &state, VirtualizerBench &host) { bench::RunBlocks(state, host, Format(8, 0x63F), Format(2, 0x3)); }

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
  bench.Set(0, 4, eq, sizeof(eq));
  bench.SetU8(0, 3, 1);
  const uint8_t lfe[14] = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0xF0, 0x42, 0x81, 0x04, 0x35, 0x3F, 1, 0};  // 1, 120 Hz, Q 0.7071
  bench.Set(0, 10, lfe, sizeof(lfe));
  Run(state, bench);
}

}  // namespace

BENCHMARK(VirtualizerSevenOneToStereo);
BENCHMARK(VirtualizerSevenOneToStereoFullChain);
BENCHMARK_MAIN();
