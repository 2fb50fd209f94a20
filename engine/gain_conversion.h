// Conversion between decibels and linear gain factors, in single precision.
#pragma once

namespace bvdsp {

// 10^(dB/20): the quotient and the power in single precision; no clamp.
float DbToLinear(float db);
// 20·log10(x) in single precision, never below -130 dB (0, negative and NaN give -130).
float LinearToDb(float x);

}  // namespace bvdsp
