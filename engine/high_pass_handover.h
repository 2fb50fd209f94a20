// The hand-over of the effects-off high-pass settings from the control thread to the
// audio thread: a triple buffer of {enable, coefficient set}.
//
// The writer (one control call at a time) fills its own back set and swaps it into the
// middle position, marked fresh; the audio thread, at the start of a block that filters,
// swaps a fresh middle set into its front position. Neither side waits, and the audio
// thread only ever reads a set that no control call is writing, so a block is filtered
// wholly with the old settings or wholly with the new ones.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/biquad_design.h"
#include "engine/realtime.h"

namespace bvdsp {

struct HighPassSet {
  BiquadCoefficients HighPassCoefficients;
  uint8_t HighPassEnable;
};

struct HighPassHandover {
  HighPassSet Sets[3];
  uint8_t Middle;  // index of the middle set, | kHighPassFresh when not yet taken; exchanged atomically
  uint8_t Back;    // control side only: the set the next write fills
  uint8_t Front;   // audio side only: the set the blocks read
};

constexpr uint8_t kHighPassFresh = 0x4;
static_assert(std::atomic_ref<uint8_t>::is_always_lock_free);

// Zero-filled record to a usable one: front 0, middle 1, back 2, all sets zero and off.
void HighPassHandoverInit(HighPassHandover *handover);
// Control thread: publishes a new set.
void HighPassHandoverPublish(HighPassHandover *handover, const HighPassSet &set);
// Audio thread: the set to use for this block (takes a fresh one when there is one).
BVDSP_REALTIME const HighPassSet *HighPassHandoverAcquire(HighPassHandover *handover);
// Control thread, while no block runs: the newest published set.
const HighPassSet *HighPassHandoverLatest(const HighPassHandover *handover);

}  // namespace bvdsp
