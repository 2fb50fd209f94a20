/*
 * Splits a complex power into a reusable logarithm step and a per-exponent step, and divides by
 * multiplying through with the divisor's conjugate.
 */
#include "virtualizer/design_math.h"

#include <cmath>

#include "engine/portable_math.h"

namespace bvdsp {

DesignPolar DesignPolarOf(std::complex<double> z) {
  DesignPolar polar{};
  // An imaginary part of -0.0 also passes; zero and negative reals take the general path below.
  if (z.imag() == 0.0 && z.real() > 0.0) {
    polar.PositiveReal = true;
    polar.LogModulus = Log(z.real());
    return polar;
  }
  const double modulus = std::sqrt(z.real() * z.real() + z.imag() * z.imag());
  polar.LogModulus = Log(modulus);
  polar.Argument = Atan2(z.imag(), z.real());
  return polar;
}

std::complex<double> DesignPolarPow(const DesignPolar &polar, double exponent) {
  if (polar.PositiveReal) return Exp(exponent * polar.LogModulus);
  // For z = 4i and exponent 0.5, rho is 2 and theta pi/4, giving about 1.414 + 1.414i.
  const double rho = Exp(exponent * polar.LogModulus);
  const double theta = exponent * polar.Argument;
  return std::complex<double>(rho * Cos(theta), rho * Sin(theta));
}

std::complex<double> DesignComplexPow(std::complex<double> z, double exponent) {
  return DesignPolarPow(DesignPolarOf(z), exponent);
}

std::complex<double> DesignComplexDivide(std::complex<double> n, std::complex<double> d) {
  // (1+2i)/(1+i) has denominator 2 and gives 1.5 + 0.5i.
  const double denominator = d.real() * d.real() + d.imag() * d.imag();
  return std::complex<double>((n.real() * d.real() + n.imag() * d.imag()) / denominator,
                              (n.imag() * d.real() - n.real() * d.imag()) / denominator);
}

}  // namespace bvdsp
