// Complete elliptic integrals by the arithmetic-geometric mean; nome and theta series.
#include "engine/filter_design/elliptic_functions.h"

#include <cmath>
#include <numbers>

namespace bvdsp::filter_design {

double ArithmeticGeometricMean(double a, double b) {
  // Quadratic convergence: 10 steps reach double precision for any ratio above 1e-300;
  // the bound keeps a NaN argument from looping.
  for (int i = 0; i < 64 && std::fabs(a - b) > 1e-16 * a; ++i) {
    const double m = 0.5 * (a + b);
    b = std::sqrt(a * b);
    a = m;
  }
  return 0.5 * (a + b);
}

double CompleteEllipticK(double k) {
  const double kc = std::sqrt((1.0 - k) * (1.0 + k));
  return std::numbers::pi / (2.0 * ArithmeticGeometricMean(1.0, kc));
}

double ComplementaryEllipticK(double k) {
  return std::numbers::pi / (2.0 * ArithmeticGeometricMean(1.0, k));
}

double Nome(double k) { return std::exp(-std::numbers::pi * ComplementaryEllipticK(k) / CompleteEllipticK(k)); }

double ModulusFromNome(double q) {
  // theta2 = 2 q^(1/4) sum_{m>=0} q^(m(m+1)),  theta3 = 1 + 2 sum_{m>=1} q^(m²).
  double sum2 = 0.0, sum3 = 0.0;
  for (int m = 0; m < 40; ++m) {
    const double t2 = std::pow(q, double(m) * double(m + 1));
    const double t3 = m == 0 ? 0.0 : std::pow(q, double(m) * double(m));
    sum2 += t2;
    sum3 += t3;
    if (t2 < 1e-20 * sum2 && m > 0) break;
  }
  const double ratio = sum2 / (1.0 + 2.0 * sum3);
  return 4.0 * std::sqrt(q) * ratio * ratio;
}

}  // namespace bvdsp::filter_design
