#include "analyser/fft_twiddles.h"

#include <new>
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
  const float alpha = s * -2.0f * s;
  float wr = 1.0f;
  float wi = 0.0f;
  for (int64_t j = 0; j < H; ++j) {
    re[j] = wr;
    im[j] = wi;
    const float oldWr = wr;
    wr = wr + (wr * alpha - wi * beta);
    wi = wi + (wi * alpha + oldWr * beta);
  }
}

// w_j = e^(2 pi i j / N) for j below N/2, as the product of a coarse and a fine angle,
// j = hi * M + lo: cos and sin of the M fine angles and of each coarse one come from
// the engine's correctly rounded functions, and one complex product in double precision
// (error a few 1e-16) is rounded to float. 2 sqrt(N) function calls instead of N.
bool FillDirectStage(float *re, float *im, int64_t N) {
  const int64_t count = N / 2;
  int64_t M = 1;
  while (M * M < count) M *= 2;
  double *fine = new (std::nothrow) double[2 * size_t(M)];
  if (fine == nullptr) return false;
  for (int64_t lo = 0; lo < M; ++lo) {
    const double angle = kTwoPi * (double(lo) / double(N));
    fine[2 * lo] = Cos(angle);
    fine[2 * lo + 1] = Sin(angle);
  }
  for (int64_t hi = 0; hi * M < count; ++hi) {
    const double angle = kTwoPi * (double(hi * M) / double(N));
    const double c = Cos(angle);
    const double s = Sin(angle);
    for (int64_t lo = 0; lo < M && hi * M + lo < count; ++lo) {
      const double fc = fine[2 * lo];
      const double fs = fine[2 * lo + 1];
      re[hi * M + lo] = float(c * fc - s * fs);
      im[hi * M + lo] = float(s * fc + c * fs);
    }
  }
  delete[] fine;
  return true;
}

}  // namespace

size_t FftTwiddleCount(int64_t N) {
  if (N <= kMaxRecurrenceGroupSize) return size_t(N - 1);
  return size_t(kMaxRecurrenceGroupSize - 1 + N / 2);
}

FftStageTwiddles FftStageTwiddlesFor(int64_t N, int64_t L) {
  if (L <= kMaxRecurrenceGroupSize) return {size_t(L / 2 - 1), 1};
  return {size_t(kMaxRecurrenceGroupSize - 1), size_t(N / L)};
}

bool FillFftTwiddles(float *table, int64_t N) {
  const size_t count = FftTwiddleCount(N);
  float *re = table;
  float *im = table + count;
  for (int64_t L = 2; L <= N && L <= kMaxRecurrenceGroupSize; L *= 2) {
    const size_t offset = size_t(L / 2 - 1);
    FillRecurrenceStage(re + offset, im + offset, L);
  }
  if (N <= kMaxRecurrenceGroupSize) return true;
  const size_t offset = size_t(kMaxRecurrenceGroupSize - 1);
  return FillDirectStage(re + offset, im + offset, N);
}

}  // namespace bvdsp
