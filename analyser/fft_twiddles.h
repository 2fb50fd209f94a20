// The twiddle factors of the analysis FFT, one table per butterfly stage.
//
// A stage of group size L (half-size H = L/2) uses the twiddles w_j = e^(+2 pi i j / L)
// for j = 0 .. H-1. Up to kMaxRecurrenceGroupSize they come from the single-precision
// recurrence the analysis has always used: theta = float(2 pi / L), s = sin(theta/2),
// beta = sin(theta), alpha = (s * -2) * s, w_0 = 1, then
//   w_re <- w_re + (w_re alpha - w_im beta),  w_im <- w_im + (w_im alpha + w_re_old beta).
// Its error grows with the stage: at most 3.8e-5 of the true twiddle for L = 2^20, but
// 3.1e-4 at 2^21 and a wrong sign past 2^27. So the larger stages take their twiddles
// computed directly in double precision, each rounded once to float.
//
// Layout (planar): the real parts of every table, then as many imaginary parts. The
// recurrence stage of half-size H starts at entry H - 1 (the stages 2, 4, 8, ... follow
// one another). For N above kMaxRecurrenceGroupSize one direct table of N/2 entries
// follows them, the twiddles of the last stage; a direct stage of group size L reads
// every (N/L)-th of its entries.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bvdsp {

constexpr int64_t kMaxRecurrenceGroupSize = int64_t(1) << 20;

// Where a stage's twiddles lie in the table: real parts at entry Offset, imaginary
// parts TwiddleCount entries later, twiddle j at Offset + j * Stride.
struct FftStageTwiddles {
  size_t Offset;
  size_t Stride;
};

// The number of complex entries of the table for an FFT of N points (a power of two of
// at least 2): min(N, kMaxRecurrenceGroupSize) - 1, plus N/2 when N is larger.
size_t FftTwiddleCount(int64_t N);
// The table position of the stage of group size L (2 <= L <= N).
FftStageTwiddles FftStageTwiddlesFor(int64_t N, int64_t L);
// Fills 2 * FftTwiddleCount(N) floats. False (table untouched or partly written) when
// the scratch of the direct twiddles cannot be allocated.
bool FillFftTwiddles(float *table, int64_t N);

}  // namespace bvdsp
