// The butterfly stages of the analysis FFT: radix 2, in place, on planar data (the N
// real parts in one array, the N imaginary parts in another), after the bit-reversal
// permutation.
//
// Every kernel computes, in the stage of group size L = 2H, for each group start g (a
// multiple of L below N) and each j below H, with a = g + j, b = a + H and w the stage's
// twiddle j,
//   t_re = w_re * b_re - w_im * b_im,  t_im = w_re * b_im + w_im * b_re,
//   b = a - t,  a = a + t,
// each product and each sum rounded to single precision, no fused multiply-add. The
// butterflies of one stage touch disjoint pairs, so the order in which a kernel visits
// them changes nothing: all kernels give bit-identical results. The vector kernel runs
// consecutive j (or, in the stages of one and two butterflies per group, consecutive
// groups) in its lanes, each lane doing the arithmetic above.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bvdsp {

// re, im: I/O: N floats each
// H:      the stage's half group size (1 .. N/2)
// wr, wi: I: the stage's twiddles, twiddle j at wr[j * stride], wi[j * stride]
using FftStageFunction = void (*)(float *re, float *im, int64_t N, int64_t H, const float *wr, const float *wi,
                                  size_t stride);

void FftStageReference(float *re, float *im, int64_t N, int64_t H, const float *wr, const float *wi, size_t stride);
#if defined(__SSE2__)
void FftStageSse2(float *re, float *im, int64_t N, int64_t H, const float *wr, const float *wi, size_t stride);
#endif

// The fastest kernel this build has (SSE2 is part of every x86-64 processor).
FftStageFunction BestFftStage();

// Every stage, L = 2, 4, ... N, with its twiddles from the table of FillFftTwiddles.
void FftRunStages(float *re, float *im, int64_t N, const float *twiddles, FftStageFunction stage);

}  // namespace bvdsp
