#include "conformance/block_model.h"

#include <algorithm>

namespace bvdsp::test {

namespace {

constexpr uint32_t kAllSpeakers = 0x63F;
constexpr int32_t kFrontLeft = 0, kFrontRight = 1;

void FillRegion(WritableRegion &region, uint32_t in, uint32_t out, int32_t n) {
  if (out == 0) return;
  if (in == 0) {
    region.Slot(kFrontRight, n);  // the copy of FL replaces FR, also where the output lacks FR
    in = 0x3;
  }
  region.Speakers(out & ~in, n);
}

void FoldRegion(WritableRegion &region, uint32_t in, uint32_t out, int32_t n) {
  if (out == 0) {
    region.Slot(kFrontLeft, n);
  } else if (in & kAllSpeakers & ~out) {
    region.Speakers(out, n);
  }
}

// The channel-map-only fold visits every speaker the output lacks, present in the input
// or not.
void FoldToOutputRegion(WritableRegion &region, uint32_t out, int32_t n) {
  if (out == 0) {
    region.Slot(kFrontLeft, n);
  } else if ((out & kAllSpeakers) != kAllSpeakers) {
    region.Speakers(out, n);
  }
}

void VirtualizerRegion(WritableRegion &region, const ComponentPlan &c, bool effectsOff, uint32_t in, uint32_t out,
                       int32_t n) {
  // The test tone replaces the whole block, all eight buffers, before the lockout is seen.
  if (c.testTone) region.Channels(BVDSP_MAX_CHANNELS, n);
  if (c.lockedOut) return;
  if (out == 0) {
    region.Slot(kFrontLeft, n);
  } else if (effectsOff || !c.rendering || out != 0x3 || (in != 0x3F && in != 0x63F)) {
    FoldRegion(region, in, out, n);
  } else {
    region.Speakers(in | 0x3, n);
  }
}

}  // namespace

void WritableRegion::Slot(int32_t slot, int32_t count) { frames[slot] = std::max(frames[slot], count); }

void WritableRegion::Channels(int32_t channels, int32_t count) {
  for (int32_t k = 0; k < std::min(channels, int32_t(BVDSP_MAX_CHANNELS)); ++k) Slot(k, count);
}

void WritableRegion::Speakers(uint32_t mask, int32_t count) {
  for (int32_t k = 0; k < BVDSP_MAX_CHANNELS; ++k) {
    if (mask & kSlotSpeakerBits[k]) Slot(k, count);
  }
}

BlockOutcome PredictBlock(const EnginePlan &plan, bool componentsPresent, const BlockCase &block) {
  BlockOutcome outcome;
  WritableRegion &region = outcome.region;
  const int32_t c = block.outCount, n = block.outFrames, ci = block.inCount, ni = block.inFrames;
  const uint32_t in = block.inMask, out = block.outMask;
  if (plan.hardware) return outcome;
  if (plan.channelMapOnly) {
    FoldToOutputRegion(region, out, n);
    return outcome;
  }
  if (plan.processLockout) return outcome;

  const std::vector<ComponentPlan> none;
  const std::vector<ComponentPlan> &components = componentsPresent ? plan.components : none;
  int32_t solo = -1;
  for (size_t i = 0; i < components.size(); ++i) {
    if (components[i].id == plan.soloId) solo = int32_t(i);
  }
  const bool anyWhenOff = std::any_of(components.begin(), components.end(),
                                      [](const ComponentPlan &p) { return p.activeWhenEffectsOff; });
  const auto turnComes = [&](const ComponentPlan &p) { return plan.effectsOn || p.activeWhenEffectsOff; };

  if (!plan.mute && (plan.effectsOn || anyWhenOff)) {
    region.Channels(c, n);  // input gain, post gain
    std::vector<int32_t> chain;
    if (solo >= 0) {
      if (turnComes(components[size_t(solo)]) && plan.blockMode == 0) chain.push_back(solo);
    } else {
      for (size_t i = 0; i < components.size(); ++i) {
        if (turnComes(components[i])) chain.push_back(int32_t(i));
      }
    }
    for (const int32_t index : chain) {
      const ComponentPlan &p = components[size_t(index)];
      if (!p.active) continue;
      outcome.ran.push_back(index);
      region.Channels(ci, ni);  // the component's input gain
      region.Channels(c, n);    // its output gain, or the parallel sum
      if (p.parallel) continue;  // the callback works on the scratch buffers
      if (p.type == BVDSP_COMPONENT_CHANNEL_MAPPER) {
        FillRegion(region, in, out, n);
      } else {
        VirtualizerRegion(region, p, !plan.effectsOn, in, out, n);
      }
    }
  }
  if (plan.mute) {
    region.Channels(c, n);
  } else if (!plan.effectsOn) {
    FillRegion(region, in, out, n);
    FoldRegion(region, in, out, n);
    region.Channels(c, n);  // high-pass, attenuation
  }
  region.Channels(c, n);  // output gain, solo boost

  outcome.soloBoost = solo >= 0;  // SoloBoost is on in every plan
  outcome.lastMeterReachesOutput = plan.effectsOn && !outcome.ran.empty();
  return outcome;
}

}  // namespace bvdsp::test
