// A cascade of normalised second-order stages built from digital poles and zeros.
//
// Each stage holds b0, b1, b2, a1, a2 with a0 = 1:
//   H_k(z) = (b0 + b1·z^-1 + b2·z^-2) / (1 + a1·z^-1 + a2·z^-2),
// and the cascade applies stage 0 first. A first-order stage has b2 = a2 = 0.
// Control threads only; a plain record.
#pragma once

#include "engine/filter_design/pole_zero_set.h"

namespace bvdsp::filter_design {

inline constexpr int kMaxStages = kMaxRoots / 2;

struct SecondOrderStage {
  double b0, b1, b2, a1, a2;
};

struct Cascade {
  SecondOrderStage stages[kMaxStages];
  int stageCount;
};

// Groups the digital poles into real stages (each conjugate pair one stage, real poles
// two by two, an odd real pole alone) and gives each the zeros nearest to its poles, the
// stages whose poles lie nearest the unit circle choosing first. Every stage is scaled
// to unit magnitude at the reference angle (radians, 0 for DC, pi for half the sample
// rate), and stage 0 then carries the filter's magnitude there (referenceGain) with
// the sign that makes the whole response at the reference point positive. Stages are
// ordered by pole radius, the lowest-Q stage first. Returns false (stageCount 0) if the
// poles and zeros do not pair up, a pole lies on or outside the unit circle, or the
// response vanishes at the reference point.
bool BuildCascade(const PoleZeroSet &digital, double referenceAngle, double referenceGain, Cascade *out);

// The cascade's complex response at angle w (radians per sample).
Complex CascadeResponse(const Cascade &cascade, double w);

}  // namespace bvdsp::filter_design
