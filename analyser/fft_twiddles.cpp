/*
 * Fills the two twiddle tables and hands out the twiddles of a stage from them. A caller sizes
 * both tables with the count functions, fills them once, then asks FftStageTwiddles for a stage;
 * small stages get pointers into the recurrence table, large ones values computed into the
 * caller's scratch. The same N must be passed throughout, since the start of the imaginary parts
 * and the split into fine and coarse angles depend on it.
 */
#include "analyser/fft_twiddles.h"

#include <numbers>

#include "engine/portable_math.h"

namespace bvdsp {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

void FillRecurrenceStage(float *re, float *im, int64_t L) {
  const int64_t H = L / 2;
  const float theta = float(kTwoPi / double(L));
  const float s = SinF(theta * 0.5f);
  const float beta = SinF(theta);
  // This is cos(theta) - 1 without the cancellation of subtracting 1 from a cosine near it.
  const float alpha = s * -2.0f * s;
  float wr = 1.0f;
  float wi = 0.0f;
  for (int64_t j = 0; j < H; ++j) {
    re[j] = wr;
    im[j] = wi;
    // The imaginary update needs the real part from before this step.
    const float oldWr = wr;
    wr = wr + (wr * alpha - wi * beta);
    wi = wi + (wi * alpha + oldWr * beta);
  }
}

// M: the fine angles per coarse one.
int64_t FineAngleCount(int64_t N) {
  // For N = 2^21 this stops at M = 1024, giving 1024 fine and 1024 coarse angles.
  int64_t M = 1;
  while (M * M < N / 2) M *= 2;
  return M;
}

// w_k = e^(2 pi i k / N) for k = first * stride, (first + 1) * stride, ...: the coarse
// pair of hi times the fine pair of lo, in double precision, rounded to float.
void DirectTwiddles(const double *angles, int64_t N, int64_t stride, int64_t first, int64_t count, float *re,
                    float *im) {
  const int64_t M = FineAngleCount(N);
  int32_t fineBits = 0;  // M is a power of two
  while ((int64_t(1) << fineBits) < M) ++fineBits;
  const double *fine = angles;
  const double *coarse = angles + 2 * M;
  for (int64_t j = 0; j < count; ++j) {
    // k stays below N/2, so hi stays inside the coarse table; with M = 1024, k = 5000 splits into
    // hi = 4 and lo = 904.
    const int64_t k = (first + j) * stride;
    const int64_t hi = k >> fineBits;
    const int64_t lo = k & (M - 1);
    const double c = coarse[2 * hi];
    const double s = coarse[2 * hi + 1];
    const double fc = fine[2 * lo];
    const double fs = fine[2 * lo + 1];
    re[j] = float(c * fc - s * fs);
    im[j] = float(s * fc + c * fs);
  }
}

}  // namespace

size_t FftRecurrenceTwiddleCount(int64_t N) {
  return size_t((N < kMaxRecurrenceGroupSize ? N : kMaxRecurrenceGroupSize) - 1);
}

size_t FftTwiddleAngleCount(int64_t N) {
  if (!FftDirectStage(N)) return 0;
  const int64_t M = FineAngleCount(N);
  return size_t(2 * (M + N / 2 / M));
}

void FillFftRecurrenceTwiddles(float *twiddles, int64_t N) {
  const size_t count = FftRecurrenceTwiddleCount(N);
  for (int64_t L = 2; L <= N && !FftDirectStage(L); L *= 2) {
    // Stages 2, 4 and 8 start at 0, 1 and 3, right behind one another.
    const size_t offset = size_t(L / 2 - 1);
    FillRecurrenceStage(twiddles + offset, twiddles + count + offset, L);
  }
}

void FillFftTwiddleAngles(double *angles, int64_t N) {
  if (!FftDirectStage(N)) return;
  const int64_t M = FineAngleCount(N);
  for (int64_t lo = 0; lo < M; ++lo) {
    const double angle = kTwoPi * (double(lo) / double(N));
    angles[2 * lo] = Cos(angle);
    angles[2 * lo + 1] = Sin(angle);
  }
  double *coarse = angles + 2 * M;
  for (int64_t hi = 0; hi * M < N / 2; ++hi) {
    const double angle = kTwoPi * (double(hi * M) / double(N));
    coarse[2 * hi] = Cos(angle);
    coarse[2 * hi + 1] = Sin(angle);
  }
}

FftTwiddleSpan FftRecurrenceTwiddles(const float *twiddles, int64_t N, int64_t L) {
  const size_t offset = size_t(L / 2 - 1);
  return {twiddles + offset, twiddles + FftRecurrenceTwiddleCount(N) + offset};
}

FftTwiddleSpan FftStageTwiddles(const float *twiddles, const double *angles, int64_t N, int64_t L, int64_t first,
                                int64_t count, float *scratchRe, float *scratchIm) {
  if (!FftDirectStage(L)) {
    const FftTwiddleSpan stage = FftRecurrenceTwiddles(twiddles, N, L);
    return {stage.Re + first, stage.Im + first};
  }
  // Twiddle j of group size L is step j * N / L of the N steps round the circle, hence the stride.
  DirectTwiddles(angles, N, N / L, first, count, scratchRe, scratchIm);
  return {scratchRe, scratchIm};
}

}  // namespace bvdsp
