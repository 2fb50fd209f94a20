// The surround virtualizer's lifecycle: creation defaults, the initial FIR design,
// disposal, and the one operation that (re)builds a FIR slot while blocks may run.
#include "virtualizer/surround_virtualizer.h"

#include <algorithm>
#include <cstring>

#include "engine/atomic_fields.h"
#include "virtualizer/fir_design.h"

namespace bvdsp {

namespace {

// Where copy k of the stored responses starts in the shipped data: response, sample.
struct StoredCopySource {
  int32_t response;
  int32_t firstSample;
};
constexpr StoredCopySource kStoredCopySources[kFirSlotCount] = {
    {0, 0},  {1, 10},  {2, 10},  {3, 0},  {4, 0},   {4, 0},   {6, 0},   {6, 0},
    {8, 0},  {9, 36},  {10, 36}, {11, 0}, {12, 0},  {13, 20}, {14, 20}, {15, 0},
};

// The widest FIR the shared work buffer is sized for. A load with more taps would
// overrun that buffer on the audio thread, so it leaves the slot empty instead.
constexpr int32_t kWorkBufferTaps = 128;

// The taps of a disabled load: read-only zeros for every tap count a slot can hold,
// so a disabled load needs no allocation.
alignas(64) const float kZeroTaps[kWorkBufferTaps] = {};

void ReleaseFirSlot(SurroundVirtualizer *state, int32_t slot) {
  FirSlot &fir = state->FirSlots[slot];
  FreeBlock(fir.FirSpec);
  FreeBlock(fir.DelaySource);
  FreeBlock(fir.DelayDestination);
  fir.FirSpec = nullptr;
  fir.DelaySource = nullptr;
  fir.DelayDestination = nullptr;
  fir.WorkBuffer = nullptr;
}

// Allocates a slot for tapCount taps with a silent history; false (slot released,
// tap count 0) when memory is short.
bool AllocateFirSlot(SurroundVirtualizer *state, int32_t slot, int32_t tapCount) {
  ReleaseFirSlot(state, slot);
  state->FirTapCounts[slot] = 0;
  FirSlot &fir = state->FirSlots[slot];
  // A one-tap filter keeps no history; it still gets a one-float line so that the
  // kernel always receives valid delay-line pointers.
  const int32_t historyLength = std::max(tapCount - 1, 1);
  fir.WorkBuffer = state->FirWorkBuffer;
  fir.DelaySource = AllocFloats(historyLength);
  fir.DelayDestination = AllocFloats(historyLength);
  int32_t specBytes = 0;
  int32_t workBytes = 0;
  FirSrGetSize(tapCount, &specBytes, &workBytes);
  fir.FirSpec = reinterpret_cast<FirSrSpec *>(AllocBytes(specBytes));
  if (fir.DelaySource == nullptr || fir.DelayDestination == nullptr || fir.FirSpec == nullptr) {
    ReleaseFirSlot(state, slot);
    return false;
  }
  ZeroFloats(fir.DelaySource, historyLength);
  state->FirTapCounts[slot] = uint32_t(tapCount);
  return true;
}

}  // namespace

void VirtualizerInit(ComponentHeader *header) {
  SurroundVirtualizer *state = AsVirtualizer(header);

  StoreRelaxed(header->InPlace, 1u);
  StoreRelaxed(header->Parallel, 0u);
  StoreRelaxed(header->NoPostGain, 1u);  // ComponentPostGain is the wet amount here
  header->SetParameterHandler = VirtualizerSetParameter;
  header->ReadWriteDataHandler = VirtualizerReadWriteData;
  header->ProcessCallback = VirtualizerProcess;

  state->TestChannel = -1;
  state->FrontGroup.Gain = 1.0;
  state->CentreGroup.Gain = 1.0;
  state->BackGroup.Gain = 1.0;
  state->SideGroup.Gain = 1.0;
  state->LfeGain = 1.0;
  state->FrontGroup.FirEnable = 1;
  state->CentreGroup.FirEnable = 1;
  state->BackGroup.FirEnable = 1;
  state->SideGroup.FirEnable = 1;
  state->LfeEnable = 1;

  for (int32_t k = 0; k < kFirSlotCount; ++k) {
    const StoredCopySource &source = kStoredCopySources[k];
    std::memcpy(state->StoredImpulseResponses[k],
                &StoredImpulseResponseData[source.response * kStoredResponseLength + source.firstSample],
                sizeof(state->StoredImpulseResponses[k]));
  }

  int32_t specBytes = 0;
  int32_t workBytes = 0;
  FirSrGetSize(kWorkBufferTaps, &specBytes, &workBytes);
  state->FirWorkBufferSize = workBytes;
  // A kernel that needs no work memory still gets a valid block, so that a null buffer
  // only ever means that memory was short.
  state->FirWorkBuffer = AllocBytes(std::max(workBytes, 1));

  // What every design needs of the rate alone, once. A design that finds the FFT
  // missing (memory was short) makes its own.
  ResponseGridBuild(&state->DesignGrid, kVirtualizerResponseBins, double(header->SampleRate));
  FftObjectCreate(&state->DesignFft, kVirtualizerTaps);

  for (int32_t slot = 0; slot < kFirSlotCount; ++slot) {
    VirtualizerDesignGroup(state, slot, false, 0.0f);
  }

  state->LfeLowPassSection.coefficients = &state->LfeLowPassCoefficients;
  state->OutputEqSectionL.coefficients = &state->OutputEqCoefficients;
  state->OutputEqSectionR.coefficients = &state->OutputEqCoefficients;
}

void VirtualizerDispose(ComponentHeader *header) {
  SurroundVirtualizer *state = AsVirtualizer(header);
  FreeFirSlots(state);
  FreeBlock(state->FirWorkBuffer);
  state->FirWorkBuffer = nullptr;
  FftObjectFree(&state->DesignFft);
  state->DesignFft = FftObject{};
}

void FreeFirSlots(SurroundVirtualizer *state) {
  for (int32_t slot = 0; slot < kFirSlotCount; ++slot) {
    if (state->FirSlots[slot].FirSpec != nullptr) {
      ReleaseFirSlot(state, slot);
    }
  }
}

void LoadFirSlot(SurroundVirtualizer *state, int32_t slot, uint8_t enable, const float *taps, int32_t tapCount) {
  if (state == nullptr || slot < 0 || slot >= kFirSlotCount) {
    return;
  }
  ComponentHeader &header = state->Header;

  const float *loadTaps = (enable == 0 || taps == nullptr) ? kZeroTaps : taps;

  RaiseFlag(header.ComponentLockout);
  WaitWhileRaised(header.ComponentBusy);

  FirSlot &fir = state->FirSlots[slot];
  bool ready = fir.FirSpec != nullptr && state->FirTapCounts[slot] == uint32_t(tapCount);
  if (tapCount < 1 || tapCount > kWorkBufferTaps || state->FirWorkBuffer == nullptr) {
    ReleaseFirSlot(state, slot);
    state->FirTapCounts[slot] = 0;
    ready = false;
  } else if (!ready) {
    ready = AllocateFirSlot(state, slot, tapCount);
  }
  if (ready) {
    FirSrInitFloat(loadTaps, tapCount, fir.FirSpec);
  }

  LowerFlag(header.ComponentLockout);
}

void VirtualizerClear(SurroundVirtualizer *state) {
  DelayLineClear(&state->FrontCrossDelayA);
  DelayLineClear(&state->FrontCrossDelayB);
  DelayLineClear(&state->BackCrossDelayB);
  DelayLineClear(&state->BackCrossDelayA);
  DelayLineClear(&state->SideCrossDelayB);
  DelayLineClear(&state->SideCrossDelayA);
  BiquadSectionClear(&state->LfeLowPassSection);
  BiquadSectionClear(&state->OutputEqSectionL);
  BiquadSectionClear(&state->OutputEqSectionR);
}

}  // namespace bvdsp
