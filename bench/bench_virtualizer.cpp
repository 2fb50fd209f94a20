// BVDSPAPI_Process with the surround virtualizer rendering 7.1 to stereo: time per block
// and the real-time factor at 48 kHz (block duration over processing time), at 512, 64
// and 1 frames and with both analysers on; beside it, when the library is installed,
// OpenAL Soft's HRTF render of the same 7.1 stream. The run ends with ratios from this
// one run: OpenAL Soft over our block, and our block over its multiply-add bound (13
// filters of 64 taps, 832 multiply-adds per frame, at 16 per cycle of the measured clock).
// With --benchmark_repetitions the fastest repetition of each counts; on a busy machine
// add --benchmark_enable_random_interleaving=true, so that a burst of load does not fall
// on all the repetitions of one benchmark.
#include "bench/bench_host.h"
#include "bench/cycle_rate.h"
#include "bench/openal_hrtf_render.h"
#include "bench/ratio_report.h"
#include "virtualizer/fir_kernel.h"

namespace {

using bench::BenchHost;
using bench::Format;

constexpr double kMultiplyAddsPerFrame = 13 * 64;
constexpr double kMultiplyAddsPerCycle = 16;

struct VirtualizerBench : BenchHost {
  VirtualizerBench() {
    BVDSPAPI_CreateComponent(instance, BVDSP_COMPONENT_SURROUND_VIRTUALIZER, 0, 48000, 48000);
    SetF32(0, -11, 1.0f);
    SetU8(0, 2, 1);
  }
  void SwitchAnalysersOn() {
    for (uint8_t analyser = 0; analyser < 2; ++analyser) {
      const uint8_t on[2] = {analyser, 1};
      BVDSPAPI_ReadWriteData(instance, 0, 0, on, sizeof(on), nullptr);
    }
  }
};

void Run(benchmark::State &state, VirtualizerBench &host) {
  const int32_t frames = int32_t(state.range(0));
  bench::RunBlocks(state, host, Format(8, 0x63F, frames), Format(2, 0x3, frames));
}

// The render alone: w = 1, equaliser off.
void VirtualizerSevenOneToStereo(benchmark::State &state) {
  VirtualizerBench bench;
  Run(state, bench);
}

// The render with the FIR kernels held to AVX2, as on a processor without AVX-512.
void VirtualizerSevenOneToStereoAvx2Kernels(benchmark::State &state) {
  if (!bvdsp::SelectFirKernel(bvdsp::FirKernelId::Avx2)) {
    state.SkipWithError("no AVX2 on this processor");
    return;
  }
  VirtualizerBench bench;
  Run(state, bench);
  bvdsp::SelectBestFirKernel();
}

// The same with both analysers fed every block.
void VirtualizerSevenOneToStereoAnalysersOn(benchmark::State &state) {
  VirtualizerBench bench;
  bench.SwitchAnalysersOn();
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

#if defined(BVDSP_HAVE_OPENAL)
// OpenAL Soft's HRTF render of the stream the engine's benchmarks hand over.
void OpenAlSoftHrtfSevenOneToStereo(benchmark::State &state) {
  BenchHost host;  // only for its source samples
  const float *planar[8];
  for (int c = 0; c < 8; ++c) planar[c] = host.source[c];
  const int32_t frames = int32_t(state.range(0));
  bench::OpenAlHrtfRender openal(planar, bench::kFrames, int32_t(bench::kRate));
  if (!openal.Ready()) {
    state.SkipWithError(openal.Problem().c_str());
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(openal.Render(frames));
    benchmark::ClobberMemory();
  }
  state.counters["realtime_factor"] =
      benchmark::Counter(double(state.iterations()) * frames / bench::kRate, benchmark::Counter::kIsRate);
}
BENCHMARK(OpenAlSoftHrtfSevenOneToStereo)->Arg(512);
#endif

}  // namespace

BENCHMARK(VirtualizerSevenOneToStereo)->Arg(512)->Arg(64)->Arg(1);
BENCHMARK(VirtualizerSevenOneToStereoAvx2Kernels)->Arg(512);
BENCHMARK(VirtualizerSevenOneToStereoAnalysersOn)->Arg(512);
BENCHMARK(VirtualizerSevenOneToStereoFullChain)->Arg(512);

int main(int argc, char **argv) {
  return bench::RunWithRatios(argc, argv, [](const bench::RatioReporter &r) {
    const double cycles = bench::CycleRate();
    const double block = r.Seconds("VirtualizerSevenOneToStereo/512");
    const double bound = kMultiplyAddsPerFrame * 512 / kMultiplyAddsPerCycle / cycles;
    std::printf("measured core clock: %.3f GHz; multiply-add bound of a 512-frame block: %.2f us\n", cycles * 1e-9,
                bound * 1e6);
    r.PrintMicroseconds("our 7.1 block, 512 frames", block);
    r.PrintMicroseconds("our 7.1 block, 64 frames", r.Seconds("VirtualizerSevenOneToStereo/64"));
    r.PrintMicroseconds("our 7.1 block, 1 frame", r.Seconds("VirtualizerSevenOneToStereo/1"));
    const double avx2 = r.Seconds("VirtualizerSevenOneToStereoAvx2Kernels/512");
    r.PrintMicroseconds("our 7.1 block, 512 frames, FIR kernels held to AVX2", avx2);
    r.PrintMicroseconds("our 7.1 block, 512 frames, analysers on", r.Seconds("VirtualizerSevenOneToStereoAnalysersOn/512"));
    r.PrintMicroseconds("our 7.1 block, 512 frames, full chain", r.Seconds("VirtualizerSevenOneToStereoFullChain/512"));
    r.PrintMicroseconds("OpenAL Soft HRTF 7.1 block, 512 frames", r.Seconds("OpenAlSoftHrtfSevenOneToStereo/512"));
    r.PrintRatio("OpenAL Soft HRTF / our 7.1 block at 512 frames (target >= 8)",
                 r.Seconds("OpenAlSoftHrtfSevenOneToStereo/512"), block);
    r.PrintRatio("our 7.1 block at 512 frames / multiply-add bound (target <= 1.8)", block, bound);
    r.PrintRatio("OpenAL Soft HRTF / our 7.1 block, AVX2 kernels", r.Seconds("OpenAlSoftHrtfSevenOneToStereo/512"),
                 avx2);
    r.PrintRatio("our 7.1 block, AVX2 kernels / multiply-add bound", avx2, bound);
    r.PrintRatio("analysers on / off at 512 frames", r.Seconds("VirtualizerSevenOneToStereoAnalysersOn/512"), block);
    r.PrintRatio("per frame: 64-frame block / 512-frame block",
                 r.Seconds("VirtualizerSevenOneToStereo/64") / 64, block / 512);
    r.PrintRatio("per frame: 1-frame block / 512-frame block", r.Seconds("VirtualizerSevenOneToStereo/1"),
                 block / 512);
  });
}
