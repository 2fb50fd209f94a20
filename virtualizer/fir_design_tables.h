// Constant curves of the virtualizer's ear model: the high-frequency taper of the
// default magnitude, the two linear-phase ramps and the six phase breakpoint tables.
#pragma once

#include <cstdint>

namespace bvdsp {

// Factors on the last nine bins of the default magnitude, factor j on bin N-9+j.
constexpr int32_t kHighFrequencyTaperLength = 9;
extern const double HighFrequencyTaper[kHighFrequencyTaperLength];

// Linear phases over the 33 bins of a 64-point half spectrum, value k for bin k.
constexpr int32_t kPhaseRampLength = 33;
extern const double DirectPhaseRamp[kPhaseRampLength];  // about 20.59 samples of delay
extern const double CrossPhaseRamp[kPhaseRampLength];   // 32 samples of delay, -pi·k

// Breakpoint tables: the first half holds ascending frequencies in Hz, the second half
// the phase in radians at each of them.
constexpr int32_t kFrontDirectPhaseEntries = 20;
constexpr int32_t kFrontCrossPhaseEntries = 28;
constexpr int32_t kBackDirectPhaseEntries = 24;
constexpr int32_t kBackCrossPhaseEntries = 20;
constexpr int32_t kSideDirectPhaseEntries = 24;
constexpr int32_t kSideCrossPhaseEntries = 20;
extern const double FrontDirectPhaseTable[kFrontDirectPhaseEntries];
extern const double FrontCrossPhaseTable[kFrontCrossPhaseEntries];
extern const double BackDirectPhaseTable[kBackDirectPhaseEntries];
extern const double BackCrossPhaseTable[kBackCrossPhaseEntries];
extern const double SideDirectPhaseTable[kSideDirectPhaseEntries];
extern const double SideCrossPhaseTable[kSideCrossPhaseEntries];

}  // namespace bvdsp
