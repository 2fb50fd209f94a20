// The deterministic elementary functions of the designs against the C runtime's
// extended-precision ones
// (long double on both builds), within a stated number of units in the last place.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>

#include "engine/portable_math.h"
#include "virtualizer/design_math.h"

namespace bvdsp {
namespace {

// Distance in units of the last place of the reference; references below the floor
// count the ulp of the floor, so that results near zero are judged absolutely.
double UlpError(double got, long double precise, double floor = 0x1p-1022) {
  const double ref = std::fmax(std::fabs(double(precise)), floor);
  const double ulp = std::nextafter(ref, INFINITY) - ref;
  return double(std::fabs((long double)got - precise) / ulp);
}

// Against a reference 11 bits more precise. The kernels are fitted to stay near one ulp
// of the exact value; the worst seen over these sweeps is about 1.3.
constexpr double kUlps = 1.5;

TEST(DesignMath, SineAndCosine) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> wide(-120.0, 120.0), narrow(-1.0, 1.0);
  for (int i = 0; i < 200000; ++i) {
    const double x = (i % 2) ? wide(rng) : narrow(rng);
    // Near their zeros sine and cosine are judged in ulps of 1/16: the extended
    // sine of some runtimes reduces large arguments with a 66-bit pi, which is
    // accurate to about 1e-18 absolute, not to an ulp of a tiny result.
    ASSERT_LE(UlpError(Sin(x), std::sin((long double)x), 0.0625), kUlps) << x;
    ASSERT_LE(UlpError(Cos(x), std::cos((long double)x), 0.0625), kUlps) << x;
  }
  EXPECT_EQ(Sin(0.0), 0.0);
  EXPECT_EQ(Cos(0.0), 1.0);
  EXPECT_TRUE(std::isnan(Sin(INFINITY)));
}

TEST(DesignMath, ExponentialAndLogarithm) {
  std::mt19937_64 rng(12);
  std::uniform_real_distribution<double> e(-700.0, 700.0), small(-2.0, 2.0), mant(0.5, 2.0), expo(-300.0, 300.0);
  for (int i = 0; i < 200000; ++i) {
    const double x = (i % 2) ? e(rng) : small(rng);
    ASSERT_LE(UlpError(Exp(x), std::exp((long double)x)), kUlps) << x;
    const double y = mant(rng) * std::pow(2.0, std::floor(expo(rng)));
    ASSERT_LE(UlpError(Log(y), std::log((long double)y)), kUlps) << y;
  }
  EXPECT_EQ(Exp(0.0), 1.0);
  EXPECT_EQ(Log(1.0), 0.0);
  EXPECT_EQ(Exp(800.0), INFINITY);
  EXPECT_EQ(Exp(-800.0), 0.0);
  EXPECT_EQ(Log(0.0), -INFINITY);
  EXPECT_TRUE(std::isnan(Log(-1.0)));
  // The FFT order is the truncated quotient of two logarithms: exact for powers of two.
  for (int k = 0; k <= 30; ++k) EXPECT_EQ(int(Log(double(1 << k)) / Log(2.0)), k) << k;
}

TEST(DesignMath, ArcTangentInEveryQuadrant) {
  std::mt19937_64 rng(13);
  std::uniform_real_distribution<double> u(-1.0, 1.0), scale(-20.0, 20.0);
  for (int i = 0; i < 200000; ++i) {
    const double y = u(rng) * std::pow(2.0, std::floor(scale(rng)));
    const double x = u(rng) * std::pow(2.0, std::floor(scale(rng)));
    ASSERT_LE(UlpError(Atan2(y, x), std::atan2((long double)y, (long double)x)), kUlps) << y << " " << x;
  }
  const double specials[] = {0.0, -0.0, 1.0, -1.0, INFINITY, -INFINITY};
  for (double y : specials) {
    for (double x : specials) EXPECT_EQ(Atan2(y, x), std::atan2(y, x)) << y << " " << x;
  }
}

TEST(DesignMath, PowersAndComplexOperations) {
  for (double x = -4.0; x <= 4.0; x += 0.0625) {
    EXPECT_NEAR(Pow(10.0, x), std::pow(10.0, x), 2e-15 * std::pow(10.0, x)) << x;
  }
  // Integer powers of points on and off the unit circle against repeated products.
  for (const std::complex<double> z : {std::complex<double>(0.6, 0.8), std::complex<double>(-0.3, 0.2),
                                       std::complex<double>(-1.0, 0.0), std::complex<double>(0.0, -2.0),
                                       std::complex<double>(2.5, 0.0)}) {
    std::complex<double> p = 1.0;
    for (int e = 0; e <= 3; ++e) {
      const std::complex<double> got = DesignComplexPow(z, double(e));
      EXPECT_NEAR(got.real(), p.real(), 1e-14 * std::abs(p) + 1e-15) << z << "^" << e;
      EXPECT_NEAR(got.imag(), p.imag(), 1e-14 * std::abs(p) + 1e-15) << z << "^" << e;
      p *= z;
    }
  }
  const std::complex<double> n(0.3, -1.7), d(0.9, 0.4);
  const std::complex<double> q = DesignComplexDivide(n, d), expected = n / d;
  EXPECT_NEAR(q.real(), expected.real(), 1e-15);
  EXPECT_NEAR(q.imag(), expected.imag(), 1e-15);
}

}  // namespace
}  // namespace bvdsp
