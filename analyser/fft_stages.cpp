#include "analyser/fft_stages.h"

#include "analyser/fft_twiddles.h"

namespace bvdsp {

void FftStageReference(float *re, float *im, int64_t N, int64_t H, const float *wr, const float *wi, size_t stride) {
  const int64_t L = 2 * H;
  for (int64_t g = 0; g < N; g += L) {
    for (int64_t j = 0; j < H; ++j) {
      const float twr = wr[size_t(j) * stride];
      const float twi = wi[size_t(j) * stride];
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

FftStageFunction BestFftStage() {
#if defined(__SSE2__)
  return FftStageSse2;
#else
  return FftStageReference;
#endif
}

void FftRunStages(float *re, float *im, int64_t N, const float *twiddles, FftStageFunction stage) {
  const size_t count = FftTwiddleCount(N);
  for (int64_t L = 2; L <= N; L *= 2) {
    const FftStageTwiddles at = FftStageTwiddlesFor(N, L);
    stage(re, im, N, L / 2, twiddles + at.Offset, twiddles + count + at.Offset, at.Stride);
  }
}

}  // namespace bvdsp
