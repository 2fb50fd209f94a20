// The frame's sample loops. The gain stage must give exactly the product of each sample
// and the gain, as IEEE single precision defines it on this processor (computed here
// one sample at a time through a volatile operand, so the compiler cannot fold it), a
// gain of exactly 1 included. The peak scan must give what the meter's rule gives sample
// by sample. Lengths run over every vector/tail split.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/sample_loops.h"
#include "platform/mxcsr.h"

using namespace bvdsp;

namespace {

uint32_t Bits(float x) { return std::bit_cast<uint32_t>(x); }
float FromBits(uint32_t b) { return std::bit_cast<float>(b); }

float Product(float x, float gain) {
  volatile float g = gain;
  return x * g;
}

// Values whose product with 1 is not simply "the same number" in some mode: signed zeros,
// denormals, infinities, quiet NaNs with payloads and sign, and a signalling NaN.
std::vector<float> AwkwardValues() {
  return {0.0f,
          -0.0f,
          FromBits(0x00000001u),  // smallest denormal
          FromBits(0x807FFFFFu),  // largest negative denormal
          std::numeric_limits<float>::min(),
          1.0f,
          -3.5f,
          std::numeric_limits<float>::max(),
          std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity(),
          FromBits(0x7FC00001u),  // quiet NaN with a payload
          FromBits(0xFFC12345u),  // negative quiet NaN
          FromBits(0x7F800001u)}; // signalling NaN
}

// Restores the thread's MXCSR when a case changed it.
struct MxcsrRestore {
  uint32_t saved = PlatformReadMxcsr();
  ~MxcsrRestore() { PlatformWriteMxcsr(saved); }
};

}  // namespace

TEST(ScaleSamples, GivesTheProductOfEverySampleInEveryMode) {
  struct Mode {
    const char *name;
    uint32_t set;  // MXCSR bits added to the thread's own
  };
  const Mode modes[] = {{"default", 0}, {"denormals are zero", 0x0040u}, {"flush to zero", 0x8000u}};
  const std::vector<float> values = AwkwardValues();
  for (const Mode &mode : modes) {
    for (const float gain : {1.0f, 0.5f, -1.0f, 0.0f}) {
      // Each value alone in a buffer of every length, and each value among the others.
      for (size_t v = 0; v <= values.size(); ++v) {
        for (int32_t frames = 1; frames <= 19; ++frames) {
          std::vector<float> samples(size_t(frames) + 1);
          for (int32_t i = 0; i < frames; ++i) samples[size_t(i)] = values[v < values.size() ? v : i % values.size()];
          samples[size_t(frames)] = 42.0f;  // past the end: untouched
          MxcsrRestore restore;
          PlatformWriteMxcsr(restore.saved | mode.set);
          std::vector<uint32_t> expected;
          for (int32_t i = 0; i < frames; ++i) expected.push_back(Bits(Product(samples[size_t(i)], gain)));
          ScaleSamples(samples.data(), frames, gain);
          PlatformWriteMxcsr(restore.saved);
          for (int32_t i = 0; i < frames; ++i) {
            ASSERT_EQ(Bits(samples[size_t(i)]), expected[size_t(i)])
                << mode.name << " gain " << gain << " value " << v << " frames " << frames << " sample " << i;
          }
          ASSERT_EQ(samples[size_t(frames)], 42.0f);
        }
      }
    }
  }
}

TEST(ScaleSamples, EmptyAndNegativeLengthsTouchNothing) {
  float samples[4] = {1.0f, 2.0f, 3.0f, 4.0f};
  for (const int32_t frames : {0, -1, -100}) ScaleSamples(samples, frames, 0.0f);
  EXPECT_EQ(samples[0], 1.0f);
  EXPECT_EQ(samples[3], 4.0f);
}

// The meter's rule, one sample at a time: a magnitude replaces the peak only when it is
// strictly larger.
float RulePeak(const std::vector<float> &samples, int32_t frames, float peak) {
  for (int32_t i = 0; i < frames; ++i) {
    const float m = std::fabs(samples[size_t(i)]);
    if (m > peak) peak = m;
  }
  return peak;
}

TEST(PeakOfSamples, FollowsTheMeterRuleWhereverTheNaNsAndTheLargestSampleSit) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float starts[] = {0.0f, -0.0f, 0.25f, 1e-6f, 10.0f, nan};
  for (int32_t frames = 0; frames <= 40; ++frames) {
    for (int32_t largestAt = 0; largestAt < std::max(frames, 1); ++largestAt) {
      for (const bool withNaNs : {false, true}) {
        std::vector<float> samples(size_t(std::max(frames, 1)));
        for (int32_t i = 0; i < frames; ++i) samples[size_t(i)] = float((i * 7) % 11) * (i % 2 ? -0.05f : 0.05f);
        if (frames > 0) samples[size_t(largestAt)] = -0.75f;
        if (withNaNs) {
          for (int32_t i = largestAt % 3; i < frames; i += 3) {
            if (i != largestAt) samples[size_t(i)] = i % 2 ? nan : -nan;
          }
        }
        for (const float start : starts) {
          const float expected = RulePeak(samples, frames, start);
          const float actual = PeakOfSamples(samples.data(), frames, start);
          ASSERT_EQ(Bits(actual), Bits(expected)) << "frames " << frames << " largest at " << largestAt << " NaNs "
                                                  << withNaNs << " start " << start;
        }
      }
    }
  }
}

// The parallel mode's sums, against the stated formula one sample at a time (the product
// rounded before the sum), every length over the vector/tail splits, awkward values too;
// only a sum of two NaNs is left to be any NaN.
TEST(AddSamples, GiveTheStatedSumOfEverySample) {
  const std::vector<float> values = AwkwardValues();
  for (const bool scaled : {false, true}) {
    for (const float gain : {0.5f, -3.0f, 1e-30f}) {
      for (int32_t frames = 0; frames <= 19; ++frames) {
        std::vector<float> dst(size_t(frames) + 1), src(size_t(frames) + 1);
        for (int32_t i = 0; i < frames; ++i) {
          dst[size_t(i)] = values[size_t(i) % values.size()] * 0.75f;
          src[size_t(i)] = values[size_t(i * 5 + 3) % values.size()];
        }
        dst[size_t(frames)] = 42.0f;
        std::vector<uint32_t> expected;
        std::vector<bool> twoNaNs;  // which NaN a sum of two NaNs keeps is the compiler's operand order
        for (int32_t i = 0; i < frames; ++i) {
          volatile float product = scaled ? Product(src[size_t(i)], gain) : src[size_t(i)];
          expected.push_back(Bits(dst[size_t(i)] + product));
          twoNaNs.push_back(std::isnan(dst[size_t(i)]) && std::isnan(product));
        }
        if (scaled) {
          AddScaledSamples(dst.data(), src.data(), frames, gain);
        } else {
          AddSamples(dst.data(), src.data(), frames);
        }
        for (int32_t i = 0; i < frames; ++i) {
          if (twoNaNs[size_t(i)]) {
            ASSERT_TRUE(std::isnan(dst[size_t(i)])) << i;
            continue;
          }
          ASSERT_EQ(Bits(dst[size_t(i)]), expected[size_t(i)])
              << (scaled ? "scaled" : "plain") << " gain " << gain << " frames " << frames << " sample " << i;
        }
        ASSERT_EQ(dst[size_t(frames)], 42.0f);
      }
    }
  }
}

// The fold hands the adding step buffers that may share samples (a host that gives one
// buffer for two speakers): the result must be the plain ascending loop's, each sample
// reading what the earlier ones wrote, for every shift of one run against the other.
TEST(AddScaledSamples, OverlappingBuffersGiveThePlainLoopsResult) {
  constexpr int32_t kFrames = 37;  // vector blocks of 16 and 4 and a tail
  constexpr int32_t kRoom = 8;
  const float gain = 0.7083f;
  for (int32_t shift = -kRoom; shift <= kRoom; ++shift) {
    std::vector<float> buffer(size_t(kFrames + 2 * kRoom));
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = float(int(i % 11) - 5) * 0.375f + 0.125f;
    std::vector<float> expected = buffer;
    float *dst = buffer.data() + kRoom;
    const float *src = dst + shift;
    float *expectedDst = expected.data() + kRoom;
    const float *expectedSrc = expectedDst + shift;
    for (int32_t i = 0; i < kFrames; ++i) {
      const float product = Product(expectedSrc[i], gain);
      volatile float sum = expectedDst[i] + product;
      expectedDst[i] = sum;
    }
    AddScaledSamples(dst, src, kFrames, gain);
    for (size_t i = 0; i < buffer.size(); ++i) {
      ASSERT_EQ(Bits(buffer[i]), Bits(expected[i])) << "shift " << shift << " sample " << i;
    }
  }
}

TEST(BuffersOverlap, TellsWhetherTwoRunsShareASample) {
  float buffer[16] = {};
  struct Case {
    int32_t x, y, count;
    bool overlap;
  };
  const Case cases[] = {
      {0, 0, 4, true},   {0, 3, 4, true},  {3, 0, 4, true},  {0, 4, 4, false},
      {4, 0, 4, false},  {0, 8, 4, false}, {2, 2, 1, true},  {2, 3, 1, false},
      {0, 0, 0, false},  {5, 5, 0, false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(BuffersOverlap(buffer + c.x, buffer + c.y, c.count), c.overlap)
        << "x " << c.x << " y " << c.y << " count " << c.count;
  }
}
