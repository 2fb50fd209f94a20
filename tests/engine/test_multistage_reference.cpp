// Multi-stage designs against independent references: scipy's Butterworth and elliptic
// designs and the analytic shelf magnitudes (tools/filter_reference), on a dense grid.
//
// The cascade's magnitude is evaluated here in double precision from the stored
// single-precision coefficients. Both sides design the same filter in double precision;
// what remains is the rounding of each coefficient to single precision (relative 6e-8),
// which moves poles near the unit circle (narrow low-frequency bands) the most.
// - Pass bands and transitions (either response above -40 dB): within 0.01 dB; the
//   worst case on this grid is about 0.005 dB (a 100 Hz band at 48 kHz).
// - Stop bands between -40 and -70 dB: within 0.1 dB. The response runs into the
//   elliptic transmission zeros there, where a zero moved by a rounding step changes
//   the dB value steeply (worst seen: 0.02 dB on a notch flank).
// - Below -70 dB on both sides nothing is compared: next to a zero the dB value is
//   unbounded, and a Butterworth skirt falls below what single-precision coefficients
//   resolve. The floor lies under the elliptic stop-band level (-60 dB), so the
//   stop-band ripple tops are still compared.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "data/filter_reference/filter_reference_data.h"
#include "engine/multistage_design.h"

using namespace bvdsp;

namespace filter_reference {
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }
}  // namespace filter_reference

namespace {

constexpr double kToleranceDb = 0.01;
constexpr double kStopBandDb = -40.0;
constexpr double kStopBandToleranceDb = 0.1;
constexpr double kFloorDb = -70.0;

double CascadeDb(const BiquadCoefficients *stages, int count, double f, double fs) {
  const std::complex<double> zInv = std::polar(1.0, -2.0 * std::numbers::pi * f / fs);
  std::complex<double> h = 1.0;
  for (int k = 0; k < count; ++k) {
    const BiquadCoefficients &s = stages[k];
    const std::complex<double> num = double(s.b0) + zInv * (double(s.b1) + zInv * double(s.b2));
    const std::complex<double> den = 1.0 + zInv * (double(s.a1) + zInv * double(s.a2));
    h *= num / den;
  }
  return 20.0 * std::log10(std::max(std::abs(h), 1e-300));
}

int Design(const filter_reference::Case &c, BiquadCoefficients *stages) {
  switch (c.call) {
    case 1: return DesignEllipticLowPassStages(stages, c.order, c.frequency, c.rippleDb, c.sampleRate);
    case 2: return DesignButterworthHighPassStages(stages, c.order, c.frequency, c.sampleRate);
    case 3: return DesignEllipticBandPassStages(stages, c.frequency, c.widthHz, c.rippleDb, c.sampleRate);
    default:
      DesignFilterStages(stages, c.frequency, c.widthHz, 0.7, c.gainDb, c.rippleDb, c.sampleRate, 1, c.type,
                         c.order);
      return c.order;
  }
}

// Stages a design of the case must have: prototype order n gives ceil(n/2) low-pass
// or high-pass stages; DesignFilterStages always `order`.
int ExpectedStages(const filter_reference::Case &c) {
  switch (c.call) {
    case 1:
    case 2: return (c.order + 1) / 2;
    case 3: return 2;
    default: return c.order;
  }
}

class MultistageReference : public ::testing::TestWithParam<filter_reference::Case> {};

TEST_P(MultistageReference, MagnitudeMatchesIndependentDesign) {
  const filter_reference::Case &c = GetParam();
  BiquadCoefficients stages[8];
  for (auto &s : stages) s = {NAN, NAN, NAN, NAN, NAN};
  const int count = Design(c, stages);
  ASSERT_EQ(count, ExpectedStages(c));
  for (int k = 0; k < count; ++k) {
    // Stable real stages: |a2| < 1 and |a1| < 1 + a2 (the stability triangle).
    EXPECT_LT(std::fabs(stages[k].a2), 1.0f) << "stage " << k;
    EXPECT_LT(std::fabs(stages[k].a1), 1.0f + stages[k].a2) << "stage " << k;
  }
  double worstPass = 0.0, worstStop = 0.0;
  for (int i = 0; i < c.points; ++i) {
    const double ours = CascadeDb(stages, count, c.grid[i], c.sampleRate);
    const double ref = c.db[i];
    const double top = std::max(ours, ref);
    if (top <= kFloorDb) continue;
    const bool passOrTransition = top > kStopBandDb;
    (passOrTransition ? worstPass : worstStop) = std::max(passOrTransition ? worstPass : worstStop, std::fabs(ours - ref));
    EXPECT_NEAR(ours, ref, passOrTransition ? kToleranceDb : kStopBandToleranceDb) << "at " << c.grid[i] << " Hz";
  }
  RecordProperty("worst_pass_db", std::to_string(worstPass));
  RecordProperty("worst_stop_db", std::to_string(worstStop));
}

INSTANTIATE_TEST_SUITE_P(Designs, MultistageReference, ::testing::ValuesIn(filter_reference::kCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
