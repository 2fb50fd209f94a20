// Placeholder: the conversions change nothing until they land.
#include "engine/speaker_layout.h"

namespace bvdsp {
void FoldToOutputLayout(const AudioBlock *, const StreamFormat *, const StreamFormat *) {}
void FillMissingSpeakers(float *const[8], int32_t, uint32_t, uint32_t) {}
void FoldInputOnlySpeakers(float *const[8], int32_t, uint32_t, uint32_t) {}
}  // namespace bvdsp
