// One analysis request (ring read, window, FFT, power spectrum, 1/48-octave bands) at
// several FFT sizes; the analyser is configured before timing, as a host that keeps
// asking with the same size finds it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "analyser/decade_band_tables.h"
#include "analyser/octave_band_tables.h"
#include "analyser/spectrum_analyser.h"

namespace {

void BM_AnalysisRequest(benchmark::State &state) {
  bvdsp::R80TablesStaticInit();
  bvdsp::BandTablesStaticInit();
  const uint32_t N = uint32_t(state.range(0));
  bvdsp::SpectrumAnalyser analyser;
  if (!bvdsp::SpectrumAnalyserCreate(&analyser, 48000)) {
    state.SkipWithError("analyser not created");
    return;
  }
  std::vector<float> block(512);
  float *buffers[8] = {block.data()};
  for (uint32_t n = 0; n < 47000; ++n) {
    block[n % 512] = float(0.5 * std::sin(0.031 * n) + 0.1 * std::sin(0.77 * n));
    if (n % 512 == 511) bvdsp::FeedSpectrumAnalyser(&analyser, 0, buffers, 1, 512);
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

}  // namespace

BENCHMARK_MAIN();
