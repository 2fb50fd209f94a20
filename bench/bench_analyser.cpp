// The spectrum analyser's two costs: one analysis request (ring read, window, FFT, power
// spectrum, 1/48-octave bands) at several FFT sizes, and the audio thread's feed of one
// block, alone and as part of a 7.1 virtualizer block through the exports. When FFTW 3
// is found (bench/extra.cmake), its single-precision real FFT plus power spectrum of the
// same size runs beside the request in the same binary.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "analyser/decade_band_tables.h"
#include "analyser/octave_band_tables.h"
#include "analyser/spectrum_analyser.h"
#include "bench/bench_host.h"
#include "engine/component.h"

#if defined(BVDSP_HAVE_FFTW)
#include <fftw3.h>
#endif

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kBlockFrames = 512;

float TestSignal(uint32_t n) { return float(0.5 * std::sin(0.031 * n) + 0.1 * std::sin(0.77 * n)); }

// The analyser is configured before timing, as a host that keeps asking with the same
// size finds it.
void BM_AnalysisRequest(benchmark::State &state) {
  bvdsp::R80TablesStaticInit();
  bvdsp::BandTablesStaticInit();
  const uint32_t N = uint32_t(state.range(0));
  bvdsp::SpectrumAnalyser analyser;
  if (!bvdsp::SpectrumAnalyserCreate(&analyser, kRate)) {
    state.SkipWithError("analyser not created");
    return;
  }
  std::vector<float> block(kBlockFrames);
  float *buffers[8] = {block.data()};
  for (uint32_t n = 0; n < 47000; ++n) {
    block[n % kBlockFrames] = TestSignal(n);
    if (n % kBlockFrames == kBlockFrames - 1) bvdsp::FeedSpectrumAnalyser(&analyser, 0, buffers, 1, kBlockFrames);
  }
  const uint8_t request[10] = {0, 1, uint8_t(N), uint8_t(N >> 8), uint8_t(N >> 16), uint8_t(N >> 24), 48, 0, 0, 0};
  uint8_t reply[16];
  for (auto _ : state) {
    const uint8_t *in = request;
    uint8_t *out = reply;
    bvdsp::SpectrumAnalyserRequest(&analyser, &in, sizeof(request), &out);
    benchmark::DoNotOptimize(out);
    benchmark::DoNotOptimize(analyser.BandLevels[100]);
  }
  state.SetLabel("selector 48, integrating");
  bvdsp::SpectrumAnalyserDispose(&analyser);
}

BENCHMARK(BM_AnalysisRequest)->Arg(4096)->Arg(16384)->Arg(65536)->Unit(benchmark::kMicrosecond);

#if defined(BVDSP_HAVE_FFTW)
// FFTW's real FFT of N points (N/2 samples, zero-padded, as the analysis transforms)
// and the same one-sided power spectrum; the plan is measured before timing.
void BM_FftwRealPowerSpectrum(benchmark::State &state) {
  const int N = int(state.range(0));
  float *in = fftwf_alloc_real(size_t(N));
  fftwf_complex *out = fftwf_alloc_complex(size_t(N / 2 + 1));
  std::vector<float> power(size_t(N / 2 + 1));
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(N, in, out, FFTW_MEASURE);
  for (int n = 0; n < N; ++n) in[n] = n < N / 2 ? TestSignal(uint32_t(n)) : 0.0f;
  const float inverse = 1.0f / float(N);
  const float scale = inverse * inverse;
  for (auto _ : state) {
    fftwf_execute(plan);
    for (int k = 0; k <= N / 2; ++k) {
      const float magnitude = out[k][0] * out[k][0] + out[k][1] * out[k][1];
      power[size_t(k)] = (k == 0 || k == N / 2 ? magnitude : 2.0f * magnitude) * scale;
    }
    benchmark::DoNotOptimize(power.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel("fftwf r2c, FFTW_MEASURE");
  fftwf_destroy_plan(plan);
  fftwf_free(out);
  fftwf_free(in);
}

BENCHMARK(BM_FftwRealPowerSpectrum)->Arg(4096)->Arg(16384)->Arg(65536)->Unit(benchmark::kMicrosecond);
#endif

// One block into the ring: channel 0 of a mono block (range 1), or the average of the
// channels (range 2: a stereo output, range 8: a 7.1 input; a 7.1-to-stereo component
// with both analysers on feeds one of each per block). A one-sample read after each block keeps the ring
// from filling, so that every sample is stored rather than dropped.
void BM_FeedBlock(benchmark::State &state) {
  const int32_t channels = int32_t(state.range(0));
  bvdsp::SpectrumAnalyser analyser;
  if (!bvdsp::SpectrumAnalyserCreate(&analyser, kRate)) {
    state.SkipWithError("analyser not created");
    return;
  }
  std::vector<std::vector<float>> data(8, std::vector<float>(kBlockFrames));
  float *buffers[8];
  for (int c = 0; c < 8; ++c) {
    for (int i = 0; i < kBlockFrames; ++i) data[c][i] = TestSignal(uint32_t(i * (c + 1)));
    buffers[c] = data[c].data();
  }
  float newest[2];
  for (auto _ : state) {
    bvdsp::FeedSpectrumAnalyser(&analyser, channels == 1 ? 0 : channels, buffers, channels, kBlockFrames);
    bvdsp::SampleRingReadLatest(&analyser.Ring, newest, 1);
    benchmark::DoNotOptimize(newest[0]);
  }
  state.SetLabel(channels == 1 ? "512 frames, mono" : "512 frames, average of the channels");
  bvdsp::SpectrumAnalyserDispose(&analyser);
}

BENCHMARK(BM_FeedBlock)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kNanosecond);

// A 512-frame 7.1-to-stereo virtualizer block through BVDSPAPI_Process with both
// analysers off (range 0) or on (range 1): the input analyser takes the average of the
// eight input channels, the output analyser that of the two output channels. After each
// block a one-sample read of each ring, outside the engine, keeps the rings from
// filling, as a host that keeps asking for analyses does.
void BM_VirtualizerBlockWithAnalysers(benchmark::State &state) {
  bench::BenchHost host;
  BVDSPAPI_CreateComponent(host.instance, BVDSP_COMPONENT_SURROUND_VIRTUALIZER, 0, kRate, kRate);
  host.SetF32(0, -11, 1.0f);
  host.SetU8(0, 2, 1);
  uint8_t unused[16];
  const bool on = state.range(0) != 0;
  for (uint8_t index = 0; index < 2; ++index) {
    const uint8_t request[2] = {index, uint8_t(on ? 1 : 0)};
    BVDSPAPI_ReadWriteData(host.instance, 0, 0, request, 2, unused);
  }
  const uint8_t averageOfAll = 8;
  BVDSPAPI_ReadWriteData(host.instance, 0, 1, &averageOfAll, 1, unused);
  bvdsp::ComponentHeader *component = host.instance->ComponentSlots[0];
  if (component == nullptr) {
    state.SkipWithError("virtualizer not created");
    return;
  }
  const StreamFormat in = bench::Format(8, 0x63F), out = bench::Format(2, 0x3);
  const uint32_t before = component->Analysers[1].Ring.WriteIndex->load();
  std::memcpy(host.samples, host.source, sizeof(host.samples));
  BVDSPAPI_Process(host.instance, &host.block, &in, &out);
  if ((component->Analysers[1].Ring.WriteIndex->load() != before) != on) {
    state.SkipWithError("the analysers are not switched as asked");
    return;
  }
  float newest[2];
  for (auto _ : state) {
    std::memcpy(host.samples, host.source, sizeof(host.samples));
    BVDSPAPI_Process(host.instance, &host.block, &in, &out);
    for (bvdsp::SpectrumAnalyser &analyser : component->Analysers)
      bvdsp::SampleRingReadLatest(&analyser.Ring, newest, 1);
    benchmark::DoNotOptimize(host.samples[0][0]);
    benchmark::ClobberMemory();
  }
  state.SetLabel(on ? "7.1 to stereo, both analysers on" : "7.1 to stereo, analysers off");
}

BENCHMARK(BM_VirtualizerBlockWithAnalysers)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
