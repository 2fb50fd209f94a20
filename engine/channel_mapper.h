// The channel mapper (component type 0): fills output speakers that the input lacks.
#pragma once

#include "engine/component.h"
#include "engine/realtime.h"

namespace bvdsp {

// Sets no record or idle callback; those stay null from the zero-filled block, and the slot loops
// skip them.
void ChannelMapperInit(ComponentHeader *state);
void ChannelMapperDispose(ComponentHeader *state);
// An output mask of 0, or a raised ComponentLockout, leaves the buffers and LayoutStepsDone
// untouched.
BVDSP_REALTIME void ChannelMapperProcess(ComponentHeader *state, const AudioBlock *block, const StreamFormat *input,
                                         const StreamFormat *output, int32_t effectsOff);
// Returns 0 for every id and ignores the payload.
uint32_t ChannelMapperSetParameter(ComponentHeader *state, int32_t parameterId, uint32_t reserved,
                                   const uint8_t *payload, uint32_t size, int32_t sampleRate);
uint32_t ChannelMapperReadWriteData(ComponentHeader *state, int32_t dataId, const uint8_t *input,
                                    uint32_t inputSize, uint8_t *output);

}  // namespace bvdsp
