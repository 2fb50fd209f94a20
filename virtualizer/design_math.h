// Elementary functions of the FIR design, written out in plain IEEE double arithmetic.
// The C runtimes of the Linux and the Windows builds round sin, cos, exp, log and atan2
// differently in the last bit, and such differences reach the single-precision taps;
// with these the designs (and so the rendered audio) are bit-identical on every build.
// Accuracy: within about one unit in the last place over the ranges the design uses.
// Thread-safe, no state; control thread (the design), never the audio path.
#pragma once

#include <complex>

namespace bvdsp {

double DesignSin(double x);
double DesignCos(double x);
double DesignExp(double x);
double DesignLog(double x);  // natural logarithm; NaN below 0, -inf at 0
double DesignAtan2(double y, double x);
double DesignPow10(double x);  // 10^x
// z to a real power: log(z) scaled by the exponent and taken back through exp and
// polar form, the positive real axis through exp(y·log x).
std::complex<double> DesignComplexPow(std::complex<double> z, double exponent);
// n / d by the textbook formula (the design's denominators are near 1).
std::complex<double> DesignComplexDivide(std::complex<double> n, std::complex<double> d);

}  // namespace bvdsp
