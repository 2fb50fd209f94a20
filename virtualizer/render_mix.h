// The virtualizer render's per-sample mixing loops, written once here and compiled per
// instruction set (render_mix.cpp for the baseline, simd/render_mix_avx2.cpp with AVX2),
// both at -O3 so that the compiler puts consecutive samples in vector lanes (checking at
// run time that the buffers do not overlap, and running plain loops when they do, so a
// host that hands one buffer for two speakers gets the sequential result). Every loop
// is element-wise: each output sample goes through the same IEEE operations in the same
// order whatever the lane width (the pair sums in single precision, the gains in double
// precision with one rounding to single per output sample, no contraction), so every
// build and processor gives the same bits.
#pragma once

#include <cstdint>

#include "engine/realtime.h"

namespace bvdsp {

struct RenderMixLoops {
  const char *Name;
  // The front pair: fl = g·(fl + b) and fr = g·(fr + a), the sums in single precision,
  // converted to double, multiplied by g and rounded to single.
  void (*PairIntoFront)(float *fl, float *fr, const float *a, const float *b, double gain, int32_t count);
  // fl = fl + g·(left + b) and fr = fr + g·(right + a): the sums in single precision,
  // the product and the addition to the double of fl (fr) in double, one rounding.
  void (*PairAddIntoFront)(float *fl, float *fr, const float *left, const float *right, const float *a,
                           const float *b, double gain, int32_t count);
  // fl = fl + g·x and fr = fr + g·x in double precision with one rounding.
  void (*AddIntoFront)(float *fl, float *fr, const float *x, double gain, int32_t count);
  // x = level·x in single precision over the whole block, then fl = fl + g·x and
  // fr = fr + g·x as above.
  void (*ScaleAndAddIntoFront)(float *fl, float *fr, float *x, float level, double gain, int32_t count);
  // dl = fl + d·fc + d·lfe + d·bl (+ d·sl when withSides), dr the same with fr, br, sr:
  // each product rounded to single before its addition, in that order.
  void (*DryDownmix)(float *dl, float *dr, const float *fl, const float *fr, const float *fc, const float *lfe,
                     const float *bl, const float *br, const float *sl, const float *sr, float level, bool withSides,
                     int32_t count);
  // fl = dry·dl + wet·fl and fr = dry·dr + wet·fr in single precision.
  void (*DryWetMix)(float *fl, float *fr, const float *dl, const float *dr, float dry, float wet, int32_t count);
};

extern const RenderMixLoops kRenderMixLoopsBaseline;
extern const RenderMixLoops kRenderMixLoopsAvx2;

// The loops the render uses: AVX2 where the processor runs it, else the baseline.
BVDSP_REALTIME const RenderMixLoops *ActiveRenderMixLoops();

// The loops themselves, for the per-instruction-set files to instantiate.
namespace render_mix {

BVDSP_REALTIME inline void PairIntoFront(float *fl, float *fr, const float *a, const float *b, double gain, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const float sumL = fl[i] + b[i];
    const float sumR = fr[i] + a[i];
    fl[i] = float(gain * double(sumL));
    fr[i] = float(gain * double(sumR));
  }
}

BVDSP_REALTIME inline void PairAddIntoFront(float *fl, float *fr, const float *left,
                             const float *right, const float *a, const float *b,
                             double gain, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const float sumL = left[i] + b[i];
    const float sumR = right[i] + a[i];
    fl[i] = float(double(fl[i]) + gain * double(sumL));
    fr[i] = float(double(fr[i]) + gain * double(sumR));
  }
}

BVDSP_REALTIME inline void AddIntoFront(float *fl, float *fr, const float *x, double gain,
                         int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const double scaled = gain * double(x[i]);
    fl[i] = float(double(fl[i]) + scaled);
    fr[i] = float(double(fr[i]) + scaled);
  }
}

BVDSP_REALTIME inline void ScaleAndAddIntoFront(float *fl, float *fr, float *x, float level, double gain, int32_t count) {
  // Two passes, as two stages: the whole of x is scaled before any addition.
  for (int32_t i = 0; i < count; ++i) x[i] = level * x[i];
  AddIntoFront(fl, fr, x, gain, count);
}

// One side of the downmix (a run-time alias check per buffer: two sides in one loop
// would need more checks than the compiler versions a loop for).
BVDSP_REALTIME inline void DryDownmixSide(float *d, const float *front, const float *fc, const float *lfe, const float *back,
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

BVDSP_REALTIME inline void DryDownmix(float *dl, float *dr, const float *fl, const float *fr, const float *fc, const float *lfe,
                       const float *bl, const float *br, const float *sl, const float *sr, float level, bool withSides,
                       int32_t count) {
  DryDownmixSide(dl, fl, fc, lfe, bl, withSides ? sl : nullptr, level, count);
  DryDownmixSide(dr, fr, fc, lfe, br, withSides ? sr : nullptr, level, count);
}

BVDSP_REALTIME inline void DryWetMix(float *fl, float *fr, const float *dl,
                      const float *dr, float dry, float wet, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    fl[i] = dry * dl[i] + wet * fl[i];
    fr[i] = dry * dr[i] + wet * fr[i];
  }
}

}  // namespace render_mix

}  // namespace bvdsp
