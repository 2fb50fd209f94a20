// The clamp-and-window and power loops of an analysis: the reference follows the IEEE
// maximum and minimum and the one-sided scaling; the SSE2 kernels give the same bits at
// every length (vector bodies and scalar tails), special values included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "analyser/analysis_kernels.h"

using namespace bvdsp;

namespace {

// The special values below lie on both sides of this limit (3e6, -2e6) and exactly on it (1e6,
// -1e6).
constexpr float kLimit = 1.0e6f;

// Samples sit at the even indices, as the kernels read every second float; with count 3 they are
// at 0, 2 and 4 of 7. The odd places keep -7, so reading a wrong element changes the result. About
// one sample in four is a special value, and the others are scaled by 2^-10 to 2^19. The extra
// element keeps the vector non-empty at count 0.
std::vector<float> Samples(std::mt19937 &rng, int32_t count) {
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 3e6f, -2e6f, 1e6f, -1e6f, -0.0f, 0.0f};
  std::uniform_real_distribution<float> uniform(-2.0f, 2.0f);
  std::vector<float> samples(2 * size_t(count) + 1, -7.0f);
  for (int32_t i = 0; i < count; ++i)
    samples[2 * size_t(i)] = rng() % 4 == 0 ? specials[rng() % 9] : uniform(rng) * std::ldexp(1.0f, int(rng() % 30) - 10);
  return samples;
}

}  // namespace

TEST(AnalysisKernels, ClampAndWindowFollowsTheIeeeMaximumAndMinimum) {
  std::mt19937 rng(5);
  const int32_t count = 400;
  const std::vector<float> samples = Samples(rng, count);
  std::vector<float> window(count);
  for (float &w : window) w = float(rng() % 1000) / 999.0f;
  std::vector<float> out(count);
  ClampAndWindowReference(samples.data(), window.data(), out.data(), count, kLimit);
  for (int32_t i = 0; i < count; ++i) {
    // fmax returns its other operand for a NaN, so a NaN sample becomes -kLimit before the window
    // is applied. The order of the two calls therefore decides the result.
    const float expected = std::fmin(kLimit, std::fmax(-kLimit, samples[2 * size_t(i)])) * window[i];
    // Comparing bytes tells -0.0 from 0.0, which == would not; a negative sample under a zero
    // weight gives -0.0.
    ASSERT_EQ(std::memcmp(&out[i], &expected, sizeof(float)), 0) << i << " " << samples[2 * size_t(i)];
  }
}

TEST(AnalysisKernels, OneSidedPowerScalesTheInnerBinsTwice) {
  const float re[] = {1.0f, 2.0f, -3.0f, 0.5f};
  const float im[] = {0.0f, 1.0f, 4.0f, -0.5f};
  float power[4];
  // The argument 3 is the index of the last bin, so four values are written. The end bins are
  // scaled once: 1 * 0.25 = 0.25 and 0.5 * 0.25 = 0.125. The inner ones are doubled: 5 * 0.5 = 2.5
  // and 25 * 0.5 = 12.5. All are exact in float, so equality can be asked for.
  OneSidedPowerReference(re, im, power, 3, 0.25f);
  const float expected[] = {0.25f, 2.5f, 12.5f, 0.125f};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(power[k], expected[k]) << k;
}

#if defined(__SSE2__)
TEST(AnalysisKernels, Sse2MatchesTheReferenceBitForBit) {
  const uint32_t seed = 11;
  SCOPED_TRACE(::testing::Message() << "seed " << seed);
  std::mt19937 rng(seed);
  for (int32_t count = 0; count <= 37; ++count) {
    SCOPED_TRACE(count);
    const std::vector<float> samples = Samples(rng, count);
    std::vector<float> window(size_t(count) + 1);
    for (float &w : window) w = float(rng() % 1000) / 999.0f;
    // Both outputs start from the same 5.0, and the comparison includes the element past count, so
    // a stray write there by one kernel shows.
    std::vector<float> reference(size_t(count) + 1, 5.0f), vector = reference;
    ClampAndWindowReference(samples.data(), window.data(), reference.data(), count, kLimit);
    ClampAndWindowSse2(samples.data(), window.data(), vector.data(), count, kLimit);
    ASSERT_EQ(std::memcmp(reference.data(), vector.data(), sizeof(float) * reference.size()), 0);

    // The power spectrum of half = count bins, in place as the analysis runs it.
    std::uniform_real_distribution<float> uniform(-1e3f, 1e3f);
    // Bins 0 to count take count + 1 values; the last element is a spare that neither kernel
    // should change.
    std::vector<float> re(size_t(count) + 2), im(size_t(count) + 2);
    for (float &v : re) v = uniform(rng);
    for (float &v : im) v = uniform(rng);
    // Each kernel overwrites its real parts with the powers, so each needs its own copy; im is
    // only read and can be shared.
    std::vector<float> inPlaceReference = re, inPlaceVector = re;
    OneSidedPowerReference(inPlaceReference.data(), im.data(), inPlaceReference.data(), count, 1.0f / 9.0f);
    OneSidedPowerSse2(inPlaceVector.data(), im.data(), inPlaceVector.data(), count, 1.0f / 9.0f);
    ASSERT_EQ(std::memcmp(inPlaceReference.data(), inPlaceVector.data(), sizeof(float) * re.size()), 0);
  }
}
#endif
