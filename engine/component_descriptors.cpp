// The component types, indexed by type number.
#include "engine/channel_mapper.h"
#include "virtualizer/surround_virtualizer.h"

namespace bvdsp {

const ComponentDescriptor ComponentDescriptorTable[kComponentTypeCount] = {
    {uint32_t(sizeof(ComponentHeader)), ChannelMapperInit, ChannelMapperDispose},
    {uint32_t(sizeof(SurroundVirtualizer)), VirtualizerInit, VirtualizerDispose},
};

}  // namespace bvdsp
