// The component model: a component is a plain state block that begins with a
// ComponentHeader holding its callbacks, made from the descriptor of its type.
#pragma once

#include <cstdint>

#include "analyser/spectrum_analyser.h"
#include "bvdsp.h"

namespace bvdsp {

struct ComponentHeader;

// Control thread: the component's own parameter ids (0 and above).
using SetParameterHandlerFn = uint32_t (*)(ComponentHeader *state, int32_t parameterId, uint32_t reserved,
                                           const uint8_t *payload, uint32_t size, int32_t sampleRate);
// Control thread: the component's own data ids (0 and above). Either pointer may be null
// (a null input comes with a size of 0); the handler refuses only the ids that read or
// write through a missing one.
using ReadWriteDataHandlerFn = uint32_t (*)(ComponentHeader *state, int32_t dataId, const uint8_t *input,
                                            uint32_t inputSize, uint8_t *output);
// Audio thread: one block, in place. effectsOff is 1 while the instance's effects are off.
using ProcessCallbackFn = void (*)(ComponentHeader *state, const AudioBlock *block, const StreamFormat *input,
                                   const StreamFormat *output, int32_t effectsOff);
using RecordCallbackFn = void (*)(ComponentHeader *state, uint64_t value1, uint64_t value2, int32_t effectsOff);
using IdleCallbackFn = void (*)(ComponentHeader *state);

// The common first part of every component state. Switches and gains written by
// control calls are relaxed atomic fields; the busy/lockout bytes are handshake flags.
struct ComponentHeader {
  int32_t ComponentType;
  int32_t SampleRate;
  int32_t RecordSampleRate;
  uint32_t RunInAnyMode;
  uint32_t RecordEnabled;
  uint32_t InPlace;
  uint32_t Parallel;
  uint32_t ActiveWhenEffectsOff;
  uint32_t NoPostGain;
  float ComponentInputGain;
  float ComponentPostGain;
  int32_t MeterCount;
  float PeakMeters[8];
  uint8_t ClearRequest;
  uint8_t Active;
  uint8_t ComponentLockout;  // control side raises while it reconfigures
  uint8_t ComponentBusy;     // the process callback raises for the whole block
  // Audio thread only: the layout steps (kLayoutFilled, kLayoutFolded) the process
  // callback did to the block of the current turn; the frame clears it before each turn.
  uint8_t LayoutStepsDone;
  SetParameterHandlerFn SetParameterHandler;
  ReadWriteDataHandlerFn ReadWriteDataHandler;
  ProcessCallbackFn ProcessCallback;
  RecordCallbackFn RecordCallback;
  IdleCallbackFn IdleCallback;
  SpectrumAnalyser Analysers[2];
  uint32_t OutputAnalyserChannel;
  uint8_t AnalyserBusy[2];
};

// Bits of LayoutStepsDone.
constexpr uint8_t kLayoutFilled = 0x1;  // the output speakers the input lacks were filled
constexpr uint8_t kLayoutFolded = 0x2;  // the input speakers the output lacks were folded in

// One per component type, in a table indexed by the type.
struct ComponentDescriptor {
  uint32_t StateSize;
  void (*Init)(ComponentHeader *state);
  void (*Dispose)(ComponentHeader *state);
};

constexpr int32_t kComponentTypeCount = 2;
extern const ComponentDescriptor ComponentDescriptorTable[kComponentTypeCount];

}  // namespace bvdsp
