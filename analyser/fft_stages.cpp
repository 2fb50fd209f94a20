#include "analyser/fft_stages.h"

#include "analyser/fft_twiddles.h"

namespace bvdsp {

void FftStagesReference(float *re, float *im, int64_t N, const float *twiddles, const double *angles) {
  float scratchRe[kFftTwiddleBlock];
  float scratchIm[kFftTwiddleBlock];
  for (int64_t L = 2; L <= N; L *= 2) {
    const int64_t H = L / 2;
    // A recurrence stage reads its whole table; a direct one computes its twiddles a
    // block at a time and runs every group over that block.
    const int64_t block = FftDirectStage(L) ? kFftTwiddleBlock : H;
    for (int64_t first = 0; first < H; first += block) {
      const FftTwiddleSpan w = FftStageTwiddles(twiddles, angles, N, L, first, block, scratchRe, scratchIm);
      for (int64_t g = 0; g < N; g += L) {
        for (int64_t j = 0; j < block; ++j) {
          const float twr = w.Re[j];
          const float twi = w.Im[j];
          const int64_t a = g + first + j;
          const int64_t b = a + H;
          const float tr = twr * re[b] - twi * im[b];
          const float ti = twr * im[b] + twi * re[b];
          re[b] = re[a] - tr;
          im[b] = im[a] - ti;
          re[a] = re[a] + tr;
          im[a] = im[a] + ti;
        }
      }
    }
  }
}

FftStagesFunction BestFftStages() {
#if defined(__SSE2__)
  return FftStagesSse2;
#else
  return FftStagesReference;
#endif
}

}  // namespace bvdsp
