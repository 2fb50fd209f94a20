#include "virtualizer/fir_design.h"

#include <new>

#include "engine/atomic_fields.h"
#include "engine/gain_conversion.h"
#include "virtualizer/fir_design_tables.h"
#include "virtualizer/frequency_response.h"

namespace bvdsp {

namespace {

constexpr int32_t kBins = 33;
constexpr int32_t kStoredWindowStart = 20;

// The magnitude of one peaking band on the 33-bin grid; bw in units of fs/66 Hz.
RealVector P(double fc, double bw, double gainDb, double fs) {
  return PeakingResponse(fc, bw, gainDb, kBins, fs).Magnitude;
}

RealVector Phase(const double *ramp, const double *table, int32_t entries, double phaseScale, double fs) {
  return ScaleVector(InterpolatePhaseCurve(ramp, kBins, table, entries, fs), phaseScale);
}

// The settings every group shares; the centre has no cross level.
struct GroupView {
  double Level;
  double CrossLevel;
  double PhaseScale;
  bool FirEnable;
};

void DesignPair(SurroundVirtualizer *state, int32_t slot, const GroupView &g, float crossDelayMs) {
  const int32_t rate = state->Header.SampleRate;
  const double fs = double(rate);
  CrossDelayLine *lineA = nullptr;
  CrossDelayLine *lineB = nullptr;
  switch (slot) {
    case 0: lineA = &state->FrontCrossDelayA, lineB = &state->FrontCrossDelayB; break;
    case 8: lineA = &state->BackCrossDelayA, lineB = &state->BackCrossDelayB; break;
    default: lineA = &state->SideCrossDelayA, lineB = &state->SideCrossDelayB; break;
  }
  DelayLineSetDelayMs(lineA, crossDelayMs, rate);
  DelayLineSetDelayMs(lineB, crossDelayMs, rate);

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

  const double L = double(LinearToDb(float(g.Level)));
  const RealVector D = DefaultMagnitude(kBins);
  RealVector direct, cross;
  switch (slot) {
    case 0:
      direct = ScaleVector(MultiplyVectors(MultiplyVectors(P(750, 3.5, -8, fs), P(8000, 3.5, L - 16, fs)), D), 1.9);
      direct[0] = 0.36 * g.Level;
      cross = ScaleVector(
          ScaleVector(
              MultiplyVectors(
                  MultiplyVectors(MultiplyVectors(P(750, 1, -4.9, fs), P(8020, 5.5, L - 20, fs)), P(9200, 3, 8, fs)),
                  D),
              0.62),
          g.CrossLevel);
      cross[0] = 0.49;
      break;
    case 8:
      direct = ScaleVector(
          MultiplyVectors(
              MultiplyVectors(MultiplyVectors(P(4240, 3.8, L - 12.9, fs), P(9750, 2.8, L - 16.5, fs)),
                              P(9750, 18, 10, fs)),
              D),
          1);
      direct[0] = 0.24 * g.Level;
      cross = ScaleVector(
          ScaleVector(
              MultiplyVectors(
                  MultiplyVectors(MultiplyVectors(P(750, 2, -5.1, fs), P(8050, 4.5, L - 28, fs)),
                                  P(10200, 7, 10.8, fs)),
                  D),
              0.8),
          g.CrossLevel);
      cross[0] = 0.57;
      break;
    default:
      direct = ScaleVector(
          MultiplyVectors(
              MultiplyVectors(MultiplyVectors(P(750, 2.5, -5.5, fs), P(2800, 2, L - 3.5, fs)),
                              P(9200, 1, L - 15, fs)),
              D),
          1.7);
      direct[0] = 0.28 * g.Level;
      // The side cross path keeps the model's own value at bin 0.
      cross = ScaleVector(ScaleVector(MultiplyVectors(P(10500, 7, L - 19, fs), D), 0.3), g.CrossLevel);
      break;
  }

  const double stretch = double(crossDelayMs);
  DesignFirSlot(state, slot + 0, direct.data(), directPhase.data(), g.FirEnable, 0.0, kVirtualizerTaps, rate);
  DesignFirSlot(state, slot + 3, direct.data(), directPhase.data(), g.FirEnable, 0.0, kVirtualizerTaps, rate);
  DesignFirSlot(state, slot + 1, cross.data(), crossPhase.data(), g.FirEnable, stretch, kVirtualizerTaps, rate);
  DesignFirSlot(state, slot + 2, cross.data(), crossPhase.data(), g.FirEnable, stretch, kVirtualizerTaps, rate);
}

void DesignCentre(SurroundVirtualizer *state, const CentreGroupSettings &g) {
  const int32_t rate = state->Header.SampleRate;
  const double fs = double(rate);
  const RealVector phase =
      Phase(DirectPhaseRamp, FrontDirectPhaseTable, kFrontDirectPhaseEntries, g.PhaseScale, fs);
  const double L = double(LinearToDb(float(g.Level)));
  const RealVector D = DefaultMagnitude(kBins);
  RealVector magnitude =
      ScaleVector(MultiplyVectors(MultiplyVectors(P(1200, 0.9, L - 23, fs), P(8250, 5, L - 14, fs)), D), 1.5);
  magnitude[0] = 0.49 * g.Level;
  DesignFirSlot(state, 4, magnitude.data(), phase.data(), g.FirEnable != 0, 0.0, kVirtualizerTaps, rate);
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
  // A vector or tap allocation that fails stops the design where it happened: what
  // was set and loaded before stays, the remaining slots keep their filters.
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

void DesignFirSlot(SurroundVirtualizer *state, int32_t slot, const double *magnitude, const double *phase,
                   bool enable, double stretchDelayMs, int32_t tapCount, int32_t sampleRate) {
  if (tapCount < 1) return;
  float *taps = new (std::nothrow) float[size_t(tapCount)]();
  if (taps == nullptr) throw std::bad_alloc();
  try {
    FirFromMagnitudePhase(magnitude, phase, stretchDelayMs, double(sampleRate), taps, tapCount);
  } catch (...) {
    delete[] taps;
    throw;
  }
  LoadFirSlot(state, slot, enable ? 1 : 0, taps, tapCount);
  delete[] taps;
}

}  // namespace bvdsp
