#include "virtualizer/design_math.h"

#include <cmath>

#include "engine/portable_math.h"

namespace bvdsp {

std::complex<double> DesignComplexPow(std::complex<double> z, double exponent) {
  if (z.imag() == 0.0 && z.real() > 0.0) return Exp(exponent * Log(z.real()));
  const double modulus = std::sqrt(z.real() * z.real() + z.imag() * z.imag());
  const double rho = Exp(exponent * Log(modulus));
  const double theta = exponent * Atan2(z.imag(), z.real());
  return std::complex<double>(rho * Cos(theta), rho * Sin(theta));
}

std::complex<double> DesignComplexDivide(std::complex<double> n, std::complex<double> d) {
  const double denominator = d.real() * d.real() + d.imag() * d.imag();
  return std::complex<double>((n.real() * d.real() + n.imag() * d.imag()) / denominator,
                              (n.imag() * d.real() - n.real() * d.imag()) / denominator);
}

}  // namespace bvdsp
