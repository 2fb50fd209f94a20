// The surround virtualizer's block process (audio thread): test tone, reconfiguring
// handshake, then either the FIR crossfeed render of 5.1 (back) or 7.1 into front left
// and right, or only the fold into the output layout.
//
// Arithmetic orders are fixed: the dry downmix and the dry/wet mix run in single
// precision with every product rounded before its sum; the group, centre and LFE gains
// are applied in double precision with one rounding to single per output sample.
#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/atomic_fields.h"
#include "engine/sample_loops.h"
#include "engine/speaker_layout.h"
#include "virtualizer/render_mix.h"
#include "virtualizer/surround_virtualizer.h"

namespace bvdsp {

namespace {

constexpr float kDownmixLevel = 0.7083f;
constexpr float kLfeLevel = 0.5f;

// The settings of one render, read once per block.
struct RenderSettings {
  uint32_t mask;  // the working input mask: 0x3F or 0x63F
  float wet;      // w
  float dry;      // 1 - w, in single precision
  bool lfeOn;
  bool eqOn;
  const RenderMixLoops *mix;  // the mixing loops of this processor
};

// Runs FIR slot k in place on count samples of x; a slot without a filter leaves x as it is.
// The history this call wrote becomes the source of the slot's next call.
BVDSP_REALTIME void RunFirSlot(SurroundVirtualizer *state, int32_t slot, float *x, int32_t count) {
  FirSlot &fir = state->FirSlots[slot];
  if (fir.FirSpec == nullptr) {
    return;
  }
  FirSrFilterFloat(x, x, count, fir.FirSpec, fir.DelaySource, fir.DelayDestination, fir.WorkBuffer);
  std::swap(fir.DelaySource, fir.DelayDestination);
}

// A speaker's direct filter in place on x and its cross filter on a copy of x. Both read
// the same input, so they run in one pass over it whenever their histories agree (as
// they do once both have run a block); otherwise copy, then one by one.
BVDSP_REALTIME void RunDirectAndCross(SurroundVirtualizer *state, int32_t direct, int32_t cross, float *x, float *copy,
                                      int32_t count) {
  FirSlot &d = state->FirSlots[direct];
  FirSlot &c = state->FirSlots[cross];
  if (d.FirSpec != nullptr && c.FirSpec != nullptr && d.WorkBuffer == c.WorkBuffer &&
      FirSrFilterFloatShared(x, count, {d.FirSpec, d.DelaySource, d.DelayDestination, x},
                             {c.FirSpec, c.DelaySource, c.DelayDestination, copy}, d.WorkBuffer)) {
    std::swap(d.DelaySource, d.DelayDestination);
    std::swap(c.DelaySource, c.DelayDestination);
    return;
  }
  std::memcpy(copy, x, sizeof(float) * size_t(count));
  RunFirSlot(state, direct, x, count);
  RunFirSlot(state, cross, copy, count);
}

// A speaker pair into front left and right: its direct filters on the speakers, its cross
// filters and delays on copies, then fl += g·(left + B), fr += g·(right + A), the pair
// sum in single precision, the product and the addition in double.
struct PairRoute {
  int32_t left, right;              // speaker slots
  int32_t directLeft, directRight;  // FIR slots on the speakers
  int32_t crossA, crossB;           // FIR slots on the copies
};

BVDSP_REALTIME void RenderPair(SurroundVirtualizer *state, const RenderMixLoops &mix, const PairRoute &route,
                               CrossDelayLine *delayA, CrossDelayLine *delayB, double gain, float *const ch[8],
                               int32_t offset, int32_t count, bool replace) {
  float *left = ch[route.left] + offset;
  float *right = ch[route.right] + offset;
  float *a = state->PairScratchA;
  float *b = state->PairScratchB;
  if (BuffersOverlap(left, right, count)) {
    // One host buffer for both speakers: both copies come before either direct filter,
    // which then run one after the other on that buffer.
    std::memcpy(a, left, sizeof(float) * size_t(count));
    std::memcpy(b, right, sizeof(float) * size_t(count));
    RunFirSlot(state, route.directLeft, left, count);
    RunFirSlot(state, route.directRight, right, count);
    RunFirSlot(state, route.crossA, a, count);
    RunFirSlot(state, route.crossB, b, count);
  } else {
    RunDirectAndCross(state, route.directLeft, route.crossA, left, a, count);
    RunDirectAndCross(state, route.directRight, route.crossB, right, b, count);
  }
  DelayLineProcess(delayA, a, a, count);
  DelayLineProcess(delayB, b, b, count);

  float *fl = ch[SlotFrontLeft] + offset;
  float *fr = ch[SlotFrontRight] + offset;
  if (replace) {
    // The front pair's own speakers are front left and right.
    mix.PairIntoFront(fl, fr, a, b, gain, count);
  } else {
    mix.PairAddIntoFront(fl, fr, left, right, a, b, gain, count);
  }
}

// One piece of at most kScratchFrames frames of the render, starting at offset.
BVDSP_REALTIME void RenderPiece(SurroundVirtualizer *state, const RenderSettings &settings, float *const ch[8],
                                int32_t offset, int32_t count) {
  float *fl = ch[SlotFrontLeft] + offset;
  float *fr = ch[SlotFrontRight] + offset;
  const float *fc = ch[SlotFrontCentre] + offset;
  float *lfe = ch[SlotLowFrequency] + offset;
  const float *bl = ch[SlotBackLeft] + offset;
  const float *br = ch[SlotBackRight] + offset;
  const float *sl = ch[SlotSideLeft] + offset;
  const float *sr = ch[SlotSideRight] + offset;
  float *dl = state->DryDownmixL;
  float *dr = state->DryDownmixR;
  const bool withSides = (settings.mask & (kMaskSL | kMaskSR)) == (kMaskSL | kMaskSR);

  // The fixed downmix, taken before any buffer changes; it carries the LFE even while
  // the LFE path is off.
  const RenderMixLoops &mix = *settings.mix;
  if (settings.wet != 1.0f) {
    mix.DryDownmix(dl, dr, fl, fr, fc, lfe, bl, br, sl, sr, kDownmixLevel, settings.mask == kMask71, count);
  }

  RenderPair(state, mix, {SlotFrontLeft, SlotFrontRight, 0, 3, 1, 2}, &state->FrontCrossDelayA,
             &state->FrontCrossDelayB, state->FrontGroup.Gain, ch, offset, count, true);
  RenderPair(state, mix, {SlotBackLeft, SlotBackRight, 8, 11, 9, 10}, &state->BackCrossDelayA,
             &state->BackCrossDelayB, state->BackGroup.Gain, ch, offset, count, false);
  if (withSides) {
    RenderPair(state, mix, {SlotSideLeft, SlotSideRight, 12, 15, 13, 14}, &state->SideCrossDelayA,
               &state->SideCrossDelayB, state->SideGroup.Gain, ch, offset, count, false);
  }

  float *centre = ch[SlotFrontCentre] + offset;
  RunFirSlot(state, 4, centre, count);
  mix.AddIntoFront(fl, fr, centre, state->CentreGroup.Gain, count);

  if (settings.lfeOn) {
    BiquadSectionProcess(&state->LfeLowPassSection, lfe, lfe, count);
    mix.ScaleAndAddIntoFront(fl, fr, lfe, kLfeLevel, state->LfeGain, count);
  }

  if (settings.eqOn) {
    BiquadSectionProcess(&state->OutputEqSectionL, fl, fl, count);
    BiquadSectionProcess(&state->OutputEqSectionR, fr, fr, count);
  }

  if (settings.wet != 1.0f) mix.DryWetMix(fl, fr, dl, dr, settings.dry, settings.wet, count);
}

// Replaces the block with the test tone in one speaker slot. The tone settings cross
// from the control thread as relaxed words (this runs before the handshake is checked);
// the phase belongs to the audio thread alone.
BVDSP_REALTIME void RenderTestTone(SurroundVirtualizer *state, float *const ch[8], int32_t channel, int32_t frames) {
  if (frames > 0) {
    for (int32_t c = 0; c < 8; ++c) {
      std::memset(ch[c], 0, sizeof(float) * size_t(frames));
    }
  }
  TriangleOscillator &shared = state->TestOscillator;
  TriangleOscillator tone;
  tone.Phase = shared.Phase;
  tone.Increment = LoadRelaxed(shared.Increment);
  tone.Skew = LoadRelaxed(shared.Skew);
  tone.UpSlope = LoadRelaxed(shared.UpSlope);
  tone.DownSlope = LoadRelaxed(shared.DownSlope);
  float *target = ch[channel];
  TriangleOscillatorRender(&tone, target, 0, frames);
  shared.Phase = tone.Phase;
  const float gain = LoadRelaxed(state->TestGain);
  for (int32_t i = 0; i < frames; ++i) {
    target[i] = target[i] * gain;
  }
}

}  // namespace

void VirtualizerProcess(ComponentHeader *header, const AudioBlock *block, const StreamFormat *input,
                        const StreamFormat *output, int32_t effectsOff) {
  SurroundVirtualizer *state = AsVirtualizer(header);
  StoreRelaxed(state->VirtualizerSampleRate, float(header->SampleRate));
  RaiseFlag(header->ComponentBusy);

  float *const *ch = block->Channels;
  const int32_t frames = output->Frames;
  const uint32_t outputMask = output->ChannelMask;
  uint32_t mask = input->ChannelMask;

  const int32_t testChannel = LoadRelaxed(state->TestChannel);
  if (testChannel >= 0 && testChannel < 8) {
    RenderTestTone(state, ch, testChannel, frames);
    mask = kMask71;
  }

  if (IsRaised(header->ComponentLockout)) {
    LowerFlag(header->ComponentBusy);
    return;
  }

  if (outputMask == 0) {
    float *fl = ch[SlotFrontLeft];
    const float *fr = ch[SlotFrontRight];
    for (int32_t i = 0; i < frames; ++i) {
      fl[i] = fl[i] + fr[i];
    }
    header->LayoutStepsDone |= kLayoutFolded;  // the fold's rule for a mono output
    LowerFlag(header->ComponentBusy);
    return;
  }

  if (effectsOff != 0 || LoadRelaxed(state->VirtualizerEnabled) == 0 || outputMask != kMaskStereo ||
      (mask != kMask51Back && mask != kMask71)) {
    if (frames > 0) {
      FoldInputOnlySpeakers(ch, frames, mask, outputMask);
    }
    header->LayoutStepsDone |= kLayoutFolded;
    LowerFlag(header->ComponentBusy);
    return;
  }

  RenderSettings settings;
  settings.mask = mask;
  settings.wet = LoadRelaxed(header->ComponentPostGain);
  settings.dry = 1.0f - settings.wet;
  settings.lfeOn = state->LfeEnable != 0;
  settings.eqOn = LoadRelaxed(state->OutputEqEnable) != 0;
  settings.mix = ActiveRenderMixLoops();

  // The scratch and downmix buffers hold kScratchFrames samples: a longer block is
  // rendered in consecutive pieces, which gives the same samples as one long pass
  // because every stage carries its state from piece to piece.
  for (int32_t offset = 0; offset < frames; offset += kScratchFrames) {
    RenderPiece(state, settings, ch, offset, std::min(kScratchFrames, frames - offset));
  }

  // What the render did not take: back, side (7.1 only), centre and LFE are rendered.
  mask &= ~(kMaskBL | kMaskBR | kMaskFC | kMaskLFE);
  if ((mask & (kMaskSL | kMaskSR)) == (kMaskSL | kMaskSR)) {
    mask &= ~(kMaskSL | kMaskSR);
  }
  if (frames > 0) {
    FoldInputOnlySpeakers(ch, frames, mask, outputMask);
  }
  header->LayoutStepsDone |= kLayoutFolded;
  LowerFlag(header->ComponentBusy);
}

}  // namespace bvdsp
