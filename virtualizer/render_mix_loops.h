// The bodies of the render's mixing loops, included only by the files that build a loop
// table for one instruction set (render_mix.cpp, simd/render_mix_avx2.cpp). They sit in
// an anonymous namespace on purpose: each of those files is compiled with its own
// instruction-set flags, so each must keep its own copy of every loop. Shared inline
// functions would leave the linker one copy for both tables, which could hand AVX
// instructions to a processor without AVX.
#pragma once

#include <cstdint>

#include "engine/realtime.h"
#include "virtualizer/render_mix.h"

namespace bvdsp {

namespace {

BVDSP_REALTIME void PairIntoFront(float *fl, float *fr, const float *a, const float *b, double gain, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const float sumL = fl[i] + b[i];
    const float sumR = fr[i] + a[i];
    fl[i] = float(gain * double(sumL));
    fr[i] = float(gain * double(sumR));
  }
}

BVDSP_REALTIME void PairAddIntoFront(float *fl, float *fr, const float *left,
                             const float *right, const float *a, const float *b,
                             double gain, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const float sumL = left[i] + b[i];
    const float sumR = right[i] + a[i];
    fl[i] = float(double(fl[i]) + gain * double(sumL));
    fr[i] = float(double(fr[i]) + gain * double(sumR));
  }
}

BVDSP_REALTIME void AddIntoFront(float *fl, float *fr, const float *x, double gain,
                         int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const double scaled = gain * double(x[i]);
    fl[i] = float(double(fl[i]) + scaled);
    fr[i] = float(double(fr[i]) + scaled);
  }
}

BVDSP_REALTIME void ScaleAndAddIntoFront(float *fl, float *fr, float *x, float level, double gain, int32_t count) {
  // Two passes, as two stages: the whole of x is scaled before any addition.
  for (int32_t i = 0; i < count; ++i) x[i] = level * x[i];
  AddIntoFront(fl, fr, x, gain, count);
}

// One side of the downmix (a run-time alias check per buffer: two sides in one loop
// would need more checks than the compiler versions a loop for).
BVDSP_REALTIME void DryDownmixSide(float *d, const float *front, const float *fc, const float *lfe, const float *back,
                           const float *side, float level, int32_t count) {
  if (side != nullptr) {
    for (int32_t i = 0; i < count; ++i) {
      float x = front[i];
      x = x + level * fc[i];
      x = x + level * lfe[i];
      x = x + level * back[i];
      x = x + level * side[i];
      d[i] = x;
    }
  } else {
    for (int32_t i = 0; i < count; ++i) {
      float x = front[i];
      x = x + level * fc[i];
      x = x + level * lfe[i];
      x = x + level * back[i];
      d[i] = x;
    }
  }
}

BVDSP_REALTIME void DryDownmix(float *dl, float *dr, const float *fl, const float *fr, const float *fc, const float *lfe,
                       const float *bl, const float *br, const float *sl, const float *sr, float level, bool withSides,
                       int32_t count) {
  DryDownmixSide(dl, fl, fc, lfe, bl, withSides ? sl : nullptr, level, count);
  DryDownmixSide(dr, fr, fc, lfe, br, withSides ? sr : nullptr, level, count);
}

BVDSP_REALTIME void DryWetMix(float *fl, float *fr, const float *dl,
                      const float *dr, float dry, float wet, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    fl[i] = dry * dl[i] + wet * fl[i];
    fr[i] = dry * dr[i] + wet * fr[i];
  }
}

// The table of this file's copies of the loops.
constexpr RenderMixLoops Table(const char *name) {
  return {name, PairIntoFront, PairAddIntoFront, AddIntoFront, ScaleAndAddIntoFront, DryDownmix, DryWetMix};
}

}  // namespace

}  // namespace bvdsp
