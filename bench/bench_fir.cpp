// The 64-tap FIR alone on 512-frame blocks, in GFLOP/s (2·64 flops per output sample)
// and multiply-adds per cycle: our filter through each kernel (the engine's call, history
// and all, for one filter and for a speaker's two over one input), the bare kernels, a
// plain scalar loop and, when it is installed, liquid-dsp's firfilt_rrrf on the same
// taps and signal. The run ends with the kernels side by side in multiply-adds per cycle.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/cycle_rate.h"
#include "virtualizer/dsp_primitives.h"
#include "virtualizer/fir_kernel.h"

#if defined(BVDSP_HAVE_LIQUID)
#include <complex>
#include <liquid/liquid.h>
#endif

using namespace bvdsp;

namespace {

constexpr int32_t kTaps = 64;
constexpr int32_t kFrames = 512;
constexpr int32_t kBlocks = 64;  // the signal cycles through 64 different blocks

struct Signal {
  std::vector<float> Taps;
  std::vector<float> Input;  // kBlocks·kFrames samples
  Signal() : Taps(kTaps), Input(kBlocks * kFrames) {
    uint32_t state = 12345u;
    auto next = [&state] {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      return float(int32_t(state >> 8) - (1 << 23)) * 0x1p-23f;
    };
    for (float &t : Taps) t = next() / kTaps;
    for (float &x : Input) x = next();
  }
};

const Signal &TheSignal() {
  static const Signal signal;
  return signal;
}

// FLOPS, and multiply-adds per cycle of the measured core clock (16 is the bound of two
// 8-lane multiplies and two 8-lane additions per cycle).
void ReportFlops(benchmark::State &state, double filters = 1.0) {
  const double multiplyAdds = filters * kTaps * kFrames;
  state.counters["FLOPS"] = benchmark::Counter(2.0 * multiplyAdds, benchmark::Counter::kIsIterationInvariantRate,
                                               benchmark::Counter::OneK::kIs1000);
  state.counters["MAC_per_cycle"] =
      benchmark::Counter(multiplyAdds / bench::CycleRate(), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FirSrFilter(benchmark::State &state, FirKernelId id) {
  if (!SelectFirKernel(id)) {
    state.SkipWithError("kernel not supported on this processor");
    return;
  }
  const Signal &s = TheSignal();
  int32_t specBytes = 0, workBytes = 0, unused = 0;
  FirSrGetSize(kTaps, &specBytes, &unused);
  FirSrGetSize(128, &unused, &workBytes);
  auto *spec = reinterpret_cast<FirSrSpec *>(AllocBytes(specBytes));
  uint8_t *work = AllocBytes(workBytes);
  float *source = AllocFloats(kTaps - 1);
  float *destination = AllocFloats(kTaps - 1);
  float *out = AllocFloats(kFrames);
  FirSrInitFloat(s.Taps.data(), kTaps, spec);
  int32_t block = 0;
  for (auto _ : state) {
    FirSrFilterFloat(s.Input.data() + block * kFrames, out, kFrames, spec, source, destination, work);
    std::swap(source, destination);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
    block = (block + 1) % kBlocks;
  }
  ReportFlops(state);
  FreeBlock(spec);
  FreeBlock(work);
  FreeBlock(source);
  FreeBlock(destination);
  FreeBlock(out);
  SelectBestFirKernel();
}

// A speaker's direct and cross filters through the engine's call for both, history and all.
void BM_FirSrFilterShared(benchmark::State &state, FirKernelId id) {
  if (!SelectFirKernel(id)) {
    state.SkipWithError("kernel not supported on this processor");
    return;
  }
  const Signal &s = TheSignal();
  std::vector<float> tapsB(s.Taps.rbegin(), s.Taps.rend());
  int32_t specBytes = 0, workBytes = 0, unused = 0;
  FirSrGetSize(kTaps, &specBytes, &unused);
  FirSrGetSize(128, &unused, &workBytes);
  auto *specA = reinterpret_cast<FirSrSpec *>(AllocBytes(specBytes));
  auto *specB = reinterpret_cast<FirSrSpec *>(AllocBytes(specBytes));
  uint8_t *work = AllocBytes(workBytes);
  float *lines[4] = {AllocFloats(kTaps - 1), AllocFloats(kTaps - 1), AllocFloats(kTaps - 1), AllocFloats(kTaps - 1)};
  float *outA = AllocFloats(kFrames), *outB = AllocFloats(kFrames);
  FirSrInitFloat(s.Taps.data(), kTaps, specA);
  FirSrInitFloat(tapsB.data(), kTaps, specB);
  int32_t block = 0;
  for (auto _ : state) {
    FirSrFilterFloatShared(s.Input.data() + block * kFrames, kFrames, {specA, lines[0], lines[1], outA},
                           {specB, lines[2], lines[3], outB}, work);
    std::swap(lines[0], lines[1]);
    std::swap(lines[2], lines[3]);
    benchmark::DoNotOptimize(outA);
    benchmark::DoNotOptimize(outB);
    benchmark::ClobberMemory();
    block = (block + 1) % kBlocks;
  }
  ReportFlops(state, 2.0);
  for (void *p : {static_cast<void *>(specA), static_cast<void *>(specB), static_cast<void *>(work),
                  static_cast<void *>(outA), static_cast<void *>(outB)}) {
    FreeBlock(p);
  }
  for (float *line : lines) FreeBlock(line);
  SelectBestFirKernel();
}

// The kernel on a prepared [history | block] window, without the copies around it.
void BM_BareKernel(benchmark::State &state, FirKernelId id) {
  const FirKernel *kernel = FirKernelFor(id);
  if (kernel == nullptr) {
    state.SkipWithError("kernel not supported on this processor");
    return;
  }
  const Signal &s = TheSignal();
  std::vector<float> out(kFrames);
  int32_t block = 1;
  for (auto _ : state) {
    kernel->Filter(s.Taps.data(), kTaps, s.Input.data() + block * kFrames - (kTaps - 1), out.data(), kFrames);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    block = block % (kBlocks - 1) + 1;
  }
  ReportFlops(state);
}

// The two-filter kernel: a speaker's direct and cross filters over one window.
void BM_BareTwoFilterKernel(benchmark::State &state, FirKernelId id) {
  const FirKernel *kernel = FirKernelFor(id);
  if (kernel == nullptr) {
    state.SkipWithError("kernel not supported on this processor");
    return;
  }
  const Signal &s = TheSignal();
  std::vector<float> tapsB(s.Taps.rbegin(), s.Taps.rend());
  std::vector<float> outA(kFrames), outB(kFrames);
  int32_t block = 1;
  for (auto _ : state) {
    kernel->FilterTwo(s.Taps.data(), tapsB.data(), kTaps, s.Input.data() + block * kFrames - (kTaps - 1),
                      outA.data(), outB.data(), kFrames);
    benchmark::DoNotOptimize(outA.data());
    benchmark::DoNotOptimize(outB.data());
    benchmark::ClobberMemory();
    block = block % (kBlocks - 1) + 1;
  }
  ReportFlops(state, 2.0);
}

// What one would write without thinking about vectors: a history buffer and a double loop.
void BM_PlainScalarLoop(benchmark::State &state) {
  const Signal &s = TheSignal();
  std::vector<float> window(kTaps - 1 + kFrames, 0.0f);
  std::vector<float> out(kFrames);
  int32_t block = 0;
  for (auto _ : state) {
    std::memcpy(window.data() + kTaps - 1, s.Input.data() + block * kFrames, kFrames * sizeof(float));
    for (int32_t n = 0; n < kFrames; ++n) {
      float acc = 0.0f;
      for (int32_t k = 0; k < kTaps; ++k) acc += s.Taps[k] * window[n + kTaps - 1 - k];
      out[n] = acc;
    }
    std::memmove(window.data(), window.data() + kFrames, (kTaps - 1) * sizeof(float));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    block = (block + 1) % kBlocks;
  }
  ReportFlops(state);
}

#if defined(BVDSP_HAVE_LIQUID)
void BM_LiquidFirfilt(benchmark::State &state) {
  const Signal &s = TheSignal();
  std::vector<float> taps = s.Taps;
  firfilt_rrrf filter = firfilt_rrrf_create(taps.data(), kTaps);
  std::vector<float> in(s.Input), out(kFrames);
  int32_t block = 0;
  for (auto _ : state) {
    firfilt_rrrf_execute_block(filter, in.data() + block * kFrames, kFrames, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    block = (block + 1) % kBlocks;
  }
  ReportFlops(state);
  firfilt_rrrf_destroy(filter);
}
BENCHMARK(BM_LiquidFirfilt);
#endif

}  // namespace

BENCHMARK_CAPTURE(BM_FirSrFilter, avx512, FirKernelId::Avx512);
BENCHMARK_CAPTURE(BM_FirSrFilter, avx2, FirKernelId::Avx2);
BENCHMARK_CAPTURE(BM_FirSrFilter, sse2, FirKernelId::Sse2);
BENCHMARK_CAPTURE(BM_FirSrFilter, reference, FirKernelId::Reference);
BENCHMARK_CAPTURE(BM_FirSrFilterShared, avx512, FirKernelId::Avx512);
BENCHMARK_CAPTURE(BM_FirSrFilterShared, avx2, FirKernelId::Avx2);
BENCHMARK_CAPTURE(BM_FirSrFilterShared, sse2, FirKernelId::Sse2);
BENCHMARK_CAPTURE(BM_FirSrFilterShared, reference, FirKernelId::Reference);
BENCHMARK_CAPTURE(BM_BareKernel, avx512, FirKernelId::Avx512);
BENCHMARK_CAPTURE(BM_BareKernel, avx2, FirKernelId::Avx2);
BENCHMARK_CAPTURE(BM_BareKernel, sse2, FirKernelId::Sse2);
BENCHMARK_CAPTURE(BM_BareKernel, reference, FirKernelId::Reference);
BENCHMARK_CAPTURE(BM_BareTwoFilterKernel, avx512, FirKernelId::Avx512);
BENCHMARK_CAPTURE(BM_BareTwoFilterKernel, avx2, FirKernelId::Avx2);
BENCHMARK_CAPTURE(BM_BareTwoFilterKernel, sse2, FirKernelId::Sse2);
BENCHMARK_CAPTURE(BM_BareTwoFilterKernel, reference, FirKernelId::Reference);
BENCHMARK(BM_PlainScalarLoop);

namespace {

// The kernels side by side in multiply-adds per cycle on a prepared window, each timed
// against the clock of the same moment (see CyclesPerCall); the bound on AVX2 is 16 a
// cycle (two 8-lane multiplies and two 8-lane additions).
void PrintMultiplyAddsPerCycle() {
  const Signal &s = TheSignal();
  const std::vector<float> tapsB(s.Taps.rbegin(), s.Taps.rend());
  std::vector<float> outA(kFrames), outB(kFrames);
  const float *window = s.Input.data() + 5 * kFrames - (kTaps - 1);
  std::printf("\nmultiply-adds per cycle, %d taps, %d outputs a call:\n", kTaps, kFrames);
  const struct {
    FirKernelId id;
    const char *label;
  } kernels[] = {{FirKernelId::Reference, "C reference"},
                 {FirKernelId::Sse2, "SSE2"},
                 {FirKernelId::Avx2, "AVX2"},
                 {FirKernelId::Avx512, "AVX-512"}};
  for (const auto &k : kernels) {
    const FirKernel *kernel = FirKernelFor(k.id);
    if (kernel == nullptr) {
      std::printf("  %-10s not supported here\n", k.label);
      continue;
    }
    const int32_t calls = k.id == FirKernelId::Reference ? 4 : 64;
    const double one = bench::CyclesPerCall([&] {
      kernel->Filter(s.Taps.data(), kTaps, window, outA.data(), kFrames);
      benchmark::DoNotOptimize(outA.data());
      benchmark::ClobberMemory();
    }, calls);
    const double two = bench::CyclesPerCall([&] {
      kernel->FilterTwo(s.Taps.data(), tapsB.data(), kTaps, window, outA.data(), outB.data(), kFrames);
      benchmark::DoNotOptimize(outA.data());
      benchmark::DoNotOptimize(outB.data());
      benchmark::ClobberMemory();
    }, calls / 2);
    std::printf("  %-10s one filter %6.2f   two filters over one window %6.2f\n", k.label, kTaps * kFrames / one,
                2.0 * kTaps * kFrames / two);
  }
  std::printf("  (target for the two-filter kernel: 13 or more)\n");
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  PrintMultiplyAddsPerCycle();
  benchmark::Shutdown();
  return 0;
}
