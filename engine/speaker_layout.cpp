// Speaker-layout conversions: fold to the output layout (channel-map-only mode), fill the
// output speakers the input lacks, fold the input speakers the output lacks.
//
// Every contribution is the same adding step, target[i] = target[i] + (gain * source[i]),
// the product rounded to single precision before the sum: AddScaledSamples, whose SSE2
// form performs exactly these two roundings per lane, so it equals the sample-by-sample
// step bit for bit on every processor and in both builds.
//
// The LFE lookups of the fill and of the fold search three speakers and are handed the
// front-centre buffer with a fixed 0.7083 as their fourth candidate. That candidate is
// selected by the LFE bit only, and those lookups run only while the searched mask lacks
// the LFE, so a lookup that finds none of its three speakers adds nothing: there is no
// fallback into (or out of) the front centre. This keeps every lookup on one rule and
// keeps the centre from receiving the LFE (or giving it) twice through both lookups.
#include "engine/speaker_layout.h"

#include <cstdint>

#include "engine/sample_loops.h"

namespace bvdsp {
namespace {

constexpr float kUnity = 1.0f;

// Replaces target with source, sample by sample.
BVDSP_REALTIME inline __attribute__((always_inline)) void CopySamples(float *target, const float *source,
                                                                      int32_t frames) {
  for (int32_t i = 0; i < frames; ++i) target[i] = source[i];
}

// Buffer of a slot, by speaker.
enum : int { FL = SlotFrontLeft, FR = SlotFrontRight, FC = SlotFrontCentre, LFE = SlotLowFrequency,
             BL = SlotBackLeft, BR = SlotBackRight, SL = SlotSideLeft, SR = SlotSideRight };

constexpr uint32_t kBitOf[8] = {kMaskFL, kMaskFR, kMaskFC, kMaskLFE, kMaskBL, kMaskBR, kMaskSL, kMaskSR};

inline bool Has(uint32_t mask, int slot) { return (mask & kBitOf[slot]) != 0; }

// Gain rules of the fill (decided by the source speaker and the output) and of the fold
// (decided by the target speaker and the input): the level when the other end is also in
// the given mask, else unity.
enum Rule : uint8_t { RuleUnity, RuleUp, RuleDown };

inline float RuleGain(Rule rule, int speaker, uint32_t mask) {
  if (rule == RuleUnity || !Has(mask, speaker)) return kUnity;
  return rule == RuleUp ? kLevelUp : kLevelDown;
}

// One lookup: three speakers with their rules, then the LFE (or nothing for the LFE's own
// rows, where the LFE bit cannot be in the searched mask).
struct Lookup {
  int speaker[3];
  Rule rule[3];
  Rule lfeRule;
  bool lfeRow;
};

// Fill rows in visiting order: the speaker filled, its lookups (FC and LFE have two, the
// left one first).
struct FillRow {
  int filled;
  int lookups;
  Lookup lookup[2];
};

constexpr FillRow kFillRows[8] = {
    {FL, 1, {{{SL, BL, FC}, {RuleUp, RuleUp, RuleUp}, RuleUp, false}}},
    {FR, 1, {{{SR, BR, FC}, {RuleUp, RuleUp, RuleUp}, RuleUp, false}}},
    {SL, 1, {{{BL, FL, FC}, {RuleUnity, RuleDown, RuleDown}, RuleDown, false}}},
    {SR, 1, {{{BR, FR, FC}, {RuleUnity, RuleDown, RuleDown}, RuleDown, false}}},
    {BL, 1, {{{SL, FL, FC}, {RuleUnity, RuleDown, RuleDown}, RuleDown, false}}},
    {BR, 1, {{{SR, FR, FC}, {RuleUnity, RuleDown, RuleDown}, RuleDown, false}}},
    {FC, 2, {{{FL, SL, BL}, {RuleDown, RuleDown, RuleDown}, RuleDown, false},
             {{FR, SR, BR}, {RuleDown, RuleDown, RuleDown}, RuleDown, false}}},
    {LFE, 2, {{{FL, SL, BL}, {RuleDown, RuleDown, RuleDown}, RuleDown, true},
              {{FR, SR, BR}, {RuleDown, RuleDown, RuleDown}, RuleDown, true}}},
};

// Fold rows in visiting order (the back pair before the side pair).
constexpr FillRow kFoldRows[8] = {
    {FL, 1, {{{SL, BL, FC}, {RuleUp, RuleUnity, RuleUp}, RuleUp, false}}},
    {FR, 1, {{{SR, BR, FC}, {RuleUp, RuleUnity, RuleUp}, RuleUp, false}}},
    {BL, 1, {{{SL, FL, FC}, {RuleUnity, RuleDown, RuleDown}, RuleDown, false}}},
    {BR, 1, {{{SR, FR, FC}, {RuleUnity, RuleDown, RuleDown}, RuleDown, false}}},
    {SL, 1, {{{BL, FL, FC}, {RuleUnity, RuleDown, RuleDown}, RuleDown, false}}},
    {SR, 1, {{{BR, FR, FC}, {RuleUnity, RuleDown, RuleDown}, RuleDown, false}}},
    {FC, 2, {{{FL, SL, BL}, {RuleDown, RuleDown, RuleDown}, RuleDown, false},
             {{FR, SR, BR}, {RuleDown, RuleDown, RuleDown}, RuleDown, false}}},
    {LFE, 2, {{{FL, SL, BL}, {RuleDown, RuleDown, RuleDown}, RuleDown, true},
              {{FR, SR, BR}, {RuleDown, RuleDown, RuleDown}, RuleDown, true}}},
};

// Targets of the channel-map-only fold for the six paired speakers, in visiting order.
struct PairedFold {
  int folded;
  int target[4];
  float gain[4];
};
constexpr PairedFold kPairedFolds[6] = {
    {FL, {SL, BL, FC, LFE}, {kLevelDown, kLevelDown, kLevelHalf, kLevelHalf}},
    {FR, {SR, BR, FC, LFE}, {kLevelDown, kLevelDown, kLevelHalf, kLevelHalf}},
    {SL, {FL, BL, FC, LFE}, {kLevelDown, kLevelDown, kLevelHalf, kLevelHalf}},
    {SR, {FR, BR, FC, LFE}, {kLevelDown, kLevelDown, kLevelHalf, kLevelHalf}},
    {BL, {SL, FL, FC, LFE}, {kLevelDown, kLevelDown, kLevelHalf, kLevelHalf}},
    {BR, {SR, FR, FC, LFE}, {kLevelDown, kLevelDown, kLevelHalf, kLevelHalf}},
};

// Groups of the channel-map-only fold for the centre and the LFE: the first group with a
// member in the output receives in each present member.
struct GroupFold {
  int folded;
  int groups;
  int member[4][2];  // -1: no second member
  float gain[4];
};
constexpr GroupFold kGroupFolds[2] = {
    {FC, 4, {{FL, FR}, {SL, SR}, {BL, BR}, {LFE, -1}}, {kLevelHalf, kLevelDown, kLevelDown, kLevelDown}},
    {LFE, 4, {{FC, -1}, {FL, FR}, {SL, SR}, {BL, BR}}, {kLevelDown, kLevelHalf, kLevelDown, kLevelDown}},
};

// The speaker a lookup picks from the searched mask: the first of its three speakers
// there, then its fourth candidate, which only the LFE bit selects (the front centre on
// the LFE's own rows); -1 when there is none.
int FirstPresent(const Lookup &lookup, uint32_t mask) {
  for (const int speaker : lookup.speaker) {
    if (Has(mask, speaker)) return speaker;
  }
  if ((mask & kMaskLFE) != 0) return lookup.lfeRow ? FC : LFE;
  return -1;
}

// Whether the path from speaker `from` into speaker `to` is in the set (none: -1).
inline bool Taken(const SpeakerPaths &paths, int from, int to) {
  return from >= 0 && to >= 0 && (paths.targets[from] & (1u << to)) != 0;
}

}  // namespace

void AddFirstPresentSource(uint32_t availableMask, float *target, const SourceCandidate candidates[3],
                           const float *lfeSource, float lfeGain, int32_t frames) {
  if (frames <= 0 || target == nullptr || candidates == nullptr) return;
  const float *source = nullptr;
  float gain = 0.0f;
  bool found = false;
  for (int k = 0; k < 3 && !found; ++k) {
    if ((availableMask & candidates[k].speakerBit) != 0) {
      source = candidates[k].source;
      gain = candidates[k].gain;
      found = true;
    }
  }
  if (!found && (availableMask & kMaskLFE) != 0) {
    source = lfeSource;
    gain = lfeGain;
    found = true;
  }
  if (found && source != nullptr) AddScaledSamples(target, source, frames, gain);
}

void AddToFirstPresentTarget(uint32_t availableMask, const float *source, const TargetCandidate candidates[3],
                             float *lfeTarget, float lfeGain, int32_t frames) {
  if (frames <= 0 || source == nullptr || candidates == nullptr) return;
  float *target = nullptr;
  float gain = 0.0f;
  bool found = false;
  for (int k = 0; k < 3 && !found; ++k) {
    if ((availableMask & candidates[k].speakerBit) != 0) {
      target = candidates[k].target;
      gain = candidates[k].gain;
      found = true;
    }
  }
  if (!found && (availableMask & kMaskLFE) != 0) {
    target = lfeTarget;
    gain = lfeGain;
    found = true;
  }
  if (found && target != nullptr) AddScaledSamples(target, source, frames, gain);
}

void FoldToOutputLayout(const AudioBlock *block, const StreamFormat *input, const StreamFormat *output) {
  if (block == nullptr || input == nullptr || output == nullptr || block->Channels == nullptr) return;
  float *const *buffers = block->Channels;
  const int32_t frames = output->Frames;
  const uint32_t in = input->ChannelMask;
  const uint32_t out = output->ChannelMask;
  if (frames <= 0) return;
  if (out == 0) {
    AddScaledSamples(buffers[FL], buffers[FR], frames, kUnity);
    return;
  }
  // A contribution into a speaker the input lacks (its buffer silent) copies at unity.
  auto gainInto = [in](int target, float level) { return Has(in, target) ? level : kUnity; };
  for (const PairedFold &row : kPairedFolds) {
    if (Has(out, row.folded)) continue;
    for (int k = 0; k < 4; ++k) {
      const int target = row.target[k];
      if (!Has(out, target)) continue;
      AddScaledSamples(buffers[target], buffers[row.folded], frames, gainInto(target, row.gain[k]));
      break;
    }
  }
  for (const GroupFold &row : kGroupFolds) {
    if (Has(out, row.folded)) continue;
    for (int g = 0; g < row.groups; ++g) {
      bool received = false;
      for (int m = 0; m < 2; ++m) {
        const int target = row.member[g][m];
        if (target < 0 || !Has(out, target)) continue;
        AddScaledSamples(buffers[target], buffers[row.folded], frames, gainInto(target, row.gain[g]));
        received = true;
      }
      if (received) break;
    }
  }
}

SpeakerPaths FillPaths(uint32_t inputMask, uint32_t outputMask) {
  SpeakerPaths paths{};
  if (outputMask == 0) return paths;
  if (inputMask == 0) inputMask = kMaskStereo;
  for (const FillRow &row : kFillRows) {
    if (!Has(outputMask, row.filled) || Has(inputMask, row.filled)) continue;
    for (int l = 0; l < row.lookups; ++l) {
      const int source = FirstPresent(row.lookup[l], inputMask);
      if (source >= 0) paths.targets[source] |= uint8_t(1u << row.filled);
    }
  }
  return paths;
}

SpeakerPaths FoldPaths(uint32_t inputMask, uint32_t outputMask) {
  SpeakerPaths paths{};
  if (outputMask == 0) {
    paths.targets[FR] = uint8_t(1u << FL);
    return paths;
  }
  for (const FillRow &row : kFoldRows) {
    if (!Has(inputMask, row.filled) || Has(outputMask, row.filled)) continue;
    for (int l = 0; l < row.lookups; ++l) {
      const int target = FirstPresent(row.lookup[l], outputMask);
      if (target >= 0) paths.targets[row.filled] |= uint8_t(1u << target);
    }
  }
  return paths;
}

void FillMissingSpeakers(float *const buffers[8], int32_t frames, uint32_t inputMask, uint32_t outputMask) {
  FillMissingSpeakersExcept(buffers, frames, inputMask, outputMask, SpeakerPaths{});
}

void FillMissingSpeakersExcept(float *const buffers[8], int32_t frames, uint32_t inputMask, uint32_t outputMask,
                               const SpeakerPaths &taken) {
  if (buffers == nullptr || frames <= 0 || outputMask == 0) return;
  if (inputMask == 0) {
    // No input layout: the front left is taken as a stereo pair.
    CopySamples(buffers[FR], buffers[FL], frames);
    inputMask = kMaskStereo;
  }
  for (const FillRow &row : kFillRows) {
    if (!Has(outputMask, row.filled) || Has(inputMask, row.filled)) continue;
    for (int l = 0; l < row.lookups; ++l) {
      const Lookup &lookup = row.lookup[l];
      if (Taken(taken, FirstPresent(lookup, inputMask), row.filled)) continue;
      SourceCandidate candidates[3];
      for (int k = 0; k < 3; ++k) {
        const int speaker = lookup.speaker[k];
        candidates[k] = {kBitOf[speaker], buffers[speaker], RuleGain(lookup.rule[k], speaker, outputMask)};
      }
      if (lookup.lfeRow) {
        AddFirstPresentSource(inputMask, buffers[row.filled], candidates, buffers[FC], kLevelDown, frames);
      } else {
        AddFirstPresentSource(inputMask, buffers[row.filled], candidates, buffers[LFE],
                              RuleGain(lookup.lfeRule, LFE, outputMask), frames);
      }
    }
  }
}

void FoldInputOnlySpeakers(float *const buffers[8], int32_t frames, uint32_t inputMask, uint32_t outputMask) {
  FoldInputOnlySpeakersExcept(buffers, frames, inputMask, outputMask, SpeakerPaths{});
}

void FoldInputOnlySpeakersExcept(float *const buffers[8], int32_t frames, uint32_t inputMask, uint32_t outputMask,
                                 const SpeakerPaths &taken) {
  if (buffers == nullptr || frames <= 0) return;
  if (outputMask == 0) {
    if (!Taken(taken, FR, FL)) AddScaledSamples(buffers[FL], buffers[FR], frames, kUnity);
    return;
  }
  for (const FillRow &row : kFoldRows) {
    if (!Has(inputMask, row.filled) || Has(outputMask, row.filled)) continue;
    for (int l = 0; l < row.lookups; ++l) {
      const Lookup &lookup = row.lookup[l];
      if (Taken(taken, row.filled, FirstPresent(lookup, outputMask))) continue;
      TargetCandidate candidates[3];
      for (int k = 0; k < 3; ++k) {
        const int speaker = lookup.speaker[k];
        candidates[k] = {kBitOf[speaker], buffers[speaker], RuleGain(lookup.rule[k], speaker, inputMask)};
      }
      if (lookup.lfeRow) {
        AddToFirstPresentTarget(outputMask, buffers[row.filled], candidates, buffers[FC], kLevelDown, frames);
      } else {
        AddToFirstPresentTarget(outputMask, buffers[row.filled], candidates, buffers[LFE],
                                RuleGain(lookup.lfeRule, LFE, inputMask), frames);
      }
    }
  }
}

}  // namespace bvdsp
