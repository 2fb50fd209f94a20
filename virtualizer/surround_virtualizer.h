// The surround virtualizer (component type 1): 5.1 (back) or 7.1 rendered to front left
// and right through 64-tap FIR crossfeed filters per speaker pair.
#pragma once

#include <cstdint>

#include "engine/biquad_filter.h"
#include "engine/component.h"
#include "virtualizer/delay_line.h"
#include "virtualizer/dsp_primitives.h"
#include "virtualizer/frequency_response.h"
#include "virtualizer/response_grid.h"
#include "virtualizer/stored_impulse_responses.h"
#include "virtualizer/triangle_oscillator.h"

namespace bvdsp {

constexpr int32_t kFirSlotCount = 16;
constexpr int32_t kVirtualizerTaps = 64;
constexpr int32_t kVirtualizerResponseBins = kVirtualizerTaps / 2 + 1;  // the half spectrum
constexpr int32_t kScratchFrames = 512;

// One speaker group's settings. The block process reads only Gain; the rest feed the
// FIR design on the control thread.
struct GroupSettings {
  double Gain;
  double Level;
  double CrossLevel;
  double PhaseScale;
  uint8_t FirEnable;
  uint8_t UseStoredIR;
};

// The centre group has no cross path.
struct CentreGroupSettings {
  double Gain;
  double Level;
  double PhaseScale;
  uint8_t FirEnable;
  uint8_t UseStoredIR;
};

struct FirSlot {
  FirSrSpec *FirSpec;       // null: no filter, the block process skips the slot
  float *DelaySource;       // tapCount-1 floats the next call reads
  float *DelayDestination;  // tapCount-1 floats the next call writes; swapped after each call
  uint8_t *WorkBuffer;      // always the component's FirWorkBuffer
};

struct SurroundVirtualizer {
  ComponentHeader Header;
  uint8_t *FirWorkBuffer;
  int32_t FirWorkBufferSize;
  float PairScratchA[kScratchFrames];
  float PairScratchB[kScratchFrames];
  float DryDownmixL[kScratchFrames];
  float DryDownmixR[kScratchFrames];
  uint32_t FirTapCounts[kFirSlotCount];
  FirSlot FirSlots[kFirSlotCount];
  float StoredImpulseResponses[kFirSlotCount][kStoredResponseLength];
  uint32_t VirtualizerEnabled;  // relaxed atomic
  GroupSettings FrontGroup;
  CentreGroupSettings CentreGroup;
  double LfeGain;
  uint8_t LfeEnable;
  GroupSettings BackGroup;
  GroupSettings SideGroup;
  float VirtualizerSampleRate;  // relaxed atomic; stored by every block
  int32_t TestChannel;  // relaxed atomic: read before the handshake is checked
  TriangleOscillator TestOscillator;
  float TestGain;  // relaxed atomic, like TestChannel and the oscillator's shape fields
  CrossDelayLine FrontCrossDelayA;
  CrossDelayLine FrontCrossDelayB;
  CrossDelayLine BackCrossDelayB;
  CrossDelayLine BackCrossDelayA;
  CrossDelayLine SideCrossDelayB;
  CrossDelayLine SideCrossDelayA;
  BiquadCoefficients LfeLowPassCoefficients;
  BiquadSection LfeLowPassSection;
  uint32_t OutputEqEnable;  // relaxed atomic
  BiquadCoefficients OutputEqCoefficients;
  BiquadSection OutputEqSectionL;
  BiquadSection OutputEqSectionR;
  // Built at creation from the sample rate alone and read by every FIR design (control
  // thread only): the response bin grid and the FFT that turns spectra into taps.
  ResponseGrid DesignGrid;
  FftObject DesignFft;
};

inline SurroundVirtualizer *AsVirtualizer(ComponentHeader *header) {
  return reinterpret_cast<SurroundVirtualizer *>(header);
}

// Control thread, before the component is in its slot: header switches and handlers,
// defaults, the stored-response copies, the work buffer and the design of every group.
void VirtualizerInit(ComponentHeader *state);
// Control thread, while the frame holds the audio thread off: releases every FIR block.
void VirtualizerDispose(ComponentHeader *state);
void FreeFirSlots(SurroundVirtualizer *state);
// Control thread: (re)builds one slot's filter under the reconfiguring handshake (raise
// ComponentLockout, wait while ComponentBusy is raised, rebuild, lower). An unchanged tap
// count keeps the slot's history; enable 0 loads zero taps. A tap count outside 1..128
// (the width the shared work buffer serves) or a failed allocation leaves the slot empty.
void LoadFirSlot(SurroundVirtualizer *state, int32_t slot, uint8_t enable, const float *taps, int32_t tapCount);
// Control thread: clears the cross-path and biquad histories (called by nothing).
void VirtualizerClear(SurroundVirtualizer *state);

// Audio thread, once per block in place. Raises ComponentBusy for the whole block and
// renders nothing while ComponentLockout is raised. Blocks longer than 512 frames are
// rendered in consecutive pieces of at most 512 frames.
BVDSP_REALTIME void VirtualizerProcess(ComponentHeader *state, const AudioBlock *block, const StreamFormat *input,
                                       const StreamFormat *output, int32_t effectsOff);
// Control thread, one call at a time: parameters 0-16; returns the payload bytes consumed.
// Sets of fields are written under the reconfiguring handshake; group redesigns follow
// after it is lowered.
uint32_t VirtualizerSetParameter(ComponentHeader *state, int32_t parameterId, uint32_t reserved,
                                 const uint8_t *payload, uint32_t size, int32_t sampleRate);
// Control thread: data ids 0-3 (analyser switch, watched channel, analysis, sample rate);
// returns the bytes written to output.
uint32_t VirtualizerReadWriteData(ComponentHeader *state, int32_t dataId, const uint8_t *input, uint32_t inputSize,
                                  uint8_t *output);

}  // namespace bvdsp
