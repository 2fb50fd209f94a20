// Delay lines: the delay-length rule (double arithmetic, truncation, clamping), the
// ring's behaviour through length changes, and the scaled and adding forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "virtualizer/delay_line.h"

using namespace bvdsp;

namespace {

// The records are plain and large (the 192000 line holds 750 KiB): zero-filled heap
// blocks, as the engine holds them.
template <int32_t C>
std::unique_ptr<DelayLine<C>> ZeroLine() {
  auto line = std::make_unique<DelayLine<C>>();
  std::memset(line.get(), 0, sizeof(DelayLine<C>));
  return line;
}

std::vector<float> Ramp(int32_t count, float first = 1.0f) {
  std::vector<float> v(count);
  for (int32_t i = 0; i < count; ++i) v[i] = first + float(i);
  return v;
}

}  // namespace

TEST(DelayLineSetDelayMs, LengthFromMilliseconds) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float DelayMs;
    int32_t SampleRate;
    int32_t Expected;
  };
  const Case cases[] = {
      {0.5f, 48000, 24},
      {-1.0f, 48000, 0},
      {1000.0f, 48000, 1920},
      {1e30f, 48000, 1920},  // far beyond the 32-bit range of a sample count
      {inf, 48000, 1920},
      {-inf, 48000, 0},
      {nan, 48000, 0},
      {40.0f, 48000, 1920},  // exactly the capacity
      {float(10.0 / 44100.0 * 1000.0), 44100, 9},  // the product lands just below 10
      {float(10.0 / 32000.0 * 1000.0), 32000, 10},  // 0.3125 ms is exact
      {9.0625f, 48000, 434},  // (9.0625·0.001)·48000 is just below 435; 9.0625·48000·0.001 is 435
      {0.0f, 48000, 0},
      {-0.01f, 48000, 0},  // truncates to 0 from below
      {1.0f, -48000, 0},
      {inf, 0, 0},  // infinity times zero is not a number
  };
  for (const Case &c : cases) {
    auto line = ZeroLine<1920>();
    line->Position = 7;
    line->Samples[3] = 2.0f;
    DelayLineSetDelayMs(line.get(), c.DelayMs, c.SampleRate);
    EXPECT_EQ(line->Length, c.Expected) << c.DelayMs << " ms at " << c.SampleRate;
    EXPECT_EQ(line->Position, 7);  // position and samples are not touched
    EXPECT_EQ(line->Samples[3], 2.0f);
  }
}

TEST(DelayLineSetDelayMs, ClampsToEachCapacity) {
  auto medium = ZeroLine<3840>();
  DelayLineSetDelayMs(medium.get(), 1000.0f, 48000);
  EXPECT_EQ(medium->Length, 3840);
  DelayLineSetDelayMs(medium.get(), 50.0f, 48000);
  EXPECT_EQ(medium->Length, 2400);
  auto large = ZeroLine<192000>();
  DelayLineSetDelayMs(large.get(), 1000.0f, 48000);
  EXPECT_EQ(large->Length, 48000);
  DelayLineSetDelayMs(large.get(), 1e9f, 48000);
  EXPECT_EQ(large->Length, 192000);
}

TEST(DelayLineProcess, ZeroLengthCopiesTheInput) {
  auto line = ZeroLine<1920>();
  const std::vector<float> in = Ramp(10);
  std::vector<float> out(10, -1.0f);
  DelayLineProcess(line.get(), in.data(), out.data(), 10);
  EXPECT_EQ(out, in);
  EXPECT_EQ(line->Position, 0);
}

// A delay of L: the first L outputs are the zero-filled ring, then the input L earlier;
// in place and into a separate buffer alike, and splitting the calls changes nothing.
TEST(DelayLineProcess, DelaysByLengthInPlaceAndAcrossCalls) {
  for (const bool inPlace : {true, false}) {
    for (int32_t length : {1, 2, 3, 24, 511, 512, 1919, 1920}) {
      auto line = ZeroLine<1920>();
      line->Length = length;
      const std::vector<float> in = Ramp(3000);
      std::vector<float> data = in, out(3000, -1.0f);
      float *target = inPlace ? data.data() : out.data();
      const int32_t pieces[] = {1, 7, 512, 300, 1180, 1000};
      int32_t done = 0;
      for (int32_t piece : pieces) {
        DelayLineProcess(line.get(), data.data() + done, target + done, piece);
        done += piece;
      }
      ASSERT_EQ(done, 3000);
      for (int32_t i = 0; i < 3000; ++i) {
        ASSERT_EQ(target[i], i < length ? 0.0f : in[i - length])
            << "length " << length << " sample " << i << (inPlace ? " in place" : " separate");
      }
      if (!inPlace) {
        EXPECT_EQ(data, in);
      }
      EXPECT_EQ(line->Position, 3000 % length);
    }
  }
}

TEST(DelayLineProcess, LengthOneGivesThePreviousSample) {
  auto line = ZeroLine<1920>();
  line->Length = 1;
  line->Samples[0] = 42.0f;  // the ring's last stored sample
  const float in[4] = {1, 2, 3, 4};
  float out[4];
  DelayLineProcess(line.get(), in, out, 4);
  const float expected[4] = {42, 1, 2, 3};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], expected[i]) << i;
  EXPECT_EQ(line->Samples[0], 4.0f);
  EXPECT_EQ(line->Position, 0);
}

// Shortening 100 -> 10 at position 50: entry 50 is read and overwritten once more, then
// the ring runs over entries 0..9.
TEST(DelayLineProcess, ShorteningWrapsAfterThePositionInForce) {
  auto line = ZeroLine<1920>();
  for (int32_t i = 0; i < 1920; ++i) line->Samples[i] = float(1000 + i);
  line->Length = 100;
  line->Position = 50;
  line->Length = 10;
  const std::vector<float> in = Ramp(12, 1.0f);
  std::vector<float> out(12);
  DelayLineProcess(line.get(), in.data(), out.data(), 12);
  EXPECT_EQ(out[0], 1050.0f);
  EXPECT_EQ(line->Samples[50], 1.0f);
  for (int32_t i = 1; i <= 10; ++i) EXPECT_EQ(out[i], float(1000 + i - 1)) << i;  // entries 0..9
  EXPECT_EQ(out[11], 2.0f);  // entry 0, written by the second input
  EXPECT_EQ(line->Position, 1);
}

TEST(DelayLineProcess, LengthBeyondThePositionNeverLeavesTheRing) {
  // Whatever a racing control thread stores, the ring index stays inside Samples.
  auto line = ZeroLine<1920>();
  const std::vector<float> in = Ramp(600);
  std::vector<float> out(600);
  for (int32_t length : {1920, 5, 1920, 0, 3, 100000, -4}) {
    line->Length = length;
    DelayLineProcess(line.get(), in.data(), out.data(), 600);
    EXPECT_GE(line->Position, 0);
    EXPECT_LT(line->Position, 1920);
  }
}

TEST(DelayLineProcess, EmptyCallChangesNothing) {
  auto line = ZeroLine<1920>();
  line->Length = 10;
  line->Position = 3;
  float in[1] = {5.0f}, out[1] = {-1.0f};
  for (int32_t count : {0, -1}) DelayLineProcess(line.get(), in, out, count);
  EXPECT_EQ(out[0], -1.0f);
  EXPECT_EQ(line->Position, 3);
  EXPECT_EQ(line->Samples[3], 0.0f);
}

TEST(DelayLineClearAndReset, EachTouchesOnlyItsFields) {
  auto line = ZeroLine<3840>();
  for (int32_t i = 0; i < 3840; ++i) line->Samples[i] = 1.0f;
  line->Position = 17;
  line->Length = 300;
  DelayLineClear(line.get());
  for (int32_t i = 0; i < 3840; ++i) ASSERT_EQ(line->Samples[i], 0.0f) << i;
  EXPECT_EQ(line->Position, 17);
  EXPECT_EQ(line->Length, 300);
  line->Samples[5] = 9.0f;
  DelayLineReset(line.get());
  EXPECT_EQ(line->Position, 0);
  EXPECT_EQ(line->Length, 0);
  EXPECT_EQ(line->Samples[5], 9.0f);
}

// The scaled and adding forms run the same ring; their outputs are gain·y and out+gain·y
// in single precision, y the delayed sample or the input when the length is 0.
TEST(DelayLineScaledAndAdd, SameRingDifferentOutput) {
  const float gain = 0.3f;
  for (int32_t length : {0, 3}) {
    auto scaled = ZeroLine<192000>();
    auto added = ZeroLine<192000>();
    auto plain = ZeroLine<192000>();
    scaled->Length = added->Length = plain->Length = length;
    const std::vector<float> in = Ramp(20, 0.7f);
    std::vector<float> y(20), outScaled(20), outAdded(20);
    for (int32_t i = 0; i < 20; ++i) outAdded[i] = 0.1f * float(i);
    const std::vector<float> before = outAdded;
    DelayLineProcess(plain.get(), in.data(), y.data(), 20);
    DelayLineProcessScaled(scaled.get(), in.data(), outScaled.data(), 20, gain);
    DelayLineProcessAdd(added.get(), in.data(), outAdded.data(), 20, gain);
    for (int32_t i = 0; i < 20; ++i) {
      const float product = gain * y[i];
      EXPECT_EQ(outScaled[i], product) << length << " " << i;
      EXPECT_EQ(outAdded[i], before[i] + product) << length << " " << i;
    }
    EXPECT_EQ(scaled->Position, plain->Position);
    EXPECT_EQ(added->Position, plain->Position);
  }
}

TEST(DelayLineScaledAndAdd, InPlace) {
  auto line = ZeroLine<192000>();
  line->Length = 2;
  std::vector<float> data = Ramp(6);
  DelayLineProcessAdd(line.get(), data.data(), data.data(), 6, 2.0f);
  // out = in + 2·(in two samples earlier)
  const float expected[6] = {1, 2, 3 + 2 * 1, 4 + 2 * 2, 5 + 2 * 3, 6 + 2 * 4};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(data[i], expected[i]) << i;
}
