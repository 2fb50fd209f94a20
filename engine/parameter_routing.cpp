// Parameter and data routing: negative ids set instance and header fields (and read the
// peak meters), ids 0 and above go to the component's own handlers. Control threads.
#include "engine/atomic_fields.h"
#include "engine/biquad_design.h"
#include "engine/byte_cursor.h"
#include "engine/gain_conversion.h"
#include "engine/instance.h"

using namespace bvdsp;

namespace {

// Gives null both for an id outside the table and for an empty slot, so callers need a single
// test.
ComponentHeader *SlotState(DspInstance *instance, int32_t id) {
  return id >= 0 && id < BVDSP_MAX_COMPONENTS ? instance->ComponentSlots[id] : nullptr;
}

// The payload of one row: the fields are read in order from its start.
struct RowReader {
  // Each read advances the cursor without a length check; BVDSPAPI_SetParameter has compared the
  // payload with kRowBytes before a reader is made. Flag turns any non-zero byte into 1, while
  // Byte keeps its value.
  const uint8_t *cursor;
  uint8_t Flag() { return ReadU8(&cursor) != 0 ? 1 : 0; }
  uint8_t Byte() { return uint8_t(ReadU8(&cursor)); }
  float F32() { return ReadF32(&cursor); }
};

// The byte count of each row from -30 (index 0) to -1 (index 29).
constexpr uint32_t kRowBytes[30] = {
    1, 1, 0, 0, 0, 0, 4, 9, 4, 4,  // -30 .. -21
    4, 1, 1, 0, 0, 0, 0, 0, 4, 4,  // -20 .. -11
    1, 1, 1, 1, 1, 4, 4, 1, 1, 1,  // -10 .. -1
};

// Reads 1 + 4 + 4 = 9 bytes, the size kRowBytes gives for -23; the three reads must stay in this
// order.
void SetHighPass(DspInstance *instance, RowReader &in) {
  const uint8_t enable = in.Flag();
  const double cutoff = double(in.F32());
  const double q = double(in.F32());
  const ComponentHeader *first = instance->ComponentSlots[0];
  const double rate = double(first ? first->SampleRate : kDefaultHighPassRate);
  HighPassSet set{};
  // Designed with enable 1 whatever the row says, so the coefficients describe the filter even
  // when it is switched off; the row's own flag travels beside them in the same set.
  DesignHighPassF32(&set.HighPassCoefficients, cutoff, q, rate, 1);
  set.HighPassEnable = enable;
  HighPassHandoverPublish(&instance->HighPass, set);
}

// Raising the flag before waiting matters: the other way round, a block could start between the
// wait and the raise. The flag must be lowered on every path, so an id out of range skips the
// change but does not return early.
void SelectSolo(DspInstance *instance, int32_t id, bool select) {
  RaiseFlag(instance->SoloChangeBusy);
  WaitWhileRaised(instance->ProcessBusy);
  if (id >= 0 && id < BVDSP_MAX_COMPONENTS) {
    ComponentHeader *candidate = instance->ComponentSlots[id];
    if (select) {
      // Selecting an empty slot stores null and so ends any solo.
      StoreRelaxed(instance->SoloComponent, candidate);
    } else if (LoadRelaxed(instance->SoloComponent) == candidate) {
      // Only the component that holds the solo can give it up: with slot 3 soloed, deselecting
      // slot 5 changes nothing.
      StoreRelaxed(instance->SoloComponent, (ComponentHeader *)nullptr);
    }
  }
  LowerFlag(instance->SoloChangeBusy);
}

// Applies one row whose payload is known to be long enough.
void ApplyRow(DspInstance *instance, int32_t id, int32_t parameter, RowReader in) {
  // Null is fine for the rows that set instance fields; the rows that set component fields test it
  // and then do nothing.
  ComponentHeader *state = SlotState(instance, id);
  switch (parameter) {
    case -30: StoreRelaxed(instance->SkipOutputGains, in.Flag()); break;
    case -29: StoreRelaxed(instance->SkipInputGain, in.Flag()); break;
    // This gain arrives in decibels, so -20 is stored as 0.1; the other gain rows store the number
    // they are given.
    case -24: StoreRelaxed(instance->EffectsOffGain, DbToLinear(in.F32())); break;
    case -23: SetHighPass(instance, in); break;
    case -22: StoreRelaxed(instance->InputGain, in.F32()); break;
    case -19: StoreRelaxed(instance->SkipEffectsOffGain, in.Flag()); break;
    case -18: StoreRelaxed(instance->ChannelMapOnly, in.Flag()); break;
    case -12: { const float g = in.F32(); if (state) StoreRelaxed(state->ComponentPostGain, g); } break;
    case -11: { const float g = in.F32(); if (state) StoreRelaxed(state->ComponentInputGain, g); } break;
    case -10: SelectSolo(instance, id, in.Flag() != 0); break;
    case -9: { const uint32_t v = in.Byte(); if (state) StoreRelaxed(state->ActiveWhenEffectsOff, v); } break;
    case -8: { const uint32_t v = in.Byte(); if (state) StoreRelaxed(state->InPlace, v); } break;
    case -7: { const uint32_t v = in.Byte(); if (state) StoreRelaxed(state->Parallel, v); } break;
    case -6: { const uint8_t v = in.Flag(); if (state) StoreRelaxed(state->Active, v); } break;
    case -5: StoreRelaxed(instance->PostGain, in.F32()); break;
    case -4: StoreRelaxed(instance->OutputGain, in.F32()); break;
    case -3: StoreRelaxed(instance->SoloBoost, in.Flag()); break;
    case -2: StoreRelaxed(instance->EffectsEnabled, in.Flag()); break;
    case -1: StoreRelaxed(instance->Mute, in.Flag()); break;
    default: break;  // -28..-25, -21, -20, -17..-13: consumed (or empty) and without effect
  }
}

// Uses the same raise-then-wait order as SelectSolo, here against the meter update. Zeroing each
// meter makes the next read report the peak since this one. Two meters give 4 + 2 * 4 = 12 bytes,
// and output must have room for them, as no size is passed in.
uint32_t ReadPeakMeters(DspInstance *instance, ComponentHeader *state, uint8_t *output) {
  RaiseFlag(instance->MeterReadBusy);
  WaitWhileRaised(instance->MeterUpdateBusy);
  uint8_t *cursor = output;
  const int32_t count = state->MeterCount;
  WriteU32(uint32_t(count), &cursor);
  for (int32_t i = 0; i < count && i < BVDSP_MAX_CHANNELS; ++i) {
    WriteF32(state->PeakMeters[i], &cursor);
    state->PeakMeters[i] = 0.0f;
  }
  LowerFlag(instance->MeterReadBusy);
  return uint32_t(cursor - output);
}

}  // namespace

extern "C" {

// For ids 0 and above the result is whatever the component's handler returns; for negative ids it
// is the number of payload bytes used, or 0 when the row is refused.
uint32_t BVDSPAPI_SetParameter(DspInstance *Instance, int32_t ComponentId, int32_t ParameterId, uint32_t Reserved,
                               const uint8_t *Payload, uint32_t PayloadSize) {
  if (!Instance || !Payload) return 0;
  if (ParameterId >= 0) {
    ComponentHeader *state = SlotState(Instance, ComponentId);
    if (!state || !state->SetParameterHandler) return 0;
    return state->SetParameterHandler(state, ParameterId, Reserved, Payload, PayloadSize, state->SampleRate);
  }
  // Keeps the table index within 0 to 29: -30 maps to 0, -23 to 7 and -1 to 29.
  if (ParameterId < -30) return 0;
  const uint32_t bytes = kRowBytes[ParameterId + 30];
  // Ids with a size of 0 are refused here and never reach ApplyRow. A payload longer than its row
  // is accepted and the excess ignored.
  if (bytes == 0 || PayloadSize < bytes) return 0;
  ApplyRow(Instance, ComponentId, ParameterId, RowReader{Payload});
  // Also returned when a component row named an empty slot and changed nothing.
  return bytes;
}

uint32_t BVDSPAPI_ReadWriteData(DspInstance *Instance, int32_t ComponentId, int32_t DataId, const uint8_t *Input,
                                uint32_t InputSize, uint8_t *Output) {
  if (!Instance) return 0;
  ComponentHeader *state = SlotState(Instance, ComponentId);
  if (!state) return 0;
  // A pointer is refused only where the data id reads or writes through it: the
  // component's handler checks its own ids, and no handler meets a missing input that
  // claims to hold bytes.
  if (!Input) InputSize = 0;
  if (DataId >= 0) {
    if (!state->ReadWriteDataHandler) return 0;
    return state->ReadWriteDataHandler(state, DataId, Input, InputSize, Output);
  }
  // The meter read is the one negative data id answered here; it needs an output pointer but
  // ignores the input.
  if (DataId == -6 && Output) return ReadPeakMeters(Instance, state, Output);
  return 0;
}

}  // extern "C"
