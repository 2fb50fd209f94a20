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
// groups) in its lanes, each lane doing the arithmetic above, and runs two stages in
// one pass over the data while the points are in registers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bvdsp {

// All stages, L = 2, 4, ... N, with their twiddles from the tables of fft_twiddles.h.
// re, im:   I/O: N floats each (N a power of two of at least 2)
// twiddles: I: the 2 * FftRecurrenceTwiddleCount(N) floats of the recurrence table
// angles:   I: the FftTwiddleAngleCount(N) doubles of the angle table (none up to 2^20)
using FftStagesFunction = void (*)(float *re, float *im, int64_t N, const float *twiddles, const double *angles);

void FftStagesReference(float *re, float *im, int64_t N, const float *twiddles, const double *angles);
#if defined(__SSE2__)
void FftStagesSse2(float *re, float *im, int64_t N, const float *twiddles, const double *angles);
#endif

// The fastest kernel this build has (SSE2 is part of every x86-64 processor).
FftStagesFunction BestFftStages();

}  // namespace bvdsp
