// The single-rate FIR filter and its kernels.
//
// Strategy: every output of the filter has one fixed arithmetic order (one float
// accumulator per output, +0.0f plus taps[k]*x[n-k] in ascending k), so the tests
// compute the expected bits directly with that order in a naive loop and compare
// exactly: across kernels, block splits, in-place use and re-initialisation. A separate
// test bounds the distance to the exact convolution in double precision. Each random
// case prints its seed on failure, so it replays exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "virtualizer/dsp_primitives.h"
#include "virtualizer/fir_kernel.h"

using namespace bvdsp;

namespace {

// xorshift32; values k·2^-23 in [-1, 1), exact in single precision.
struct TestRandom {
  uint32_t State;
  explicit TestRandom(uint32_t seed) : State(seed ? seed : 1u) {}
  uint32_t Next() {
    State ^= State << 13;
    State ^= State >> 17;
    State ^= State << 5;
    return State;
  }
  float Uniform() { return static_cast<float>(static_cast<int32_t>(Next() >> 8) - (1 << 23)) * 0x1p-23f; }
  std::vector<float> Signal(int32_t count, float scale = 1.0f) {
    std::vector<float> v(count);
    for (float &x : v) x = Uniform() * scale;
    return v;
  }
};

// The stated order, applied to the whole signal with silence before it.
std::vector<float> ExpectedFloat(const std::vector<float> &taps, const std::vector<float> &x) {
  std::vector<float> y(x.size());
  for (size_t n = 0; n < x.size(); ++n) {
    float acc = 0.0f;
    for (size_t k = 0; k < taps.size(); ++k) {
      const float sample = n >= k ? x[n - k] : 0.0f;
      const float product = taps[k] * sample;
      acc = acc + product;
    }
    y[n] = acc;
  }
  return y;
}

// One filter as the virtualizer holds it: spec, two history lines swapped after each
// call, and a shared work buffer sized for 128 taps.
struct FirFixture {
  int32_t TapCount = 0;
  FirSrSpec *Spec = nullptr;
  float *Source = nullptr;
  float *Destination = nullptr;
  uint8_t *Work = nullptr;

  FirFixture(const float *taps, int32_t tapCount) : TapCount(tapCount) {
    int32_t specBytes = 0, workBytes = 0, unused = 0;
    FirSrGetSize(128, &unused, &workBytes);
    FirSrGetSize(tapCount, &specBytes, &unused);
    Work = AllocBytes(workBytes);
    Spec = reinterpret_cast<FirSrSpec *>(AllocBytes(specBytes));
    Source = AllocFloats(tapCount - 1);
    Destination = AllocFloats(tapCount - 1);
    ZeroFloats(Source, tapCount - 1);
    FirSrInitFloat(taps, tapCount, Spec);
  }
  ~FirFixture() {
    FreeBlock(Work);
    FreeBlock(Spec);
    FreeBlock(Source);
    FreeBlock(Destination);
  }
  void FilterInPlace(float *data, int32_t frames) {
    FirSrFilterFloat(data, data, frames, Spec, Source, Destination, Work);
    std::swap(Source, Destination);
  }
};

// Filters the whole signal in place in consecutive calls whose sizes cycle through
// pattern (each at most the signal's rest).
std::vector<float> FilterInBlocks(const std::vector<float> &taps, std::vector<float> x,
                                  const std::vector<int32_t> &pattern) {
  FirFixture fir(taps.data(), static_cast<int32_t>(taps.size()));
  size_t done = 0;
  for (size_t call = 0; done < x.size(); ++call) {
    const int32_t frames = std::min<int32_t>(pattern[call % pattern.size()], int32_t(x.size() - done));
    fir.FilterInPlace(x.data() + done, frames);
    done += frames;
  }
  return x;
}

std::vector<const FirKernel *> SupportedKernels() {
  std::vector<const FirKernel *> kernels;
  for (int32_t id = 0; id < kFirKernelCount; ++id) {
    if (const FirKernel *k = FirKernelFor(static_cast<FirKernelId>(id))) kernels.push_back(k);
  }
  return kernels;
}

// Restores the processor's own choice after a test forced a kernel.
struct FirKernelChoice : ::testing::Test {
  void TearDown() override { SelectBestFirKernel(); }
};

bool SameBits(const std::vector<float> &a, const std::vector<float> &b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

size_t FirstDifference(const std::vector<float> &a, const std::vector<float> &b) {
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (std::bit_cast<uint32_t>(a[i]) != std::bit_cast<uint32_t>(b[i])) return i;
  }
  return a.size() == b.size() ? a.size() : std::min(a.size(), b.size());
}

}  // namespace

TEST(FirKernel, ReferenceAndSse2AreAlwaysAvailable) {
  EXPECT_NE(FirKernelFor(FirKernelId::Reference), nullptr);
  EXPECT_NE(FirKernelFor(FirKernelId::Sse2), nullptr);
  EXPECT_EQ(FirKernelFor(static_cast<FirKernelId>(7)), nullptr);
  EXPECT_FALSE(SelectFirKernel(static_cast<FirKernelId>(-1)));
  for (const FirKernelId id : {FirKernelId::Avx2, FirKernelId::Avx512}) {
    if (!FirKernelSupported(id)) {
      EXPECT_FALSE(SelectFirKernel(id));
      EXPECT_EQ(FirKernelFor(id), nullptr);
    }
  }
  // Without a test's choice the fastest supported kernel runs.
  SelectBestFirKernel();
  const FirKernelId best = FirKernelSupported(FirKernelId::Avx512) ? FirKernelId::Avx512
                           : FirKernelSupported(FirKernelId::Avx2) ? FirKernelId::Avx2
                                                                   : FirKernelId::Sse2;
  EXPECT_EQ(ActiveFirKernel()->Id, best);
}

// Every vector kernel against the C reference, bit for bit, at the kernel level: all
// output counts 1..512 (every vector/tail split) and tap counts around the lane widths.
TEST(FirKernel, VectorKernelsMatchReferenceBitForBit) {
  const FirKernel *reference = FirKernelFor(FirKernelId::Reference);
  const int32_t tapCounts[] = {1, 2, 3, 4, 5, 7, 8, 9, 16, 31, 63, 64, 65, 128};
  bool ranAvx2 = false, ranAvx512 = false;
  for (const FirKernel *kernel : SupportedKernels()) {
    if (kernel->Id == FirKernelId::Reference) continue;
    ranAvx2 |= kernel->Id == FirKernelId::Avx2;
    ranAvx512 |= kernel->Id == FirKernelId::Avx512;
    for (int32_t tapCount : tapCounts) {
      const uint32_t seed = 1000u + static_cast<uint32_t>(tapCount);
      TestRandom random(seed);
      const std::vector<float> taps = random.Signal(tapCount, 0.5f);
      const std::vector<float> window = random.Signal(tapCount - 1 + 512 + 1);
      for (int32_t count = 1; count <= 512; ++count) {
        // Also start one sample later, so the vector loads run at the other alignment.
        for (int32_t start = 0; start < 2; ++start) {
          std::vector<float> expected(count), actual(count, -7.0f);
          reference->Filter(taps.data(), tapCount, window.data() + start, expected.data(), count);
          kernel->Filter(taps.data(), tapCount, window.data() + start, actual.data(), count);
          ASSERT_TRUE(SameBits(expected, actual))
              << kernel->Name << " taps " << tapCount << " count " << count << " start " << start << " seed "
              << seed << " first difference at " << FirstDifference(expected, actual);
        }
      }
    }
  }
  if (!ranAvx2) GTEST_LOG_(INFO) << "this processor has no AVX2: only the SSE2 kernel was compared";
  if (!ranAvx512) GTEST_LOG_(INFO) << "this processor has no AVX-512: its kernels were not compared";
}

// The two-filter kernels against two runs of the C reference over the same window, bit
// for bit, with guard values past count in both outputs: every output count up to 512
// (each vector-width split and tail) at both load alignments.
TEST(FirKernel, TwoFilterKernelsMatchTwoReferenceRunsBitForBit) {
  const FirKernel *reference = FirKernelFor(FirKernelId::Reference);
  const int32_t tapCounts[] = {1, 2, 5, 8, 9, 63, 64, 65, 128};
  constexpr float kGuard = -7.0f;
  for (const FirKernel *kernel : SupportedKernels()) {
    for (int32_t tapCount : tapCounts) {
      const uint32_t seed = 2000u + static_cast<uint32_t>(tapCount);
      TestRandom random(seed);
      const std::vector<float> tapsA = random.Signal(tapCount, 0.5f);
      const std::vector<float> tapsB = random.Signal(tapCount, 0.5f);
      const std::vector<float> window = random.Signal(tapCount - 1 + 512 + 1);
      for (int32_t count = 1; count <= 512; ++count) {
        for (int32_t start = 0; start < 2; ++start) {
          std::vector<float> expectedA(count + 1, kGuard), expectedB(count + 1, kGuard);
          std::vector<float> actualA(count + 1, kGuard), actualB(count + 1, kGuard);
          reference->Filter(tapsA.data(), tapCount, window.data() + start, expectedA.data(), count);
          reference->Filter(tapsB.data(), tapCount, window.data() + start, expectedB.data(), count);
          kernel->FilterTwo(tapsA.data(), tapsB.data(), tapCount, window.data() + start, actualA.data(),
                            actualB.data(), count);
          ASSERT_TRUE(SameBits(expectedA, actualA) && SameBits(expectedB, actualB))
              << kernel->Name << " taps " << tapCount << " count " << count << " start " << start << " seed "
              << seed << " first differences at " << FirstDifference(expectedA, actualA) << " and "
              << FirstDifference(expectedB, actualB);
        }
      }
    }
  }
}

// The whole filter, through every kernel and many ways of cutting the signal into
// calls, against the stated arithmetic order over the uncut signal.
TEST_F(FirKernelChoice, BlockSplitsGiveTheUncutResultOnEveryKernel) {
  struct Case {
    int32_t TapCount;
    std::vector<int32_t> Pattern;
  };
  const Case cases[] = {
      {64, {512}},
      {64, {1}},
      {64, {7, 1, 63, 64, 65, 3, 511, 512, 2}},
      {64, {1500}},  // longer than the work buffer's piece: filtered in pieces
      {64, {333, 100, 17, 512}},
      {128, {512, 5, 127, 128, 129}},
      {65, {31, 64, 1, 2}},
      {2, {1, 3, 512}},
      {1, {9, 512, 1}},
  };
  const std::vector<const FirKernel *> kernels = SupportedKernels();
  for (const Case &c : cases) {
    const uint32_t seed = 77u * static_cast<uint32_t>(c.TapCount) + static_cast<uint32_t>(c.Pattern.size());
    TestRandom random(seed);
    const std::vector<float> taps = random.Signal(c.TapCount, 0.25f);
    const std::vector<float> x = random.Signal(4000);
    const std::vector<float> expected = ExpectedFloat(taps, x);
    for (const FirKernel *kernel : kernels) {
      ASSERT_TRUE(SelectFirKernel(kernel->Id));
      const std::vector<float> actual = FilterInBlocks(taps, x, c.Pattern);
      EXPECT_TRUE(SameBits(expected, actual)) << kernel->Name << " taps " << c.TapCount << " seed " << seed
                                              << " first difference at " << FirstDifference(expected, actual);
    }
  }
}

// Rounding only: each output differs from the exact convolution by at most
// gamma(N+1)·sum|taps[k]·x[n-k]| with gamma(m) = m·u/(1 - m·u), u = 2^-24 (the forward
// error bound of a rounded product followed by recursive summation of N terms).
TEST(FirFilter, CloseToExactConvolution) {
  const int32_t tapCounts[] = {1, 17, 64, 128};
  for (int32_t tapCount : tapCounts) {
    const uint32_t seed = 4242u + static_cast<uint32_t>(tapCount);
    TestRandom random(seed);
    const std::vector<float> taps = random.Signal(tapCount);
    const std::vector<float> x = random.Signal(2048);
    const std::vector<float> y = FilterInBlocks(taps, x, {512, 100, 37});
    const double u = 0x1p-24;
    const double gamma = (tapCount + 1) * u / (1.0 - (tapCount + 1) * u);
    for (size_t n = 0; n < x.size(); ++n) {
      double exact = 0.0, magnitude = 0.0;
      for (int32_t k = 0; k < tapCount && size_t(k) <= n; ++k) {
        exact += double(taps[k]) * double(x[n - k]);
        magnitude += std::fabs(double(taps[k]) * double(x[n - k]));
      }
      ASSERT_LE(std::fabs(double(y[n]) - exact), gamma * magnitude) << "n " << n << " taps " << tapCount;
    }
  }
}

TEST(FirFilter, SeparateSourceAndDestinationEqualInPlace) {
  TestRandom random(99);
  const std::vector<float> taps = random.Signal(64, 0.25f);
  const std::vector<float> x = random.Signal(700);
  FirFixture inPlace(taps.data(), 64), separate(taps.data(), 64);
  std::vector<float> a = x, b(x.size(), 0.0f);
  for (int32_t start : {0, 300}) {
    const int32_t frames = start == 0 ? 300 : 400;
    inPlace.FilterInPlace(a.data() + start, frames);
    FirSrFilterFloat(x.data() + start, b.data() + start, frames, separate.Spec, separate.Source,
                     separate.Destination, separate.Work);
    std::swap(separate.Source, separate.Destination);
  }
  EXPECT_TRUE(SameBits(a, b));
  EXPECT_TRUE(SameBits(a, ExpectedFloat(taps, x)));
}

// The destination line receives the block's last N-1 inputs, also from the previous
// history when the block is shorter than that.
TEST(FirFilter, DestinationLineHoldsTheNewestInputs) {
  const int32_t tapCount = 8;
  std::vector<float> taps(tapCount, 0.0f);
  FirFixture fir(taps.data(), tapCount);
  for (int32_t i = 0; i < tapCount - 1; ++i) fir.Source[i] = float(100 + i);  // oldest first
  float block[3] = {1.0f, 2.0f, 3.0f};
  FirSrFilterFloat(block, block, 3, fir.Spec, fir.Source, fir.Destination, fir.Work);
  const float expected[7] = {103, 104, 105, 106, 1, 2, 3};
  for (int32_t i = 0; i < tapCount - 1; ++i) EXPECT_EQ(fir.Destination[i], expected[i]) << i;
}

TEST(FirFilter, ReinitialisedTapsContinueOnTheOldHistory) {
  TestRandom random(5);
  const std::vector<float> first = random.Signal(64, 0.25f);
  const std::vector<float> second = random.Signal(64, 0.25f);
  const std::vector<float> x = random.Signal(600);
  FirFixture fir(first.data(), 64);
  std::vector<float> y = x;
  fir.FilterInPlace(y.data(), 250);
  FirSrInitFloat(second.data(), 64, fir.Spec);
  fir.FilterInPlace(y.data() + 250, 350);
  const std::vector<float> before = ExpectedFloat(first, x);
  const std::vector<float> after = ExpectedFloat(second, x);
  for (size_t n = 0; n < x.size(); ++n) {
    ASSERT_EQ(std::bit_cast<uint32_t>(y[n]), std::bit_cast<uint32_t>(n < 250 ? before[n] : after[n])) << n;
  }
}

TEST(FirFilter, EmptyCallsAndBadArgumentsChangeNothing) {
  TestRandom random(6);
  const std::vector<float> taps = random.Signal(64, 0.25f);
  FirFixture fir(taps.data(), 64);
  for (int32_t i = 0; i < 63; ++i) fir.Source[i] = float(i);
  for (int32_t i = 0; i < 63; ++i) fir.Destination[i] = -1.0f;
  std::vector<float> block = random.Signal(16);
  const std::vector<float> original = block;
  for (int32_t frames : {0, -1, -512}) {
    FirSrFilterFloat(block.data(), block.data(), frames, fir.Spec, fir.Source, fir.Destination, fir.Work);
  }
  FirSrFilterFloat(block.data(), block.data(), 16, nullptr, fir.Source, fir.Destination, fir.Work);
  FirSrFilterFloat(block.data(), block.data(), 16, fir.Spec, fir.Source, fir.Destination, nullptr);
  FirSrFilterFloat(nullptr, block.data(), 16, fir.Spec, fir.Source, fir.Destination, fir.Work);
  EXPECT_TRUE(SameBits(block, original));
  for (int32_t i = 0; i < 63; ++i) ASSERT_EQ(fir.Destination[i], -1.0f) << i;

  // A zero-filled block that was never initialised, or one initialised with a bad tap
  // count, filters nothing.
  int32_t specBytes = 0;
  FirSrGetSize(64, &specBytes, nullptr);
  auto *fresh = reinterpret_cast<FirSrSpec *>(AllocBytes(specBytes));
  FirSrFilterFloat(block.data(), block.data(), 16, fresh, fir.Source, fir.Destination, fir.Work);
  FirSrInitFloat(taps.data(), 0, fresh);
  FirSrFilterFloat(block.data(), block.data(), 16, fresh, fir.Source, fir.Destination, fir.Work);
  EXPECT_TRUE(SameBits(block, original));
  FreeBlock(fresh);
}

// Two filters over one input: the direct filter in place, the cross filter into a
// separate buffer, through every kernel and calls of many sizes (one longer than the work
// buffer's piece), against the stated order for each filter over the uncut signal.
TEST_F(FirKernelChoice, SharedInputGivesTwoSeparateFiltersResults) {
  TestRandom random(0x5a11u);
  const std::vector<float> tapsA = random.Signal(64, 0.25f);
  const std::vector<float> tapsB = random.Signal(64, 0.25f);
  const std::vector<float> x = random.Signal(4000);
  const std::vector<float> expectedA = ExpectedFloat(tapsA, x), expectedB = ExpectedFloat(tapsB, x);
  const int32_t pattern[] = {512, 1, 63, 64, 65, 1500, 7, 511};
  for (const FirKernel *kernel : SupportedKernels()) {
    ASSERT_TRUE(SelectFirKernel(kernel->Id));
    FirFixture a(tapsA.data(), 64), b(tapsB.data(), 64);
    std::vector<float> y = x, cross(x.size(), -7.0f);
    size_t done = 0;
    for (size_t call = 0; done < x.size(); ++call) {
      const int32_t frames = std::min<int32_t>(pattern[call % std::size(pattern)], int32_t(x.size() - done));
      ASSERT_TRUE(FirSrFilterFloatShared(y.data() + done, frames, {a.Spec, a.Source, a.Destination, y.data() + done},
                                         {b.Spec, b.Source, b.Destination, cross.data() + done}, a.Work));
      std::swap(a.Source, a.Destination);
      std::swap(b.Source, b.Destination);
      done += size_t(frames);
    }
    EXPECT_TRUE(SameBits(expectedA, y)) << kernel->Name << " first difference at " << FirstDifference(expectedA, y);
    EXPECT_TRUE(SameBits(expectedB, cross)) << kernel->Name << " first difference at "
                                            << FirstDifference(expectedB, cross);
  }
}

// What one window cannot serve is refused before anything is touched: the caller then
// runs the filters one by one. An empty call has nothing to refuse.
TEST(FirFilter, SharedInputRefusesFiltersThatCannotShareAWindow) {
  TestRandom random(0x5a12u);
  const std::vector<float> taps64 = random.Signal(64, 0.25f), taps32 = random.Signal(32, 0.25f);
  struct Case {
    const char *name;
    int32_t crossTaps;  // tap count of the second filter
    bool flipHistoryBit;
    bool nullSpec, freshSpec, nullCrossSource;
    int32_t frames;
    bool accepted;
  };
  const Case cases[] = {
      {"same tap count and history", 64, false, false, false, false, 16, true},
      {"different tap counts", 32, false, false, false, false, 16, false},
      {"histories differ in one bit (+0 and -0)", 64, true, false, false, false, 16, false},
      {"no second spec", 64, false, true, false, false, 16, false},
      {"second spec never initialised", 64, false, false, true, false, 16, false},
      {"second history missing", 64, false, false, false, true, 16, false},
      {"no frames", 32, false, false, false, false, 0, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FirFixture a(taps64.data(), 64);
    FirFixture b(c.crossTaps == 64 ? taps64.data() : taps32.data(), c.crossTaps);
    for (int32_t i = 0; i < 63; ++i) a.Source[i] = random.Uniform();
    for (int32_t i = 0; i < c.crossTaps - 1; ++i) b.Source[i] = a.Source[i];
    if (c.flipHistoryBit) {
      a.Source[10] = 0.0f;
      b.Source[10] = -0.0f;
    }
    int32_t specBytes = 0;
    FirSrGetSize(64, &specBytes, nullptr);
    auto *fresh = reinterpret_cast<FirSrSpec *>(AllocBytes(specBytes));
    const FirSrSpec *crossSpec = c.nullSpec ? nullptr : c.freshSpec ? fresh : b.Spec;
    const float *crossSource = c.nullCrossSource ? nullptr : b.Source;
    std::vector<float> in = random.Signal(16), cross(16, -7.0f);
    for (int32_t i = 0; i < 63; ++i) a.Destination[i] = -1.0f;
    const std::vector<float> original = in;
    const bool accepted = FirSrFilterFloatShared(in.data(), c.frames, {a.Spec, a.Source, a.Destination, in.data()},
                                                 {crossSpec, crossSource, b.Destination, cross.data()}, a.Work);
    EXPECT_EQ(accepted, c.accepted);
    if (!accepted || c.frames == 0) {
      EXPECT_TRUE(SameBits(in, original));
      EXPECT_TRUE(SameBits(cross, std::vector<float>(16, -7.0f)));
      for (int32_t i = 0; i < 63; ++i) ASSERT_EQ(a.Destination[i], -1.0f) << i;
    } else {
      EXPECT_FALSE(SameBits(in, original));
    }
    FreeBlock(fresh);
  }
}

TEST(FirFilter, NullTapsAreZeros) {
  std::vector<float> block(40, 1.0f);
  FirFixture fir(nullptr, 64);
  fir.FilterInPlace(block.data(), 40);
  for (float v : block) ASSERT_EQ(std::bit_cast<uint32_t>(v), 0u);
}

// One tap has no history: the delay pointers may be null (an allocation of 0 floats).
TEST(FirFilter, SingleTapNeedsNoHistory) {
  int32_t specBytes = 0, workBytes = 0;
  FirSrGetSize(1, &specBytes, &workBytes);
  auto *spec = reinterpret_cast<FirSrSpec *>(AllocBytes(specBytes));
  uint8_t *work = AllocBytes(workBytes);
  const float tap = 0.5f;
  FirSrInitFloat(&tap, 1, spec);
  float block[5] = {1, -2, 3, 0.25f, 8};
  FirSrFilterFloat(block, block, 5, spec, nullptr, nullptr, work);
  const float expected[5] = {0.5f, -1, 1.5f, 0.125f, 4};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(block[i], expected[i]);
  FreeBlock(spec);
  FreeBlock(work);
}

TEST(FirFilter, SizesCoverTheLargestBlock) {
  struct Case {
    int32_t Taps;
    bool Valid;
  };
  const Case cases[] = {{0, false}, {-5, false}, {1, true}, {64, true}, {128, true}, {kFirSrMaxTaps, true},
                        {kFirSrMaxTaps + 1, false}};
  for (const Case &c : cases) {
    int32_t specBytes = -1, workBytes = -1;
    FirSrGetSize(c.Taps, &specBytes, &workBytes);
    if (!c.Valid) {
      EXPECT_EQ(specBytes, 0) << c.Taps;
      EXPECT_EQ(workBytes, 0) << c.Taps;
      continue;
    }
    EXPECT_GE(specBytes, c.Taps * 4) << c.Taps;
    // history and a 512-frame block, whatever the alignment of the buffer
    EXPECT_GE(workBytes, (c.Taps - 1 + kFirSrWorkFrames) * 4) << c.Taps;
  }
  FirSrGetSize(64, nullptr, nullptr);  // null outputs are skipped
}

// Pins cross-build identity: the Linux library, the Windows DLL and every kernel must
// give these output bits. The digest was computed independently of this code, by a
// float32 numpy script applying the same arithmetic order to the same generator's
// signal (and agrees with the C reference kernel here).
TEST_F(FirKernelChoice, FixedFilterDigestIsTheSameEverywhere) {
  constexpr uint64_t kExpectedDigest = 0xac70d4a8226706e0ull;
  TestRandom random(0x2545F491u);
  const std::vector<float> taps = random.Signal(64, 0.125f);
  const std::vector<float> x = random.Signal(8192);
  for (const FirKernel *kernel : SupportedKernels()) {
    ASSERT_TRUE(SelectFirKernel(kernel->Id));
    const std::vector<float> y = FilterInBlocks(taps, x, {512, 1, 255, 64, 333, 7});
    uint64_t digest = 0xcbf29ce484222325ull;  // FNV-1a, 64 bits, over little-endian bytes
    for (float v : y) {
      const uint32_t bits = std::bit_cast<uint32_t>(v);
      for (int b = 0; b < 4; ++b) {
        digest ^= (bits >> (8 * b)) & 0xFFu;
        digest *= 0x100000001b3ull;
      }
    }
    EXPECT_EQ(digest, kExpectedDigest) << kernel->Name;
  }
}
