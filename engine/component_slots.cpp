// Component slots: creation and disposal under the lockout handshakes, and the calls
// that visit every component (Clear, OnIdle, Record).
#include <cstdlib>

#include "engine/atomic_fields.h"
#include "engine/instance.h"
#include "trace/trace_log.h"

using namespace bvdsp;

namespace {

// Equals -120 dB relative to 1.0; being above zero, it keeps a logarithm of an untouched meter
// finite.
constexpr float kInitialPeak = 0.000001f;

bool ValidId(int32_t id) { return id >= 0 && id < BVDSP_MAX_COMPONENTS; }

// Holds Record and Process off the slots from construction to destruction: each side
// raises its own flag before it looks at the other's.
class SlotLockout {
 public:
  // Once a lockout flag is up, a Record call that starts later backs out, and the wait lets one
  // already running finish. After both waits the slots can be changed and states freed.
  explicit SlotLockout(DspInstance *instance) : instance_(instance) {
    RaiseFlag(instance_->RecordLockout);
    WaitWhileRaised(instance_->RecordBusy);
    RaiseFlag(instance_->ProcessLockout);
    WaitWhileRaised(instance_->ProcessBusy);
  }
  ~SlotLockout() {
    LowerFlag(instance_->RecordLockout);
    LowerFlag(instance_->ProcessLockout);
  }
  // A copy would lower the flags when the first of the two objects is destroyed, while the other
  // still relies on them.
  SlotLockout(const SlotLockout &) = delete;
  SlotLockout &operator=(const SlotLockout &) = delete;

 private:
  DspInstance *instance_;
};

// A zero-filled state block with both analysers, Init run and the header defaults; null
// when anything could not be allocated (nothing is then left allocated).
ComponentHeader *MakeComponent(int32_t type, int32_t sampleRate, int32_t recordSampleRate) {
  // The type indexes the table unchecked, so the caller must have tested it against
  // kComponentTypeCount.
  const ComponentDescriptor &descriptor = ComponentDescriptorTable[type];
  // StateSize covers the whole state of the type, not only the header. The zero fill matters:
  // callbacks that Init does not set stay null, which the loops below test for.
  auto *state = static_cast<ComponentHeader *>(std::calloc(1, descriptor.StateSize));
  if (!state) return nullptr;
  state->ComponentType = type;
  state->SampleRate = sampleRate;
  state->RecordSampleRate = recordSampleRate;
  if (!SpectrumAnalyserCreate(&state->Analysers[0], sampleRate)) {
    std::free(state);
    return nullptr;
  }
  if (!SpectrumAnalyserCreate(&state->Analysers[1], sampleRate)) {
    SpectrumAnalyserDispose(&state->Analysers[0]);
    std::free(state);
    return nullptr;
  }
  // Runs before the defaults below, so a value Init gives to the peaks, MeterCount,
  // ComponentPostGain or Active is overwritten.
  descriptor.Init(state);
  for (float &peak : state->PeakMeters) peak = kInitialPeak;
  state->MeterCount = 2;
  state->ComponentPostGain = 1.0f;
  state->Active = 1;
  return state;
}

void LogResultingMaxId(DspInstance *instance) {
  if (InstanceLogging(instance)) {
    TraceLog(InstanceTrace(instance), u"Resulting DSPComponentMaxId = %i.\n", 1, instance->DSPComponentMaxId);
  }
}

}  // namespace

extern "C" {

void BVDSPAPI_CreateComponent(DspInstance *Instance, int32_t ComponentType, int32_t ComponentId, int32_t SampleRate,
                              int32_t RecordSampleRate) {
  if (!Instance) return;
  TraceScope scope(InstanceTrace(Instance), u"BVDSPAPI_CreateComponent");
  if (InstanceLogging(Instance)) {
    TraceLog(InstanceTrace(Instance),
             u"ComponentType = %i, ComponentId = %i, SampleRate = %i, RecordSampleRate = %i, DSPComponentMaxId = %i.\n",
             5, ComponentType, ComponentId, SampleRate, RecordSampleRate, Instance->DSPComponentMaxId);
  }
  // Held until return, so each early exit below also lowers the flags. No log line or slot change
  // after this point overlaps a Record call that got past its lockout test.
  SlotLockout lockout(Instance);
  if (!ValidId(ComponentId) || ComponentType < 0 || ComponentType >= kComponentTypeCount) return;
  // An occupied slot is refused: its component stays as it is, nothing is made.
  if (Instance->ComponentSlots[ComponentId]) return;
  ComponentHeader *state = MakeComponent(ComponentType, SampleRate, RecordSampleRate);
  if (!state) return;
  Instance->ComponentSlots[ComponentId] = state;
  // The maximum ids are upper bounds for the loops, not counts. Creating id 5 when the maximum is
  // 2 raises it to 5, and slots 3 and 4 stay null and are skipped.
  if (ComponentId > Instance->DSPComponentMaxId) Instance->DSPComponentMaxId = ComponentId;
  if (ComponentId > Instance->RtComponentMaxId) Instance->RtComponentMaxId = ComponentId;
  LogResultingMaxId(Instance);
}

void BVDSPAPI_DisposeComponent(DspInstance *Instance, int32_t ComponentType, int32_t ComponentId) {
  if (!Instance) return;
  TraceScope scope(InstanceTrace(Instance), u"BVDSPAPI_DisposeComponent");
  if (InstanceLogging(Instance)) {
    TraceLog(InstanceTrace(Instance), u"ComponentType = %i, ComponentId = %i, DSPComponentMaxId = %i.\n", 3,
             ComponentType, ComponentId, Instance->DSPComponentMaxId);
  }
  SlotLockout lockout(Instance);
  ComponentHeader *state = ValidId(ComponentId) ? Instance->ComponentSlots[ComponentId] : nullptr;
  if (ComponentType < 0 || !state) {
    if (InstanceLogging(Instance)) TraceLog(InstanceTrace(Instance), u"Failed to dispose component!\n", 0);
    return;
  }
  // Must come before the free, or SoloComponent would keep pointing at released memory.
  if (LoadRelaxed(Instance->SoloComponent) == state) StoreRelaxed(Instance->SoloComponent, (ComponentHeader *)nullptr);
  // Disposal goes by the type stored at creation; the ComponentType argument is only tested for
  // being negative.
  const int32_t recordedType = state->ComponentType;
  // The type's own Dispose runs first, while the header and both analysers still exist; the block
  // that holds them all is freed last.
  if (recordedType >= 0 && recordedType < kComponentTypeCount) ComponentDescriptorTable[recordedType].Dispose(state);
  SpectrumAnalyserDispose(&state->Analysers[0]);
  SpectrumAnalyserDispose(&state->Analysers[1]);
  std::free(state);
  Instance->ComponentSlots[ComponentId] = nullptr;
  // Steps down by one without searching for the next occupied slot. With slots 0 and 3 in use,
  // disposing 3 gives 2, still a valid bound because empty slots are skipped. Disposing id 0 as
  // the maximum gives -1, and the loops then do nothing.
  if (ComponentId >= Instance->DSPComponentMaxId) Instance->DSPComponentMaxId = ComponentId - 1;
  if (ComponentId == Instance->RtComponentMaxId) Instance->RtComponentMaxId = ComponentId - 1;
  LogResultingMaxId(Instance);
}

void BVDSPAPI_Clear(DspInstance *Instance, int32_t ComponentId) {
  if (!Instance) return;
  TraceScope scope(InstanceTrace(Instance), u"BVDSPAPI_Clear");
  // An id of -1 addresses every component up to RtComponentMaxId. Only the request flag is set
  // here, with no clearing done in this call; any other id out of range is ignored.
  if (ComponentId == -1) {
    for (int32_t id = 0; id <= Instance->RtComponentMaxId && id < BVDSP_MAX_COMPONENTS; ++id) {
      if (ComponentHeader *state = Instance->ComponentSlots[id]) StoreRelaxed(state->ClearRequest, uint8_t(1));
    }
  } else if (ValidId(ComponentId)) {
    if (ComponentHeader *state = Instance->ComponentSlots[ComponentId]) StoreRelaxed(state->ClearRequest, uint8_t(1));
  }
}

void BVDSPAPI_OnIdle(DspInstance *Instance) {
  if (!Instance) return;
  for (int32_t id = 0; id <= Instance->DSPComponentMaxId && id < BVDSP_MAX_COMPONENTS; ++id) {
    ComponentHeader *state = Instance->ComponentSlots[id];
    // The idle callback is optional, so both the slot and the pointer are tested.
    if (state && state->IdleCallback) state->IdleCallback(state);
  }
}

void BVDSPAPI_Record(DspInstance *Instance, uint64_t Value1, uint64_t Value2) {
  if (!Instance) return;
  // Raised before the lockout is read. In the opposite order SlotLockout could see no busy Record
  // while this call had already seen no lockout, and both would use the slots at once.
  RaiseFlag(Instance->RecordBusy);
  // During a lockout the two values are dropped, not queued for a later call.
  if (IsRaised(Instance->RecordLockout)) {
    LowerFlag(Instance->RecordBusy);
    return;
  }
  // Inverts the switch: a nonzero EffectsEnabled passes 0 to the callbacks.
  const int32_t effectsOff = LoadRelaxed(Instance->EffectsEnabled) ? 0 : 1;
  for (int32_t id = 0; id <= Instance->DSPComponentMaxId && id < BVDSP_MAX_COMPONENTS; ++id) {
    ComponentHeader *state = Instance->ComponentSlots[id];
    if (state && LoadRelaxed(state->RecordEnabled) && state->RecordCallback) {
      state->RecordCallback(state, Value1, Value2, effectsOff);
    }
  }
  // Lowered only after the last callback, because SlotLockout waits on this flag before a state
  // may be freed.
  LowerFlag(Instance->RecordBusy);
}

}  // extern "C"
