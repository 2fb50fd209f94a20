// The render's mixing loops with AVX2 lanes: the same loops as render_mix.h, built for
// AVX2 (eight floats or four doubles a register).
#include "virtualizer/render_mix.h"

namespace bvdsp {

namespace {

void PairIntoFrontAvx2(float *fl, float *fr, const float *a, const float *b, double gain, int32_t count) {
  render_mix::PairIntoFront(fl, fr, a, b, gain, count);
}
void PairAddIntoFrontAvx2(float *fl, float *fr, const float *left, const float *right, const float *a,
                              const float *b, double gain, int32_t count) {
  render_mix::PairAddIntoFront(fl, fr, left, right, a, b, gain, count);
}
void AddIntoFrontAvx2(float *fl, float *fr, const float *x, double gain, int32_t count) {
  render_mix::AddIntoFront(fl, fr, x, gain, count);
}
void ScaleAndAddIntoFrontAvx2(float *fl, float *fr, float *x, float level, double gain, int32_t count) {
  render_mix::ScaleAndAddIntoFront(fl, fr, x, level, gain, count);
}
void DryDownmixAvx2(float *dl, float *dr, const float *fl, const float *fr, const float *fc, const float *lfe,
                        const float *bl, const float *br, const float *sl, const float *sr, float level,
                        bool withSides, int32_t count) {
  render_mix::DryDownmix(dl, dr, fl, fr, fc, lfe, bl, br, sl, sr, level, withSides, count);
}
void DryWetMixAvx2(float *fl, float *fr, const float *dl, const float *dr, float dry, float wet, int32_t count) {
  render_mix::DryWetMix(fl, fr, dl, dr, dry, wet, count);
}

}  // namespace

const RenderMixLoops kRenderMixLoopsAvx2 = {
    "avx2",
    PairIntoFrontAvx2,
    PairAddIntoFrontAvx2,
    AddIntoFrontAvx2,
    ScaleAndAddIntoFrontAvx2,
    DryDownmixAvx2,
    DryWetMixAvx2,
};

}  // namespace bvdsp
