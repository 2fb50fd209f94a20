// The fast paths of the elementary functions against the exact evaluations: whenever a
// fast path answers, its bits are the exact evaluation's, over the argument ranges the
// designs use, the domain edges of each path and arguments whose results sit within a
// hair of a rounding midpoint (where a fast path must decline).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <numbers>
#include <random>
#include <string_view>

#include "engine/portable_math.h"
#include "engine/portable_math_exact.h"
#include "engine/portable_math_fast.h"

using namespace bvdsp;

namespace {

uint64_t BitsOf(double x) { return std::bit_cast<uint64_t>(x); }

constexpr double kQuarterPi = 0.78539816339744828;

double Public(std::string_view fn, double a, double b) {
  if (fn == "sin") return Sin(a);
  if (fn == "cos") return Cos(a);
  if (fn == "exp") return Exp(a);
  if (fn == "log") return Log(a);
  return Atan2(a, b);
}

double Exact(std::string_view fn, double a, double b) {
  if (fn == "sin") return exact::Sin(a);
  if (fn == "cos") return exact::Cos(a);
  if (fn == "exp") return exact::Exp(a);
  if (fn == "log") return exact::Log(a);
  return exact::Atan2(a, b);
}

// The fast path called directly where it takes the argument as it is (sin and cos only
// for arguments that need no reduction). False when it declines or does not apply.
bool Fast(std::string_view fn, double a, double b, double *result) {
  const bool unreduced = std::fabs(a) >= 0x1p-27 && std::fabs(a) <= kQuarterPi;
  if (fn == "sin") return unreduced && FastSinReduced(a, 0.0, result);
  if (fn == "cos") return unreduced && FastCosReduced(a, 0.0, result);
  if (fn == "exp") return FastExp(a, result);
  if (fn == "log") return FastLog(a, result);
  return std::isfinite(a) && std::isfinite(b) && a != 0.0 && b != 0.0 && FastAtan2(a, b, result);
}

// Where the direct call above applies, as portable_math_fast.h states its domains.
bool InFastDomain(std::string_view fn, double a, double b) {
  if (fn == "exp") return a >= -707.0 && a <= 709.78;
  if (fn == "log") return a >= 0x1p-1022 && std::isfinite(a);
  if (fn == "sin" || fn == "cos") return std::fabs(a) >= 0x1p-27 && std::fabs(a) <= kQuarterPi;
  auto inside = [](double v) { return std::fabs(v) >= 0x1p-400 && std::fabs(v) <= 0x1p400; };
  return inside(a) && inside(b);
}

// Public and exact agree bit for bit (NaN with NaN), and so does the fast path when it
// answers. Returns whether it answered.
bool ExpectAgreement(std::string_view fn, double a, double b, const char *context) {
  const double exact = Exact(fn, a, b);
  const double ours = Public(fn, a, b);
  if (std::isnan(exact)) {
    EXPECT_TRUE(std::isnan(ours)) << fn << "(" << std::hexfloat << a << ", " << b << ") " << context;
  } else {
    EXPECT_EQ(BitsOf(ours), BitsOf(exact)) << fn << "(" << std::hexfloat << a << ", " << b << ") = " << ours
                                           << ", exact " << exact << " " << context;
  }
  double fast = 0.0;
  const bool answered = Fast(fn, a, b, &fast);
  if (answered) {
    EXPECT_EQ(BitsOf(fast), BitsOf(exact)) << "fast " << fn << "(" << std::hexfloat << a << ", " << b
                                           << ") = " << fast << ", exact " << exact << " " << context;
  }
  return answered;
}

struct HardCase {
  const char *fn;
  double a, b;
  uint64_t expected;  // bits of the correctly rounded result
};

// Results within 2^-33 ulp or less of a rounding midpoint, with their correctly rounded
// bits, from tools/portable_math_reference.py ("hard-cases"): small arguments where
// sin x - x, 1 - cos x, x - atan x and exp x - 1 step through the result's grid slowly
// enough for a solve to land next to a midpoint, and 1 + f near 1 whose f - f^2/2 is a
// midpoint but for the cubic term.
const HardCase kHardCases[] = {
    {"sin", 0x1.009b4c6208953p-18, 0x0p+0, 0x3ED009B4C6205E5A},  // 2.72e-12 ulp from a midpoint
    {"sin", 0x1.6684b2e6f8f77p-18, 0x0p+0, 0x3ED6684B2E6F1A45},  // 3.42e-12 ulp from a midpoint
    {"sin", 0x1.ff414e5810783p-18, 0x0p+0, 0x3EDFF414E57FB3AB},  // 8.93e-12 ulp from a midpoint
    {"cos", 0x1.0023fd785b1abp-20, 0x0p+0, 0x3FEFFFFFFFFFEFFB},  // 2.62e-13 ulp from a midpoint
    {"cos", 0x1.7b7bde3fb926bp-20, 0x0p+0, 0x3FEFFFFFFFFFDCD7},  // 6.35e-13 ulp from a midpoint
    {"cos", 0x1.f9f8eab390048p-20, 0x0p+0, 0x3FEFFFFFFFFFC17F},  // 2.31e-14 ulp from a midpoint
    {"atan2", 0x1.009accfc8bcdap-18, 0x1.0000000000000p+0, 0x3ED009ACCFC866E9},  // 6.77e-12 ulp
    {"atan2", 0x1.a910c8148dff9p-18, 0x1.0000000000000p+0, 0x3EDA910C81475958},  // 1.26e-12 ulp
    {"atan2", 0x1.ff412e4042450p-18, 0x1.0000000000000p+0, 0x3EDFF412E4017C9F},  // 2.81e-11 ulp
    {"exp", 0x1.000015fdffffbp-30, 0x0p+0, 0x3FF0000000400006},  // 4.64e-10 ulp from a midpoint
    {"exp", 0x1.80001dfb7fff5p-30, 0x0p+0, 0x3FF0000000600008},  // 2.29e-10 ulp from a midpoint
    {"exp", 0x1.ffffddf800011p-30, 0x0p+0, 0x3FF00000007FFFF7},  // 9.69e-12 ulp from a midpoint
    {"exp", -0x1.0000070200002p-30, 0x0p+0, 0x3FEFFFFFFF7FFFFC},  // 4.63e-10 ulp from a midpoint
    {"exp", -0x1.8000030480001p-30, 0x0p+0, 0x3FEFFFFFFF3FFFFF},  // 2.41e-10 ulp from a midpoint
    {"exp", -0x1.fffff707ffffcp-30, 0x0p+0, 0x3FEFFFFFFF000004},  // 9.12e-10 ulp from a midpoint
    {"exp", 0x1.00001bfeffffdp-31, 0x0p+0, 0x3FF0000000200004},  // 2.33e-10 ulp from a midpoint
    {"exp", 0x1.ffffebfc00005p-31, 0x0p+0, 0x3FF00000003FFFFD},  // 1.21e-12 ulp from a midpoint
    {"exp", -0x1.0000060100001p-31, 0x0p+0, 0x3FEFFFFFFFBFFFFE},  // 2.33e-10 ulp from a midpoint
    {"exp", -0x1.ffffe603ffffap-31, 0x0p+0, 0x3FEFFFFFFF800006},  // 4.63e-10 ulp from a midpoint
    {"log", 0x1.0000000001040p+0, 0x0p+0, 0x3D703FFFFFFFF7C0},  // 1.3e-09 ulp from a midpoint
    {"log", 0x1.0000000001840p+0, 0x0p+0, 0x3D783FFFFFFFEDA0},  // 4.32e-09 ulp from a midpoint
    {"log", 0x1.0000000001fc0p+0, 0x0p+0, 0x3D7FBFFFFFFFE080},  // 9.7e-09 ulp from a midpoint
};

// Every fast bound is above 2^-13 ulp, so a fast path that answers any of these has a
// rounding test that does not test; the public function still returns the right bits.
TEST(PortableMathFast, DeclinesNextToRoundingMidpoints) {
  for (const HardCase &c : kHardCases) {
    const double ours = Public(c.fn, c.a, c.b);
    EXPECT_EQ(BitsOf(ours), c.expected) << c.fn << "(" << std::hexfloat << c.a << ", " << c.b << ") = " << ours;
    double fast = 0.0;
    EXPECT_FALSE(Fast(c.fn, c.a, c.b, &fast)) << c.fn << "(" << std::hexfloat << c.a << ") answered " << fast;
  }
}

double Next(double x, double toward) { return std::nextafter(x, toward); }

// The edges of each path's domain and of its table cells, and the special values that
// only the exact evaluation handles.
TEST(PortableMathFast, AgreesAtDomainEdges) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double max = std::numeric_limits<double>::max();
  const double ln2 = std::numbers::ln2;
  struct Edge {
    const char *fn;
    double a, b;
  };
  const Edge edges[] = {
      // exp: the fast domain [-707, 709.78], overflow and underflow beyond it, tiny
      // arguments and the edge 2^-30 of their path, the cell edges (j + 1/2) ln2/128 and the top cell.
      {"exp", -707.0, 0}, {"exp", Next(-707.0, -inf), 0}, {"exp", 709.78, 0}, {"exp", Next(709.78, inf), 0},
      {"exp", 709.79, 0}, {"exp", -745.1, 0}, {"exp", -745.2, 0}, {"exp", -720.0, 0},
      {"exp", 0.0, 0}, {"exp", -0.0, 0}, {"exp", 0x1p-1074, 0}, {"exp", -0x1p-1074, 0},
      {"exp", 0x1p-54, 0}, {"exp", -0x1p-54, 0}, {"exp", 0x1p-53, 0}, {"exp", -0x1p-53, 0},
      {"exp", 0x1p-30, 0}, {"exp", Next(0x1p-30, 1.0), 0}, {"exp", -0x1p-30, 0}, {"exp", Next(-0x1p-30, -1.0), 0},
      {"exp", 0.5 * ln2 / 128, 0}, {"exp", -0.5 * ln2 / 128, 0}, {"exp", 127.5 * ln2 / 128, 0},
      {"exp", ln2, 0}, {"exp", -ln2, 0}, {"exp", 1.0, 0}, {"exp", 700.0, 0}, {"exp", -700.0, 0},
      {"exp", inf, 0}, {"exp", -inf, 0}, {"exp", nan, 0},
      // log: 1 and its neighbours, the near-1 window 1 +- 2^-6, the cell edges
      // 1 + i/128, normal and subnormal extremes, special values.
      {"log", 1.0, 0}, {"log", Next(1.0, 0.0), 0}, {"log", Next(1.0, 2.0), 0},
      {"log", 1.0 + 0x1p-6, 0}, {"log", Next(1.0 + 0x1p-6, 0.0), 0}, {"log", 1.0 - 0x1p-6, 0},
      {"log", Next(1.0 - 0x1p-6, 2.0), 0}, {"log", 1.0 + 2.0 / 128, 0}, {"log", 1.0 + 3.0 / 128, 0},
      {"log", Next(1.0 + 3.0 / 128, 0.0), 0}, {"log", Next(2.0, 0.0), 0}, {"log", 2.0, 0}, {"log", 0.5, 0},
      {"log", Next(0.5, 1.0), 0}, {"log", 0x1p-1022, 0}, {"log", Next(0x1p-1022, 0.0), 0},
      {"log", 0x1p-1074, 0}, {"log", max, 0}, {"log", 0x1p1023, 0}, {"log", 10.0, 0}, {"log", 48000.0, 0},
      {"log", 0.0, 0}, {"log", -0.0, 0}, {"log", -1.0, 0}, {"log", inf, 0}, {"log", nan, 0},
      // sin and cos: the small-argument cut, the edge of the unreduced range, the cell
      // edges (2j + 1)/128, doubles nearest multiples of pi/2, the long reduction.
      {"sin", 0x1p-27, 0}, {"sin", Next(0x1p-27, 0.0), 0}, {"sin", kQuarterPi, 0}, {"sin", Next(kQuarterPi, 1.0), 0},
      {"sin", 1.0 / 128, 0}, {"sin", Next(1.0 / 128, 0.0), 0}, {"sin", 3.0 / 128, 0}, {"sin", -101.0 / 128, 0},
      {"sin", std::numbers::pi, 0}, {"sin", std::numbers::pi / 2, 0}, {"sin", 3 * std::numbers::pi / 2, 0},
      {"sin", 0x1p20, 0}, {"sin", Next(0x1p20, 0.0), 0}, {"sin", 1e22, 0}, {"sin", max, 0},
      {"sin", -0.0, 0}, {"sin", inf, 0}, {"sin", nan, 0},
      {"cos", 0x1p-27, 0}, {"cos", Next(0x1p-27, 0.0), 0}, {"cos", kQuarterPi, 0}, {"cos", Next(kQuarterPi, 1.0), 0},
      {"cos", 1.0 / 128, 0}, {"cos", -3.0 / 128, 0}, {"cos", 101.0 / 128, 0}, {"cos", std::numbers::pi, 0},
      {"cos", std::numbers::pi / 2, 0}, {"cos", -std::numbers::pi / 2, 0}, {"cos", 2 * std::numbers::pi, 0},
      {"cos", 0x1p20, 0}, {"cos", 1e22, 0}, {"cos", -0.0, 0}, {"cos", -inf, 0}, {"cos", nan, 0},
      // atan2: every quadrant, the diagonal and its neighbours, the cell edges
      // (2j + 1)/32, the fast domain's magnitudes 2^-400 .. 2^400 and beyond, zeros and
      // infinities.
      {"atan2", 1.0, 1.0}, {"atan2", -1.0, 1.0}, {"atan2", 1.0, -1.0}, {"atan2", -1.0, -1.0},
      {"atan2", Next(1.0, 2.0), 1.0}, {"atan2", Next(1.0, 0.0), 1.0}, {"atan2", 1.0 / 32, 1.0},
      {"atan2", 3.0 / 32, 1.0}, {"atan2", Next(3.0 / 32, 0.0), 1.0}, {"atan2", 31.0 / 32, -1.0},
      {"atan2", 1.0, 3.0 / 32}, {"atan2", -2.0, 0.1}, {"atan2", 0x1p-400, 1.0}, {"atan2", Next(0x1p-400, 0.0), 1.0},
      {"atan2", 1.0, 0x1p400}, {"atan2", 1.0, Next(0x1p400, inf)}, {"atan2", 0x1p400, 0x1p-400},
      {"atan2", 0x1p-400, -0x1p400}, {"atan2", 1e-300, 1.0}, {"atan2", 1.0, 1e-300}, {"atan2", 3e-320, -1.0},
      {"atan2", 0.0, -1.0}, {"atan2", -0.0, 1.0}, {"atan2", 1.0, 0.0}, {"atan2", inf, -inf},
      {"atan2", 1.0, -inf}, {"atan2", nan, 1.0},
  };
  for (const Edge &e : edges) ExpectAgreement(e.fn, e.a, e.b, "(edge)");
}

// Random arguments over the ranges the designs use and beyond: the fast path must agree
// whenever it answers, and answer nearly always (it declines only near midpoints, about
// one call in a thousand).
TEST(PortableMathFast, AgreesOverRandomArguments) {
  enum Kind {
    kUniform,     // a uniform in [lo, hi]
    kLogUniform,  // |a| log-uniform in [lo, hi], either sign
    kNearOne,     // 1 + k 2^-52 with an integer k uniform in [lo, hi]
    kGrid,        // k pi / n for every k = 0..2n with n uniform in [lo, hi] (the designs' grids)
    kCircle,      // atan2 of (sin t, cos t), t uniform in [lo, hi], as the designs' unit points
    kPlane,       // atan2 of a and b both uniform in [lo, hi]
  };
  struct Range {
    const char *fn;
    Kind kind;
    double lo, hi;
  };
  const Range ranges[] = {
      {"exp", kUniform, -707.0, 709.78},
      {"exp", kUniform, -1.0, 1.0},
      {"exp", kLogUniform, 0x1p-60, 1.0},
      {"exp", kUniform, -745.0, -700.0},
      {"log", kLogUniform, 0x1p-1022, 1e308},
      {"log", kUniform, 0.5, 2.0},
      {"log", kNearOne, -4096.0, 4096.0},
      {"log", kUniform, 0.98, 1.02},
      {"sin", kUniform, -kQuarterPi, kQuarterPi},
      {"cos", kUniform, -kQuarterPi, kQuarterPi},
      {"sin", kUniform, -20.0, 20.0},
      {"cos", kUniform, -20.0, 20.0},
      {"sin", kLogUniform, 0x1p-30, 0x1p60},
      {"cos", kLogUniform, 0x1p-30, 0x1p60},
      {"sin", kGrid, 16.0, 256.0},
      {"cos", kGrid, 16.0, 256.0},
      {"atan2", kCircle, -4.0, 4.0},
      {"atan2", kPlane, -1e3, 1e3},
      {"atan2", kLogUniform, 0x1p-420, 0x1p420},
  };

  const uint64_t seed = 20261230;
  std::mt19937_64 random(seed);
  for (const Range &r : ranges) {
    const std::string_view fn = r.fn;
    std::uniform_real_distribution<double> uniform(r.lo, r.hi);
    std::uniform_real_distribution<double> log_uniform(std::log(r.lo), std::log(r.hi));
    auto draw = [&](double *a, double *b) {
      switch (r.kind) {
        case kUniform: *a = uniform(random); *b = 1.0; break;
        case kLogUniform:
          *a = (random() & 1 ? 1.0 : -1.0) * std::exp(log_uniform(random));
          *b = (random() & 1 ? 1.0 : -1.0) * std::exp(log_uniform(random));
          break;
        case kNearOne: *a = 1.0 + std::round(uniform(random)) * 0x1p-52; *b = 1.0; break;
        case kCircle: {
          const double t = uniform(random);
          *a = std::sin(t);
          *b = std::cos(t);
          break;
        }
        default: *a = uniform(random); *b = uniform(random); break;
      }
      if (fn == "log") *a = std::fabs(*a);
    };
    int applicable = 0, answered = 0;
    auto check = [&](double a, double b) {
      const bool is_answered = ExpectAgreement(fn, a, b, "(random)");
      if (InFastDomain(fn, a, b)) {
        ++applicable;
        answered += is_answered;
      }
    };
    if (r.kind == kGrid) {
      for (int n = int(r.lo); n <= int(r.hi); ++n) {
        for (int k = 0; k <= 2 * n && !HasFailure(); ++k) check(double(k) * std::numbers::pi / double(n), 1.0);
      }
    } else {
      for (int i = 0; i < 100000 && !HasFailure(); ++i) {
        double a, b;
        draw(&a, &b);
        check(a, b);
      }
    }
    if (HasFailure()) {
      ADD_FAILURE() << fn << " range [" << r.lo << ", " << r.hi << "]: seed " << seed;
      return;
    }
    std::printf("  %-5s [%g, %g]: the fast path answered %d of %d in its domain\n", r.fn, r.lo, r.hi, answered,
                applicable);
    if (applicable > 0) {
      EXPECT_GE(answered, applicable - applicable / 100) << fn << " range [" << r.lo << ", " << r.hi
                                                         << "]: the fast path answered " << answered << " of "
                                                         << applicable << " (seed " << seed << ")";
    }
  }
}

}  // namespace
