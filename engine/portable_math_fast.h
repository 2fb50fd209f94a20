// Fast paths of the deterministic elementary functions (portable_math.h).
//
// Each function here evaluates in double arithmetic around a short table, with a few
// error-free steps where the result needs more than 53 bits, to a proven relative error
// bound; it returns true and the result only when every value within that bound, widened
// by the exact evaluation's own error, rounds to the same double (Ziv's rounding test).
// The exact evaluation rounds a result accurate to about 2^-100 once, so whenever a fast
// path answers, both give the double nearest the true value: the same bits. Otherwise
// (about one call in a thousand, near rounding midpoints) it returns false and the
// caller runs the exact evaluation. Pure, reentrant, allocation-free.
#pragma once

namespace bvdsp {

// exp x for -707 <= x <= 709.78 (results normal and finite); false outside.
bool FastExp(double x, double *result);
// log x for a normal x > 0; false for subnormal x.
bool FastLog(double x, double *result);
// sin r and cos r for a reduced argument r = hi + lo, |r| <= pi/4 (1 + 2^-40),
// |lo| <= 2^-52 |hi|: the same r the exact kernels take.
bool FastSinReduced(double hi, double lo, double *result);
bool FastCosReduced(double hi, double lo, double *result);
// atan2 for finite nonzero y and x with |x|, |y| in [2^-400, 2^400]; false outside.
bool FastAtan2(double y, double x, double *result);

}  // namespace bvdsp
