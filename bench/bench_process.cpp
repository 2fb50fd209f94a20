// BVDSPAPI_Process over 512-frame blocks: time per block and the real-time factor at
// 48 kHz (block duration over processing time; above 1 is faster than real time). The run
// ends with the cost of one idle channel mapper's turn: the block with it less the block
// without any component, both from this run.
#include "bench/bench_host.h"
#include "bench/ratio_report.h"

namespace {

using bench::BenchHost;
using bench::Format;
using bench::RunBlocks;

void EffectsOffSevenOneToStereo(benchmark::State &state) {
  BenchHost bench;
  bench.SetU8(0, -2, 0);
  const uint8_t highPass[9] = {1, 0, 0, 0xF0, 0x42, 0x81, 0x04, 0x35, 0x3F};  // on, 120 Hz, Q 0.7071
  BVDSPAPI_SetParameter(bench.instance, 0, -23, 0, highPass, sizeof(highPass));
  RunBlocks(state, bench, Format(8, 0x63F), Format(2, 0x3));
}

// A side 5.1 input to a back 5.1 output: the fill and the fold both reach the back
// speakers from the side ones, so the chain works out which paths to take once.
void EffectsOffSideToBackFiveOne(benchmark::State &state) {
  BenchHost bench;
  bench.SetU8(0, -2, 0);
  RunBlocks(state, bench, Format(6, 0x60F), Format(6, 0x3F));
}

// A virtualizer marked to run with effects off folds 7.1 into stereo itself.
void EffectsOffVirtualizerSevenOneToStereo(benchmark::State &state) {
  BenchHost bench;
  bench.SetU8(0, -2, 0);
  BVDSPAPI_CreateComponent(bench.instance, BVDSP_COMPONENT_SURROUND_VIRTUALIZER, 0, 48000, 48000);
  bench.SetF32(0, -11, 1.0f);
  bench.SetU8(0, -9, 1);
  bench.SetU8(0, 2, 1);
  RunBlocks(state, bench, Format(8, 0x63F), Format(2, 0x3));
}

// Effects on, no component: the frame's gains alone.
void NoComponentSevenOneToStereo(benchmark::State &state) {
  BenchHost bench;
  RunBlocks(state, bench, Format(8, 0x63F), Format(2, 0x3));
}

void ChannelMapperSevenOneToStereo(benchmark::State &state) {
  BenchHost bench;
  BVDSPAPI_CreateComponent(bench.instance, BVDSP_COMPONENT_CHANNEL_MAPPER, 0, 48000, 48000);
  bench.SetF32(0, -11, 1.0f);
  RunBlocks(state, bench, Format(8, 0x63F), Format(2, 0x3));
}

void ChannelMapperStereoToSevenOne(benchmark::State &state) {
  BenchHost bench;
  BVDSPAPI_CreateComponent(bench.instance, BVDSP_COMPONENT_CHANNEL_MAPPER, 0, 48000, 48000);
  bench.SetF32(0, -11, 1.0f);
  RunBlocks(state, bench, Format(2, 0x3), Format(8, 0x63F));
}

}  // namespace

BENCHMARK(EffectsOffSevenOneToStereo);
BENCHMARK(EffectsOffSideToBackFiveOne);
BENCHMARK(EffectsOffVirtualizerSevenOneToStereo);
BENCHMARK(NoComponentSevenOneToStereo);
BENCHMARK(ChannelMapperSevenOneToStereo);
BENCHMARK(ChannelMapperStereoToSevenOne);

int main(int argc, char **argv) {
  return bench::RunWithRatios(argc, argv, [](const bench::RatioReporter &r) {
    const double with = r.Seconds("ChannelMapperSevenOneToStereo"), without = r.Seconds("NoComponentSevenOneToStereo");
    if (with > 0.0 && without > 0.0) {
      std::printf("%-60s %8.2f us\n", "idle channel mapper's turn, 7.1 in, 512 frames", (with - without) * 1e6);
    }
  });
}
