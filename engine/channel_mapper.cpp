// Placeholder channel mapper.
#include "engine/channel_mapper.h"

namespace bvdsp {
void ChannelMapperInit(ComponentHeader *) {}
void ChannelMapperDispose(ComponentHeader *) {}
}  // namespace bvdsp
