// The channel mapper (component type 0): its state is the header alone. Each block it
// gives every output speaker the input lacks the signal of a present input speaker.
#include "engine/channel_mapper.h"

#include "engine/atomic_fields.h"
#include "engine/speaker_layout.h"

namespace bvdsp {

void ChannelMapperInit(ComponentHeader *state) {
  state->InPlace = 1;
  state->Parallel = 0;
  state->SetParameterHandler = ChannelMapperSetParameter;
  state->ReadWriteDataHandler = ChannelMapperReadWriteData;
  state->ProcessCallback = ChannelMapperProcess;
}

void ChannelMapperDispose(ComponentHeader *) {}

void ChannelMapperProcess(ComponentHeader *state, const AudioBlock *block, const StreamFormat *input,
                          const StreamFormat *output, int32_t /*effectsOff*/) {
  RaiseFlag(state->ComponentBusy);
  if (!IsRaised(state->ComponentLockout) && output->ChannelMask != 0) {
    FillMissingSpeakers(block->Channels, output->Frames, input->ChannelMask, output->ChannelMask);
    state->LayoutStepsDone |= kLayoutFilled;
  }
  LowerFlag(state->ComponentBusy);
}

uint32_t ChannelMapperSetParameter(ComponentHeader *, int32_t, uint32_t, const uint8_t *, uint32_t, int32_t) {
  return 0;
}

uint32_t ChannelMapperReadWriteData(ComponentHeader *, int32_t, const uint8_t *, uint32_t, uint8_t *) { return 0; }

}  // namespace bvdsp
