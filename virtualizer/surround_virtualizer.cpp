// Placeholder virtualizer lifecycle.
#include "virtualizer/surround_virtualizer.h"

namespace bvdsp {
void VirtualizerInit(ComponentHeader *) {}
void VirtualizerDispose(ComponentHeader *) {}
}  // namespace bvdsp
