// Formats and blocks: the format queries and BVDSPAPI_SetIOFormat, then a few calls of
// BVDSPAPI_Process with arbitrary channel counts, masks, slot maps, frame counts
// (negative, 0, above 512 with buffers as long as the host declares), sample rates,
// block modes and sample values (NaN, infinities, denormals), on engines without
// components, with channel mappers, with surround virtualizers, in hardware mode, with
// effects on or off, muted, soloed, in parallel mode and in channel-map-only mode.
//
// State between inputs. The engines are made once per process (a virtualizer designs
// all its FIR filters when it is made). Every setting the block pipeline reads - the
// instance rows, the header rows of each component, the solo selection, the analysers, the
// virtualizer's switches, equaliser, LFE path and test tone - is set afresh by every
// input, and every input starts with a clear request to all components, so the path a
// block takes depends on its input alone. What carries over is signal history only
// (filter and FIR histories, the analyser rings, the oscillator's phase, the meters):
// it changes sample values, and with them the odd value-dependent branch, but not
// which memory a block touches, how much, or which stages and components run.
//
// After its blocks every input replaces the values it set by finite ones and checks that
// the output is finite again within a few blocks (fuzz_recovery.h).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "fuzz_recovery.h"

namespace {

using fuzz::FuzzInput;

// The engines an input can pick, and what sits in their slots.
struct Setup {
  uint32_t flags;        // BVDSPAPI_Initialize flags (1: hardware)
  int32_t types[4];      // component type in slots 0 to 3, -1 for an empty slot
};

constexpr Setup kSetups[] = {
    {0, {-1, -1, -1, -1}},                                                  // no components
    {0, {BVDSP_COMPONENT_CHANNEL_MAPPER, -1, -1, -1}},                      // mapper alone
    {0, {BVDSP_COMPONENT_SURROUND_VIRTUALIZER, -1, -1, -1}},                // virtualizer alone
    {0, {BVDSP_COMPONENT_CHANNEL_MAPPER, BVDSP_COMPONENT_SURROUND_VIRTUALIZER, -1,
         BVDSP_COMPONENT_CHANNEL_MAPPER}},                                  // a chain with a gap
    {1, {BVDSP_COMPONENT_CHANNEL_MAPPER, -1, -1, -1}},                      // hardware
};
constexpr int kSetupCount = int(std::size(kSetups));

DspInstance *gEngines[kSetupCount];

DspInstance *Engine(int index) {
  if (!gEngines[index]) {
    const Setup &setup = kSetups[index];
    DspInstance *engine = BVDSPAPI_Initialize(setup.flags, "fuzz", "process", 0, 0, 0);
    if (!engine) return nullptr;
    for (int32_t slot = 0; slot < 4; ++slot) {
      if (setup.types[slot] >= 0) BVDSPAPI_CreateComponent(engine, setup.types[slot], slot, 48000, 48000);
    }
    gEngines[index] = engine;
  }
  return gEngines[index];
}

void Set(DspInstance *engine, int32_t id, int32_t parameter, const std::vector<uint8_t> &payload) {
  BVDSPAPI_SetParameter(engine, id, parameter, 0, payload.data(), uint32_t(payload.size()));
}

std::vector<uint8_t> Floats(std::initializer_list<float> values) {
  std::vector<uint8_t> out;
  for (float value : values) {
    uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    out.insert(out.end(), bytes, bytes + 4);
  }
  return out;
}

// A gain: mostly unity, sometimes silence, a large or a poisoned factor.
float Gain(FuzzInput &in) {
  static constexpr float kGains[] = {1.0f, 1.0f, 1.0f, 0.5f, 0.0f, 2.0f, -1.0f, 1e30f, 1e-40f};
  const uint8_t choice = in.U8();
  if (choice == 0xFF) return std::numeric_limits<float>::quiet_NaN();
  if (choice == 0xFE) return std::numeric_limits<float>::infinity();
  return kGains[choice % std::size(kGains)];
}

// Every instance row the block pipeline reads, set from the input.
void SetInstanceRows(DspInstance *engine, FuzzInput &in) {
  const uint8_t switches = in.U8();
  Set(engine, -1, -2, {uint8_t(switches % 4 != 0)});   // effects mostly on
  Set(engine, -1, -1, {uint8_t(switches % 16 == 5)});  // mute now and then
  Set(engine, -1, -18, {uint8_t((switches >> 4) % 4 == 0)});  // channel-map-only
  const uint8_t skips = in.U8();
  Set(engine, -1, -30, {uint8_t(skips & 1)});
  Set(engine, -1, -29, {uint8_t(skips & 2)});
  Set(engine, -1, -19, {uint8_t(skips & 4)});
  Set(engine, -1, -3, {uint8_t(skips & 8)});
  Set(engine, -1, -22, Floats({Gain(in)}));
  Set(engine, -1, -5, Floats({Gain(in)}));
  Set(engine, -1, -4, Floats({Gain(in)}));
  static constexpr float kDb[] = {-4.8f, 0.0f, -120.0f, 40.0f};
  Set(engine, -1, -24, Floats({kDb[in.U8() % 4]}));
  static constexpr float kCutoffs[] = {80.0f, 20.0f, 23999.0f, 24000.0f, 0.0f, -5.0f, 1e9f};
  static constexpr float kQs[] = {0.7071f, 0.1f, 10.0f, 0.0f};
  std::vector<uint8_t> highPass = {uint8_t(in.U8() % 2)};
  const std::vector<uint8_t> shape = Floats({kCutoffs[in.U8() % 7], kQs[in.U8() % 4]});
  highPass.insert(highPass.end(), shape.begin(), shape.end());
  Set(engine, -1, -23, highPass);
  // Solo: selecting the empty slot 98 clears the selection; then perhaps a component.
  Set(engine, 98, -10, {1});
  if (in.U8() % 4 == 0) Set(engine, int32_t(in.U8() % 4), -10, {1});
}

// Every header row of each component, and its analysers.
void SetComponentRows(DspInstance *engine, FuzzInput &in) {
  for (int32_t slot = 0; slot < 4; ++slot) {
    const uint8_t switches = in.U8();
    Set(engine, slot, -6, {uint8_t(switches % 8 != 0)});  // active
    Set(engine, slot, -9, {uint8_t(switches & 8)});        // runs while effects are off
    const bool parallel = (switches & 0x30) == 0x30;
    Set(engine, slot, -8, {uint8_t(!parallel)});
    Set(engine, slot, -7, {uint8_t(parallel)});
    Set(engine, slot, -11, Floats({Gain(in)}));
    Set(engine, slot, -12, Floats({Gain(in)}));
    const uint8_t analysers = in.U8();
    fuzz::ReplyRoom none(0);
    for (uint8_t index = 0; index < 2; ++index) {
      const uint8_t request[2] = {index, uint8_t((analysers >> index) & 1)};
      BVDSPAPI_ReadWriteData(engine, slot, 0, request, 2, none.Address());
    }
    const uint8_t channel[1] = {uint8_t(analysers >> 2)};  // 0..63: any channel selector
    BVDSPAPI_ReadWriteData(engine, slot, 1, channel, 1, none.Address());
  }
}

// The virtualizer's own switches and its cheap designs (no FIR redesign): on or off,
// the output equaliser, the LFE path and the test tone.
void SetVirtualizerRows(DspInstance *engine, FuzzInput &in) {
  for (int32_t slot = 0; slot < 4; ++slot) {
    const uint8_t switches = in.U8();
    Set(engine, slot, 2, {uint8_t(switches % 8 != 0)});
    Set(engine, slot, 3, {uint8_t(switches & 8)});
    static constexpr float kEq[][3] = {{1000.0f, 1.0f, 0.0f}, {100.0f, 0.5f, 12.0f}, {30000.0f, 1.0f, 6.0f}};
    const float *eq = kEq[in.U8() % 3];
    Set(engine, slot, 4, Floats({eq[0], eq[1], eq[2]}));
    std::vector<uint8_t> lfe = Floats({Gain(in), (switches & 16) ? 120.0f : 25000.0f, 0.7071f});
    lfe.push_back(uint8_t((switches & 32) != 0));
    lfe.push_back(0);
    Set(engine, slot, 10, lfe);
    // The test tone: mostly off (-1), sometimes on a channel, sometimes past the eight.
    const int16_t channel = (switches & 0xC0) == 0xC0 ? int16_t(int8_t(in.U8())) : int16_t(-1);
    std::vector<uint8_t> tone = {uint8_t(channel), uint8_t(uint16_t(channel) >> 8)};
    const std::vector<uint8_t> toneShape = Floats({Gain(in), 440.0f, in.Bit() ? 0.5f : 1.5f});
    tone.insert(tone.end(), toneShape.begin(), toneShape.end());
    Set(engine, slot, 16, tone);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput in(data, size);
  DspInstance *engine = Engine(in.U8() % kSetupCount);
  if (!engine) return 0;
  SetInstanceRows(engine, in);
  SetComponentRows(engine, in);
  SetVirtualizerRows(engine, in);
  BVDSPAPI_Clear(engine, -1);
  if (in.U8() % 4 == 0) BVDSPAPI_SetInputGain(engine, Gain(in));

  // Negotiation as a host does it; the blocks then use the negotiated formats or the
  // host's own, whatever they say.
  StreamFormat input = fuzz::Format(in), output = fuzz::Format(in);
  const bool negotiate = in.Bit();
  StreamFormat negotiatedInput = input, negotiatedOutput = output;
  BVDSPAPI_IsInputFormatSupported(engine, &negotiatedInput, &negotiatedOutput);
  BVDSPAPI_IsOutputFormatSupported(engine, &negotiatedOutput, &negotiatedInput);
  BVDSPAPI_SetIOFormat(engine, &negotiatedInput, &negotiatedOutput);
  if (negotiate) input = negotiatedInput, output = negotiatedOutput;

  const int blocks = 1 + in.U8() % 4;
  for (int b = 0; b < blocks && (b == 0 || !in.Empty()); ++b) {
    if (b > 0 && in.Bit()) {  // the host changes its frame counts from block to block
      input.Frames = fuzz::Frames(in);
      output.Frames = in.Bit() ? input.Frames : fuzz::Frames(in);
    }
    fuzz::BlockBuffers buffers(fuzz::DeclaredFrames(input, output));
    buffers.Fill(in);
    const AudioBlock block = buffers.Block(in.U8() % 4 == 0 ? in.U32() : 0);
    BVDSPAPI_Process(engine, &block, &input, &output);
  }
  // Whatever non-finite samples and gains the blocks met: with finite ones the output is
  // finite again within a few blocks of the same formats.
  fuzz::RestoreFiniteSettings(engine, false, in.Bit());
  fuzz::CheckRecovers(engine, input, output);
  return 0;
}
