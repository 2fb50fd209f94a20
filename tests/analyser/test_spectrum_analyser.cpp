// Spectrum analyser: creation, the request and its reply, configuration faults, the
// windowed FFT against a direct DFT, clamping, band routing, and the feed.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "analyser/octave_band_tables.h"
#include "analyser/spectrum_analyser.h"
#include "engine/portable_math.h"

using namespace bvdsp;

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Reply {
  size_t size;
  uint8_t bytes[32];
};

Reply Request(SpectrumAnalyser *analyser, uint8_t integrate, uint32_t N, int32_t selector, uint32_t remaining = 10) {
  uint8_t request[10] = {0xEE, integrate};
  for (int i = 0; i < 4; ++i) request[2 + i] = uint8_t(N >> (8 * i));
  for (int i = 0; i < 4; ++i) request[6 + i] = uint8_t(uint32_t(selector) >> (8 * i));
  Reply reply{};
  std::memset(reply.bytes, 0xAB, sizeof(reply.bytes));
  const uint8_t *in = request;
  uint8_t *out = reply.bytes;
  SpectrumAnalyserRequest(analyser, &in, remaining, &out);
  reply.size = size_t(out - reply.bytes);
  return reply;
}

uint64_t ReplyAddress(const Reply &reply) {
  uint64_t address = 0;
  for (int i = 0; i < 8; ++i) address |= uint64_t(reply.bytes[i]) << (8 * i);
  return address;
}

void FeedMono(SpectrumAnalyser *analyser, const std::vector<float> &samples) {
  for (size_t start = 0; start < samples.size(); start += 512) {
    float *buffers[8] = {const_cast<float *>(samples.data()) + start};
    FeedSpectrumAnalyser(analyser, 0, buffers, 1, int32_t(std::min<size_t>(512, samples.size() - start)));
  }
}

// The one-sided power spectrum of x (N/2 samples) times a periodic Hamming window of
// N/2 points, zero-padded to N points, by a direct DFT in double precision.
std::vector<double> DirectPowerSpectrum(const std::vector<double> &x, int32_t N) {
  const int32_t half = N / 2;
  std::vector<double> windowed(half);
  for (int32_t i = 0; i < half; ++i) windowed[i] = x[i] * double(float(0.54 - 0.46 * std::cos(2 * kPi * i / half)));
  std::vector<double> P(half + 1);
  for (int32_t k = 0; k <= half; ++k) {
    std::complex<double> sum = 0.0;
    for (int32_t n = 0; n < half; ++n) sum += windowed[n] * std::polar(1.0, 2 * kPi * double(int64_t(n) * k % N) / N);
    P[k] = std::norm(sum) / (double(N) * N) * (k == 0 || k == half ? 1.0 : 2.0);
  }
  return P;
}

// The analysis written out step by step in single precision: clamp with the IEEE
// maximum and minimum, window, zero-pad, bit-reverse, butterflies whose twiddle advances
// by w += w (alpha + i beta) with alpha = (s * -2) * s, s = sin(theta / 2) and
// beta = sin(theta) from theta = float(2 pi / L), then the one-sided power scaled by
// (1/N)^2. The window is
// the analyser's own (checked against its closed form elsewhere); the sines are the
// engine's single-precision sine, as in every design path.
std::vector<float> ReferencePowerSpectrum(const std::vector<float> &samples, const float *window, int32_t N) {
  const int32_t half = N / 2;
  std::vector<float> re(N, 0.0f), im(N, 0.0f);
  for (int32_t i = 0; i < half; ++i) {
    float x = std::fmax(-1.0e6f, samples[i]);
    x = std::fmin(1.0e6f, x);
    re[i] = x * window[i];
  }
  int32_t bits = 0;
  while ((1 << bits) < N) ++bits;
  for (int32_t i = 0; i < N; ++i) {
    int32_t j = 0;
    for (int32_t b = 0; b < bits; ++b) j |= ((i >> b) & 1) << (bits - 1 - b);
    if (i < j) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
  }
  for (int32_t L = 2; L <= N; L *= 2) {
    const int32_t H = L / 2;
    const float theta = float(6.283185307179586 / double(L));
    const float s = SinF(theta / 2.0f);
    const float beta = SinF(theta);
    const float alpha = (s * -2.0f) * s;
    float wr = 1.0f, wi = 0.0f;
    for (int32_t j = 0; j < H; ++j) {
      for (int32_t g = 0; g < N; g += L) {
        const int32_t a = g + j, b = a + H;
        const float tr = wr * re[b] - wi * im[b];
        const float ti = wr * im[b] + wi * re[b];
        re[b] = re[a] - tr;
        im[b] = im[a] - ti;
        re[a] = re[a] + tr;
        im[a] = im[a] + ti;
      }
      const float nextWr = wr + (wr * alpha - wi * beta);
      const float nextWi = wi + (wi * alpha + wr * beta);
      wr = nextWr;
      wi = nextWi;
    }
  }
  const float scale = (1.0f / float(N)) * (1.0f / float(N));
  std::vector<float> P(half + 1);
  for (int32_t k = 0; k <= half; ++k) {
    const float power = re[k] * re[k] + im[k] * im[k];
    P[k] = (k == 0 || k == half ? power : 2.0f * power) * scale;
  }
  return P;
}

class AnalyserTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SpectrumAnalyserCreate(&analyser_, 48000)); }
  void TearDown() override { SpectrumAnalyserDispose(&analyser_); }
  // One analysis of the newest N/2 samples, as a request runs it.
  const float *Analyse(uint32_t N) {
    EXPECT_TRUE(SpectrumAnalyserConfigure(&analyser_, N));
    SpectrumAnalyserReadSamples(&analyser_);
    EXPECT_EQ(SpectrumAnalyserPowerSpectrum(&analyser_), int32_t(N / 2));
    return analyser_.ComplexBuffer;
  }
  SpectrumAnalyser analyser_;
};

}  // namespace

TEST(SpectrumAnalyserCreate, RefusesRatesBelowTwoAndStartsClean) {
  for (int32_t rate : {1, 0, -48000}) {
    SpectrumAnalyser analyser;
    std::memset(static_cast<void *>(&analyser), 0x5A, sizeof(analyser));
    EXPECT_FALSE(SpectrumAnalyserCreate(&analyser, rate)) << rate;
    EXPECT_EQ(analyser.Mutex, nullptr);
    EXPECT_EQ(analyser.Ring.Samples, nullptr);
    SpectrumAnalyserDispose(&analyser);  // a refused analyser disposes safely
  }
  SpectrumAnalyser analyser;
  std::memset(static_cast<void *>(&analyser), 0x5A, sizeof(analyser));
  ASSERT_TRUE(SpectrumAnalyserCreate(&analyser, 2));
  EXPECT_EQ(analyser.SampleRate, 2);
  EXPECT_EQ(analyser.Ring.Capacity, 2);
  EXPECT_EQ(analyser.AnalyserEnabled, 0u);
  EXPECT_EQ(analyser.FftSize, 0);
  EXPECT_EQ(analyser.Window, nullptr);
  EXPECT_EQ(analyser.ComplexBuffer, nullptr);
  for (float v : analyser.BandLevels) ASSERT_EQ(v, 0.0f);
  SpectrumAnalyserDispose(&analyser);
  EXPECT_EQ(analyser.Mutex, nullptr);
  EXPECT_EQ(analyser.FftSize, 0);
}

TEST_F(AnalyserTest, UnfedAnalyserRepliesWithTheAddressOfZeroBands) {
  std::fill(std::begin(analyser_.BandLevels), std::end(analyser_.BandLevels), -1.0f);
  const Reply reply = Request(&analyser_, 1, 1024, 48);
  ASSERT_EQ(reply.size, 9u);
  EXPECT_EQ(ReplyAddress(reply), uint64_t(reinterpret_cast<uintptr_t>(analyser_.BandLevels)));
  EXPECT_EQ(reply.bytes[8], 0);
  EXPECT_EQ(reply.bytes[9], 0xAB);
  for (int b = 0; b < 555; ++b) ASSERT_EQ(analyser_.BandLevels[b], 0.0f) << b;
  EXPECT_EQ(analyser_.BandLevels[555], -1.0f);
  EXPECT_EQ(analyser_.FftSize, 1024);
}

TEST_F(AnalyserTest, ShortRequestWritesAndChangesNothing) {
  for (uint32_t remaining : {0u, 1u, 9u}) {
    EXPECT_EQ(Request(&analyser_, 1, 1024, 48, remaining).size, 0u) << remaining;
    EXPECT_EQ(analyser_.FftSize, 0);
  }
}

// N must be a power of two from 2 to 2^29; any other writes nothing and keeps the
// previous configuration and bands.
TEST_F(AnalyserTest, UnusableFftSizeWritesNothingAndKeepsTheAnalyser) {
  ASSERT_EQ(Request(&analyser_, 1, 256, 3).size, 9u);
  const float *window = analyser_.Window;
  const float *buffer = analyser_.ComplexBuffer;
  analyser_.BandLevels[0] = 42.0f;
  for (uint32_t N : {0u, 1u, 3u, 6u, 1000u, 3u << 20, 1u << 30, 0x80000000u, 0xFFFFFFFFu}) {
    EXPECT_EQ(Request(&analyser_, 1, N, 3).size, 0u) << N;
    EXPECT_FALSE(SpectrumAnalyserConfigure(&analyser_, N)) << N;
    EXPECT_EQ(analyser_.FftSize, 256);
    EXPECT_EQ(analyser_.Window, window);
    EXPECT_EQ(analyser_.ComplexBuffer, buffer);
    EXPECT_EQ(analyser_.BandLevels[0], 42.0f);
  }
  EXPECT_EQ(Request(&analyser_, 1, 2, 1).size, 9u);  // the smallest usable size
  EXPECT_EQ(analyser_.FftSize, 2);
}

TEST_F(AnalyserTest, SameSizeReusesBuffersAndANewSizeRebuildsThem) {
  ASSERT_EQ(Request(&analyser_, 0, 512, 1).size, 9u);
  const float *window = analyser_.Window;
  const float *buffer = analyser_.ComplexBuffer;
  ASSERT_EQ(Request(&analyser_, 1, 512, 24).size, 9u);
  EXPECT_EQ(analyser_.Window, window);
  EXPECT_EQ(analyser_.ComplexBuffer, buffer);
  ASSERT_EQ(Request(&analyser_, 1, 2048, 24).size, 9u);
  EXPECT_EQ(analyser_.FftSize, 2048);
  // A periodic Hamming window of 1024 points: 0.08 at 0, 1 at 512, symmetric about it.
  EXPECT_FLOAT_EQ(analyser_.Window[0], 0.08f);
  EXPECT_EQ(analyser_.Window[512], 1.0f);
  for (int i = 1; i < 512; ++i) {
    EXPECT_EQ(analyser_.Window[i], analyser_.Window[1024 - i]) << i;
    EXPECT_NEAR(analyser_.Window[i], 0.54 - 0.46 * std::cos(2 * kPi * i / 1024), 6e-8) << i;
  }
}

// A constant x and N = 8: the window is 0.08, 0.54, 1, 0.54, so P[0] = (2.16 x)^2 / 64.
TEST_F(AnalyserTest, ConstantInputAtEightPoints) {
  const float x = 0.3f;
  FeedMono(&analyser_, std::vector<float>(4, x));
  const float *P = Analyse(8);
  const float expectedWindow[] = {0.08f, 0.54f, 1.0f, 0.54f};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(analyser_.Window[i], expectedWindow[i]) << i;
  const double sum = 0.08 + 0.54 + 1.0 + 0.54;
  EXPECT_NEAR(P[0], (x * sum) * (x * sum) / 64.0, 1e-6 * P[0]);
  const std::vector<double> direct = DirectPowerSpectrum(std::vector<double>(4, x), 8);
  for (int k = 0; k <= 4; ++k) EXPECT_NEAR(P[k], direct[k], 1e-6 * direct[0]) << k;
}

// Samples beyond +/-10^6 (infinities too) enter as +/-10^6; a NaN enters as -10^6.
TEST_F(AnalyserTest, SamplesAreClampedAndNaNBecomesTheLowerLimit) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  FeedMono(&analyser_, {2e6f, -inf, nan, 5.0f, inf, nan, -3e6f, 1e6f});
  const float *P = Analyse(16);
  const std::vector<double> direct = DirectPowerSpectrum({1e6, -1e6, -1e6, 5, 1e6, -1e6, -1e6, 1e6}, 16);
  double peak = 0.0;
  for (double v : direct) peak = std::max(peak, v);
  for (int k = 0; k <= 8; ++k) EXPECT_NEAR(P[k], direct[k], 1e-6 * peak) << k;
}

// The radix-2 transform with its twiddle recurrence against a direct DFT in double
// precision, for a seeded random signal. The recurrence drifts by about one float
// epsilon per step, so the last stage's twiddles are off by up to about (N/2) eps
// (3e-5 at N = 1024); that, doubled for a power, bounds the error relative to the
// spectrum's peak.
TEST_F(AnalyserTest, PowerSpectrumMatchesDirectDft) {
  const uint32_t seed = 4242;
  SCOPED_TRACE(::testing::Message() << "seed " << seed);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  for (int32_t N : {2, 64, 1024}) {
    SCOPED_TRACE(N);
    std::vector<float> samples(N / 2);
    for (float &v : samples) v = uniform(rng);
    FeedMono(&analyser_, samples);
    const float *P = Analyse(uint32_t(N));
    const std::vector<double> direct = DirectPowerSpectrum(std::vector<double>(samples.begin(), samples.end()), N);
    double peak = 0.0;
    for (double v : direct) peak = std::max(peak, v);
    for (int k = 0; k <= N / 2; ++k) EXPECT_NEAR(P[k], direct[k], (2e-6 + N * 6e-8) * peak) << k;
  }
}

// The transform's arithmetic is fixed to the last bit (the Linux and Windows builds must
// agree): the power spectrum equals the step-by-step single-precision reference exactly,
// clamped and NaN samples included.
TEST_F(AnalyserTest, PowerSpectrumFollowsTheFixedArithmeticBitForBit) {
  const uint32_t seed = 99;
  SCOPED_TRACE(::testing::Message() << "seed " << seed);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  for (int32_t N : {2, 4, 8, 256, 4096}) {
    SCOPED_TRACE(N);
    std::vector<float> samples(N / 2);
    for (float &v : samples) v = uniform(rng);
    if (N >= 8) {
      samples[1] = std::numeric_limits<float>::quiet_NaN();
      samples[2] = 3e6f;
      samples[3] = -std::numeric_limits<float>::infinity();
    }
    FeedMono(&analyser_, samples);
    const float *P = Analyse(uint32_t(N));
    const std::vector<float> expected = ReferencePowerSpectrum(samples, analyser_.Window, N);
    for (int k = 0; k <= N / 2; ++k) ASSERT_EQ(P[k], expected[k]) << k;
  }
}

// With half the FFT size not below the ring's capacity the ring supplies only the newest
// (N/2 mod capacity) samples; the points it does not reach are silence, not what the
// buffer held from the previous analysis.
TEST(SpectrumAnalyserRing, PointsTheRingCannotFillAreSilence) {
  SpectrumAnalyser analyser;
  ASSERT_TRUE(SpectrumAnalyserCreate(&analyser, 12));
  float ones[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  float *buffers[8] = {ones};
  FeedSpectrumAnalyser(&analyser, 0, buffers, 1, 8);
  ASSERT_EQ(Request(&analyser, 1, 32, 1).size, 9u);
  EXPECT_GT(analyser.ComplexBuffer[0], 0.0f);  // a power spectrum now fills the buffer
  EXPECT_EQ(SpectrumAnalyserReadSamples(&analyser), 16 % 12);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(analyser.ComplexBuffer[2 * i], 1.0f) << i;
  for (int i = 4; i < 16; ++i) EXPECT_EQ(analyser.ComplexBuffer[2 * i], 0.0f) << i;
  SpectrumAnalyserDispose(&analyser);
}

// Each selector and integrate flag reaches its table and mode: the band values equal
// the aggregation of the power spectrum the request left in the complex buffer, and
// floats past the table's band count keep what they held.
TEST_F(AnalyserTest, RequestRoutesSelectorAndModeToTheBands) {
  std::mt19937 rng(7);
  std::normal_distribution<float> noise(0.0f, 0.1f);
  std::vector<float> samples(4096);
  for (float &v : samples) v = noise(rng);
  FeedMono(&analyser_, samples);
  struct Case {
    int32_t selector;
    int32_t bands;
  };
  for (const Case c : {Case{48, 555}, Case{1, 11}, Case{7, 11}, Case{0, 11}, Case{-3, 11}, Case{3, 34}, Case{6, 69},
                       Case{12, 138}, Case{24, 277}, Case{-24, 271}}) {
    for (uint8_t integrate : {0, 1, 0x80}) {
      SCOPED_TRACE(::testing::Message() << "selector " << c.selector << " integrate " << int(integrate));
      float before[kMaxBandLevels];
      std::memcpy(before, analyser_.BandLevels, sizeof(before));
      ASSERT_EQ(Request(&analyser_, integrate, 4096, c.selector).size, 9u);
      std::vector<float> expected(kMaxBandLevels);
      ASSERT_EQ(AggregateBandsBySelector(analyser_.ComplexBuffer, 4096, expected.data(), 48000, c.selector, integrate),
                c.bands + 1);
      for (int b = 0; b < c.bands; ++b) ASSERT_EQ(analyser_.BandLevels[b], expected[b]) << b;
      for (int b = c.bands; b < kMaxBandLevels; ++b) ASSERT_EQ(analyser_.BandLevels[b], before[b]) << b;
    }
  }
}

TEST_F(AnalyserTest, SmallerTableLeavesTheLargerTablesEntries) {
  std::vector<float> samples(2048);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = float(std::sin(0.37 * double(i)));
  FeedMono(&analyser_, samples);
  ASSERT_EQ(Request(&analyser_, 1, 2048, 48).size, 9u);
  float fine[kMaxBandLevels];
  std::memcpy(fine, analyser_.BandLevels, sizeof(fine));
  ASSERT_EQ(Request(&analyser_, 1, 2048, 1).size, 9u);
  for (int b = 11; b < 555; ++b) EXPECT_EQ(analyser_.BandLevels[b], fine[b]) << b;
  EXPECT_EQ(analyser_.BandLevels[555], 0.0f);
  bool changed = false;
  for (int b = 0; b < 11; ++b) changed |= analyser_.BandLevels[b] != fine[b];
  EXPECT_TRUE(changed);
}

TEST(SpectrumAnalyserTables, MissingBandTablesAnswerNothing) {
  SpectrumAnalyser analyser;
  ASSERT_TRUE(SpectrumAnalyserCreate(&analyser, 48000));
  BandTablesStaticRelease();
  EXPECT_EQ(Request(&analyser, 1, 1024, 3).size, 0u);
  BandTablesStaticInit();
  EXPECT_EQ(Request(&analyser, 1, 1024, 3).size, 9u);
  SpectrumAnalyserDispose(&analyser);
}

// The feed's mono sample: buffer 0 for one channel, the named buffer below the channel
// count, else the float average summed in buffer order (the values are chosen so that
// another order gives another sum).
TEST(FeedSpectrumAnalyser, PicksTheChannelOrTheAverage) {
  float data[8][3] = {{1e8f, 2, 3},  {1, -5, 7},   {-1e8f, 11, 13}, {1, 17, 19},
                      {3, 23, 29},   {0.5f, 31, 37}, {9, 41, 43},   {-2, 47, 53}};
  float *buffers[8];
  for (int c = 0; c < 8; ++c) buffers[c] = data[c];
  auto average = [&](int count, int i) {
    float sum = 0.0f;
    for (int c = 0; c < count; ++c) sum += data[c][i];
    return sum / float(count);
  };
  struct Case {
    int32_t channel, channelCount, source;  // source -1: the average
  };
  const Case cases[] = {{5, 1, 0},  {0, 1, 0},  {2, 6, 2},   {6, 6, -1}, {9, 6, -1},
                        {-1, 6, -1}, {1, 2, 1}, {8, 8, -1}, {7, 8, 7}};
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "channel " << c.channel << " of " << c.channelCount);
    SpectrumAnalyser analyser;
    ASSERT_TRUE(SpectrumAnalyserCreate(&analyser, 100));
    FeedSpectrumAnalyser(&analyser, c.channel, buffers, c.channelCount, 3);
    float out[6];
    ASSERT_EQ(SampleRingReadLatest(&analyser.Ring, out, 3), 3);
    for (int i = 0; i < 3; ++i) {
      const float expected = c.source < 0 ? average(c.channelCount, i) : data[c.source][i];
      EXPECT_EQ(out[2 * i], expected) << i;
    }
    SpectrumAnalyserDispose(&analyser);
  }
  EXPECT_EQ(average(6, 0), 0.75f);  // the ordered sum 1e8 + 1 - 1e8 + 1 + 3 + 0.5
}

// Blocks longer than the feed's internal runs, with tails of every length: the average of
// each frame, in slot order, equals a plain per-frame loop, for every channel count.
TEST(FeedSpectrumAnalyser, AverageOfLongBlocksMatchesAPerFrameLoop) {
  std::mt19937 rng(31);
  std::uniform_real_distribution<float> uniform(-1e3f, 1e3f);
  for (int32_t channelCount : {2, 3, 6, 8}) {
    for (int32_t frames : {1, 3, 63, 64, 65, 130, 517}) {
      SCOPED_TRACE(::testing::Message() << channelCount << " channels, " << frames << " frames");
      std::vector<std::vector<float>> data(8, std::vector<float>(size_t(frames)));
      float *buffers[8];
      for (int c = 0; c < 8; ++c) {
        for (float &v : data[c]) v = uniform(rng);
        buffers[c] = data[c].data();
      }
      SpectrumAnalyser analyser;
      ASSERT_TRUE(SpectrumAnalyserCreate(&analyser, 1000));
      FeedSpectrumAnalyser(&analyser, -1, buffers, channelCount, frames);
      std::vector<float> out(2 * size_t(frames));
      ASSERT_EQ(SampleRingReadLatest(&analyser.Ring, out.data(), frames), frames);
      for (int32_t i = 0; i < frames; ++i) {
        float sum = 0.0f;
        for (int32_t c = 0; c < channelCount; ++c) sum += data[c][i];
        ASSERT_EQ(out[2 * size_t(i)], sum / float(channelCount)) << i;
      }
      SpectrumAnalyserDispose(&analyser);
    }
  }
}

// A ring that fills in the middle of a block keeps the block's first samples and drops
// the rest, for a single channel as for an average: a new ring of 100 slots takes 98.
TEST(FeedSpectrumAnalyser, FullRingKeepsTheFirstSamplesOfTheBlock) {
  std::vector<float> first(150), second(150);
  for (size_t i = 0; i < first.size(); ++i) {
    first[i] = float(i + 1);
    second[i] = float(i + 1) * 3.0f;
  }
  float *buffers[8] = {first.data(), second.data()};
  for (int32_t channelCount : {1, 2}) {
    SCOPED_TRACE(channelCount);
    SpectrumAnalyser analyser;
    ASSERT_TRUE(SpectrumAnalyserCreate(&analyser, 100));
    FeedSpectrumAnalyser(&analyser, 5, buffers, channelCount, 150);
    EXPECT_EQ(analyser.Ring.WriteIndex->load(), 99u);
    float out[2];
    ASSERT_EQ(SampleRingReadLatest(&analyser.Ring, out, 1), 1);
    EXPECT_EQ(out[0], channelCount == 1 ? 98.0f : 98.0f * 2.0f);
    SpectrumAnalyserDispose(&analyser);
  }
}

TEST(FeedSpectrumAnalyser, NoFramesOrNoChannelsPushNothing) {
  float data[4] = {1, 2, 3, 4};
  float *buffers[8] = {data, data};
  for (const auto &[channelCount, frames] : {std::pair{1, 0}, std::pair{2, -3}, std::pair{0, 4}, std::pair{-1, 4}}) {
    SpectrumAnalyser analyser;
    ASSERT_TRUE(SpectrumAnalyserCreate(&analyser, 100));
    FeedSpectrumAnalyser(&analyser, 0, buffers, channelCount, frames);
    EXPECT_EQ(analyser.Ring.WriteIndex->load(), 1u) << channelCount << " " << frames;
    SpectrumAnalyserDispose(&analyser);
  }
}

// The audio thread feeds blocks while a control thread analyses: the feed takes no
// lock, and every analysis answers with finite bands.
TEST(SpectrumAnalyserConcurrency, FeedRunsWhileRequestsAnalyse) {
  SpectrumAnalyser analyser;
  ASSERT_TRUE(SpectrumAnalyserCreate(&analyser, 48000));
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    std::vector<float> block(512);
    float *buffers[8] = {block.data()};
    uint32_t n = 0;
    while (!stop.load()) {
      for (float &v : block) v = float(std::sin(0.05 * double(n++)));
      FeedSpectrumAnalyser(&analyser, 0, buffers, 1, 512);
    }
  });
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(Request(&analyser, uint8_t(i & 1), i % 3 == 0 ? 4096 : 2048, 12).size, 9u);
    for (int b = 0; b < 138; ++b) ASSERT_TRUE(std::isfinite(analyser.BandLevels[b])) << b;
  }
  stop.store(true);
  audio.join();
  SpectrumAnalyserDispose(&analyser);
}
