// The render's mixing loops for every x86-64 processor (SSE2 lanes), and the choice
// between them and the AVX2 ones.
#include "virtualizer/render_mix.h"

#include "virtualizer/fir_kernel.h"

namespace bvdsp {

namespace {

void PairIntoFrontBaseline(float *fl, float *fr, const float *a, const float *b, double gain, int32_t count) {
  render_mix::PairIntoFront(fl, fr, a, b, gain, count);
}
void PairAddIntoFrontBaseline(float *fl, float *fr, const float *left, const float *right, const float *a,
                              const float *b, double gain, int32_t count) {
  render_mix::PairAddIntoFront(fl, fr, left, right, a, b, gain, count);
}
void AddIntoFrontBaseline(float *fl, float *fr, const float *x, double gain, int32_t count) {
  render_mix::AddIntoFront(fl, fr, x, gain, count);
}
void ScaleAndAddIntoFrontBaseline(float *fl, float *fr, float *x, float level, double gain, int32_t count) {
  render_mix::ScaleAndAddIntoFront(fl, fr, x, level, gain, count);
}
void DryDownmixBaseline(float *dl, float *dr, const float *fl, const float *fr, const float *fc, const float *lfe,
                        const float *bl, const float *br, const float *sl, const float *sr, float level,
                        bool withSides, int32_t count) {
  render_mix::DryDownmix(dl, dr, fl, fr, fc, lfe, bl, br, sl, sr, level, withSides, count);
}
void DryWetMixBaseline(float *fl, float *fr, const float *dl, const float *dr, float dry, float wet, int32_t count) {
  render_mix::DryWetMix(fl, fr, dl, dr, dry, wet, count);
}

}  // namespace

const RenderMixLoops kRenderMixLoopsBaseline = {
    "baseline",
    PairIntoFrontBaseline,
    PairAddIntoFrontBaseline,
    AddIntoFrontBaseline,
    ScaleAndAddIntoFrontBaseline,
    DryDownmixBaseline,
    DryWetMixBaseline,
};

const RenderMixLoops *ActiveRenderMixLoops() {
  return FirKernelSupported(FirKernelId::Avx2) ? &kRenderMixLoopsAvx2 : &kRenderMixLoopsBaseline;
}

}  // namespace bvdsp
