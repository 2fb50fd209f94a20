// The block pipeline of BVDSPAPI_Process and the wrapper around each component's
// process callback. Audio thread only; see instance.h for the handshakes it meets.
#pragma once

#include <cstdint>

#include "engine/instance.h"
#include "engine/realtime.h"

namespace bvdsp {

// Multiplies the first frames samples of buffers 0..count-1 by gain (nothing when either
// count is 0 or below).
BVDSP_REALTIME void GainStage(float *const *buffers, int32_t count, int32_t frames, float gain);

// One block whose channel counts are at most 8; blocks longer than 512 frames run in
// pieces of 512 inside one ProcessBusy mark.
BVDSP_REALTIME void ProcessBlock(DspInstance *instance, const AudioBlock *block, const StreamFormat *input,
                                 const StreamFormat *output);

// One component's turn: input gain, analyser feeds, the callback in place or in parallel
// mode, output gain, peak meters.
BVDSP_REALTIME void RunComponent(DspInstance *instance, ComponentHeader *component, const AudioBlock *block,
                                 const StreamFormat *input, const StreamFormat *output);

// The effects-off layout steps: the fill and then the fold, each unless a component's turn
// in this block already did it (doneByComponents: kLayoutFilled | kLayoutFolded). A path
// from an input speaker into an output speaker that both steps would take is taken once.
BVDSP_REALTIME void EffectsOffLayoutSteps(float *const *buffers, int32_t frames, uint32_t inputMask,
                                          uint32_t outputMask, uint8_t doneByComponents);

}  // namespace bvdsp
