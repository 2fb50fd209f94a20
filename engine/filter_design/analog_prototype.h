// Analog prototypes, normalised to a corner of 1 rad/s, as pole-zero sets.
//
// Low-pass prototypes have their pass-band edge at 1 rad/s; the shelf prototypes are low
// shelves whose shelf band ends at 1 rad/s and whose gain tends to 1 at high frequencies.
// Each returns false (the set then holds nothing useful) for arguments it cannot design;
// the caller then reports an empty cascade. Control threads only.
#pragma once

#include "engine/filter_design/pole_zero_set.h"

namespace bvdsp::filter_design {

// Butterworth low-pass of order n: |H(jw)|² = 1 / (1 + w^(2n)).
bool ButterworthLowPassPrototype(int order, PoleZeroSet *out);

// Butterworth low shelf of order n and linear shelf gain g:
// |H(jw)|² = (g² + w^(2n)) / (1 + w^(2n)). The corner is where the power gain is the
// mean of the two plateaus' power gains.
bool ButterworthLowShelfPrototype(int order, double gain, PoleZeroSet *out);

// Chebyshev type I low shelf of order n and linear shelf gain g whose shelf band
// ripples by rippleDb: |H(jw)|² = (g² + e²·T_n²(w)) / (1 + e²·T_n²(w)).
// The shelf band [0, 1] ripples between g² and g²/R for a boost (g > 1) and between g²
// and g²·R for a cut (g < 1), R = 10^(rippleDb/10): the ripple always lies on the side
// of the plateau facing 0 dB, and at w = 1 the response leaves the ripple band for good.
// That fixes e² = g²(R - 1) / (g² - R) for a boost and g²(R - 1) / (1 - g²R) for a cut.
// The ripple must stay below the shelf gain; ChebyshevShelfRipple() limits it.
bool ChebyshevILowShelfPrototype(int order, double gain, double rippleDb, PoleZeroSet *out);

// The ripple a Chebyshev shelf of gainDb can carry: rippleDb, but at most half of
// |gainDb|, so the ripple band never crosses 0 dB.
double ChebyshevShelfRipple(double gainDb, double rippleDb);

// Elliptic (Cauer) low-pass of order n: the pass band [0, 1] ripples between 0 and
// -rippleDb, the stop band stays below -stopBandDb. Its selectivity follows from the
// degree equation (elliptic_functions.h). Needs 0 < rippleDb < stopBandDb.
bool EllipticLowPassPrototype(int order, double rippleDb, double stopBandDb, PoleZeroSet *out);

// Poles of the Chebyshev type I low-pass with ripple factor eps (monic denominator
// prod(s - p) with |.|² = (1 + eps²·T_n²(w)) / (eps²·4^(n-1))).
bool ChebyshevIPoles(int order, double eps, RootSet *out);

}  // namespace bvdsp::filter_design
