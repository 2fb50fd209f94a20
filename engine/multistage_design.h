// Multi-stage filter designers: fill an array of BiquadCoefficients, one record per
// second-order stage, stage 0 first; the records applied in series form the filter.
// Control threads only. Nothing calls these in the running engine.
//
// The caller provides room for the stages written and keeps the order in range:
// DesignFilterStages 1 to 3 for types 1 to 4 and 1 to 6 for the band-pass types 0 and
// 5; DesignEllipticLowPassStages 1 to 6 (at most 3 stages); DesignButterworthHighPassStages
// 1 to 4 (at most 2 stages). An order beyond the range designs nothing.
#pragma once

#include <cstdint>

#include "engine/biquad_design.h"

namespace bvdsp {

// Filter types of DesignFilterStages; every other value is taken as kStagePeaking.
enum StageFilterType : int32_t {
  kStagePeaking = 0,
  kStageLowShelf = 1,
  kStageHighShelf = 2,
  kStageLowPass = 3,
  kStageHighPass = 4,
  kStageBandPass = 5,
};

// order 1: one record from the cookbook designers (frequency is the corner or centre;
// the low-pass, high-pass and shelves take min(1, q), peaking and band-pass q itself;
// enable and the half-sample-rate guard as for those designers).
// order >= 2: order records from our filter-design layer, enable not looked at:
// shelves and low/high-pass of 2·order prototype order, band-pass of prototype order
// `order` between frequency and frequency + widthHz. rippleDb >= 1 selects the
// ChebyshevI shelves (with gainDb != 0; a NaN gain counts as non-zero) and the elliptic
// low/high/band-pass; otherwise (NaN included) the Butterworth design. Peaking at
// order >= 2 is the band-pass. A parameter set the layer cannot design writes nothing.
void DesignFilterStages(BiquadCoefficients *stages, double frequency, double widthHz, double q, double gainDb,
                        double rippleDb, double sampleRate, int32_t enable, int32_t type, int32_t order);

// Elliptic low-pass of prototype order `order` (not doubled); returns the stages written.
int32_t DesignEllipticLowPassStages(BiquadCoefficients *stages, int32_t order, double cutoff, double rippleDb,
                                    double sampleRate);

// Butterworth high-pass of prototype order `order` (1 to 4); returns the stages written.
int32_t DesignButterworthHighPassStages(BiquadCoefficients *stages, int32_t order, double cutoff,
                                        double sampleRate);

// Elliptic band-pass of prototype order 2 (two stages) between centre ± widthHz/2;
// returns the stages written.
int32_t DesignEllipticBandPassStages(BiquadCoefficients *stages, double centre, double widthHz, double rippleDb,
                                     double sampleRate);

}  // namespace bvdsp
