// The analysis at 2^22 points, beyond the sizes whose twiddle recurrence stays accurate,
// against the same windowed, zero-padded transform in double precision (a radix-2 FFT
// written here, its twiddles from cos and sin).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "analyser/spectrum_analyser.h"

using namespace bvdsp;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The one-sided power spectrum of N/2 windowed samples zero-padded to N points, scaled
// as the analyser scales it.
std::vector<double> DoublePowerSpectrum(const std::vector<double> &windowed, int64_t N) {
  std::vector<std::complex<double>> x(static_cast<size_t>(N));
  int bits = 0;
  while ((int64_t(1) << bits) < N) ++bits;
  for (int64_t i = 0; i < N / 2; ++i) {
    int64_t j = 0;
    for (int b = 0; b < bits; ++b) j |= ((i >> b) & 1) << (bits - 1 - b);
    x[size_t(j)] = windowed[size_t(i)];
  }
  std::vector<std::complex<double>> w(static_cast<size_t>(N / 2));
  for (int64_t j = 0; j < N / 2; ++j) w[size_t(j)] = std::polar(1.0, 2.0 * kPi * double(j) / double(N));
  for (int64_t L = 2; L <= N; L *= 2) {
    const int64_t H = L / 2;
    for (int64_t g = 0; g < N; g += L) {
      for (int64_t j = 0; j < H; ++j) {
        const std::complex<double> t = w[size_t(j * (N / L))] * x[size_t(g + j + H)];
        x[size_t(g + j + H)] = x[size_t(g + j)] - t;
        x[size_t(g + j)] += t;
      }
    }
  }
  std::vector<double> P(size_t(N / 2 + 1));
  for (int64_t k = 0; k <= N / 2; ++k)
    P[size_t(k)] = std::norm(x[size_t(k)]) / (double(N) * double(N)) * (k == 0 || k == N / 2 ? 1.0 : 2.0);
  return P;
}

}  // namespace

// A 1 kHz tone at 48 kHz with a little noise: every bin within 2e-5 of the peak power,
// and the tone's bins within 2e-5 of their own value. The twiddles of the stages up to
// 2^20 points drift by at most 3.8e-5 (most of them far less), which leaves errors of a
// few 1e-6 of the peak; the recurrence carried on through the two largest stages, with
// twiddles up to 6e-4 off, leaves several 1e-5.
TEST(LargeFftAccuracy, TwoTo22PointsMatchADoublePrecisionTransform) {
  const int64_t N = int64_t(1) << 22;
  SpectrumAnalyser analyser;
  ASSERT_TRUE(SpectrumAnalyserCreate(&analyser, 48000));
  ASSERT_TRUE(SpectrumAnalyserConfigure(&analyser, uint32_t(N)));
  const uint32_t seed = 77;
  SCOPED_TRACE(::testing::Message() << "seed " << seed);
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0.0, 1e-3);
  std::vector<double> windowed(size_t(N / 2));
  for (int64_t n = 0; n < N / 2; ++n) {
    const float sample = float(0.5 * std::sin(2.0 * kPi * 1000.0 * double(n) / 48000.0) + noise(rng));
    analyser.ComplexBuffer[2 * n] = sample;
    windowed[size_t(n)] = double(sample) * double(analyser.Window[n]);
  }
  ASSERT_EQ(SpectrumAnalyserPowerSpectrum(&analyser), int32_t(N / 2));
  const std::vector<double> expected = DoublePowerSpectrum(windowed, N);
  int64_t peakBin = 0;
  for (int64_t k = 0; k <= N / 2; ++k)
    if (expected[size_t(k)] > expected[size_t(peakBin)]) peakBin = k;
  const double peak = expected[size_t(peakBin)];
  EXPECT_NEAR(double(peakBin), 1000.0 * double(N) / 48000.0, 1.0);
  double worst = 0.0;
  int64_t worstBin = 0;
  for (int64_t k = 0; k <= N / 2; ++k) {
    const double error = std::fabs(double(analyser.ComplexBuffer[k]) - expected[size_t(k)]);
    if (error > worst) {
      worst = error;
      worstBin = k;
    }
  }
  EXPECT_LT(worst, 2e-5 * peak) << "bin " << worstBin;
  for (int64_t k = peakBin - 2; k <= peakBin + 2; ++k)
    EXPECT_NEAR(analyser.ComplexBuffer[k], expected[size_t(k)], 2e-5 * expected[size_t(k)]) << k;
  SpectrumAnalyserDispose(&analyser);
}
