/*
 * Drives one engine instance from creation to release. Start() creates it, agrees the formats,
 * then sends the settings and places the components; Process() and ReadMeters() need a Start()
 * that succeeded. slots_ records the components in order of creation, for the meters and for
 * disposal. The session keeps references to the EngineApi and the RenderOptions, so both must
 * outlive it.
 */
#include "render_session.h"

#include <cmath>
#include <cstring>

#include "payload.h"
#include "speaker_layout.h"

namespace render {
namespace {

// 20 dB gives 10, and -6 dB about 0.501.
float DbToGain(float db) { return float(std::pow(10.0, double(db) / 20.0)); }

uint32_t OutputMaskFor(OutputLayout layout, uint32_t inputMask) {
  switch (layout) {
    case OutputLayout::Stereo: return kMaskStereo;
    case OutputLayout::Surround51: return kMask51;
    case OutputLayout::Surround71: return kMask71;
    case OutputLayout::SameAsInput: return inputMask;
  }
  return kMaskStereo;
}

// Field order and widths are the layout sent to the engine: 22 bytes with the cross fields (five
// floats and two bytes), 14 without them.
Payload GroupPayload(const GroupOptions &g, bool hasCross, bool stored) {
  Payload p;
  p.F32(g.gain).F32(g.level);
  if (hasCross) p.F32(g.crossDelayMs).F32(g.crossLevel);
  p.F32(g.phaseScale).U8(g.firEnable ? 1 : 0).U8(stored ? 1 : 0);
  return p;
}

}  // namespace

RenderSession::RenderSession(const EngineApi &api, const RenderOptions &options) : api_(api), options_(options) {}

RenderSession::~RenderSession() {
  // Null when Start() was not called or got no instance. After a refused format the instance
  // exists with slots_ empty, so it is only freed.
  if (!instance_) return;
  for (auto it = slots_.rbegin(); it != slots_.rend(); ++it) {
    // The second argument repeats the one given to CreateComponent() for that slot: 1 for the
    // virtualizer, 0 for the channel mapper.
    api_.DisposeComponent(instance_, *it == kVirtualizerSlot ? 1 : 0, *it);
  }
  api_.Free(instance_);
}

uint32_t RenderSession::SetParameter(int slot, int id, const Payload &payload) {
  return api_.SetParameter(instance_, slot, id, 0, payload.data(), payload.size());
}

bool RenderSession::Start(int sampleRate, uint32_t inputMask, std::string *error) {
  instance_ = api_.Initialize(0, "bvdsp-render", "bvdsp-render", 0, 0, 0);
  if (!instance_) return *error = "the engine could not create an instance", false;

  input_.ChannelCount = CountBits(inputMask);
  input_.ChannelMask = inputMask;
  input_.Frames = options_.blockSize;
  input_.SampleRate = uint32_t(sampleRate);
  // Copies frame count and sample rate, so input and output can differ only in speakers.
  output_ = input_;
  output_.ChannelMask = OutputMaskFor(options_.outputLayout, inputMask);
  output_.ChannelCount = CountBits(output_.ChannelMask);
  // Any result other than 0 counts as a refusal; the session does not try another format.
  if (api_.IsOutputFormatSupported(instance_, &output_, &input_) != 0 ||
      api_.IsInputFormatSupported(instance_, &input_, &output_) != 0) {
    return *error = "the engine asked for a different format", false;
  }
  api_.SetIOFormat(instance_, &input_, &output_);

  // Instance settings. The input gain is the host's own, on every input channel; the
  // instance's covers only the output's channels.
  api_.SetInputGain(instance_, 1.0f);
  SetParameter(0, -4, Payload().F32(DbToGain(options_.outputGainDb)));
  // Inverted: the option says off, the parameter says on.
  SetParameter(0, -2, Payload().U8(options_.effectsOff ? 0 : 1));
  SetParameter(0, -18, Payload().U8(options_.channelMapOnly ? 1 : 0));
  SetParameter(0, -1, Payload().U8(options_.mute ? 1 : 0));

  // The virtualizer always sits in slot 0: switched off it only folds its input into the
  // output layout, and its analysers serve the spectrum report either way.
  api_.CreateComponent(instance_, 1, kVirtualizerSlot, sampleRate, sampleRate);
  slots_.push_back(kVirtualizerSlot);
  const bool stored = options_.storedResponses;
  SetParameter(kVirtualizerSlot, -11, Payload().F32(1.0f));
  SetParameter(kVirtualizerSlot, 6, GroupPayload(options_.front, true, stored));
  SetParameter(kVirtualizerSlot, 8, GroupPayload(options_.centre, false, stored));
  SetParameter(kVirtualizerSlot, 12, GroupPayload(options_.back, true, stored));
  SetParameter(kVirtualizerSlot, 14, GroupPayload(options_.side, true, stored));
  const LfeOptions &lfe = options_.lfe;
  SetParameter(kVirtualizerSlot, 10, Payload().F32(lfe.gain).F32(lfe.cutoffHz).F32(lfe.q).U8(lfe.enable ? 1 : 0).U8(0));
  if (options_.eq) {
    SetParameter(kVirtualizerSlot, 4, Payload().F32(options_.eq->frequencyHz).F32(options_.eq->q).F32(options_.eq->gainDb));
    SetParameter(kVirtualizerSlot, 3, Payload().U8(1));
  }
  if (options_.tone) {
    const ToneOptions &t = *options_.tone;
    SetParameter(kVirtualizerSlot, 16, Payload().I16(int16_t(t.channel)).F32(t.gain).F32(t.frequencyHz).F32(t.skew));
  }
  SetParameter(kVirtualizerSlot, -12, Payload().F32(options_.wet));
  SetParameter(kVirtualizerSlot, 2, Payload().U8(options_.virtualizer ? 1 : 0));

  if (options_.channelMapper) {
    api_.CreateComponent(instance_, 0, kChannelMapperSlot, sampleRate, sampleRate);
    slots_.push_back(kChannelMapperSlot);
    SetParameter(kChannelMapperSlot, -11, Payload().F32(1.0f));
  }
  // The default of -1 means no solo, and nothing is sent.
  if (options_.soloSlot >= 0) SetParameter(options_.soloSlot, -10, Payload().U8(1));

  return true;
}

void RenderSession::Process(float *const slots[8], int frames) {
  // A block may be shorter than the negotiated size, and both formats have to carry the same count
  // for the call.
  input_.Frames = frames;
  output_.Frames = frames;
  AudioBlock block{};
  // The cast removes const from the array of pointers only; the samples were writable already.
  block.Channels = const_cast<float **>(slots);
  api_.Process(instance_, &block, &input_, &output_);
}

std::vector<ComponentMeters> RenderSession::ReadMeters() {
  std::vector<ComponentMeters> all;
  for (int slot : slots_) {
    // Room for four leading bytes, which are skipped below, and eight floats.
    uint8_t reply[36] = {};
    const uint8_t noInput = 0;
    const uint32_t written = api_.ReadWriteData(instance_, slot, -6, &noInput, 0, reply);
    // A reply without even the leading bytes leaves this component out of the result.
    if (written < 4) continue;
    ComponentMeters meters;
    meters.slot = slot;
    meters.name = slot == kVirtualizerSlot ? "surround virtualizer" : "channel mapper";
    // With 12 bytes written the offsets are 4 and 8, giving two peaks; an incomplete float at the
    // end is ignored.
    for (uint32_t offset = 4; offset + 4 <= written; offset += 4) {
      float value;
      std::memcpy(&value, reply + offset, 4);
      meters.peaks.push_back(value);
    }
    all.push_back(meters);
  }
  return all;
}

}  // namespace render
