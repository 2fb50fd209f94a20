// Running out of memory: creation reports failure and keeps nothing, a configuration
// that cannot allocate answers nothing and leaves the analyser unconfigured, the decade
// tables release what they built. Nothing throws.
#include <gtest/gtest.h>

#include <cstring>

#include "analyser/decade_band_tables.h"
#include "analyser/spectrum_analyser.h"
#include "failing_allocation.h"

using namespace bvdsp;
using analyser_test::FailNothrowAllocation;

namespace {

size_t RequestBytes(SpectrumAnalyser *analyser, uint32_t N) {
  const uint8_t request[10] = {0, 1, uint8_t(N), uint8_t(N >> 8), uint8_t(N >> 16), uint8_t(N >> 24), 3, 0, 0, 0};
  const uint8_t *in = request;
  uint8_t reply[16];
  uint8_t *out = reply;
  SpectrumAnalyserRequest(analyser, &in, sizeof(request), &out);
  return size_t(out - reply);
}

}  // namespace

// The mutex, the samples and the two index words: each failure in turn.
TEST(OutOfMemory, CreateFailsCleanlyAtEveryAllocation) {
  for (int nth = 1; nth <= 4; ++nth) {
    SpectrumAnalyser analyser;
    FailNothrowAllocation(nth);
    EXPECT_FALSE(SpectrumAnalyserCreate(&analyser, 48000)) << nth;
    FailNothrowAllocation(0);
    EXPECT_EQ(analyser.Mutex, nullptr) << nth;
    EXPECT_EQ(analyser.Ring.Samples, nullptr) << nth;
    EXPECT_EQ(analyser.Ring.WriteIndex, nullptr) << nth;
    EXPECT_EQ(analyser.Ring.ReadIndex, nullptr) << nth;
    SpectrumAnalyserDispose(&analyser);
  }
}

// The complex buffer, the window, the twiddle table: a request answers 0 bytes and
// leaves the analyser unconfigured (the old buffers are gone); the next request
// configures afresh, for the old size as for a new one.
TEST(OutOfMemory, ConfigurationFailureAnswersNothingAndLeavesTheAnalyserUnconfigured) {
  SpectrumAnalyser analyser;
  ASSERT_TRUE(SpectrumAnalyserCreate(&analyser, 48000));
  for (int nth = 1; nth <= 3; ++nth) {
    for (uint32_t retry : {512u, 1024u}) {
      SCOPED_TRACE(::testing::Message() << "allocation " << nth << ", then N " << retry);
      ASSERT_EQ(RequestBytes(&analyser, 512), 9u);
      FailNothrowAllocation(nth);
      EXPECT_EQ(RequestBytes(&analyser, 1024), 0u);
      FailNothrowAllocation(0);
      EXPECT_EQ(analyser.FftSize, 0);
      EXPECT_EQ(analyser.Window, nullptr);
      EXPECT_EQ(analyser.ComplexBuffer, nullptr);
      EXPECT_EQ(analyser.Twiddles, nullptr);
      EXPECT_EQ(RequestBytes(&analyser, retry), 9u);
      EXPECT_EQ(analyser.FftSize, int32_t(retry));
      EXPECT_NE(analyser.Window, nullptr);
      EXPECT_NE(analyser.ComplexBuffer, nullptr);
    }
  }
  // The same size again allocates nothing, so a failing allocation cannot touch it.
  FailNothrowAllocation(1);
  EXPECT_EQ(RequestBytes(&analyser, 1024), 9u);
  FailNothrowAllocation(0);
  SpectrumAnalyserDispose(&analyser);
}

// Above 2^20 points the direct stages need an angle table of their own: the fourth
// allocation of the configuration.
TEST(OutOfMemory, DirectTwiddleScratchFailureLeavesTheAnalyserUnconfigured) {
  SpectrumAnalyser analyser;
  ASSERT_TRUE(SpectrumAnalyserCreate(&analyser, 48000));
  FailNothrowAllocation(4);
  EXPECT_EQ(RequestBytes(&analyser, 1u << 21), 0u);
  FailNothrowAllocation(0);
  EXPECT_EQ(analyser.FftSize, 0);
  EXPECT_EQ(analyser.Window, nullptr);
  EXPECT_EQ(analyser.ComplexBuffer, nullptr);
  EXPECT_EQ(analyser.Twiddles, nullptr);
  EXPECT_EQ(RequestBytes(&analyser, 1u << 21), 9u);
  EXPECT_EQ(analyser.FftSize, 1 << 21);
  SpectrumAnalyserDispose(&analyser);
}

TEST(OutOfMemory, DecadeTablesReleaseWhatTheyBuilt) {
  for (int nth : {1, 2, 100, 266, 267, 300, 531}) {
    R80BandTableSet tables;
    std::memset(&tables, 0x5A, sizeof(tables));
    FailNothrowAllocation(nth);
    EXPECT_FALSE(BuildR80Tables(&tables)) << nth;
    FailNothrowAllocation(0);
    EXPECT_EQ(tables.BandsA, nullptr) << nth;
    EXPECT_EQ(tables.BandsB, nullptr) << nth;
  }
}
