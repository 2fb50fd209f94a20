// The analysis FFT's butterfly stages in SSE2: four butterflies per instruction, each
// lane with the reference kernel's arithmetic (see fft_stages.h), two stages per pass.
#include "analyser/fft_stages.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include "analyser/fft_twiddles.h"

namespace bvdsp {
namespace {

struct Points {
  __m128 re, im;
};

inline Points Load(const float *re, const float *im, int64_t at) { return {_mm_loadu_ps(re + at), _mm_loadu_ps(im + at)}; }

inline void Store(float *re, float *im, int64_t at, const Points &p) {
  _mm_storeu_ps(re + at, p.re);
  _mm_storeu_ps(im + at, p.im);
}

// Four butterflies, lane by lane: t = w b, b = a - t, a = a + t.
inline void Butterflies(Points &a, Points &b, const Points &w) {
  const __m128 tr = _mm_sub_ps(_mm_mul_ps(w.re, b.re), _mm_mul_ps(w.im, b.im));
  const __m128 ti = _mm_add_ps(_mm_mul_ps(w.re, b.im), _mm_mul_ps(w.im, b.re));
  b.re = _mm_sub_ps(a.re, tr);
  b.im = _mm_sub_ps(a.im, ti);
  a.re = _mm_add_ps(a.re, tr);
  a.im = _mm_add_ps(a.im, ti);
}

// Consecutive twiddles of a stage: At(j) the four from j on.
struct StageTwiddles {
  const float *re, *im;

  StageTwiddles(const FftTwiddleSpan &span) : re(span.Re), im(span.Im) {}
  Points At(int64_t j) const { return {_mm_loadu_ps(re + j), _mm_loadu_ps(im + j)}; }
  Points Broadcast(int64_t j) const { return {_mm_set1_ps(re[j]), _mm_set1_ps(im[j])}; }
};

// Twiddle scratch for the direct stages: a kernel pass takes up to three blocks.
struct TwiddleScratch {
  float re[3][kFftTwiddleBlock];
  float im[3][kFftTwiddleBlock];
};

// How many twiddles of each stage a pass takes at a time, its largest stage of group
// size L: a recurrence stage's all at once, a direct stage's one block, computed once
// for every group.
int64_t PassBlock(int64_t L, int64_t H) { return FftDirectStage(L) ? kFftTwiddleBlock : H; }

inline void Transpose(Points &p0, Points &p1, Points &p2, Points &p3) {
  _MM_TRANSPOSE4_PS(p0.re, p1.re, p2.re, p3.re);
  _MM_TRANSPOSE4_PS(p0.im, p1.im, p2.im, p3.im);
}

// The stages L = 2 and 4 over groups of four points: sixteen points are four groups;
// transposed, vector k holds point k of each group, and every lane takes the same
// twiddle.
void FirstTwoStages(float *re, float *im, int64_t N, const StageTwiddles &w2, const StageTwiddles &w4) {
  const Points w2j0 = w2.Broadcast(0);
  const Points w4j0 = w4.Broadcast(0), w4j1 = w4.Broadcast(1);
  for (int64_t q = 0; q < N; q += 16) {
    Points p0 = Load(re, im, q), p1 = Load(re, im, q + 4), p2 = Load(re, im, q + 8), p3 = Load(re, im, q + 12);
    Transpose(p0, p1, p2, p3);
    Butterflies(p0, p1, w2j0);
    Butterflies(p2, p3, w2j0);
    Butterflies(p0, p2, w4j0);
    Butterflies(p1, p3, w4j1);
    Transpose(p0, p1, p2, p3);
    Store(re, im, q, p0);
    Store(re, im, q + 4, p1);
    Store(re, im, q + 8, p2);
    Store(re, im, q + 12, p3);
  }
}

// One stage of half-size H >= 4.
void OneStage(float *re, float *im, int64_t N, int64_t H, const float *twiddles, const double *angles) {
  const int64_t block = PassBlock(2 * H, H);
  TwiddleScratch scratch;
  for (int64_t first = 0; first < H; first += block) {
    const StageTwiddles w =
        FftStageTwiddles(twiddles, angles, N, 2 * H, first, block, scratch.re[0], scratch.im[0]);
    for (int64_t g = first; g < N; g += 2 * H) {
      for (int64_t j = 0; j < block; j += 4) {
        Points a = Load(re, im, g + j), b = Load(re, im, g + j + H);
        Butterflies(a, b, w.At(j));
        Store(re, im, g + j, a);
        Store(re, im, g + j + H, b);
      }
    }
  }
}

// The stages of half-sizes H >= 4 and 2H in one pass: in each block of 4H points the
// first stage pairs quarter 0 with 1 and 2 with 3, the second 0 with 2 and 1 with 3.
void TwoStages(float *re, float *im, int64_t N, int64_t H, const float *twiddles, const double *angles) {
  const int64_t block = PassBlock(4 * H, H);
  TwiddleScratch scratch;
  for (int64_t first = 0; first < H; first += block) {
    const StageTwiddles w1 =
        FftStageTwiddles(twiddles, angles, N, 2 * H, first, block, scratch.re[0], scratch.im[0]);
    const StageTwiddles w2 =
        FftStageTwiddles(twiddles, angles, N, 4 * H, first, block, scratch.re[1], scratch.im[1]);
    const StageTwiddles w2H =
        FftStageTwiddles(twiddles, angles, N, 4 * H, first + H, block, scratch.re[2], scratch.im[2]);
    for (int64_t g = first; g < N; g += 4 * H) {
      for (int64_t j = 0; j < block; j += 4) {
        Points p0 = Load(re, im, g + j), p1 = Load(re, im, g + j + H);
        Points p2 = Load(re, im, g + j + 2 * H), p3 = Load(re, im, g + j + 3 * H);
        const Points w = w1.At(j);
        Butterflies(p0, p1, w);
        Butterflies(p2, p3, w);
        Butterflies(p0, p2, w2.At(j));
        Butterflies(p1, p3, w2H.At(j));
        Store(re, im, g + j, p0);
        Store(re, im, g + j + H, p1);
        Store(re, im, g + j + 2 * H, p2);
        Store(re, im, g + j + 3 * H, p3);
      }
    }
  }
}

}  // namespace

void FftStagesSse2(float *re, float *im, int64_t N, const float *twiddles, const double *angles) {
  if (N < 16) {
    FftStagesReference(re, im, N, twiddles, angles);
    return;
  }
  FirstTwoStages(re, im, N, FftRecurrenceTwiddles(twiddles, N, 2), FftRecurrenceTwiddles(twiddles, N, 4));
  // The stages L = 8 .. N in pairs; when their number is odd, the first runs alone.
  int64_t L = 8;
  int64_t remaining = 0;
  for (int64_t l = L; l <= N; l *= 2) ++remaining;
  if (remaining % 2 == 1) {
    OneStage(re, im, N, L / 2, twiddles, angles);
    L *= 2;
  }
  for (; L <= N; L *= 4) TwoStages(re, im, N, L / 2, twiddles, angles);
}

}  // namespace bvdsp
#endif
