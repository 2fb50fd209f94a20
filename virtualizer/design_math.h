// Complex arithmetic of the FIR design, on the engine's deterministic elementary
// functions, so that the designs (and the rendered audio) are bit-identical on every
// build. Thread-safe, no state; control thread only.
#pragma once

#include <complex>

namespace bvdsp {

// z to a real power: log(z) scaled by the exponent and taken back through exp and
// polar form, the positive real axis through exp(y·log x).
std::complex<double> DesignComplexPow(std::complex<double> z, double exponent);

// The logarithms of z that DesignComplexPow takes, for raising one z to several powers:
// DesignPolarPow(DesignPolarOf(z), y) is DesignComplexPow(z, y), bit for bit.
struct DesignPolar {
  bool PositiveReal;  // z on the positive real axis: only LogModulus is used
  double LogModulus;  // log |z| (log of the real part on the positive real axis)
  double Argument;    // atan2(im, re)
};
DesignPolar DesignPolarOf(std::complex<double> z);
std::complex<double> DesignPolarPow(const DesignPolar &polar, double exponent);

// n / d by the textbook formula (the design's denominators are near 1).
std::complex<double> DesignComplexDivide(std::complex<double> n, std::complex<double> d);

}  // namespace bvdsp
