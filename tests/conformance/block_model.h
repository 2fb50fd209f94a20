// What one BVDSPAPI_Process call may do to the host's buffers and to the components'
// meters, worked out from the stage rules alone (not from the engine's code):
//
// - a per-channel stage over (count, frames) touches the first frames samples of the
//   buffers of slots 0 to count-1: the instance gains, mute, the effects-off high-pass and
//   attenuation, solo boost, a component's output gain and parallel sum use the output's
//   (C, N); a component's input gain uses the input's (Ci, Ni);
// - the layout steps write only the first N samples of the buffers of the speakers they
//   add into: the fill into the output speakers the input lacks (and FR, the copy of FL,
//   for an input mask of 0), the folds into the output's speakers (into FL alone for an
//   output mask of 0);
// - the virtualizer's render works in place on FL, FR and the buffers of its input's
//   speakers; its fold path and mono path are the fold rules above; a block that meets
//   its lockout is left as it is; its test tone first sets all eight buffers;
// - hardware mode, the instance lockout and a component whose turn does not come write
//   nothing.
// Every stage writes a prefix of a buffer, so the region is one frame count per slot.
#pragma once

#include <cstdint>
#include <vector>

#include "conformance/engine_plan.h"

namespace bvdsp::test {

// The counts and masks of one block, as the host passes them.
struct BlockCase {
  int32_t inCount, outCount;
  uint32_t inMask, outMask;
  int32_t inFrames, outFrames;
};

// Per slot buffer, the number of leading frames the block may change.
struct WritableRegion {
  int32_t frames[BVDSP_MAX_CHANNELS] = {};

  void Slot(int32_t slot, int32_t count);
  // Slots 0 to channels-1 (at most eight buffers).
  void Channels(int32_t channels, int32_t count);
  // The slots of the eight speakers of the mask.
  void Speakers(uint32_t mask, int32_t count);
  bool Writable(int32_t slot, int32_t frame) const { return frame < frames[slot]; }
};

struct BlockOutcome {
  WritableRegion region;
  // Indexes into the plan's components of those whose turn comes, in chain order.
  std::vector<int32_t> ran;
  // Whether the last component's meter point reaches the output through the post and
  // output gains alone (and the solo boost), with effects on.
  bool lastMeterReachesOutput = false;
  bool soloBoost = false;
};

// componentsPresent: whether the plan's components could be created at this rate.
BlockOutcome PredictBlock(const EnginePlan &plan, bool componentsPresent, const BlockCase &block);

}  // namespace bvdsp::test
