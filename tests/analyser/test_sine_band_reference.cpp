// A sine through the feed, the ring and a 1/3-octave integrating analysis at N = 8192,
// against band powers computed independently in double precision with numpy
// (tools/band_reference/generate_sine_bands.py, which also documents the signal).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analyser/spectrum_analyser.h"

using namespace bvdsp;

namespace {

const double kReferenceBands[] = {
#include "tools/band_reference/sine_third_octave_bands.inc"
};

constexpr int32_t kSampleRate = 48000;
constexpr uint32_t kFftSize = 8192;
constexpr double kSineHz = 1234.5;
constexpr double kAmplitude = 0.5;

}  // namespace

TEST(SineBandReference, ThirdOctaveBandsMatchTheNumpyReference) {
  constexpr int kBands = int(sizeof(kReferenceBands) / sizeof(kReferenceBands[0]));
  ASSERT_EQ(kBands, 34);
  SpectrumAnalyser analyser;
  ASSERT_TRUE(SpectrumAnalyserCreate(&analyser, kSampleRate));
  std::vector<float> samples(kFftSize / 2);
  for (size_t n = 0; n < samples.size(); ++n)
    samples[n] = float(kAmplitude * std::sin(2.0 * 3.14159265358979323846 * kSineHz * double(n) / kSampleRate));
  for (size_t start = 0; start < samples.size(); start += 512) {
    float *buffers[8] = {samples.data() + start};
    FeedSpectrumAnalyser(&analyser, 0, buffers, 1, 512);
  }
  const uint8_t request[10] = {0, 1, uint8_t(kFftSize), uint8_t(kFftSize >> 8), 0, 0, 3, 0, 0, 0};
  const uint8_t *in = request;
  uint8_t reply[9];
  uint8_t *out = reply;
  SpectrumAnalyserRequest(&analyser, &in, sizeof(request), &out);
  ASSERT_EQ(out - reply, 9);

  // 1e-4 of each band's value. The engine works in single precision: window products
  // and positions round at about 6e-8, and the twiddle recurrence of the last stages
  // (up to 4096 steps) drifts like a random walk, some sqrt(4096) * 6e-8 = 4e-6 in
  // amplitude, twice that in power. 1e-4 leaves a tenfold margin over that and still
  // holds the leakage bands, five to seven decades below the sine's band, to four
  // digits, so a wrong window, scaling, bin placement or band edge shows.
  for (int b = 0; b < kBands; ++b)
    EXPECT_NEAR(analyser.BandLevels[b], kReferenceBands[b], 1e-4 * kReferenceBands[b]) << b;
  // The sine's own band, 1122 Hz to 1414 Hz, holds nearly all the power.
  EXPECT_GT(analyser.BandLevels[21], 1e4 * analyser.BandLevels[20]);
  SpectrumAnalyserDispose(&analyser);
}
