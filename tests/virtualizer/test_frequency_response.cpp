// Frequency-response design: each operation against an independent evaluation in double
// precision (the RBJ peaking filter written out in z^-1 form, naive DFTs, closed forms).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "virtualizer/frequency_response.h"

namespace bvdsp {
namespace {

constexpr double kPi = 3.14159265358979323846;
using cd = std::complex<double>;

// The RBJ cookbook peaking equaliser evaluated directly at e^{jw}, normalised by a0.
cd RbjPeaking(double fc, double q, double gainDb, double fs, double w) {
  const double A = std::pow(10.0, gainDb / 40.0);
  const double w0 = 2.0 * kPi * fc / fs;
  const double alpha = std::sin(w0) / (2.0 * q);
  const cd zi = std::exp(cd(0.0, -w));  // z^-1
  const cd num = (1.0 + alpha * A) - 2.0 * std::cos(w0) * zi + (1.0 - alpha * A) * zi * zi;
  const cd den = (1.0 + alpha / A) - 2.0 * std::cos(w0) * zi + (1.0 - alpha / A) * zi * zi;
  return num / den;
}

TEST(PolynomialAtPoint, EvaluatesHighestPowerFirst) {
  const cd z(0.6, 0.8);
  const RealVector c = {2.0, -3.0, 1.0, 0.5};  // 2z^3 - 3z^2 + z + 0.5
  const cd expected = 2.0 * z * z * z - 3.0 * z * z + z + 0.5;
  const cd got = PolynomialAtPoint(c, z);
  EXPECT_NEAR(got.real(), expected.real(), 1e-14);
  EXPECT_NEAR(got.imag(), expected.imag(), 1e-14);
  EXPECT_EQ(PolynomialAtPoint(RealVector{}, z), cd(0.0, 0.0));
  EXPECT_EQ(PolynomialAtPoint(RealVector{4.25}, z), cd(4.25, 0.0));
}

TEST(PeakingBiquadCoefficients, MatchCookbookNormalisedByA0) {
  const double fc = 8000, q = 1.7, g = -6.5, fs = 44100;
  const double A = std::pow(10.0, g / 40.0), w0 = 2 * kPi * fc / fs, alpha = std::sin(w0) / (2 * q);
  const double a0 = 1 + alpha / A;
  const BiquadPolynomials p = PeakingBiquadCoefficients(fc, q, g, fs);
  EXPECT_EQ(p.Denominator[0], 1.0);
  EXPECT_NEAR(p.Denominator[1], -2 * std::cos(w0) / a0, 1e-15);
  EXPECT_NEAR(p.Denominator[2], (1 - alpha / A) / a0, 1e-15);
  EXPECT_NEAR(p.Numerator[0], (1 + alpha * A) / a0, 1e-15);
  EXPECT_NEAR(p.Numerator[1], -2 * std::cos(w0) / a0, 1e-15);
  EXPECT_NEAR(p.Numerator[2], (1 - alpha * A) / a0, 1e-15);
}

// The bins of the model: fc, bandwidth in (fs/2)/N units, gain, N, fs.
struct PeakingCase {
  double fc, bandwidth, gainDb;
  int32_t n;
  double fs;
};

void PrintTo(const PeakingCase &c, std::ostream *os) {
  *os << "fc " << c.fc << " bw " << c.bandwidth << " gain " << c.gainDb << " n " << c.n << " fs " << c.fs;
}

class PeakingResponseTest : public ::testing::TestWithParam<PeakingCase> {};

TEST_P(PeakingResponseTest, MatchesDirectRbjEvaluationOnTheBinGrid) {
  const PeakingCase c = GetParam();
  const double q = c.fc / (c.fs / 2) * c.n / c.bandwidth;  // bandwidth counts (fs/2)/N Hz
  const FrequencyResponse r = PeakingResponse(c.fc, c.bandwidth, c.gainDb, c.n, c.fs);
  ASSERT_EQ(r.Response.size(), size_t(c.n));
  ASSERT_EQ(r.Magnitude.size(), size_t(c.n));
  ASSERT_EQ(r.Phase.size(), size_t(c.n));
  for (int32_t k = 0; k < c.n; ++k) {
    const cd expected = RbjPeaking(c.fc, q, c.gainDb, c.fs, kPi * k / (c.n - 1));
    // Both sides are a handful of double operations on values near 1.
    EXPECT_NEAR(r.Response[k].real(), expected.real(), 1e-12) << "bin " << k;
    EXPECT_NEAR(r.Response[k].imag(), expected.imag(), 1e-12) << "bin " << k;
    EXPECT_NEAR(r.Magnitude[k], std::abs(expected), 1e-12) << "bin " << k;
    EXPECT_NEAR(r.Phase[k], std::arg(expected), 1e-11) << "bin " << k;
  }
  // A peaking filter is transparent at 0 Hz and at half the sample rate; at 0 Hz both
  // polynomials are differences of numbers near 1 (2 - 2cos w0), which costs digits.
  EXPECT_NEAR(r.Magnitude[0], 1.0, 1e-10);
  EXPECT_NEAR(r.Phase[0], 0.0, 1e-12);
  EXPECT_NEAR(r.Magnitude[c.n - 1], 1.0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(ModelBands, PeakingResponseTest,
                         ::testing::Values(PeakingCase{750, 3.5, -8, 33, 48000}, PeakingCase{8000, 3.5, -20, 33, 44100},
                                           PeakingCase{9750, 18, 10, 33, 48000}, PeakingCase{1200, 0.9, -153, 33, 48000},
                                           PeakingCase{2800, 2, 6, 17, 96000}, PeakingCase{30000, 4, 3, 33, 48000}),
                         [](const ::testing::TestParamInfo<PeakingCase> &info) {
                           const PeakingCase &c = info.param;
                           return "fc" + std::to_string(int(c.fc)) + "_n" + std::to_string(c.n) + "_fs" +
                                  std::to_string(int(c.fs)) + "_" + std::to_string(info.index);
                         });

TEST(PeakingResponse, ZeroGainIsFlat) {
  const FrequencyResponse r = PeakingResponse(4240, 3.8, 0.0, 33, 48000);
  for (int32_t k = 0; k < 33; ++k) {
    EXPECT_NEAR(r.Magnitude[k], 1.0, 1e-14);
    EXPECT_NEAR(r.Phase[k], 0.0, 1e-14);
  }
}

TEST(BiquadFrequencyResponse, EqualPolynomialsGiveOneAndDegenerateDenominatorGivesNaN) {
  const RealVector p = {0.7, -0.2, 0.1};
  const ComplexVector one = BiquadFrequencyResponse(p, p, 33, 48000);
  ASSERT_EQ(one.size(), 33u);
  for (const cd &v : one) {
    EXPECT_NEAR(v.real(), 1.0, 1e-15);
    EXPECT_NEAR(v.imag(), 0.0, 1e-15);
  }
  // (z - 1) vanishes at bin 0 only.
  const ComplexVector pole = BiquadFrequencyResponse(RealVector{1.0}, RealVector{1.0, -1.0}, 5, 48000);
  EXPECT_TRUE(std::isnan(pole[0].real()) && std::isnan(pole[0].imag()));
  EXPECT_FALSE(std::isnan(pole[1].real()));
  EXPECT_TRUE(BiquadFrequencyResponse(p, p, 0, 48000).empty());
}

TEST(DefaultMagnitude, OnesThenTheHighFrequencyTaper) {
  const double taper[9] = {0.848065725568514,   0.325030649169718,   0.036250076978548,
                           0.0119228858537441,  0.00928770941276997, 0.00790712360284452,
                           0.00714901002075391, 0.00676059048740527, 0.00664055938769997};
  const RealVector d = DefaultMagnitude(33);
  ASSERT_EQ(d.size(), 33u);
  for (int k = 0; k < 24; ++k) EXPECT_EQ(d[k], 1.0) << k;
  for (int j = 0; j < 9; ++j) EXPECT_EQ(d[24 + j], taper[j]) << j;
}

TEST(VectorProducts, ElementwiseOverTheFirstOperand) {
  const RealVector a = {1.5, -2.0, 4.0};
  const RealVector b = {2.0, 0.25, -1.0, 99.0};  // longer than a: the tail is ignored
  EXPECT_EQ(MultiplyVectors(a, b), (RealVector{3.0, -0.5, -4.0}));
  EXPECT_EQ(ScaleVector(a, -2.0), (RealVector{-3.0, 4.0, -8.0}));
}

// Phase curves on 33 bins at 48 kHz, where one bin is 750 Hz.
struct CurveCase {
  const char *name;
  std::vector<double> table;
  std::vector<double> expected;  // bins 0..; the rest 0
};

void PrintTo(const CurveCase &c, std::ostream *os) { *os << c.name; }

class InterpolatePhaseCurveTest : public ::testing::TestWithParam<CurveCase> {};

TEST_P(InterpolatePhaseCurveTest, DrawsSegmentsByTheBinRules) {
  const CurveCase &c = GetParam();
  const std::vector<double> ramp(33, 0.0);
  const RealVector got = InterpolatePhaseCurve(ramp.data(), 33, c.table.data(), int32_t(c.table.size()), 48000);
  ASSERT_EQ(got.size(), 33u);
  for (int k = 0; k < 33; ++k) {
    const double e = k < int(c.expected.size()) ? c.expected[k] : 0.0;
    EXPECT_NEAR(got[k], e, 1e-15) << c.name << " bin " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Segments, InterpolatePhaseCurveTest,
    ::testing::Values(
        // One segment up to bin 4: the bin of the second breakpoint keeps 0.
        CurveCase{"ToBin4", {0, 3000, 0, 2.0}, {0, 0.5, 1.0, 1.5, 0}},
        // Two breakpoints on the same bin (0 and 100 Hz) draw nothing; the next segment
        // starts from the second of them.
        CurveCase{"SameBin", {0, 100, 1500, 0, 5.0, 1.0}, {5.0, 3.0, 0}},
        // 1875 Hz is bin 2.5, rounded away from zero to 3.
        CurveCase{"HalfRoundsUp", {0, 1875, 0.0, 3.0}, {0, 1.0, 2.0, 0}},
        // A segment ending beyond bin 33 is skipped whole, also below N.
        CurveCase{"BeyondN", {22500, 25500, 4.0, 0.0}, {}},
        // A descending pair has a negative span and draws nothing.
        CurveCase{"Descending", {3000, 1500, 1.0, 2.0}, {}}),
    [](const ::testing::TestParamInfo<CurveCase> &info) { return std::string(info.param.name); });

TEST(InterpolatePhaseCurve, SegmentEndingOnBinNWritesBinN1) {
  const std::vector<double> ramp(33, 0.0);
  const double table[] = {22500, 24750, 6.0, 0.0};  // bins 30 to 33: three bins drawn
  const RealVector got = InterpolatePhaseCurve(ramp.data(), 33, table, 4, 48000);
  EXPECT_NEAR(got[30], 6.0, 1e-15);
  EXPECT_NEAR(got[31], 4.0, 1e-15);
  EXPECT_NEAR(got[32], 2.0, 1e-15);
}

TEST(InterpolatePhaseCurve, BreakpointsLandOnTheBinsOfTheirFrequencyAndTheRampIsAdded) {
  // Breakpoints at 0, 1500, 3000, 19500 Hz with values 0, 0.4, 0.1, 0: bins 0, 2, 4, 26 at
  // 48 kHz (bin spacing fs/64). Compare with a piecewise-linear interpolation in Hz.
  const double table[] = {0, 1500, 3000, 19500, 0, 0.4, 0.1, 0};
  std::vector<double> ramp(33);
  for (int k = 0; k < 33; ++k) ramp[k] = -0.25 * k;
  const RealVector got = InterpolatePhaseCurve(ramp.data(), 33, table, 8, 48000);
  for (int k = 0; k < 33; ++k) {
    const double f = k * 750.0;
    double v = 0;
    for (int j = 1; j < 4; ++j) {
      if (f >= table[j - 1] && f < table[j]) {
        v = table[4 + j - 1] + (table[4 + j] - table[4 + j - 1]) * (f - table[j - 1]) / (table[j] - table[j - 1]);
      }
    }
    EXPECT_NEAR(got[k], v + ramp[k], 1e-14) << "bin " << k;
  }
}

// Taps of a half spectrum by a naive inverse DFT in double precision, with the same
// conjugate mirror; the single-precision rounding of the spectrum is the reference's too.
std::vector<double> NaiveTaps(const std::vector<double> &mag, const std::vector<double> &phase, double s, int n) {
  std::vector<cd> X(n);
  for (int k = 0; k <= n / 2; ++k) {
    X[k] = cd(float(std::cos(s * phase[k]) * mag[k]), float(std::sin(s * phase[k]) * mag[k]));
  }
  for (int k = n / 2 + 1; k < n; ++k) X[k] = std::conj(X[n - k]);
  std::vector<double> taps(n);
  for (int i = 0; i < n; ++i) {
    cd sum = 0;
    for (int k = 0; k < n; ++k) sum += X[k] * std::exp(cd(0, 2 * kPi * double(k) * i / n));
    taps[i] = sum.real() / n;
  }
  return taps;
}

struct TapsCase {
  const char *name;
  double stretchDelayMs;
  double fs;
  double expectedStretch;  // s
  bool linearPhase;        // phase -pi·k (32 samples) instead of 0
};

void PrintTo(const TapsCase &c, std::ostream *os) { *os << c.name; }

class FirFromMagnitudePhaseTest : public ::testing::TestWithParam<TapsCase> {};

TEST_P(FirFromMagnitudePhaseTest, FlatSpectrumGivesAnImpulseStretchedByTheFraction) {
  const TapsCase c = GetParam();
  std::vector<double> mag(33, 1.0), phase(33, 0.0);
  if (c.linearPhase) {
    for (int k = 0; k < 33; ++k) phase[k] = -kPi * k;
  }
  float taps[64];
  FirFromMagnitudePhase(mag.data(), phase.data(), c.stretchDelayMs, c.fs, taps, 64);
  const std::vector<double> expected = NaiveTaps(mag, phase, c.expectedStretch, 64);
  // Float spectrum and a 64-point float FFT: errors of a few 1e-8 on values up to 1.
  for (int i = 0; i < 64; ++i) EXPECT_NEAR(taps[i], expected[i], 1e-6) << c.name << " tap " << i;
  if (c.expectedStretch == 1.0) {
    const int peak = c.linearPhase ? 32 : 0;
    for (int i = 0; i < 64; ++i) EXPECT_NEAR(taps[i], i == peak ? 1.0 : 0.0, 1e-6) << c.name << " tap " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stretch, FirFromMagnitudePhaseTest,
    ::testing::Values(TapsCase{"NoDelayZeroPhase", 0.0, 48000, 1.0, false},
                      TapsCase{"NoDelayLinearPhase", 0.0, 48000, 1.0, true},
                      // 0.5 ms at 48 kHz is 24 whole samples: no stretch.
                      TapsCase{"WholeDelay", 0.5, 48000, 1.0, true},
                      // 2.5 samples: s = 1 + 2·0.5/63.
                      TapsCase{"HalfSample", 2.5 / 48.0, 48000, 1.0 + 1.0 / 63.0, true},
                      // 0.5 ms at 44.1 kHz is 22.05 samples: s = 1 + 2·0.05/63.
                      TapsCase{"At44k1", 0.5, 44100, 1.0 + 2.0 * (0.5 * 0.001 * 44100 - 22.0) / 63.0, true},
                      // (9.0625·0.001)·48000 lies just below 435 (434 whole samples for the
                      // delay line), so nearly a whole sample is left to the stretch.
                      TapsCase{"ProductJustBelowWhole", 9.0625, 48000, 1.0 + 2.0 / 63.0, true},
                      // -2.5 samples: floor keeps the fraction at 0.5.
                      TapsCase{"NegativeDelay", -2.5 / 48.0, 48000, 1.0 + 1.0 / 63.0, true},
                      // A delay that is not finite has no fraction to add.
                      TapsCase{"NaNDelay", std::nan(""), 44100, 1.0, true},
                      TapsCase{"PlusInfiniteDelay", HUGE_VAL, 44100, 1.0, true},
                      TapsCase{"MinusInfiniteDelay", -HUGE_VAL, 44100, 1.0, true}),
    [](const ::testing::TestParamInfo<TapsCase> &info) { return std::string(info.param.name); });

TEST(FirFromMagnitudePhase, ArbitrarySpectrumMatchesNaiveInverseDft) {
  std::mt19937 rng(20261226);
  std::uniform_real_distribution<double> u(-3.0, 3.0);
  for (int n : {8, 32, 64, 128}) {
    std::vector<double> mag(n / 2 + 1), phase(n / 2 + 1);
    for (auto &m : mag) m = std::abs(u(rng)) / 3.0;
    for (auto &p : phase) p = u(rng);
    std::vector<float> taps(n);
    FirFromMagnitudePhase(mag.data(), phase.data(), 0.0, 48000, taps.data(), n);
    const std::vector<double> expected = NaiveTaps(mag, phase, 1.0, n);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(taps[i], expected[i], 1e-6) << "n " << n << " tap " << i;
  }
}

// Naive DFT in double: sign -1 forward, +1 backward; unscaled.
std::vector<cd> NaiveDft(const std::vector<cd> &x, int sign) {
  const size_t n = x.size();
  std::vector<cd> out(n);
  for (size_t k = 0; k < n; ++k) {
    cd sum = 0;
    for (size_t i = 0; i < n; ++i) sum += x[i] * std::exp(cd(0, sign * 2 * kPi * double(i * k % n) / double(n)));
    out[k] = sum;
  }
  return out;
}

std::vector<cd> RandomSignal(int n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<cd> x(n);
  for (auto &v : x) v = cd(u(rng), u(rng));  // values exactly representable in float
  return x;
}

TEST(FftObject, SinglePrecisionMatchesNaiveDft) {
  for (int order : {0, 1, 3, 6, 7}) {
    const int n = 1 << order;
    FftObject fft;
    ASSERT_EQ(FftObjectCreate(&fft, n), &fft);
    EXPECT_EQ(fft.Order, order);
    EXPECT_EQ(FftObjectSize(&fft), n);
    const std::vector<cd> x = RandomSignal(n, 7 + order);
    std::vector<ComplexF32> data(n);
    for (int i = 0; i < n; ++i) data[i] = {float(x[i].real()), float(x[i].imag())};
    FftObjectTransform(&fft, data.data(), false);
    const std::vector<cd> forward = NaiveDft(x, -1);
    // Single precision: error grows like eps·log2(n)·|X|, |X| up to about sqrt(n).
    const double tol = 2e-6 * (order + 1) * std::sqrt(double(n));
    for (int k = 0; k < n; ++k) {
      EXPECT_NEAR(data[k].re, forward[k].real(), tol) << "n " << n << " k " << k;
      EXPECT_NEAR(data[k].im, forward[k].imag(), tol) << "n " << n << " k " << k;
    }
    FftObjectTransform(&fft, data.data(), true);  // divided by n: back to x
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(data[i].re, x[i].real(), 1e-6 * (order + 1)) << "n " << n << " i " << i;
      EXPECT_NEAR(data[i].im, x[i].imag(), 1e-6 * (order + 1)) << "n " << n << " i " << i;
    }
    FftObjectFree(&fft);
  }
}

TEST(FftObject, DoublePrecisionMatchesNaiveDft) {
  for (int order : {0, 2, 6, 8}) {
    const int n = 1 << order;
    FftObjectF64 fft;
    ASSERT_EQ(FftObjectCreate(&fft, n, uint8_t(1)), &fft);
    EXPECT_EQ(fft.Order, order);
    EXPECT_EQ(fft.Size, n);
    const std::vector<cd> x = RandomSignal(n, 100 + order);
    std::vector<ComplexF64> data(n);
    for (int i = 0; i < n; ++i) data[i] = {x[i].real(), x[i].imag()};
    FftObjectTransform(&fft, data.data(), true);
    const std::vector<cd> inverse = NaiveDft(x, +1);
    for (int k = 0; k < n; ++k) {
      EXPECT_NEAR(data[k].re, inverse[k].real() / n, 1e-13) << "n " << n << " k " << k;
      EXPECT_NEAR(data[k].im, inverse[k].imag() / n, 1e-13) << "n " << n << " k " << k;
    }
    FftObjectTransform(&fft, data.data(), false);
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(data[i].re, x[i].real(), 1e-13);
      EXPECT_NEAR(data[i].im, x[i].imag(), 1e-13);
    }
    FftObjectFree(&fft);
  }
}

TEST(RadixTwoFft, MatchesNaiveDftForBothSigns) {
  for (int count : {1, 2, 4, 16, 64, 256}) {
    for (int sign : {+1, -1}) {
      const std::vector<cd> x = RandomSignal(count, count * 3 + (sign > 0));
      std::vector<float> data(2 * count);
      for (int i = 0; i < count; ++i) data[2 * i] = float(x[i].real()), data[2 * i + 1] = float(x[i].imag());
      RadixTwoFft(data.data(), count, sign);
      const std::vector<cd> expected = NaiveDft(x, sign);
      // The single-precision twiddle recurrence drifts by about eps per step (at most
      // count/2 steps per stage): bound the error by eps·count·sqrt(count) generously.
      const double tol = 1e-6 * (4.0 + count) * std::sqrt(double(count)) / 4.0;
      for (int k = 0; k < count; ++k) {
        EXPECT_NEAR(data[2 * k], expected[k].real(), tol) << "count " << count << " sign " << sign << " k " << k;
        EXPECT_NEAR(data[2 * k + 1], expected[k].imag(), tol) << "count " << count << " sign " << sign << " k " << k;
      }
    }
  }
}

TEST(RadixTwoFft, SecondFormIsSignPlusOne) {
  const std::vector<cd> x = RandomSignal(32, 5);
  std::vector<float> a(64), b(64);
  for (int i = 0; i < 32; ++i) a[2 * i] = b[2 * i] = float(x[i].real()), a[2 * i + 1] = b[2 * i + 1] = float(x[i].imag());
  RadixTwoFft(a.data(), 32, 1);
  RadixTwoFft(b.data(), 32);
  EXPECT_EQ(a, b);
}

TEST(RadixTwoFft, TwoPointsAreSumAndDifference) {
  float data[4] = {0.75f, -1.5f, 0.25f, 2.0f};
  RadixTwoFft(data, 2, -1);
  EXPECT_EQ(data[0], 1.0f);
  EXPECT_EQ(data[1], 0.5f);
  EXPECT_EQ(data[2], 0.5f);
  EXPECT_EQ(data[3], -3.5f);
}

TEST(RationalSaturation, NewtonStepsConvergeToTheClosedForm) {
  struct Case {
    double x;
    int32_t shift;
  };
  for (const Case c : {Case{0.0, 0}, Case{0.3, 0}, Case{-0.9, 0}, Case{1.0, 0}, Case{0.1, 2}, Case{-0.05, 3},
                       Case{1.5, -1}}) {
    const double S = std::ldexp(1.0, c.shift);
    const double a = c.x * 0.69995 * S;
    const double d = 0.7143367383384528 * std::abs(a) + 0.2;
    EXPECT_NEAR(RationalSaturation(c.x, c.shift, 8), a / (d * S), 1e-14) << c.x << " " << c.shift;
    // Without iterations the starting guess y0 alone, in the stated order.
    const double y0 = 0.35294117647058826 - 0.47058823529411764 * d;
    EXPECT_EQ(RationalSaturation(c.x, c.shift, 0), y0 * a * 8.0 / S);
    // Odd in x.
    EXPECT_EQ(RationalSaturation(-c.x, c.shift, 5), -RationalSaturation(c.x, c.shift, 5));
  }
}

}  // namespace
}  // namespace bvdsp
