// DesignFilterStages and the fixed multi-stage designers: the order-1 path through the
// cookbook designers, the type and branch selection, and how many records each writes.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>

#include "engine/biquad_design.h"
#include "engine/multistage_design.h"

using namespace bvdsp;

namespace {

constexpr BiquadCoefficients kSentinel = {-7.0f, -7.0f, -7.0f, -7.0f, -7.0f};
constexpr BiquadCoefficients kIdentity = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
constexpr BiquadCoefficients kZeros = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

bool SameBits(const BiquadCoefficients &a, const BiquadCoefficients &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

::testing::AssertionResult RecordsEqual(const BiquadCoefficients &got, const BiquadCoefficients &want) {
  if (SameBits(got, want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got {" << got.b0 << ", " << got.b1 << ", " << got.b2 << ", " << got.a1
                                       << ", " << got.a2 << "} want {" << want.b0 << ", " << want.b1 << ", "
                                       << want.b2 << ", " << want.a1 << ", " << want.a2 << "}";
}

struct Stages {
  BiquadCoefficients r[8];
  Stages() {
    for (auto &s : r) s = kSentinel;
  }
};

double MagnitudeDb(const BiquadCoefficients *stages, int count, double f, double fs) {
  const std::complex<double> zInv = std::polar(1.0, -2.0 * std::numbers::pi * f / fs);
  std::complex<double> h = 1.0;
  for (int k = 0; k < count; ++k) {
    const BiquadCoefficients &s = stages[k];
    h *= (double(s.b0) + zInv * (double(s.b1) + zInv * double(s.b2))) /
         (1.0 + zInv * (double(s.a1) + zInv * double(s.a2)));
  }
  return 20.0 * std::log10(std::abs(h));
}

// Order 1: one record, equal bit for bit to the cookbook designer with the stated Q
// (clamped to at most 1 for the low-pass, high-pass and shelves, unclamped for the
// band-pass and the peaking types), and nothing written past it.
struct SingleStageCase {
  const char *name;
  int32_t type;
  double frequency, q, gainDb, sampleRate;
  int32_t enable;
  BiquadCoefficients (*expected)(double frequency, double gainDb, double sampleRate, int32_t enable);
};

template <void (*Designer)(BiquadCoefficients *, double, double, double, int32_t), int QTimes10>
BiquadCoefficients Plain(double f, double, double fs, int32_t enable) {
  BiquadCoefficients c;
  Designer(&c, f, QTimes10 / 10.0, fs, enable);
  return c;
}
template <void (*Designer)(BiquadCoefficients *, double, double, double, double, int32_t), int QTimes10>
BiquadCoefficients WithGain(double f, double g, double fs, int32_t enable) {
  BiquadCoefficients c;
  Designer(&c, f, QTimes10 / 10.0, g, fs, enable);
  return c;
}

const SingleStageCase kSingleStageCases[] = {
    {"LowPassQ2ClampedTo1", 3, 1000.0, 2.0, 0.0, 48000.0, 1, Plain<DesignLowPassF32, 10>},
    {"LowPassQHalfKept", 3, 1000.0, 0.5, 0.0, 48000.0, 1, Plain<DesignLowPassF32, 5>},
    {"LowPassNaNQTakes1", 3, 1000.0, NAN, 0.0, 48000.0, 1, Plain<DesignLowPassF32, 10>},
    {"HighPassQ3ClampedTo1", 4, 200.0, 3.0, 0.0, 44100.0, 1, Plain<DesignHighPassF32, 10>},
    {"HighPassQ03Kept", 4, 200.0, 0.3, 0.0, 44100.0, 1, Plain<DesignHighPassF32, 3>},
    {"LowShelfQ3ClampedTo1", 1, 500.0, 3.0, 6.0, 48000.0, 1, WithGain<DesignLowShelfF32, 10>},
    {"LowShelfQHalfKept", 1, 500.0, 0.5, -9.0, 48000.0, 1, WithGain<DesignLowShelfF32, 5>},
    {"HighShelfSlope2ClampedTo1", 2, 8000.0, 2.0, 6.0, 48000.0, 1, WithGain<DesignHighShelfF32, 10>},
    {"HighShelfSlope07Kept", 2, 8000.0, 0.7, -4.0, 48000.0, 1, WithGain<DesignHighShelfF32, 7>},
    {"BandPassQ3NotClamped", 5, 2000.0, 3.0, 0.0, 48000.0, 1, Plain<DesignBandPassF32, 30>},
    {"PeakingQ4NotClamped", 0, 2000.0, 4.0, 6.0, 48000.0, 1, WithGain<DesignPeakingF32, 40>},
    {"Type7IsPeaking", 7, 2000.0, 4.0, 6.0, 48000.0, 1, WithGain<DesignPeakingF32, 40>},
    {"TypeMinus1IsPeaking", -1, 2000.0, 4.0, -6.0, 48000.0, 1, WithGain<DesignPeakingF32, 40>},
    {"LowPassEnable0", 3, 1000.0, 2.0, 0.0, 48000.0, 0, Plain<DesignLowPassF32, 10>},
    {"HighPassEnable0", 4, 1000.0, 2.0, 0.0, 48000.0, 0, Plain<DesignHighPassF32, 10>},
};

void PrintTo(const SingleStageCase &c, std::ostream *os) { *os << c.name; }

class SingleStage : public ::testing::TestWithParam<SingleStageCase> {};

TEST_P(SingleStage, EqualsCookbookDesigner) {
  const SingleStageCase &c = GetParam();
  Stages s;
  DesignFilterStages(s.r, c.frequency, 123.0, c.q, c.gainDb, 3.0, c.sampleRate, c.enable, c.type, 1);
  EXPECT_TRUE(RecordsEqual(s.r[0], c.expected(c.frequency, c.gainDb, c.sampleRate, c.enable)));
  EXPECT_TRUE(RecordsEqual(s.r[1], kSentinel));
}

INSTANTIATE_TEST_SUITE_P(Types, SingleStage, ::testing::ValuesIn(kSingleStageCases),
                         [](const auto &info) { return std::string(info.param.name); });

// At half the sample rate the order-1 path takes the designers' guard records: all
// zeros for the high-pass and band-pass, the identity for the others.
TEST(MultistageDesign, OrderOneHalfRateGuards) {
  struct Case {
    int32_t type;
    BiquadCoefficients guard;
  };
  const Case cases[] = {{4, kZeros}, {5, kZeros}, {3, kIdentity}, {1, kIdentity}, {2, kIdentity}, {0, kIdentity}};
  for (const Case &c : cases) {
    Stages s;
    DesignFilterStages(s.r, 24000.0, 0.0, 0.7, 6.0, 0.0, 48000.0, 1, c.type, 1);
    EXPECT_TRUE(RecordsEqual(s.r[0], c.guard)) << "type " << c.type;
  }
}

// At orders of 2 and more the peaking type and every unknown type design the band-pass,
// whatever the gain.
TEST(MultistageDesign, PeakingAndUnknownTypesTakeTheBandPassAtHigherOrders) {
  for (int32_t order : {2, 3, 6}) {
    for (double ripple : {0.0, 1.0}) {
      Stages bandPass;
      DesignFilterStages(bandPass.r, 1000.0, 800.0, 2.0, 0.0, ripple, 48000.0, 1, 5, order);
      for (int32_t type : {0, 7, -1}) {
        Stages s;
        DesignFilterStages(s.r, 1000.0, 800.0, 2.0, 9.0, ripple, 48000.0, 1, type, order);
        for (int k = 0; k <= order; ++k) {
          EXPECT_TRUE(RecordsEqual(s.r[k], bandPass.r[k])) << "type " << type << " order " << order << " stage " << k;
        }
      }
    }
  }
}

// Enable is not looked at from order 2 on: the stages are the enabled design's.
TEST(MultistageDesign, EnableZeroStillDesignsFromOrderTwo) {
  for (int32_t type : {0, 1, 2, 3, 4, 5}) {
    Stages enabled, disabled;
    DesignFilterStages(enabled.r, 1000.0, 500.0, 0.7, 6.0, 0.0, 48000.0, 1, type, 2);
    DesignFilterStages(disabled.r, 1000.0, 500.0, 0.7, 6.0, 0.0, 48000.0, 0, type, 2);
    for (int k = 0; k < 2; ++k) {
      EXPECT_FALSE(SameBits(disabled.r[k], kIdentity)) << "type " << type;
      EXPECT_TRUE(RecordsEqual(disabled.r[k], enabled.r[k])) << "type " << type << " stage " << k;
    }
    EXPECT_TRUE(RecordsEqual(disabled.r[2], kSentinel));
  }
}

// The ripple and gain switches, told apart by the response at the corner: a Butterworth
// low-pass is at -3.01 dB there, the elliptic one at -ripple; a Butterworth shelf passes
// the mean power of its plateaus, 10·log10((1 + g²)/2), a ChebyshevI boost the bottom of
// its ripple band, gain - ripple. A NaN ripple selects the Butterworth design.
TEST(MultistageDesign, RippleAndGainSelectTheDesign) {
  const double kButterworthCorner = 10.0 * std::log10(0.5);
  const double kShelfMean6 = 10.0 * std::log10((1.0 + std::pow(10.0, 0.6)) / 2.0);
  struct Case {
    const char *what;
    int32_t type;
    double gainDb, rippleDb, cornerDb;
  };
  const Case cases[] = {
      {"low-pass, ripple 0.99: Butterworth", 3, 0.0, 0.99, kButterworthCorner},
      {"low-pass, ripple 1: elliptic", 3, 0.0, 1.0, -1.0},
      {"low-pass, ripple NaN: Butterworth", 3, 0.0, NAN, kButterworthCorner},
      {"high-pass, ripple 0: Butterworth", 4, 0.0, 0.0, kButterworthCorner},
      {"high-pass, ripple 2: elliptic", 4, 0.0, 2.0, -2.0},
      {"low shelf, ripple 0.5: Butterworth", 1, 6.0, 0.5, kShelfMean6},
      {"low shelf, ripple 1, gain 6: ChebyshevI", 1, 6.0, 1.0, 5.0},
      {"low shelf, ripple 1, gain 0: Butterworth (flat)", 1, 0.0, 1.0, 0.0},
      {"low shelf, ripple NaN: Butterworth", 1, 6.0, NAN, kShelfMean6},
      {"high shelf, ripple 0.5: Butterworth", 2, 6.0, 0.5, kShelfMean6},
      {"high shelf, ripple 1.5, gain 6: ChebyshevI", 2, 6.0, 1.5, 4.5},
      {"high shelf, ripple 1, gain -6: ChebyshevI cut", 2, -6.0, 1.0, -5.0},
  };
  for (const Case &c : cases) {
    for (int32_t order : {2, 3}) {
      Stages s;
      DesignFilterStages(s.r, 3000.0, 0.0, 0.7, c.gainDb, c.rippleDb, 48000.0, 1, c.type, order);
      // The corner's value is fixed by the design's definition, so only the single-
      // precision coefficients separate it from the exact figure.
      EXPECT_NEAR(MagnitudeDb(s.r, order, 3000.0, 48000.0), c.cornerDb, 1e-3) << c.what << ", order " << order;
    }
  }
}

// Band-pass from order 2 on: the band runs from frequency to frequency + widthHz, both
// edges at -3.01 dB (Butterworth) or -ripple (elliptic); the centre frequency does not
// enter.
TEST(MultistageDesign, BandPassEdgesAreFrequencyAndFrequencyPlusWidth) {
  for (double ripple : {0.0, 1.0}) {
    const double edgeDb = ripple >= 1.0 ? -ripple : 10.0 * std::log10(0.5);
    Stages s;
    DesignFilterStages(s.r, 2000.0, 1500.0, 9.0, 0.0, ripple, 48000.0, 1, 5, 3);
    EXPECT_NEAR(MagnitudeDb(s.r, 3, 2000.0, 48000.0), edgeDb, 1e-3);
    EXPECT_NEAR(MagnitudeDb(s.r, 3, 3500.0, 48000.0), edgeDb, 1e-3);
  }
}

// Records written: DesignFilterStages exactly `order` for every type within its limits;
// the fixed designers ceil(order/2) (low-pass, high-pass) and 2 (band-pass). Nothing is
// written beyond them, and every stage is stable.
TEST(MultistageDesign, StageCounts) {
  struct Case {
    int32_t type, maxOrder;
  };
  for (const Case c : {Case{0, 6}, Case{1, 3}, Case{2, 3}, Case{3, 3}, Case{4, 3}, Case{5, 6}}) {
    for (int32_t order = 2; order <= c.maxOrder; ++order) {
      for (double ripple : {0.0, 1.0}) {
        Stages s;
        DesignFilterStages(s.r, 1000.0, 400.0, 0.7, 6.0, ripple, 48000.0, 1, c.type, order);
        for (int k = 0; k < order; ++k) {
          EXPECT_LT(std::fabs(s.r[k].a2), 1.0f) << "type " << c.type << " order " << order << " stage " << k;
          EXPECT_LT(std::fabs(s.r[k].a1), 1.0f + s.r[k].a2);
        }
        EXPECT_TRUE(RecordsEqual(s.r[order], kSentinel)) << "type " << c.type << " order " << order;
      }
    }
  }
  for (int32_t order = 1; order <= 6; ++order) {
    Stages s;
    EXPECT_EQ(DesignEllipticLowPassStages(s.r, order, 2000.0, 1.0, 48000.0), (order + 1) / 2);
    EXPECT_TRUE(RecordsEqual(s.r[(order + 1) / 2], kSentinel));
  }
  for (int32_t order = 1; order <= 4; ++order) {
    Stages s;
    EXPECT_EQ(DesignButterworthHighPassStages(s.r, order, 200.0, 48000.0), (order + 1) / 2);
    EXPECT_TRUE(RecordsEqual(s.r[(order + 1) / 2], kSentinel));
  }
  Stages s;
  EXPECT_EQ(DesignEllipticBandPassStages(s.r, 1000.0, 400.0, 1.0, 48000.0), 2);
  EXPECT_TRUE(RecordsEqual(s.r[2], kSentinel));
}

// An odd prototype order ends in a first-order stage (b2 = a2 = 0).
TEST(MultistageDesign, OddOrderHasOneFirstOrderStage) {
  Stages s;
  ASSERT_EQ(DesignEllipticLowPassStages(s.r, 5, 2000.0, 1.0, 48000.0), 3);
  int firstOrder = 0;
  for (int k = 0; k < 3; ++k) firstOrder += (s.r[k].b2 == 0.0f && s.r[k].a2 == 0.0f) ? 1 : 0;
  EXPECT_EQ(firstOrder, 1);
}

// What the design cannot make writes nothing and reports 0 stages: NaN or out-of-band
// frequencies, orders beyond the design's limit, an elliptic ripple of 0.
TEST(MultistageDesign, UndesignableParametersWriteNothing) {
  struct Case {
    const char *what;
    int32_t type, order;
    double frequency, widthHz, gainDb, rippleDb, sampleRate;
  };
  const Case cases[] = {
      {"NaN frequency", 3, 2, NAN, 0.0, 0.0, 0.0, 48000.0},
      {"low-pass at half the rate", 3, 2, 24000.0, 0.0, 0.0, 1.0, 48000.0},
      {"NaN sample rate", 4, 3, 1000.0, 0.0, 0.0, 0.0, NAN},
      {"band beyond half the rate", 5, 2, 20000.0, 5000.0, 0.0, 0.0, 48000.0},
      {"band of no width", 5, 2, 1000.0, 0.0, 0.0, 1.0, 48000.0},
      {"shelf with NaN gain", 1, 2, 1000.0, 0.0, NAN, 1.0, 48000.0},
      {"shelf order beyond the limit", 2, 4, 1000.0, 0.0, 6.0, 0.0, 48000.0},
      {"order 0", 3, 0, 1000.0, 0.0, 0.0, 0.0, 48000.0},
      {"negative order", 5, -3, 1000.0, 100.0, 0.0, 0.0, 48000.0},
  };
  for (const Case &c : cases) {
    Stages s;
    DesignFilterStages(s.r, c.frequency, c.widthHz, 0.7, c.gainDb, c.rippleDb, c.sampleRate, 1, c.type, c.order);
    for (int k = 0; k < 8; ++k) EXPECT_TRUE(RecordsEqual(s.r[k], kSentinel)) << c.what;
  }
  Stages s;
  EXPECT_EQ(DesignButterworthHighPassStages(s.r, 5, 200.0, 48000.0), 0);
  EXPECT_EQ(DesignEllipticLowPassStages(s.r, 7, 2000.0, 1.0, 48000.0), 0);
  EXPECT_EQ(DesignEllipticLowPassStages(s.r, 2, 2000.0, 0.0, 48000.0), 0);
  EXPECT_EQ(DesignEllipticBandPassStages(s.r, 1000.0, NAN, 1.0, 48000.0), 0);
  EXPECT_EQ(DesignEllipticBandPassStages(nullptr, 1000.0, 400.0, 1.0, 48000.0), 0);
  for (int k = 0; k < 8; ++k) EXPECT_TRUE(RecordsEqual(s.r[k], kSentinel));
}

}  // namespace
