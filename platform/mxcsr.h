// The processor's floating-point control register (MXCSR) of the calling thread.
#pragma once

#include <cstdint>
#include <xmmintrin.h>

namespace bvdsp {

inline uint32_t PlatformReadMxcsr() { return _mm_getcsr(); }
inline void PlatformWriteMxcsr(uint32_t value) { _mm_setcsr(value); }

}  // namespace bvdsp
