// The render's mixing loops for every x86-64 processor (SSE2 lanes), and the choice
// between them and the AVX2 ones.
#include "virtualizer/render_mix.h"

#include "virtualizer/fir_kernel.h"
#include "virtualizer/render_mix_loops.h"

namespace bvdsp {

const RenderMixLoops kRenderMixLoopsBaseline = Table("baseline");

const RenderMixLoops *ActiveRenderMixLoops() {
  return FirKernelSupported(FirKernelId::Avx2) ? &kRenderMixLoopsAvx2 : &kRenderMixLoopsBaseline;
}

}  // namespace bvdsp
