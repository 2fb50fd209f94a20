// The twiddle factors of the analysis FFT.
//
// A stage of group size L (half-size H = L/2) uses the twiddles w_j = e^(+2 pi i j / L)
// for j = 0 .. H-1. Up to kMaxRecurrenceGroupSize they come from the single-precision
// recurrence the analysis has always used: theta = float(2 pi / L), s = sin(theta/2),
// beta = sin(theta), alpha = (s * -2) * s, w_0 = 1, then
//   w_re <- w_re + (w_re alpha - w_im beta),  w_im <- w_im + (w_im alpha + w_re_old beta).
// Its error grows with the stage: at most 3.8e-5 of the true twiddle for L = 2^20, but
// 3.1e-4 at 2^21 and a wrong sign past 2^27. So the larger stages compute theirs
// directly: w_j = e^(2 pi i k / N) with k = j N/L, split as k = hi * M + lo (M the
// smallest power of two with M^2 >= N/2) into a coarse and a fine angle whose cos and
// sin come from the engine's correctly rounded functions; one complex product in double
// precision (error a few 1e-16) is rounded to float.
//
// Two tables, made once per FFT size:
// - the recurrence twiddles, planar: the real parts of the stages 2, 4, ...
//   min(N, kMaxRecurrenceGroupSize), then as many imaginary parts; the stage of
//   half-size H starts at entry H - 1. Every FFT reads them, so they are kept rather
//   than rebuilt per transform.
// - above kMaxRecurrenceGroupSize points, the angle table, in double precision: cos and
//   sin of the M fine angles 2 pi lo / N, then of the N/(2M) coarse angles
//   2 pi hi M / N; about 2 sqrt(N) pairs where a stored last stage would take N/2
//   twiddles. A direct stage computes its twiddles block by block from it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bvdsp {

constexpr int64_t kMaxRecurrenceGroupSize = int64_t(1) << 20;
// The twiddles a kernel computes at a time in a direct stage (a multiple of 4, and
// a divisor of every direct stage's half-size).
constexpr int64_t kFftTwiddleBlock = 512;

inline bool FftDirectStage(int64_t L) { return L > kMaxRecurrenceGroupSize; }

// The number of complex entries of the recurrence table for an FFT of N points (a power
// of two of at least 2): min(N, kMaxRecurrenceGroupSize) - 1.
size_t FftRecurrenceTwiddleCount(int64_t N);
// The number of doubles of the angle table: 0 up to kMaxRecurrenceGroupSize points,
// else 2 (M + N/(2M)).
size_t FftTwiddleAngleCount(int64_t N);
// Fill 2 * FftRecurrenceTwiddleCount(N) floats and FftTwiddleAngleCount(N) doubles.
void FillFftRecurrenceTwiddles(float *twiddles, int64_t N);
void FillFftTwiddleAngles(double *angles, int64_t N);

// `count` consecutive twiddles of one stage, real and imaginary parts.
struct FftTwiddleSpan {
  const float *Re;
  const float *Im;
};

// The twiddles of a recurrence stage (L <= kMaxRecurrenceGroupSize), from j = 0.
FftTwiddleSpan FftRecurrenceTwiddles(const float *twiddles, int64_t N, int64_t L);
// The twiddles first .. first + count - 1 of the stage of group size L (2 <= L <= N):
// a recurrence stage's in its table, a direct stage's computed from the angle table
// into scratchRe and scratchIm (count floats each).
FftTwiddleSpan FftStageTwiddles(const float *twiddles, const double *angles, int64_t N, int64_t L, int64_t first,
                                int64_t count, float *scratchRe, float *scratchIm);

}  // namespace bvdsp
