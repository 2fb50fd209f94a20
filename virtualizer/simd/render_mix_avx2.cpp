// The render's mixing loops with AVX2 lanes: the loops of render_mix_loops.h, built for
// AVX2 (eight floats or four doubles a register).
#include "virtualizer/render_mix.h"

#include "virtualizer/render_mix_loops.h"

namespace bvdsp {

const RenderMixLoops kRenderMixLoopsAvx2 = Table("avx2");

}  // namespace bvdsp
