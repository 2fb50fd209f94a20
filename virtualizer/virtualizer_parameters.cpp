// The surround virtualizer's parameter handler (ids 0-16) and data handler (ids 0-3).
// Control threads only, one call at a time, while the audio thread may be processing.
//
// A payload is read only as far as whole fields go: the required fields or nothing,
// then each optional part only when all of it is there. Values are stored as they come.
// Sets of fields the block process reads together (a coefficient set with its enable,
// a group, the test tone) are computed first and then written while the reconfiguring
// handshake holds the block process off, so a block sees either the old set or the new.
#include <cstring>

#include "engine/atomic_fields.h"
#include "engine/biquad_design.h"
#include "engine/byte_cursor.h"
#include "virtualizer/fir_design.h"
#include "virtualizer/surround_virtualizer.h"

namespace bvdsp {

namespace {

// Holds the block process off for the lifetime of the object.
class ReconfigureScope {
 public:
  explicit ReconfigureScope(ComponentHeader &header) : header_(header) {
    RaiseFlag(header_.ComponentLockout);
    WaitWhileRaised(header_.ComponentBusy);
  }
  ~ReconfigureScope() { LowerFlag(header_.ComponentLockout); }
  ReconfigureScope(const ReconfigureScope &) = delete;
  ReconfigureScope &operator=(const ReconfigureScope &) = delete;

 private:
  ComponentHeader &header_;
};

int16_t ReadI16(ByteReadCursor cursor) { return int16_t(uint16_t(ReadU16(cursor))); }

// Bytes consumed by an id whose fields have no effect: the required part, then each
// optional part that is whole.
uint32_t ConsumeOnly(uint32_t size, uint32_t required, const uint32_t *optional, int32_t optionalCount) {
  if (size < required) {
    return 0;
  }
  uint32_t consumed = required;
  for (int32_t k = 0; k < optionalCount; ++k) {
    if (size - consumed < optional[k]) {
      break;
    }
    consumed += optional[k];
  }
  return consumed;
}

// The pair groups' payload: Gain, Level, crossDelayMs [CrossLevel, PhaseScale, FirEnable,
// UseStoredIR]. Returns the bytes consumed; the group is then redesigned.
uint32_t SetPairGroup(SurroundVirtualizer *state, GroupSettings &group, int32_t firstSlot, const uint8_t *payload,
                      uint32_t size) {
  constexpr uint32_t kRequired = 12;
  constexpr uint32_t kWithOptional = 22;
  if (size < kRequired) {
    return 0;
  }
  const uint8_t *cursor = payload;
  const float gain = ReadF32(&cursor);
  const float level = ReadF32(&cursor);
  const float crossDelayMs = ReadF32(&cursor);
  const bool withOptional = size >= kWithOptional;
  float crossLevel = 0.0f, phaseScale = 0.0f;
  uint8_t firEnable = 0, useStoredIR = 0;
  if (withOptional) {
    crossLevel = ReadF32(&cursor);
    phaseScale = ReadF32(&cursor);
    firEnable = uint8_t(ReadU8(&cursor));
    useStoredIR = uint8_t(ReadU8(&cursor));
  }
  {
    ReconfigureScope hold(state->Header);
    group.Gain = double(gain);
    group.Level = double(level);
    if (withOptional) {
      group.CrossLevel = double(crossLevel);
      group.PhaseScale = double(phaseScale);
      group.FirEnable = firEnable;
      group.UseStoredIR = useStoredIR;
    }
  }
  VirtualizerDesignGroup(state, firstSlot, group.UseStoredIR != 0, crossDelayMs);
  return withOptional ? kWithOptional : kRequired;
}

// The centre: Gain, Level [PhaseScale, FirEnable, UseStoredIR].
uint32_t SetCentreGroup(SurroundVirtualizer *state, const uint8_t *payload, uint32_t size) {
  constexpr uint32_t kRequired = 8;
  constexpr uint32_t kWithOptional = 14;
  if (size < kRequired) {
    return 0;
  }
  const uint8_t *cursor = payload;
  const float gain = ReadF32(&cursor);
  const float level = ReadF32(&cursor);
  const bool withOptional = size >= kWithOptional;
  float phaseScale = 0.0f;
  uint8_t firEnable = 0, useStoredIR = 0;
  if (withOptional) {
    phaseScale = ReadF32(&cursor);
    firEnable = uint8_t(ReadU8(&cursor));
    useStoredIR = uint8_t(ReadU8(&cursor));
  }
  CentreGroupSettings &group = state->CentreGroup;
  {
    ReconfigureScope hold(state->Header);
    group.Gain = double(gain);
    group.Level = double(level);
    if (withOptional) {
      group.PhaseScale = double(phaseScale);
      group.FirEnable = firEnable;
      group.UseStoredIR = useStoredIR;
    }
  }
  VirtualizerDesignGroup(state, 4, group.UseStoredIR != 0, 0.0f);
  return withOptional ? kWithOptional : kRequired;
}

// Output equaliser: centre frequency, Q, gain in dB; always designed enabled.
uint32_t SetOutputEq(SurroundVirtualizer *state, const uint8_t *payload, uint32_t size, int32_t sampleRate) {
  if (size < 12) {
    return 0;
  }
  const uint8_t *cursor = payload;
  const float frequency = ReadF32(&cursor);
  const float q = ReadF32(&cursor);
  const float gainDb = ReadF32(&cursor);
  BiquadCoefficients designed;
  DesignPeakingF32(&designed, frequency, q, gainDb, sampleRate, 1);
  ReconfigureScope hold(state->Header);
  state->OutputEqCoefficients = designed;
  return 12;
}

// LFE path: gain, low-pass cutoff and Q, enable, one byte without effect.
uint32_t SetLfe(SurroundVirtualizer *state, const uint8_t *payload, uint32_t size, int32_t sampleRate) {
  if (size < 14) {
    return 0;
  }
  const uint8_t *cursor = payload;
  const float gain = ReadF32(&cursor);
  const float cutoff = ReadF32(&cursor);
  const float q = ReadF32(&cursor);
  const uint8_t enable = uint8_t(ReadU8(&cursor));
  ReadU8(&cursor);
  BiquadCoefficients designed;
  DesignLowPassF32(&designed, cutoff, q, sampleRate, 1);
  ReconfigureScope hold(state->Header);
  state->LfeGain = double(gain);
  state->LfeEnable = enable;
  state->LfeLowPassCoefficients = designed;
  return 14;
}

// Test tone: channel [gain [frequency, skew]].
uint32_t SetTestTone(SurroundVirtualizer *state, const uint8_t *payload, uint32_t size, int32_t sampleRate) {
  if (size < 2) {
    return 0;
  }
  const uint8_t *cursor = payload;
  const int32_t channel = ReadI16(&cursor);
  const bool withGain = size >= 6;
  const bool withShape = size >= 14;
  float gain = 0.0f;
  TriangleOscillator shape{};
  if (withGain) {
    gain = ReadF32(&cursor);
  }
  if (withShape) {
    const float frequency = ReadF32(&cursor);
    const float skew = ReadF32(&cursor);
    // Designed on a private record: the shared oscillator's phase belongs to the
    // audio thread, and its shape fields change only under the handshake below.
    TriangleOscillatorSetParams(&shape, frequency, skew, float(sampleRate));
  }
  TriangleOscillator &tone = state->TestOscillator;
  ReconfigureScope hold(state->Header);
  StoreRelaxed(state->TestChannel, channel);
  if (withGain) {
    StoreRelaxed(state->TestGain, gain);
  }
  if (withShape) {
    StoreRelaxed(tone.Increment, shape.Increment);
    StoreRelaxed(tone.Skew, shape.Skew);
    StoreRelaxed(tone.UpSlope, shape.UpSlope);
    StoreRelaxed(tone.DownSlope, shape.DownSlope);
  }
  return withShape ? 14u : (withGain ? 6u : 2u);
}

uint32_t SetSwitch(uint32_t &field, const uint8_t *payload, uint32_t size) {
  if (size < 1) {
    return 0;
  }
  const uint8_t *cursor = payload;
  StoreRelaxed(field, ReadU8(&cursor));
  return 1;
}

}  // namespace

uint32_t VirtualizerSetParameter(ComponentHeader *header, int32_t parameterId, uint32_t /*reserved*/,
                                 const uint8_t *payload, uint32_t size, int32_t sampleRate) {
  if (header == nullptr || payload == nullptr || size == 0) {
    return 0;
  }
  SurroundVirtualizer *state = AsVirtualizer(header);
  static constexpr uint32_t kFourFloats[] = {16};
  static constexpr uint32_t kTwoFloats[] = {8};
  static constexpr uint32_t kTwoThenTwoFloats[] = {8, 8};
  switch (parameterId) {
    case 0:
      return ConsumeOnly(size, 1, nullptr, 0);
    case 1:
      return ConsumeOnly(size, 4, nullptr, 0);
    case 2:
      return SetSwitch(state->VirtualizerEnabled, payload, size);
    case 3:
      return SetSwitch(state->OutputEqEnable, payload, size);
    case 4:
      return SetOutputEq(state, payload, size, sampleRate);
    case 5:
    case 11:
    case 13:
      return ConsumeOnly(size, 24, kFourFloats, 1);
    case 6:
      return SetPairGroup(state, state->FrontGroup, 0, payload, size);
    case 7:
      return ConsumeOnly(size, 16, kTwoFloats, 1);
    case 8:
      return SetCentreGroup(state, payload, size);
    case 9:
      return ConsumeOnly(size, 8, nullptr, 0);
    case 10:
      return SetLfe(state, payload, size, sampleRate);
    case 12:
      return SetPairGroup(state, state->BackGroup, 8, payload, size);
    case 14:
      return SetPairGroup(state, state->SideGroup, 12, payload, size);
    case 15:
      return ConsumeOnly(size, 4, kTwoThenTwoFloats, 2);
    case 16:
      return SetTestTone(state, payload, size, sampleRate);
    default:
      return 0;
  }
}

uint32_t VirtualizerReadWriteData(ComponentHeader *header, int32_t dataId, const uint8_t *input, uint32_t inputSize,
                                  uint8_t *output) {
  if (header == nullptr) {
    return 0;
  }
  SurroundVirtualizer *state = AsVirtualizer(header);
  const uint8_t *cursor = input;
  switch (dataId) {
    case 0: {  // switch an analyser on or off
      if (input == nullptr || inputSize < 2) {
        return 0;
      }
      const uint32_t index = ReadU8(&cursor);
      const uint32_t on = ReadU8(&cursor);
      if (index > 1) {
        return 0;
      }
      RaiseFlag(header->AnalyserBusy[index]);
      WaitWhileRaised(header->ComponentBusy);
      SpectrumAnalyser &analyser = header->Analysers[index];
      StoreRelaxed(analyser.AnalyserEnabled, on);
      if (on == 0) {
        SampleRingClear(&analyser.Ring);
      }
      LowerFlag(header->AnalyserBusy[index]);
      return 0;
    }
    case 1: {  // the channel the second analyser watches
      if (input == nullptr || inputSize < 1) {
        return 0;
      }
      StoreRelaxed(header->OutputAnalyserChannel, ReadU8(&cursor));
      return 0;
    }
    case 2: {  // one analysis; the analyser reads the rest of the request
      if (input == nullptr || output == nullptr || inputSize < 1) {
        return 0;
      }
      const uint32_t index = ReadU8(&cursor);
      if (index > 1) {
        return 0;
      }
      uint8_t *written = output;
      SpectrumAnalyserRequest(&header->Analysers[index], &cursor, inputSize - 1, &written);
      return uint32_t(written - output);
    }
    case 3: {  // the rate of the last processed block, 0 before the first
      if (output == nullptr) {
        return 0;
      }
      uint8_t *written = output;
      WriteF32(LoadRelaxed(state->VirtualizerSampleRate), &written);
      return uint32_t(written - output);
    }
    default:
      return 0;
  }
}

}  // namespace bvdsp
