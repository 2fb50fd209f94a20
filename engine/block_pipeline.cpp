// BVDSPAPI_Process: instance gains, the component chain or one solo component, the
// effects-off chain, mute, output gain and solo boost, on the eight slot buffers in place.
#include "engine/block_pipeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/atomic_fields.h"
#include "engine/sample_loops.h"
#include "engine/speaker_layout.h"

namespace bvdsp {
namespace {

int32_t LimitCount(int32_t count, int32_t limit) { return std::min(count, limit); }

// Zeroes frames [from, to) of a scratch buffer.
BVDSP_REALTIME void ZeroRange(float *buffer, int32_t from, int32_t to) {
  if (to > from) std::memset(buffer + from, 0, sizeof(float) * size_t(to - from));
}

BVDSP_REALTIME void UpdatePeakMeters(DspInstance *instance, ComponentHeader *component, float *const *buffers,
                                     int32_t count, int32_t frames) {
  RaiseFlag(instance->MeterUpdateBusy);
  if (IsRaised(instance->MeterReadBusy)) {
    LowerFlag(instance->MeterUpdateBusy);
    return;
  }
  for (int32_t c = 0; c < count; ++c) {
    component->PeakMeters[c] = PeakOfSamples(buffers[c], frames, component->PeakMeters[c]);
  }
  component->MeterCount = count;
  LowerFlag(instance->MeterUpdateBusy);
}

BVDSP_REALTIME void FeedIfOn(ComponentHeader *component, int32_t index, int32_t channel, float *const *buffers,
                             int32_t count, int32_t frames) {
  if (IsRaised(component->AnalyserBusy[index])) return;
  SpectrumAnalyser *analyser = &component->Analysers[index];
  if (!LoadRelaxed(analyser->AnalyserEnabled)) return;
  FeedSpectrumAnalyser(analyser, channel, buffers, count, frames);
}

// With effects off only the components marked to run with effects off take their turn.
BVDSP_REALTIME bool RunsNow(const ComponentHeader *component, bool effectsOn) {
  return effectsOn || LoadRelaxed(component->ActiveWhenEffectsOff) != 0;
}

// One component's turn, noting the layout steps its callback did to the block (so the
// effects-off chain of the same block does not do them a second time).
BVDSP_REALTIME void RunComponentTurn(DspInstance *instance, ComponentHeader *component, const AudioBlock *block,
                                     const StreamFormat *input, const StreamFormat *output, uint8_t &layoutSteps) {
  component->LayoutStepsDone = 0;
  RunComponent(instance, component, block, input, output);
  layoutSteps |= component->LayoutStepsDone;
}

}  // namespace

void GainStage(float *const *buffers, int32_t count, int32_t frames, float gain) {
  for (int32_t c = 0; c < count; ++c) ScaleSamples(buffers[c], frames, gain);
}

void EffectsOffLayoutSteps(float *const *buffers, int32_t frames, uint32_t inputMask, uint32_t outputMask,
                           uint8_t doneByComponents) {
  const bool filled = (doneByComponents & kLayoutFilled) != 0;
  const bool folded = (doneByComponents & kLayoutFolded) != 0;
  if (filled && folded) return;
  // A path from an input speaker into an output speaker that both steps would take is
  // taken once: by the fill, unless a component has folded the block already.
  if (folded) {
    FillMissingSpeakersExcept(buffers, frames, inputMask, outputMask, FoldPaths(inputMask, outputMask));
    return;
  }
  if (!filled) FillMissingSpeakers(buffers, frames, inputMask, outputMask);
  FoldInputOnlySpeakersExcept(buffers, frames, inputMask, outputMask, FillPaths(inputMask, outputMask));
}

void RunComponent(DspInstance *instance, ComponentHeader *component, const AudioBlock *block,
                  const StreamFormat *input, const StreamFormat *output) {
  if (!LoadRelaxed(component->Active)) return;
  float *const *buffers = block->Channels;
  const int32_t ci = input->ChannelCount, ni = input->Frames;
  const int32_t c = output->ChannelCount, n = output->Frames;
  const int32_t effectsOff = LoadRelaxed(instance->EffectsEnabled) ? 0 : 1;
  GainStage(buffers, ci, ni, LoadRelaxed(component->ComponentInputGain));
  FeedIfOn(component, 0, ci, buffers, ci, ni);
  const bool noPostGain = LoadRelaxed(component->NoPostGain) != 0;
  if (LoadRelaxed(component->Parallel) && !LoadRelaxed(component->InPlace)) {
    // The copy keeps the block contract: buffers past the input's channels and samples
    // past its frames are silent, not what an earlier parallel turn left there.
    const int32_t span = std::max(std::max(ni, n), 0);
    for (int32_t k = 0; k < BVDSP_MAX_CHANNELS; ++k) {
      float *scratch = instance->ScratchChannels[k];
      int32_t copied = 0;
      if (k < ci && ni > 0) {
        std::memcpy(scratch, buffers[k], sizeof(float) * size_t(ni));
        copied = ni;
      }
      ZeroRange(scratch, copied, span);
    }
    AudioBlock substitute = *block;
    substitute.Channels = instance->ScratchChannelPointers;
    component->ProcessCallback(component, &substitute, input, output, effectsOff);
    const float wet = noPostGain ? 1.0f : LoadRelaxed(component->ComponentPostGain);
    for (int32_t k = 0; k < c; ++k) {
      float *dry = buffers[k];
      const float *processed = instance->ScratchChannels[k];
      if (noPostGain) {
        AddSamples(dry, processed, n);
      } else {
        AddScaledSamples(dry, processed, n, wet);
      }
    }
  } else {
    component->ProcessCallback(component, block, input, output, effectsOff);
    if (!noPostGain) GainStage(buffers, c, n, LoadRelaxed(component->ComponentPostGain));
  }
  FeedIfOn(component, 1, int32_t(LoadRelaxed(component->OutputAnalyserChannel)), buffers, c, n);
  UpdatePeakMeters(instance, component, buffers, c, n);
}

namespace {

// One piece of at most 512 frames, inside the block's ProcessBusy mark.
BVDSP_REALTIME void ProcessPiece(DspInstance *instance, const AudioBlock *block, const StreamFormat *input,
                                 const StreamFormat *output) {
  float *const *buffers = block->Channels;
  const int32_t c = output->ChannelCount, n = output->Frames;
  const int32_t maxId = LimitCount(instance->RtComponentMaxId, BVDSP_MAX_COMPONENTS - 1);
  const bool effectsOn = LoadRelaxed(instance->EffectsEnabled) != 0;
  const bool mute = LoadRelaxed(instance->Mute) != 0;
  const bool skipOutputGains = LoadRelaxed(instance->SkipOutputGains) != 0;

  bool anyActiveWhenOff = false;
  for (int32_t id = 0; id <= maxId; ++id) {
    const ComponentHeader *component = instance->ComponentSlots[id];
    if (component && LoadRelaxed(component->ActiveWhenEffectsOff)) anyActiveWhenOff = true;
  }

  uint8_t layoutSteps = 0;  // kLayoutFilled | kLayoutFolded, as the components' turns did them
  if (!mute && (effectsOn || anyActiveWhenOff)) {
    if (!LoadRelaxed(instance->SkipInputGain)) GainStage(buffers, c, n, LoadRelaxed(instance->InputGain));
    if (instance->PendingInitialClear) {
      for (int32_t id = 0; id <= maxId; ++id) {
        if (ComponentHeader *component = instance->ComponentSlots[id]) StoreRelaxed(component->ClearRequest, uint8_t(1));
      }
      instance->PendingInitialClear = 0;
    }
    ComponentHeader *solo = IsRaised(instance->SoloChangeBusy) ? nullptr : LoadRelaxed(instance->SoloComponent);
    if (solo) {
      if (RunsNow(solo, effectsOn) && (block->Mode == 0 || LoadRelaxed(solo->RunInAnyMode))) {
        RunComponentTurn(instance, solo, block, input, output, layoutSteps);
      }
    } else {
      for (int32_t id = 0; id <= maxId; ++id) {
        ComponentHeader *component = instance->ComponentSlots[id];
        if (!component || !RunsNow(component, effectsOn)) continue;
        RunComponentTurn(instance, component, block, input, output, layoutSteps);
      }
    }
    if (!skipOutputGains) GainStage(buffers, c, n, LoadRelaxed(instance->PostGain));
  }

  if (mute) {
    for (int32_t k = 0; k < c; ++k) {
      if (n > 0) std::memset(buffers[k], 0, sizeof(float) * size_t(n));
    }
  } else if (!effectsOn) {
    EffectsOffLayoutSteps(buffers, n, input->ChannelMask, output->ChannelMask, layoutSteps);
    const HighPassSet *highPass = HighPassHandoverAcquire(&instance->HighPass);
    if (highPass->HighPassEnable) {
      for (int32_t k = 0; k < c; ++k) {
        BiquadSection *section = &instance->HighPassSections[k];
        section->coefficients = &highPass->HighPassCoefficients;
        BiquadSectionProcess(section, buffers[k], buffers[k], n);
      }
    }
    if (!LoadRelaxed(instance->SkipEffectsOffGain)) GainStage(buffers, c, n, LoadRelaxed(instance->EffectsOffGain));
  }

  if (!skipOutputGains) GainStage(buffers, c, n, LoadRelaxed(instance->OutputGain));
  if (!IsRaised(instance->SoloChangeBusy) && LoadRelaxed(instance->SoloComponent) && LoadRelaxed(instance->SoloBoost)) {
    GainStage(buffers, c, n, 2.0f);
  }
}

}  // namespace

void ProcessBlock(DspInstance *instance, const AudioBlock *block, const StreamFormat *input,
                  const StreamFormat *output) {
  if (LoadRelaxed(instance->ChannelMapOnly)) {
    if (!instance->Hardware) FoldToOutputLayout(block, input, output);
    return;
  }
  if (instance->Hardware) return;
  RaiseFlag(instance->ProcessBusy);
  if (IsRaised(instance->ProcessLockout)) {
    LowerFlag(instance->ProcessBusy);
    return;
  }
  const int32_t longest = std::max(input->Frames, output->Frames);
  if (longest <= BVDSP_MAX_FRAMES) {
    ProcessPiece(instance, block, input, output);
  } else {
    // A longer block runs as consecutive pieces of at most 512 frames, so no stage and no
    // component ever works past its 512-sample buffers. The whole block stays inside one
    // busy mark: a creation or disposal never lands between two of its pieces. The offset
    // is 64-bit: stepping past a count near the largest i32 must not overflow.
    for (int64_t start = 0; start < longest; start += BVDSP_MAX_FRAMES) {
      float *channels[BVDSP_MAX_CHANNELS];
      for (int32_t k = 0; k < BVDSP_MAX_CHANNELS; ++k) channels[k] = block->Channels[k] + start;
      AudioBlock piece = *block;
      piece.Channels = channels;
      StreamFormat pieceInput = *input, pieceOutput = *output;
      pieceInput.Frames = int32_t(std::clamp<int64_t>(input->Frames - start, 0, BVDSP_MAX_FRAMES));
      pieceOutput.Frames = int32_t(std::clamp<int64_t>(output->Frames - start, 0, BVDSP_MAX_FRAMES));
      ProcessPiece(instance, &piece, &pieceInput, &pieceOutput);
    }
  }
  LowerFlag(instance->ProcessBusy);
}

}  // namespace bvdsp

using namespace bvdsp;

extern "C" void BVDSPAPI_Process(DspInstance *Instance, const AudioBlock *Block, const StreamFormat *Input,
                                 const StreamFormat *Output) {
  if (!Instance || !Block || !Input || !Output || !Block->Channels) return;
  for (int32_t k = 0; k < BVDSP_MAX_CHANNELS; ++k) {
    if (!Block->Channels[k]) return;
  }
  // More than eight channels are taken as eight: there are eight slot buffers.
  StreamFormat input = *Input, output = *Output;
  input.ChannelCount = LimitCount(input.ChannelCount, BVDSP_MAX_CHANNELS);
  output.ChannelCount = LimitCount(output.ChannelCount, BVDSP_MAX_CHANNELS);
  ProcessBlock(Instance, Block, &input, &output);
}
