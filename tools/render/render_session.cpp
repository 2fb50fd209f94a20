#include "render_session.h"

#include <cmath>
#include <cstring>

#include "payload.h"
#include "speaker_layout.h"

namespace render {
namespace {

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

Payload GroupPayload(const GroupOptions &g, bool hasCross, bool stored) {
  Payload p;
  p.F32(g.gain).F32(g.level);
  if (hasCross) p.F32(g.crossDelayMs).F32(g.crossLevel);
  p.F32(g.phaseScale).U8(g.firEnable ? 1 : 0).U8(stored ? 1 : 0);
  return p;
}

// The 1/3-octave table of the analysers: centres f0·2^((j+1)/3) from f0 = 7.8125 Hz,
// 34 bands whose upper edges stay at or below 24 kHz.
std::vector<double> ThirdOctaveCentres() {
  std::vector<double> centres;
  for (int j = 0; j < 34; ++j) centres.push_back(7.8125 * std::pow(2.0, (j + 1) / 3.0));
  return centres;
}

}  // namespace

RenderSession::RenderSession(const EngineApi &api, const RenderOptions &options) : api_(api), options_(options) {}

RenderSession::~RenderSession() {
  if (!instance_) return;
  for (auto it = slots_.rbegin(); it != slots_.rend(); ++it) {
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
  output_ = input_;
  output_.ChannelMask = OutputMaskFor(options_.outputLayout, inputMask);
  output_.ChannelCount = CountBits(output_.ChannelMask);
  if (api_.IsOutputFormatSupported(instance_, &output_, &input_) != 0 ||
      api_.IsInputFormatSupported(instance_, &input_, &output_) != 0) {
    return *error = "the engine asked for a different format", false;
  }
  api_.SetIOFormat(instance_, &input_, &output_);

  // Instance settings.
  api_.SetInputGain(instance_, DbToGain(options_.inputGainDb));
  SetParameter(0, -4, Payload().F32(DbToGain(options_.outputGainDb)));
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
  if (options_.soloSlot >= 0) SetParameter(options_.soloSlot, -10, Payload().U8(1));

  if (!options_.spectrumSvgPath.empty()) {
    fftSize_ = 16384;
    while (fftSize_ > 256 && fftSize_ / 2 >= sampleRate) fftSize_ /= 2;
    uint8_t unused[16];  // these requests answer nothing, but every request gets an output area
    for (uint8_t analyser = 0; analyser < 2; ++analyser) {
      const uint8_t on[2] = {analyser, 1};
      api_.ReadWriteData(instance_, kVirtualizerSlot, 0, on, 2, unused);
    }
    const uint8_t averageOfAll = 8;  // a channel beyond the output count: the average
    api_.ReadWriteData(instance_, kVirtualizerSlot, 1, &averageOfAll, 1, unused);
    spectrum_.centresHz = ThirdOctaveCentres();
    spectrum_.inputPower.assign(spectrum_.centresHz.size(), 0.0);
    spectrum_.outputPower.assign(spectrum_.centresHz.size(), 0.0);
  }
  return true;
}

void RenderSession::Process(float *const slots[8], int frames) {
  input_.Frames = frames;
  output_.Frames = frames;
  AudioBlock block{};
  block.Channels = const_cast<float **>(slots);
  api_.Process(instance_, &block, &input_, &output_);
  if (fftSize_ > 0) {
    framesSinceAnalysis_ += frames;
    if (framesSinceAnalysis_ >= fftSize_ / 2) {
      framesSinceAnalysis_ = 0;
      Analyse();
    }
  }
}

void RenderSession::Analyse() {
  for (uint8_t analyser = 0; analyser < 2; ++analyser) {
    Payload request;
    request.U8(analyser).U8(0).U8(1).U32(uint32_t(fftSize_)).I32(3);
    uint8_t reply[16] = {};
    if (api_.ReadWriteData(instance_, kVirtualizerSlot, 2, request.data(), request.size(), reply) != 9) continue;
    uint64_t address = 0;
    for (int i = 0; i < 8; ++i) address |= uint64_t(reply[i]) << (8 * i);
    // The reply is the address of the analyser's band array in this process.
    const float *bands = reinterpret_cast<const float *>(uintptr_t(address));
    std::vector<double> &sum = analyser == 0 ? spectrum_.inputPower : spectrum_.outputPower;
    for (size_t b = 0; b < sum.size(); ++b) sum[b] += bands[b];
  }
  ++spectrum_.analyses;
}

std::vector<ComponentMeters> RenderSession::ReadMeters() {
  std::vector<ComponentMeters> all;
  for (int slot : slots_) {
    uint8_t reply[36] = {};
    const uint8_t noInput = 0;
    const uint32_t written = api_.ReadWriteData(instance_, slot, -6, &noInput, 0, reply);
    if (written < 4) continue;
    ComponentMeters meters;
    meters.slot = slot;
    meters.name = slot == kVirtualizerSlot ? "surround virtualizer" : "channel mapper";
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
