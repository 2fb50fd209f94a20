// Speaker-layout conversions inside the eight planar slot buffers of one block, in place.
// Stateless, reentrant, audio thread. They only add: target += gain·source, the product
// rounded to single precision before the sum (vectorised with the same two roundings per
// sample, so every build gives the same bits). Frames of 0 or below change nothing. A test
// for a speaker looks at its own mask bit; only the rules for a mask of 0 look at the
// whole mask. The LFE lookups of the fill and the fold that find none of their three
// speakers add nothing (no fallback to the front centre).
#pragma once

#include <cstdint>

#include "bvdsp.h"
#include "engine/realtime.h"

namespace bvdsp {

// Speaker slots: the fixed order of the eight channel buffers.
enum SpeakerSlot : int32_t {
  SlotFrontLeft = 0,
  SlotFrontRight = 1,
  SlotFrontCentre = 2,
  SlotLowFrequency = 3,
  SlotBackLeft = 4,
  SlotBackRight = 5,
  SlotSideLeft = 6,
  SlotSideRight = 7,
};

// Mask bits of the eight slot speakers.
constexpr uint32_t kMaskFL = 0x1, kMaskFR = 0x2, kMaskFC = 0x4, kMaskLFE = 0x8, kMaskBL = 0x10,
                   kMaskBR = 0x20, kMaskSL = 0x200, kMaskSR = 0x400;
constexpr uint32_t kMaskStereo = 0x3;
constexpr uint32_t kMask51Back = 0x3F;
constexpr uint32_t kMask51Side = 0x60F;
constexpr uint32_t kMask71 = 0x63F;

// The level constants of the conversions (0.7083 is not 1/sqrt 2; 1.4118311 is its
// reciprocal rounded to single precision).
constexpr float kLevelHalf = 0.5f;
constexpr float kLevelDown = 0.7083f;
constexpr float kLevelUp = 1.4118311f;

// The channel-map-only fold: every speaker the output lacks into the output layout.
BVDSP_REALTIME void FoldToOutputLayout(const AudioBlock *block, const StreamFormat *input,
                                       const StreamFormat *output);
// Each output speaker the input lacks receives the signal of a present input speaker.
BVDSP_REALTIME void FillMissingSpeakers(float *const buffers[8], int32_t frames, uint32_t inputMask,
                                        uint32_t outputMask);
// Each input speaker the output lacks is added into present output speakers.
BVDSP_REALTIME void FoldInputOnlySpeakers(float *const buffers[8], int32_t frames, uint32_t inputMask,
                                          uint32_t outputMask);

// A set of paths between speakers: bit t of targets[s] is the path from slot s into slot t.
struct SpeakerPaths {
  uint8_t targets[8];
};

// The paths that FillMissingSpeakers and FoldInputOnlySpeakers take for these masks (a
// path is in the set once, however many lookups take it).
BVDSP_REALTIME SpeakerPaths FillPaths(uint32_t inputMask, uint32_t outputMask);
BVDSP_REALTIME SpeakerPaths FoldPaths(uint32_t inputMask, uint32_t outputMask);

// The same conversions, leaving out each contribution whose path is in `taken`. A lookup
// whose path is left out adds nothing; it does not move on to a further candidate.
BVDSP_REALTIME void FillMissingSpeakersExcept(float *const buffers[8], int32_t frames, uint32_t inputMask,
                                              uint32_t outputMask, const SpeakerPaths &taken);
BVDSP_REALTIME void FoldInputOnlySpeakersExcept(float *const buffers[8], int32_t frames, uint32_t inputMask,
                                                uint32_t outputMask, const SpeakerPaths &taken);

struct SourceCandidate {
  uint32_t speakerBit;
  const float *source;
  float gain;
};
struct TargetCandidate {
  uint32_t speakerBit;
  float *target;
  float gain;
};
// Adds gain·source into target for the first candidate (the LFE being the fourth)
// whose bit the available mask has; nothing when it has none.
BVDSP_REALTIME void AddFirstPresentSource(uint32_t availableMask, float *target, const SourceCandidate candidates[3],
                                          const float *lfeSource, float lfeGain, int32_t frames);
BVDSP_REALTIME void AddToFirstPresentTarget(uint32_t availableMask, const float *source,
                                            const TargetCandidate candidates[3], float *lfeTarget, float lfeGain,
                                            int32_t frames);

}  // namespace bvdsp
