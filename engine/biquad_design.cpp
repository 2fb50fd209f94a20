// Placeholder: every designer writes the identity until the designers land.
#include "engine/biquad_design.h"

namespace bvdsp {
namespace {
void Identity(BiquadCoefficients *c) { *c = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f}; }
}  // namespace
void DesignHighPassF32(BiquadCoefficients *c, double, double, double, int32_t) { Identity(c); }
void DesignLowPassF32(BiquadCoefficients *c, double, double, double, int32_t) { Identity(c); }
void DesignPeakingF32(BiquadCoefficients *c, double, double, double, double, int32_t) { Identity(c); }
void DesignBandPassF32(BiquadCoefficients *c, double, double, double, int32_t) { Identity(c); }
void DesignLowShelfF32(BiquadCoefficients *c, double, double, double, double, int32_t) { Identity(c); }
void DesignHighShelfF32(BiquadCoefficients *c, double, double, double, double, int32_t) { Identity(c); }
}  // namespace bvdsp
