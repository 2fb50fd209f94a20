#include "analyser/fft_stages.h"

#include "analyser/fft_twiddles.h"

namespace bvdsp {

void FftStagesReference(float *re, float *im, int64_t N, const float *twiddles) {
  const size_t count = FftTwiddleCount(N);
  for (int64_t L = 2; L <= N; L *= 2) {
    const int64_t H = L / 2;
    const FftStageTwiddles at = FftStageTwiddlesFor(N, L);
    const float *wr = twiddles + at.Offset;
    const float *wi = twiddles + count + at.Offset;
    for (int64_t g = 0; g < N; g += L) {
      for (int64_t j = 0; j < H; ++j) {
        const float twr = wr[size_t(j) * at.Stride];
        const float twi = wi[size_t(j) * at.Stride];
        const int64_t a = g + j;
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

FftStagesFunction BestFftStages() {
#if defined(__SSE2__)
  return FftStagesSse2;
#else
  return FftStagesReference;
#endif
}

}  // namespace bvdsp
