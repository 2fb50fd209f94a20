// The butterfly kernels of the analysis FFT: the SSE2 kernel equals the portable one
// bit for bit at every size, with stage counts odd and even, and with the computed
// twiddles of the stages above 2^20 points.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "analyser/fft_stages.h"
#include "analyser/fft_twiddles.h"

using namespace bvdsp;

#if defined(__SSE2__)
TEST(FftStages, Sse2MatchesTheReferenceBitForBit) {
  const uint32_t seed = 2024;
  SCOPED_TRACE(::testing::Message() << "seed " << seed);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<int64_t> sizes;
  for (int64_t N = 2; N <= (int64_t(1) << 16); N *= 2) sizes.push_back(N);
  sizes.push_back(int64_t(1) << 21);  // a pass of one recurrence and one computed stage
  sizes.push_back(int64_t(1) << 22);  // a pass of two computed stages
  for (int64_t N : sizes) {
    SCOPED_TRACE(N);
    std::vector<float> twiddles(2 * FftRecurrenceTwiddleCount(N));
    FillFftRecurrenceTwiddles(twiddles.data(), N);
    std::vector<double> angles(FftTwiddleAngleCount(N));
    FillFftTwiddleAngles(angles.data(), N);
    std::vector<float> reference(2 * size_t(N));
    // Values over twelve decades, so that a changed order of any sum would show.
    for (float &v : reference) v = uniform(rng) * std::ldexp(1.0f, int(rng() % 40) - 20);
    std::vector<float> vector = reference;
    FftStagesReference(reference.data(), reference.data() + N, N, twiddles.data(), angles.data());
    FftStagesSse2(vector.data(), vector.data() + N, N, twiddles.data(), angles.data());
    ASSERT_EQ(std::memcmp(reference.data(), vector.data(), sizeof(float) * reference.size()), 0);
  }
}
#endif
