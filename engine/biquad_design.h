// Second-order filter designers (the audio-EQ cookbook formulas), computed in double
// precision and stored as single-precision coefficients. Control threads only.
#pragma once

#include <cstdint>

namespace bvdsp {

// b0, b1, b2, a1, a2 with a0 normalised to 1:
// y[n] = b0·x[n] + b1·x[n-1] + b2·x[n-2] - a1·y[n-1] - a2·y[n-2].
struct BiquadCoefficients {
  float b0, b1, b2, a1, a2;
};

// Guarded designers: enable 0 writes the identity {1,0,0,0,0}; fc not below fs/2 (or a
// NaN) writes the type's guard record (all zeros for high-pass and band-pass, the
// identity for the others).
void DesignHighPassF32(BiquadCoefficients *c, double fc, double q, double fs, int32_t enable);
void DesignLowPassF32(BiquadCoefficients *c, double fc, double q, double fs, int32_t enable);
void DesignPeakingF32(BiquadCoefficients *c, double fc, double q, double gainDb, double fs, int32_t enable);
void DesignBandPassF32(BiquadCoefficients *c, double fc, double q, double fs, int32_t enable);
void DesignLowShelfF32(BiquadCoefficients *c, double fc, double q, double gainDb, double fs, int32_t enable);
void DesignHighShelfF32(BiquadCoefficients *c, double fc, double slope, double gainDb, double fs, int32_t enable);

// The same designs without enable and guard.
void DesignLowPassF32Unchecked(BiquadCoefficients *c, double fc, double q, double fs);
void DesignHighPassF32Unchecked(BiquadCoefficients *c, double fc, double q, double fs);
void DesignBandPassF32Unchecked(BiquadCoefficients *c, double fc, double q, double fs);
void DesignPeakingF32Unchecked(BiquadCoefficients *c, double fc, double q, double gainDb, double fs);
void DesignLowShelfF32Unchecked(BiquadCoefficients *c, double fc, double q, double gainDb, double fs);
void DesignHighShelfF32Unchecked(BiquadCoefficients *c, double fc, double slope, double gainDb, double fs);

}  // namespace bvdsp
