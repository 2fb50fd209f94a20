// The virtualizer render's per-sample mixing loops, written once (render_mix_loops.h)
// and compiled per instruction set (render_mix.cpp for the baseline,
// simd/render_mix_avx2.cpp with AVX2), both at -O3 so that the compiler puts
// consecutive samples in vector lanes (checking at run time that the buffers do not
// overlap, and running plain loops when they do, so a host that hands one buffer for
// two speakers gets the sequential result). Every loop is element-wise: each output
// sample goes through the same IEEE operations in the same order whatever the lane
// width (the pair sums in single precision, the gains in double precision with one
// rounding to single per output sample, no contraction), so every build and processor
// gives the same bits.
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

}  // namespace bvdsp
