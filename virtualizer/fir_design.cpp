#include "virtualizer/fir_design.h"

#include <cmath>
#include <new>

#include "engine/atomic_fields.h"
#include "engine/gain_conversion.h"
#include "virtualizer/fir_design_tables.h"
#include "virtualizer/frequency_response.h"

namespace bvdsp {

namespace {

constexpr int32_t kBins = kVirtualizerResponseBins;
constexpr int32_t kStoredWindowStart = 20;

// The state's response grid, or one built here when the state holds none for its rate.
const ResponseGrid &GridOf(const SurroundVirtualizer *state, ResponseGrid *local) {
  const double fs = double(state->Header.SampleRate);
  if (ResponseGridServes(state->DesignGrid, kBins, fs)) return state->DesignGrid;
  ResponseGridBuild(local, kBins, fs);
  return *local;
}

RealVector Phase(const double *ramp, const double *table, int32_t entries, double phaseScale, double fs) {
  return ScaleVector(InterpolatePhaseCurve(ramp, kBins, table, entries, fs), phaseScale);
}

// P(fc, bw, gainDb): the magnitude of one peaking band on the grid; bw in units of
// fs/66 Hz. The design formulas multiply many of them.
struct PeakingBands {
  const ResponseGrid &Grid;
  RealVector operator()(double fc, double bw, double gainDb) const { return PeakingMagnitude(Grid, fc, bw, gainDb); }
};

// The settings every group shares; the centre has no cross level.
struct GroupView {
  double Level;
  double CrossLevel;
  double PhaseScale;
  bool FirEnable;
};

// A Level that is not a number is taken as 0 where it scales a bin, as LinearToDb
// already takes it in the level L (its floor of -130 dB is the level of 0).
double BinZeroLevel(double level) { return std::isnan(level) ? 0.0 : level; }

// The taps of one path. False when a tap is not finite: a setting the design cannot
// honour (an infinite level, a NaN or infinite cross level or phase scale, or levels so
// large that the spectrum overflows single precision).
bool PathTaps(SurroundVirtualizer *state, const RealVector &magnitude, const RealVector &phase,
              double stretchDelayMs, float *taps) {
  FirFromMagnitudePhase(magnitude.data(), phase.data(), stretchDelayMs, double(state->Header.SampleRate), taps,
                        kVirtualizerTaps, &state->DesignFft);
  for (int32_t i = 0; i < kVirtualizerTaps; ++i) {
    if (!std::isfinite(taps[i])) return false;
  }
  return true;
}

void DesignPair(SurroundVirtualizer *state, int32_t slot, const GroupView &g, float crossDelayMs) {
  const int32_t rate = state->Header.SampleRate;
  const double fs = double(rate);

  RealVector directPhase, crossPhase;
  switch (slot) {
    case 0:
      directPhase = Phase(DirectPhaseRamp, FrontDirectPhaseTable, kFrontDirectPhaseEntries, g.PhaseScale, fs);
      crossPhase = Phase(CrossPhaseRamp, FrontCrossPhaseTable, kFrontCrossPhaseEntries, g.PhaseScale, fs);
      break;
    case 8:
      directPhase = Phase(DirectPhaseRamp, BackDirectPhaseTable, kBackDirectPhaseEntries, g.PhaseScale, fs);
      crossPhase = Phase(CrossPhaseRamp, BackCrossPhaseTable, kBackCrossPhaseEntries, g.PhaseScale, fs);
      break;
    default:
      directPhase = Phase(DirectPhaseRamp, SideDirectPhaseTable, kSideDirectPhaseEntries, g.PhaseScale, fs);
      crossPhase = Phase(CrossPhaseRamp, SideCrossPhaseTable, kSideCrossPhaseEntries, g.PhaseScale, fs);
      break;
  }

  ResponseGrid localGrid;
  const ResponseGrid &grid = GridOf(state, &localGrid);
  const PeakingBands P{grid};
  const double L = double(LinearToDb(float(g.Level)));
  const double level = BinZeroLevel(g.Level);
  const RealVector D = DefaultMagnitude(kBins);
  RealVector direct, cross;
  switch (slot) {
    case 0:
      direct = ScaleVector(MultiplyVectors(MultiplyVectors(P(750, 3.5, -8), P(8000, 3.5, L - 16)), D), 1.9);
      direct[0] = 0.36 * level;
      cross = ScaleVector(
          ScaleVector(
              MultiplyVectors(
                  MultiplyVectors(MultiplyVectors(P(750, 1, -4.9), P(8020, 5.5, L - 20)), P(9200, 3, 8)),
                  D),
              0.62),
          g.CrossLevel);
      cross[0] = 0.49;
      break;
    case 8:
      direct = ScaleVector(
          MultiplyVectors(
              MultiplyVectors(MultiplyVectors(P(4240, 3.8, L - 12.9), P(9750, 2.8, L - 16.5)),
                              P(9750, 18, 10)),
              D),
          1);
      direct[0] = 0.24 * level;
      cross = ScaleVector(
          ScaleVector(
              MultiplyVectors(
                  MultiplyVectors(MultiplyVectors(P(750, 2, -5.1), P(8050, 4.5, L - 28)),
                                  P(10200, 7, 10.8)),
                  D),
              0.8),
          g.CrossLevel);
      cross[0] = 0.57;
      break;
    default:
      direct = ScaleVector(
          MultiplyVectors(
              MultiplyVectors(MultiplyVectors(P(750, 2.5, -5.5), P(2800, 2, L - 3.5)),
                              P(9200, 1, L - 15)),
              D),
          1.7);
      direct[0] = 0.28 * level;
      // The side cross path keeps the model's own value at bin 0.
      cross = ScaleVector(ScaleVector(MultiplyVectors(P(10500, 7, L - 19), D), 0.3), g.CrossLevel);
      break;
  }

  // Both slots of a path hold the same filter: one set of taps each. A disabled group
  // loads zeros, so its taps are not needed.
  float directTaps[kVirtualizerTaps] = {};
  float crossTaps[kVirtualizerTaps] = {};
  if (g.FirEnable) {
    const bool finite =
        PathTaps(state, direct, directPhase, 0.0, directTaps) &&
        PathTaps(state, cross, crossPhase, crossDelayMs, crossTaps);
    // Nothing non-finite is ever loaded: the group keeps its previous filters and delays.
    if (!finite) return;
  }

  CrossDelayLine *lineA = nullptr;
  CrossDelayLine *lineB = nullptr;
  switch (slot) {
    case 0: lineA = &state->FrontCrossDelayA, lineB = &state->FrontCrossDelayB; break;
    case 8: lineA = &state->BackCrossDelayA, lineB = &state->BackCrossDelayB; break;
    default: lineA = &state->SideCrossDelayA, lineB = &state->SideCrossDelayB; break;
  }
  DelayLineSetDelayMs(lineA, crossDelayMs, rate);
  DelayLineSetDelayMs(lineB, crossDelayMs, rate);

  const uint8_t enable = g.FirEnable ? 1 : 0;
  LoadFirSlot(state, slot + 0, enable, directTaps, kVirtualizerTaps);
  LoadFirSlot(state, slot + 3, enable, directTaps, kVirtualizerTaps);
  LoadFirSlot(state, slot + 1, enable, crossTaps, kVirtualizerTaps);
  LoadFirSlot(state, slot + 2, enable, crossTaps, kVirtualizerTaps);
}

void DesignCentre(SurroundVirtualizer *state, const CentreGroupSettings &g) {
  const int32_t rate = state->Header.SampleRate;
  const double fs = double(rate);
  const RealVector phase =
      Phase(DirectPhaseRamp, FrontDirectPhaseTable, kFrontDirectPhaseEntries, g.PhaseScale, fs);
  ResponseGrid localGrid;
  const ResponseGrid &grid = GridOf(state, &localGrid);
  const PeakingBands P{grid};
  const double L = double(LinearToDb(float(g.Level)));
  const RealVector D = DefaultMagnitude(kBins);
  RealVector magnitude =
      ScaleVector(MultiplyVectors(MultiplyVectors(P(1200, 0.9, L - 23), P(8250, 5, L - 14)), D), 1.5);
  magnitude[0] = 0.49 * BinZeroLevel(g.Level);
  float taps[kVirtualizerTaps] = {};
  if (g.FirEnable != 0 && !PathTaps(state, magnitude, phase, 0.0, taps)) return;
  LoadFirSlot(state, 4, g.FirEnable, taps, kVirtualizerTaps);
}

// Stored mode: the cross rows begin this many samples into their responses; the
// delay lines put those samples back in front of the window, whatever the rate.
void LoadStoredPair(SurroundVirtualizer *state, int32_t slot, uint8_t enable) {
  int32_t delaySamples = 0;
  CrossDelayLine *lineA = nullptr;
  CrossDelayLine *lineB = nullptr;
  switch (slot) {
    case 0: delaySamples = 10, lineA = &state->FrontCrossDelayA, lineB = &state->FrontCrossDelayB; break;
    case 8: delaySamples = 36, lineA = &state->BackCrossDelayA, lineB = &state->BackCrossDelayB; break;
    default: delaySamples = 20, lineA = &state->SideCrossDelayA, lineB = &state->SideCrossDelayB; break;
  }
  StoreRelaxed(lineA->Length, delaySamples);
  StoreRelaxed(lineB->Length, delaySamples);
  const float *direct = &state->StoredImpulseResponses[slot][kStoredWindowStart];
  const float *cross = &state->StoredImpulseResponses[slot + 2][kStoredWindowStart];
  LoadFirSlot(state, slot + 0, enable, direct, kVirtualizerTaps);
  LoadFirSlot(state, slot + 3, enable, direct, kVirtualizerTaps);
  LoadFirSlot(state, slot + 1, enable, cross, kVirtualizerTaps);
  LoadFirSlot(state, slot + 2, enable, cross, kVirtualizerTaps);
}

GroupView ViewOf(const GroupSettings &g) { return GroupView{g.Level, g.CrossLevel, g.PhaseScale, g.FirEnable != 0}; }

}  // namespace

void VirtualizerDesignGroup(SurroundVirtualizer *state, int32_t slot, bool useStoredIR, float crossDelayMs) {
  if (slot != 0 && slot != 4 && slot != 8 && slot != 12) return;
  if (useStoredIR) {
    switch (slot) {
      case 0: LoadStoredPair(state, 0, state->FrontGroup.FirEnable); break;
      case 4:
        LoadFirSlot(state, 4, state->CentreGroup.FirEnable, &state->StoredImpulseResponses[4][kStoredWindowStart],
                    kVirtualizerTaps);
        break;
      case 8: LoadStoredPair(state, 8, state->BackGroup.FirEnable); break;
      default: LoadStoredPair(state, 12, state->SideGroup.FirEnable); break;
    }
    return;
  }
  // A vector or FFT allocation that fails stops the design before anything is set or
  // loaded: the group keeps its filters and delays. (A slot that LoadFirSlot cannot
  // allocate is left empty.)
  try {
    switch (slot) {
      case 0: DesignPair(state, 0, ViewOf(state->FrontGroup), crossDelayMs); break;
      case 4: DesignCentre(state, state->CentreGroup); break;
      case 8: DesignPair(state, 8, ViewOf(state->BackGroup), crossDelayMs); break;
      default: DesignPair(state, 12, ViewOf(state->SideGroup), crossDelayMs); break;
    }
  } catch (const std::bad_alloc &) {
  }
}

}  // namespace bvdsp
