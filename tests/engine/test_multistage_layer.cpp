// Our filter-design layer: the elliptic integrals behind the degree equation, and the
// parameter slots of the design object.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/filter_design/elliptic_functions.h"
#include "engine/filter_design/filter_design.h"

using namespace bvdsp::filter_design;

namespace {

// Known values: K(0) = pi/2; K(1/sqrt 2) = Gamma(1/4)² / (4·sqrt(pi)); the nome of
// 1/sqrt 2 is exp(-pi) (K' = K); K'(k) = ln(4/k) + O(k² ln k) for a tiny k.
TEST(EllipticFunctions, KnownValues) {
  const double kHalfSqrt = std::sqrt(0.5);
  EXPECT_NEAR(CompleteEllipticK(0.0), std::numbers::pi / 2.0, 1e-15);
  const double kLemniscate = std::tgamma(0.25) * std::tgamma(0.25) / (4.0 * std::sqrt(std::numbers::pi));
  EXPECT_NEAR(CompleteEllipticK(kHalfSqrt), kLemniscate, 1e-14);
  EXPECT_NEAR(ComplementaryEllipticK(kHalfSqrt), kLemniscate, 1e-14);
  EXPECT_NEAR(Nome(kHalfSqrt), std::exp(-std::numbers::pi), 1e-15);
  EXPECT_NEAR(ComplementaryEllipticK(1e-9), std::log(4e9), 1e-12);
  EXPECT_NEAR(ArithmeticGeometricMean(1.0, 2.0), 1.4567910310469068, 1e-15);
}

// The theta series inverts the nome computed by the arithmetic-geometric mean across the
// range of moduli the elliptic designs meet (1e-6 for a 60 dB discrimination modulus).
TEST(EllipticFunctions, ModulusFromNomeInvertsNome) {
  for (double k : {1e-6, 1e-3, 0.1, 0.5, 0.9, 0.999}) {
    EXPECT_NEAR(ModulusFromNome(Nome(k)) / k, 1.0, 1e-12) << "k = " << k;
  }
}

// Transition Width is not read: the stop band comes from the fixed attenuation.
TEST(FilterDesignObject, TransitionWidthChangesNothing) {
  FilterDesign a, b;
  FilterDesignInit(&a, DesignKind::kEllipticLowPass, 6);
  FilterDesignInit(&b, DesignKind::kEllipticLowPass, 6);
  FilterDesignSetParameters(&a, {48000.0, 4.0, 1000.0, 1.0, 0.0, 0.0, 0.0, 0.0});
  FilterDesignSetParameters(&b, {48000.0, 4.0, 1000.0, 1.0, 0.25, 0.0, 0.0, 0.0});
  ASSERT_EQ(FilterDesignStageCount(a), 2);
  EXPECT_EQ(0, std::memcmp(&a.cascade, &b.cascade, sizeof a.cascade));
}

// The elliptic stop band holds kEllipticStopBandDb below the pass band's top and touches
// it between the transmission zeros.
TEST(FilterDesignObject, EllipticStopBandLevel) {
  FilterDesign d;
  FilterDesignInit(&d, DesignKind::kEllipticLowPass, 6);
  FilterDesignSetParameters(&d, {48000.0, 5.0, 1000.0, 1.0, 0.0, 0.0, 0.0, 0.0});
  ASSERT_EQ(FilterDesignStageCount(d), 3);
  double stopTop = -1000.0;
  for (double f = 2000.0; f < 24000.0; f += 1.0) {
    const double db = 20.0 * std::log10(std::abs(CascadeResponse(d.cascade, 2.0 * std::numbers::pi * f / 48000.0)));
    stopTop = std::max(stopTop, db);
  }
  EXPECT_LT(stopTop, -kEllipticStopBandDb + 1e-6);
  EXPECT_GT(stopTop, -kEllipticStopBandDb - 0.05);  // a 1 Hz grid sits near the ripple tops
}

// A design made for a maximum order refuses a larger one, and an empty design is 0
// stages rather than stale ones.
TEST(FilterDesignObject, OrderBeyondTheMaximumGivesNoStages) {
  FilterDesign d;
  FilterDesignInit(&d, DesignKind::kButterworthHighPass, 4);
  FilterDesignSetParameters(&d, {48000.0, 4.0, 1000.0, 0.0, 0.0, 0.0, 0.0, 0.0});
  EXPECT_EQ(FilterDesignStageCount(d), 2);
  FilterDesignSetParameters(&d, {48000.0, 5.0, 1000.0, 0.0, 0.0, 0.0, 0.0, 0.0});
  EXPECT_EQ(FilterDesignStageCount(d), 0);
}

}  // namespace
