// Recovery from non-finite values, through the exports: after one NaN or infinite sample,
// one block with an infinite gain, or a filter or tone set up with a non-finite value, the
// output is finite again once the host's values are finite again. The recursive filters
// (the effects-off high-pass, the virtualizer's LFE low-pass and output equaliser) restart
// from zero, so the block after the fault equals the first block of a fresh engine where
// no other state carries over; FIR histories and delay lines flush within their length.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/instance.h"
#include "support/host_fixture.h"

using bvdsp::test::HostBuffers;
using bvdsp::test::MakeFormat;
using bvdsp::test::PayloadBuilder;
using bvdsp::test::TestHost;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int32_t kFrames = BVDSP_MAX_FRAMES;

using Step = std::function<void(TestHost &)>;

struct RecoveryCase {
  const char *name;
  uint32_t inMask, outMask;
  Step setup;     // the engine, before any block
  Step fault;     // applied to the engine and to the block just filled, for one block
  Step repair;    // what the host does after that block (nothing for a bad sample)
  int settle;     // blocks that may still carry the fault (FIR and delay-line histories)
  // Output slots that carry no state but a recursive filter the fault reached: the block
  // after equals a fresh engine's first block there.
  uint32_t freshSlots;
};

int32_t SlotMask(uint32_t speakers) {
  static constexpr uint32_t kBits[8] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x200, 0x400};
  int32_t slots = 0;
  for (int k = 0; k < 8; ++k)
    if (speakers & kBits[k]) slots |= 1 << k;
  return slots;
}

int Count(uint32_t mask) { return std::popcount(mask); }

void Nothing(TestHost &) {}

void EffectsOffHighPass(TestHost &h) {
  h.SetU8(0, -2, 0);
  ASSERT_EQ(h.Set(0, -23, PayloadBuilder().U8(1).F32(120.0f).F32(0.7071f)), 9u);
}

// A channel mapper marked to run with effects off, so the instance input gain applies.
void EffectsOffHighPassWithMapper(TestHost &h) {
  h.Create(BVDSP_COMPONENT_CHANNEL_MAPPER, 0);
  h.SetF32(0, -11, 1.0f);
  h.SetU8(0, -9, 1);
  EffectsOffHighPass(h);
}

// A rendering virtualizer with its LFE low-pass and output equaliser on.
void RenderingVirtualizer(TestHost &h) {
  h.Create(BVDSP_COMPONENT_SURROUND_VIRTUALIZER, 0);
  h.SetF32(0, -11, 1.0f);
  h.SetU8(0, 2, 1);
  ASSERT_EQ(h.Set(0, 10, PayloadBuilder().F32(1.0f).F32(120.0f).F32(0.7071f).U8(1).U8(0)), 14u);
  ASSERT_EQ(h.Set(0, 4, PayloadBuilder().F32(2000.0f).F32(1.0f).F32(3.0f)), 12u);
  h.SetU8(0, 3, 1);
}

// A virtualizer that only folds, with its test tone in the centre.
void ToneInTheCentre(TestHost &h, float frequency) {
  h.Set(0, 16, PayloadBuilder().U16(2).F32(0.5f).F32(frequency).F32(0.5f));
}
void FoldingVirtualizerWithTone(TestHost &h) {
  h.Create(BVDSP_COMPONENT_SURROUND_VIRTUALIZER, 0);
  h.SetF32(0, -11, 1.0f);
  h.SetU8(0, 2, 0);
  ToneInTheCentre(h, 1000.0f);
}

Step Sample(int32_t slot, int32_t frame, float value) {
  return [=](TestHost &h) { h.Buffers().samples[slot][frame] = value; };
}
Step EveryInputSample(uint32_t speakers, float value) {
  return [=](TestHost &h) {
    for (int k = 0; k < 8; ++k)
      if (SlotMask(speakers) & (1 << k)) h.Buffers().Fill(k, [=](int32_t) { return value; });
  };
}
Step InputGain(float gain) {
  return [=](TestHost &h) { BVDSPAPI_SetInputGain(h.Instance(), gain); };
}
Step HighPassQ(float q) {
  return [=](TestHost &h) { h.Set(0, -23, PayloadBuilder().U8(1).F32(120.0f).F32(q)); };
}
Step ToneFrequency(float frequency) {
  return [=](TestHost &h) { ToneInTheCentre(h, frequency); };
}

const RecoveryCase kCases[] = {
    {"HighPassOneNaNSample", 0x3, 0x3, EffectsOffHighPass, Sample(0, 100, kNaN), Nothing, 0, 0x1},
    {"HighPassInfiniteSamplesOnAllEightSections", 0x63F, 0x63F, EffectsOffHighPass, EveryInputSample(0x63F, kInf),
     Nothing, 0, 0xFF},
    {"HighPassInfiniteInputGain", 0x63F, 0x63F, EffectsOffHighPassWithMapper, InputGain(kInf), InputGain(1.0f), 0,
     0xFF},
    {"HighPassDesignedWithNaNQ", 0x3, 0x3, EffectsOffHighPass, HighPassQ(kNaN), HighPassQ(0.7071f), 0, 0x3},
    {"LfeLowPassOneNaNSample", 0x3F, 0x3, RenderingVirtualizer, Sample(3, 10, kNaN), Nothing, 0, 0},
    {"OutputEqualiserOneInfiniteFrontSample", 0x3F, 0x3, RenderingVirtualizer, Sample(0, 10, kInf), Nothing, 0,
     0},
    // Every FIR history and cross delay (at most 1920 samples) holds the fault for a while.
    {"VirtualizerInfiniteInputGain", 0x63F, 0x3, RenderingVirtualizer, InputGain(kInf), InputGain(1.0f), 4, 0},
    {"TestToneInfiniteFrequency", 0x63F, 0x3, FoldingVirtualizerWithTone, ToneFrequency(kInf),
     ToneFrequency(1000.0f), 0, 0},
    {"TestToneNaNFrequency", 0x63F, 0x3, FoldingVirtualizerWithTone, ToneFrequency(kNaN), ToneFrequency(1000.0f), 0,
     0},
};

class NonFiniteRecovery : public ::testing::TestWithParam<RecoveryCase> {};

bool AllFinite(const HostBuffers &b, int channels) {
  for (int k = 0; k < channels; ++k)
    for (int i = 0; i < kFrames; ++i)
      if (!std::isfinite(b.samples[k][i])) return false;
  return true;
}

TEST_P(NonFiniteRecovery, OutputIsFiniteAgain) {
  const RecoveryCase &c = GetParam();
  const StreamFormat in = MakeFormat(Count(c.inMask), c.inMask, kFrames);
  const StreamFormat out = MakeFormat(Count(c.outMask), c.outMask, kFrames);
  const int channels = Count(c.outMask);
  TestHost host;
  c.setup(host);
  HostBuffers &b = host.Buffers();
  auto block = [&](const Step &change) {
    b.Clear();
    b.FillRamp(uint32_t(SlotMask(c.inMask)));
    change(host);
    host.Process(in, out);
  };
  for (int n = 0; n < 2; ++n) {
    block(Nothing);
    ASSERT_TRUE(AllFinite(b, channels)) << "clean block " << n;
  }
  block(c.fault);
  EXPECT_FALSE(AllFinite(b, channels)) << "the fault does not reach the output";
  c.repair(host);
  for (int n = 0; n < c.settle; ++n) block(Nothing);
  block(Nothing);
  ASSERT_TRUE(AllFinite(b, channels)) << "still not finite " << c.settle + 1 << " blocks after the fault";
  float largest = 0.0f;
  for (int k = 0; k < channels; ++k)
    for (int i = 0; i < kFrames; ++i) largest = std::max(largest, std::fabs(b.samples[k][i]));
  EXPECT_GT(largest, 0.0f) << "the output is finite but silent";

  if (c.freshSlots != 0) {
    TestHost fresh;
    c.setup(fresh);
    fresh.Buffers().FillRamp(uint32_t(SlotMask(c.inMask)));
    fresh.Process(in, out);
    for (int k = 0; k < channels; ++k)
      for (int i = 0; i < kFrames && (c.freshSlots & (1u << k)); ++i)
        ASSERT_EQ(b.samples[k][i], fresh.Buffers().samples[k][i]) << "slot " << k << " frame " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, NonFiniteRecovery, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RecoveryCase> &info) { return std::string(info.param.name); });

void PrintTo(const RecoveryCase &c, std::ostream *os) { *os << c.name; }

}  // namespace
