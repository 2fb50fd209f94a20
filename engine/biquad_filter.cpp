// Placeholder: passes samples through until the block filter lands.
#include "engine/biquad_filter.h"

#include "platform/mxcsr.h"

namespace bvdsp {
DenormalGuard::DenormalGuard() : saved_(PlatformReadMxcsr()) { PlatformWriteMxcsr(saved_ | 0x8840u); }
DenormalGuard::~DenormalGuard() { PlatformWriteMxcsr(saved_); }
void BiquadSectionProcess(BiquadSection *, const float *in, float *out, int32_t frames) {
  for (int32_t i = 0; i < frames; ++i) out[i] = in[i];
}
void BiquadSectionClear(BiquadSection *s) { s->x1 = s->x2 = 0.0f; s->y1 = s->y2 = 0.0; }
}  // namespace bvdsp
