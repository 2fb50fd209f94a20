// Deterministic elementary functions.
//
// The Linux and Windows builds of the engine must compute the same bits. The C
// libraries of the two targets disagree in the last bits of cos, sin, pow, atan2, exp,
// so every filter design, window, twiddle table and band table calls these instead.
// They use only IEEE-754 double +, -, *, /, sqrt (correctly rounded under SSE2 on both
// targets), exact bit manipulation and integer arithmetic: no libm transcendental, no
// long double, no FMA. Internally they work in double-double (about 106 bits), so the
// results are within 1 ulp and, except in very rare cases, the correctly rounded value.
//
// Special values (NaN, infinities, signed zeros) follow the C99 Annex F conventions.
// All functions are pure, reentrant and allocation-free: any thread, including the
// audio thread, may call them.
#pragma once

namespace bvdsp {

double Sin(double x);
double Cos(double x);
double Atan(double x);
double Atan2(double y, double x);
double Exp(double x);
double Log(double x);
double Log10(double x);
double Pow(double x, double y);
double Hypot(double x, double y);

// float(Pow(double(x), double(y))) and float(Log10(double(x))). Rounding the double
// result to float gives the correctly rounded float except in the vanishingly rare
// case where the exact value lies within a double ulp of a float rounding midpoint.
float PowF(float x, float y);
float Log10F(float x);
// float(Sin(double(x))): the single-precision sine.
float SinF(float x);

}  // namespace bvdsp
