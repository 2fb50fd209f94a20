// The exact evaluations behind portable_math.h, without the fast paths: the double-double
// reduction and series, rounded once. The public functions return these bits; tests and
// benchmarks compare the fast paths against them.
#pragma once

namespace bvdsp::exact {

double Sin(double x);
double Cos(double x);
double Atan2(double y, double x);
double Exp(double x);
double Log(double x);

}  // namespace bvdsp::exact
