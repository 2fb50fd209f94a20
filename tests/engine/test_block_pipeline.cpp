// The block pipeline: gains and their skip switches, mute, solo and its boost, the
// component runner in place and in parallel, the effects-off chain, the handshakes the
// audio side meets, and blocks beyond the buffer limits. Expected samples are computed
// here from the input with the stated order of single-precision operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/atomic_fields.h"
#include "engine/block_pipeline.h"
#include "engine/instance.h"
#include "support/host_fixture.h"
#include "support/probe_component.h"

using namespace bvdsp;
using bvdsp::test::HostBuffers;
using bvdsp::test::LongBuffers;
using bvdsp::test::MakeFormat;
using bvdsp::test::PayloadBuilder;
using bvdsp::test::Probe;
using bvdsp::test::TestHost;

namespace {

constexpr float kDown = 0.7083f;
// 10^(-4.8/20) in single precision, the default effects-off attenuation.
const float kEffectsOff = std::bit_cast<float>(0x3F135008u);

using Samples = std::vector<std::vector<float>>;

Samples Snapshot(const HostBuffers &b) {
  Samples s(8);
  for (int k = 0; k < 8; ++k) s[k].assign(b.samples[k], b.samples[k] + BVDSP_MAX_FRAMES);
  return s;
}

void ExpectSamples(const HostBuffers &b, const Samples &expected) {
  for (int k = 0; k < 8; ++k) {
    for (int i = 0; i < BVDSP_MAX_FRAMES; ++i) {
      ASSERT_EQ(b.samples[k][i], expected[k][i]) << "slot " << k << " frame " << i;
    }
  }
}

// Multiplies frames samples of the first count slots, as the expected value of a gain stage.
void Scale(Samples &s, int count, int frames, float gain) {
  for (int k = 0; k < count; ++k)
    for (int i = 0; i < frames; ++i) s[k][i] = s[k][i] * gain;
}

class PipelineTest : public ::testing::Test {
 protected:
  TestHost host;
  HostBuffers &b = host.Buffers();
  DspInstance *instance = host.Instance();
  const StreamFormat stereo = MakeFormat(2, 0x3, 256);
  const StreamFormat surround71 = MakeFormat(8, 0x63F, 256);

  ComponentHeader *Slot(int id) { return instance->ComponentSlots[id]; }
  // A component whose callback is a probe, with its input gain set to 1.
  Probe &AddProbe(int id, Probe &probe) {
    host.Create(0, id);
    test::InstallProbe(Slot(id), &probe);
    EXPECT_EQ(host.SetF32(id, -11, 1.0f), 4u);
    return probe;
  }
};

TEST_F(PipelineTest, HardwareLeavesEveryBlockUnchanged) {
  TestHost hardware(0x1);
  HostBuffers &hb = hardware.Buffers();
  hb.FillRamp(0xFF);
  const Samples before = Snapshot(hb);
  hardware.SetF32(0, -4, 3.0f);
  hardware.Process(surround71, stereo);
  ExpectSamples(hb, before);
  hardware.SetU8(0, -18, 1);  // channel-map-only too
  hardware.Process(surround71, stereo);
  ExpectSamples(hb, before);
}

TEST_F(PipelineTest, ChannelMapOnlyFoldsEvenUnderTheLockoutAndAppliesNoGain) {
  b.FillRamp(0xFF);
  Samples expected = Snapshot(b);
  const int n = surround71.Frames;
  // The fold into a stereo output: SL, BL into FL at 0.7083, FC and LFE at 0.5, in that order.
  for (int i = 0; i < n; ++i) {
    float fl = expected[0][i], fr = expected[1][i];
    fl = fl + kDown * expected[6][i];
    fr = fr + kDown * expected[7][i];
    fl = fl + kDown * expected[4][i];
    fr = fr + kDown * expected[5][i];
    fl = fl + 0.5f * expected[2][i];
    fr = fr + 0.5f * expected[2][i];
    fl = fl + 0.5f * expected[3][i];
    fr = fr + 0.5f * expected[3][i];
    expected[0][i] = fl;
    expected[1][i] = fr;
  }
  ASSERT_EQ(host.SetU8(0, -18, 1), 1u);
  host.SetF32(0, -4, 3.0f);
  host.SetU8(0, -1, 1);  // mute plays no part either
  RaiseFlag(instance->ProcessLockout);
  host.Process(surround71, MakeFormat(2, 0x3, n));
  LowerFlag(instance->ProcessLockout);
  ExpectSamples(b, expected);
  EXPECT_EQ(instance->ProcessBusy, 0);
}

TEST_F(PipelineTest, LockoutPassesTheBlockThroughUntouched) {
  Probe probe;
  AddProbe(0, probe);
  b.FillRamp(0x3);
  const Samples before = Snapshot(b);
  host.SetF32(0, -4, 3.0f);
  RaiseFlag(instance->ProcessLockout);
  host.Process(stereo, stereo);
  LowerFlag(instance->ProcessLockout);
  ExpectSamples(b, before);
  EXPECT_TRUE(probe.calls.empty());
  EXPECT_EQ(instance->ProcessBusy, 0);
  EXPECT_EQ(instance->PendingInitialClear, 1);
}

TEST_F(PipelineTest, MuteSilencesTheOutputChannelsAndRunsNoComponent) {
  Probe probe;
  AddProbe(0, probe);
  b.FillRamp(0xFF);
  Samples expected = Snapshot(b);
  const StreamFormat out = MakeFormat(2, 0x3, 100);
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < 100; ++i) expected[k][i] = 0.0f;
  ASSERT_EQ(host.SetU8(0, -1, 1), 1u);
  host.Process(surround71, out);
  ExpectSamples(b, expected);
  EXPECT_TRUE(probe.calls.empty());
  EXPECT_EQ(host.ReadMeters(0).peaks, (std::vector<float>{0.000001f, 0.000001f}));
  EXPECT_EQ(instance->PendingInitialClear, 1) << "a muted block leaves the initial clear pending";
}

TEST_F(PipelineTest, GainsApplyInOrderAndTheirSkipSwitchesHold) {
  struct Case {
    const char *name;
    uint8_t skipInput, skipOutputs;
    float expectedFactor;  // input 0.5, component 1, post 4, output 0.25 (each exact)
  } const cases[] = {
      {"AllGains", 0, 0, 0.5f * 4.0f * 0.25f},
      {"SkipInput", 1, 0, 4.0f * 0.25f},
      {"SkipPostAndOutput", 0, 1, 0.5f},
  };
  for (const Case &c : cases) {
    TestHost h;
    h.Create(0, 0);
    h.SetF32(0, -11, 1.0f);
    h.SetF32(0, -22, 0.5f);
    h.SetF32(0, -5, 4.0f);
    h.SetF32(0, -4, 0.25f);
    h.SetU8(0, -29, c.skipInput);
    h.SetU8(0, -30, c.skipOutputs);
    h.Buffers().FillRamp(0xFF);
    Samples expected = Snapshot(h.Buffers());
    Scale(expected, 2, 256, c.expectedFactor);  // the gains touch the output channels only
    h.Process(MakeFormat(2, 0x3, 256), MakeFormat(2, 0x3, 256));
    SCOPED_TRACE(c.name);
    ExpectSamples(h.Buffers(), expected);
  }
}

// Input and output formats of different sizes: the frame's stages (the input gain too)
// and the component's output side use the output's counts, the component input gain the
// input's.
TEST_F(PipelineTest, EachStageUsesTheCountsOfItsFormat) {
  for (const bool solo : {false, true}) {
    SCOPED_TRACE(solo ? "solo" : "chain");
    TestHost h;
    Probe probe;
    h.Create(0, 0);
    test::InstallProbe(h.Instance()->ComponentSlots[0], &probe);
    h.SetF32(0, -22, 0.5f);  // input gain
    h.SetF32(0, -11, 2.0f);  // component input gain
    h.SetF32(0, -12, 4.0f);  // component output gain
    h.SetF32(0, -5, 0.25f);  // post gain
    h.SetF32(0, -4, 8.0f);   // output gain
    if (solo) {
      ASSERT_EQ(h.SetU8(0, -10, 1), 1u);
    }
    h.Buffers().FillRamp(0xFF);
    Samples expected = Snapshot(h.Buffers());
    Scale(expected, 2, 100, 0.5f);
    Scale(expected, 6, 300, 2.0f);
    const Samples atCallback = expected;
    Scale(expected, 2, 100, 4.0f);
    float peaks[2] = {0.0f, 0.0f};
    for (int k = 0; k < 2; ++k)
      for (int i = 0; i < 100; ++i) peaks[k] = std::max(peaks[k], std::fabs(expected[k][i]));
    Scale(expected, 2, 100, 0.25f);
    Scale(expected, 2, 100, 8.0f);
    if (solo) Scale(expected, 2, 100, 2.0f);
    h.Process(MakeFormat(6, 0x3F, 300), MakeFormat(2, 0x3, 100));
    ASSERT_EQ(probe.calls.size(), 1u);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(probe.calls[0].firstSamples[k], atCallback[k][0]) << "slot " << k;
    ExpectSamples(h.Buffers(), expected);
    EXPECT_EQ(h.ReadMeters(0).peaks, (std::vector<float>{peaks[0], peaks[1]}));
  }
}

TEST_F(PipelineTest, EffectsOffFoldsAttenuatesAndSkipsTheInputGain) {
  b.FillRamp(0xFF);
  Samples expected = Snapshot(b);
  const int n = 256;
  for (int i = 0; i < n; ++i) {  // the fold into stereo: back, side, centre, LFE at 0.7083
    float fl = expected[0][i], fr = expected[1][i];
    fl = fl + kDown * expected[4][i];
    fr = fr + kDown * expected[5][i];
    fl = fl + kDown * expected[6][i];
    fr = fr + kDown * expected[7][i];
    fl = fl + kDown * expected[2][i];
    fr = fr + kDown * expected[2][i];
    fl = fl + kDown * expected[3][i];
    fr = fr + kDown * expected[3][i];
    expected[0][i] = fl;
    expected[1][i] = fr;
  }
  Scale(expected, 2, n, kEffectsOff);
  Scale(expected, 2, n, 0.5f);
  host.Create(0, 0);  // not marked to run with effects off
  host.SetF32(0, -22, 8.0f);
  host.SetF32(0, -4, 0.5f);
  ASSERT_EQ(host.SetU8(0, -2, 0), 1u);
  host.Process(surround71, stereo);
  ExpectSamples(b, expected);
  EXPECT_EQ(host.ReadMeters(0).peaks[0], 0.000001f) << "the component did not run";
}

TEST_F(PipelineTest, EffectsOffSkipsTheAttenuationWhenSwitchedOff) {
  b.FillRamp(0x3);
  const Samples expected = Snapshot(b);
  host.SetU8(0, -2, 0);
  host.SetU8(0, -19, 1);
  host.Process(stereo, stereo);
  ExpectSamples(b, expected);
}

// A direct-form-I reference of the high-pass over one channel, all in double precision.
std::vector<double> ReferenceFilter(const BiquadCoefficients &k, const float *x, int n) {
  std::vector<double> y(n);
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (int i = 0; i < n; ++i) {
    y[i] = double(k.b0) * x[i] + double(k.b1) * x1 + double(k.b2) * x2 - double(k.a1) * y1 - double(k.a2) * y2;
    x2 = x1, x1 = x[i], y2 = y1, y1 = y[i];
  }
  return y;
}

TEST_F(PipelineTest, EffectsOffHighPassFiltersEveryOutputChannel) {
  b.FillRamp(0x3);
  const Samples input = Snapshot(b);
  host.SetU8(0, -2, 0);
  host.SetU8(0, -19, 1);
  ASSERT_EQ(host.Set(0, -23, PayloadBuilder().U8(1).F32(1000.0f).F32(0.7071f)), 9u);
  const BiquadCoefficients k = HighPassHandoverLatest(&instance->HighPass)->HighPassCoefficients;
  host.Process(stereo, stereo);
  for (int c = 0; c < 2; ++c) {
    const std::vector<double> want = ReferenceFilter(k, input[c].data(), 256);
    // Single-precision feed-forward sums against a double reference: a few ulps of the
    // signal's scale (|x| < 0.4) per sample, accumulating slowly through the poles.
    for (int i = 0; i < 256; ++i) ASSERT_NEAR(b.samples[c][i], want[i], 1e-6) << "channel " << c << " frame " << i;
    for (int i = 256; i < 512; ++i) ASSERT_EQ(b.samples[c][i], input[c][i]);
  }
  // A cutoff at half the rate designs the all-zero set: the output falls silent, and the
  // new set is used from the next block on whole.
  ASSERT_EQ(host.Set(0, -23, PayloadBuilder().U8(1).F32(24000.0f).F32(0.7071f)), 9u);
  b.FillRamp(0x3);
  host.Process(stereo, stereo);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 256; ++i) ASSERT_EQ(b.samples[c][i], 0.0f);
  // Designed but switched off: no filter.
  ASSERT_EQ(host.Set(0, -23, PayloadBuilder().U8(0).F32(24000.0f).F32(0.7071f)), 9u);
  b.FillRamp(0x3);
  const Samples unfiltered = Snapshot(b);
  host.Process(stereo, stereo);
  ExpectSamples(b, unfiltered);
}

TEST_F(PipelineTest, EffectsOffRunsOnlyTheMarkedComponents) {
  Probe unmarked, marked;
  AddProbe(0, unmarked);
  AddProbe(2, marked);
  ASSERT_EQ(host.SetU8(2, -9, 1), 1u);
  host.SetF32(0, -22, 2.0f);
  host.SetF32(0, -5, 0.5f);
  host.SetF32(0, -4, 4.0f);
  host.SetU8(0, -2, 0);
  b.FillRamp(0x3);
  Samples expected = Snapshot(b);
  Scale(expected, 2, 256, 2.0f);
  const float atCallback = expected[0][0];
  Scale(expected, 2, 256, 0.5f);
  Scale(expected, 2, 256, kEffectsOff);
  Scale(expected, 2, 256, 4.0f);
  host.Process(stereo, stereo);
  EXPECT_TRUE(unmarked.calls.empty());
  ASSERT_EQ(marked.calls.size(), 1u);
  EXPECT_EQ(marked.calls[0].effectsOff, 1);
  EXPECT_EQ(marked.calls[0].firstSamples[0], atCallback) << "the input gain ran before the component";
  ExpectSamples(b, expected);
}

struct SoloCase {
  const char *name;
  uint32_t mode;
  uint8_t runInAnyMode;
  uint8_t active;
  bool soloChangeBusy;
  bool soloRuns, otherRuns, doubled;
};

class SoloTest : public ::testing::TestWithParam<SoloCase> {};

TEST_P(SoloTest, SelectsTheComponentsAndTheBoost) {
  const SoloCase &c = GetParam();
  TestHost host;
  Probe solo, other;
  host.Create(0, 1);
  host.Create(0, 3);
  test::InstallProbe(host.Instance()->ComponentSlots[1], &solo);
  test::InstallProbe(host.Instance()->ComponentSlots[3], &other);
  host.SetF32(1, -11, 1.0f);
  host.SetF32(3, -11, 1.0f);
  ASSERT_EQ(host.SetU8(1, -10, 1), 1u);
  host.Instance()->ComponentSlots[1]->RunInAnyMode = c.runInAnyMode;
  host.SetU8(1, -6, c.active);
  host.SetF32(0, -22, 0.5f);
  host.SetF32(0, -5, 0.5f);
  host.SetF32(0, -4, 0.5f);
  host.Buffers().FillRamp(0x3);
  Samples expected = Snapshot(host.Buffers());
  Scale(expected, 2, 64, 0.125f * (c.doubled ? 2.0f : 1.0f));
  host.Buffers().block.Mode = c.mode;
  if (c.soloChangeBusy) RaiseFlag(host.Instance()->SoloChangeBusy);
  const StreamFormat stereo = MakeFormat(2, 0x3, 64);
  host.Process(stereo, stereo);
  LowerFlag(host.Instance()->SoloChangeBusy);
  EXPECT_EQ(solo.calls.size(), c.soloRuns ? 1u : 0u);
  EXPECT_EQ(other.calls.size(), c.otherRuns ? 1u : 0u);
  ExpectSamples(host.Buffers(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoloTest,
    ::testing::Values(SoloCase{"SoloRunsAlone", 0, 0, 1, false, true, false, true},
                      SoloCase{"ModeHoldsTheSoloOff", 1, 0, 1, false, false, false, true},
                      SoloCase{"RunInAnyMode", 1, 1, 1, false, true, false, true},
                      SoloCase{"InactiveSoloStillBoosted", 0, 0, 0, false, false, false, true},
                      SoloCase{"ChangeInProgressRunsTheChain", 0, 0, 1, true, true, true, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PipelineTest, SoloBoostOffDoesNotDouble) {
  Probe probe;
  AddProbe(0, probe);
  host.SetU8(0, -10, 1);
  host.SetU8(0, -3, 0);
  b.FillRamp(0x3);
  const Samples expected = Snapshot(b);
  host.Process(stereo, stereo);
  ExpectSamples(b, expected);
}

TEST_F(PipelineTest, UnsetComponentInputGainSilencesTheInputChannels) {
  Probe probe;
  host.Create(0, 0);
  test::InstallProbe(Slot(0), &probe);  // input gain left at 0.0
  b.FillRamp(0xFF);
  host.Process(MakeFormat(6, 0x3F, 512), stereo);
  ASSERT_EQ(probe.calls.size(), 1u);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(probe.calls[0].lastSamples[k], 0.0f) << "slot " << k;
  EXPECT_NE(probe.calls[0].lastSamples[6], 0.0f) << "beyond the input channels: untouched";
}

TEST_F(PipelineTest, ParallelModeAddsTheScaledCopyToTheDrySignal) {
  struct Case {
    float written;  // what the callback writes into the substitute block
    float postGain;
    uint32_t noPostGain;
  } const cases[] = {{0.0f, 0.5f, 0}, {0.25f, 0.5f, 0}, {0.25f, 0.5f, 1}};
  for (const Case &c : cases) {
    TestHost h;
    Probe probe;
    probe.writes = true;
    probe.value = c.written;
    h.Create(0, 0);
    ComponentHeader *state = h.Instance()->ComponentSlots[0];
    test::InstallProbe(state, &probe);
    h.SetF32(0, -11, 2.0f);
    h.SetF32(0, -12, c.postGain);
    h.SetU8(0, -8, 0);
    h.SetU8(0, -7, 1);
    state->NoPostGain = c.noPostGain;
    // An earlier parallel turn may leave the scratch dirty; this block must not see it.
    for (auto &buffer : h.Instance()->ScratchChannels)
      for (float &s : buffer) s = 9.0f;
    h.Buffers().FillRamp(0xFF);
    Samples expected = Snapshot(h.Buffers());
    const StreamFormat in = MakeFormat(2, 0x3, 128), out = MakeFormat(6, 0x3F, 128);
    Scale(expected, 2, 128, 2.0f);  // the component input gain over the input channels
    const float gainedFirst = expected[0][0];
    const float wet = c.noPostGain ? c.written : c.postGain * c.written;
    for (int k = 0; k < 6; ++k)
      for (int i = 0; i < 128; ++i) expected[k][i] = expected[k][i] + wet;
    h.Process(in, out);
    ASSERT_EQ(probe.calls.size(), 1u);
    const test::ProbeCall &call = probe.calls[0];
    EXPECT_EQ(call.channels, h.Instance()->ScratchChannelPointers);
    EXPECT_EQ(call.hostValue, h.Buffers().block.HostValue);
    EXPECT_EQ(call.firstSamples[0], gainedFirst) << "the copy holds the gained input";
    for (int k = 2; k < 8; ++k) EXPECT_EQ(call.firstSamples[k], 0.0f) << "scratch slot " << k << " is silent";
    ExpectSamples(h.Buffers(), expected);
  }
}

TEST_F(PipelineTest, EmptyBlocksChangeNoSampleButRunTheComponents) {
  Probe probe;
  AddProbe(0, probe);
  host.SetF32(0, -4, 3.0f);
  b.FillRamp(0xFF);
  const Samples before = Snapshot(b);
  host.Process(MakeFormat(2, 0x3, 0), MakeFormat(6, 0x3F, 0));
  ExpectSamples(b, before);
  EXPECT_EQ(probe.calls.size(), 1u);
  EXPECT_EQ(host.ReadMeters(0).count, 6u);
  host.Process(MakeFormat(2, 0x3, -5), MakeFormat(-1, 0x3, -5));
  ExpectSamples(b, before);
  EXPECT_EQ(host.ReadMeters(0).bytesWritten, 4u) << "meter count -1: the count alone";
}

TEST_F(PipelineTest, FirstProcessedBlockRaisesTheResetRequests) {
  host.Create(0, 0);
  host.Create(0, 4);
  host.Process(stereo, stereo);
  EXPECT_EQ(Slot(0)->ClearRequest, 1);
  EXPECT_EQ(Slot(4)->ClearRequest, 1);
  EXPECT_EQ(instance->PendingInitialClear, 0);
}

TEST_F(PipelineTest, MeterUpdateIsSkippedWhileAReadIsInProgress) {
  Probe probe;
  AddProbe(0, probe);
  host.ReadMeters(0);  // zero the meters
  b.FillRamp(0x3);
  RaiseFlag(instance->MeterReadBusy);
  host.Process(stereo, stereo);
  LowerFlag(instance->MeterReadBusy);
  EXPECT_EQ(instance->MeterUpdateBusy, 0);
  EXPECT_EQ(host.ReadMeters(0).peaks, (std::vector<float>{0.0f, 0.0f}));
}

// The effects-off chain lets no input speaker reach an output speaker twice.
struct LayoutCase {
  const char *name;
  uint32_t inputMask, outputMask;
  int outputCount;
  // expected[slot] = sum of gain × input slot, in the order listed
  std::vector<std::vector<std::pair<int, float>>> expected;
};

class EffectsOffLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(EffectsOffLayoutTest, EachSpeakerContributesOnce) {
  const LayoutCase &c = GetParam();
  TestHost h;
  h.SetU8(0, -2, 0);
  h.SetU8(0, -19, 1);  // no attenuation: the sums are compared as they stand
  uint32_t slots = 0;
  for (int k = 0; k < 8; ++k)
    if (c.inputMask & bvdsp::test::kSlotSpeakerBits[k]) slots |= 1u << k;
  h.Buffers().FillRamp(slots);
  const Samples input = Snapshot(h.Buffers());
  h.Process(MakeFormat(8, c.inputMask, 64), MakeFormat(c.outputCount, c.outputMask, 64));
  for (size_t k = 0; k < c.expected.size(); ++k) {
    if (c.expected[k].empty()) continue;
    for (int i = 0; i < 64; ++i) {
      float want = 0.0f;
      for (const auto &[slot, gain] : c.expected[k]) want = want + gain * input[slot][i];
      ASSERT_EQ(h.Buffers().samples[k][i], want) << "slot " << k << " frame " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, EffectsOffLayoutTest,
    ::testing::Values(
        // Side speakers to back speakers: each back speaker is its side speaker, once.
        LayoutCase{"SideFiveOneToBackFiveOne", 0x60F, 0x3F, 6, {{{0, 1}}, {{1, 1}}, {{2, 1}}, {{3, 1}}, {{6, 1}}, {{7, 1}}}},
        // Centre only to stereo: each front speaker is the centre, once.
        LayoutCase{"CentreToStereo", 0x4, 0x3, 2, {{{2, 1}}, {{2, 1}}}},
        // Stereo to centre only: the centre is the sum of the front pair, once each.
        LayoutCase{"StereoToCentre", 0x3, 0x4, 1, {{}, {}, {{0, 1}, {1, 1}}}},
        // Nothing to fill: the fold alone (7.1 to stereo).
        LayoutCase{"SevenOneToStereo", 0x63F, 0x3, 2,
                   {{{0, 1}, {4, kDown}, {6, kDown}, {2, kDown}, {3, kDown}},
                    {{1, 1}, {5, kDown}, {7, kDown}, {2, kDown}, {3, kDown}}}},
        // Nothing to fold: the fill alone (stereo to 5.1 with back speakers).
        LayoutCase{"StereoToBackFiveOne", 0x3, 0x3F, 6,
                   {{{0, 1}}, {{1, 1}}, {{0, kDown}, {1, kDown}}, {{0, kDown}, {1, kDown}}, {{0, kDown}}, {{1, kDown}}}},
        // Back pair not drawn on by the fill of the centre: still folded into the fronts.
        LayoutCase{"FrontAndBackToThreeFront", 0x33, 0x7, 3,
                   {{{0, 1}, {4, kDown}}, {{1, 1}, {5, kDown}}, {{0, kDown}, {1, kDown}}}}),
    [](const auto &info) { return std::string(info.param.name); });

void PrintTo(const LayoutCase &c, std::ostream *os) { *os << c.name; }

TEST_F(PipelineTest, ChannelMapperRunningWithEffectsOffIsNotFilledAgain) {
  host.Create(0, 0);
  host.SetF32(0, -11, 1.0f);
  host.SetU8(0, -9, 1);
  host.SetU8(0, -2, 0);
  host.SetU8(0, -19, 1);
  b.FillRamp(0x3);
  const Samples input = Snapshot(b);
  host.Process(stereo, MakeFormat(6, 0x3F, 256));
  for (int i = 0; i < 256; ++i) {
    const float centre = kDown * input[0][i] + kDown * input[1][i];
    ASSERT_EQ(b.samples[2][i], centre) << "frame " << i;
    ASSERT_EQ(b.samples[4][i], kDown * input[0][i]);
  }
}

TEST_F(PipelineTest, MoreThanEightChannelsAreTakenAsEight) {
  Probe probe;
  AddProbe(0, probe);
  host.SetF32(0, -4, 0.5f);
  b.FillRamp(0xFF);
  Samples expected = Snapshot(b);
  Scale(expected, 8, 256, 0.5f);
  StreamFormat wide = MakeFormat(8, 0x63F, 256);
  wide.ChannelCount = 40;
  host.Process(wide, wide);
  ExpectSamples(b, expected);
  EXPECT_EQ(host.ReadMeters(0).count, 8u);
}

// A long block runs in pieces of at most 512 frames over buffers of its own length.
TEST(PipelineLongBlocks, RunInPiecesOfAtMost512Frames) {
  TestHost host;
  Probe probe;
  host.Create(0, 0);
  test::InstallProbe(host.Instance()->ComponentSlots[0], &probe);
  host.SetF32(0, -11, 1.0f);
  host.SetF32(0, -12, 0.5f);
  host.SetU8(0, -8, 0);
  host.SetU8(0, -7, 1);  // parallel: the copy into the 512-sample scratch must stay inside it
  constexpr int kFrames = 1300;
  LongBuffers buffers(kFrames, 0.0f);
  for (auto &samples : buffers.storage) {
    for (int i = 0; i < kFrames; ++i) samples[i] = float(i % 64) / 64.0f;
  }
  std::vector<std::vector<float>> &storage = buffers.storage;
  const AudioBlock &block = buffers.block;
  const StreamFormat in = MakeFormat(2, 0x3, kFrames), out = MakeFormat(2, 0x3, 1100);
  BVDSPAPI_Process(host.Instance(), &block, &in, &out);
  ASSERT_EQ(probe.calls.size(), 3u);
  const int expectedIn[] = {512, 512, 276}, expectedOut[] = {512, 512, 76};
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(probe.calls[p].inputFrames, expectedIn[p]);
    EXPECT_EQ(probe.calls[p].outputFrames, expectedOut[p]);
  }
  // The probe writes nothing, so the copy comes back as the wet part: x + 0.5·x over the
  // output's 1100 frames, the rest untouched.
  for (int i = 0; i < kFrames; ++i) {
    const float x = float(i % 64) / 64.0f;
    ASSERT_EQ(storage[0][i], i < 1100 ? x + 0.5f * x : x) << "frame " << i;
  }
}

// The pieces of a long block share one busy mark: a control call that raises the
// lockout while the first piece runs waits for the whole block, which runs to its end.
TEST(PipelineLongBlocks, PiecesStayInsideOneBusyMark) {
  TestHost host;
  Probe probe;
  host.Create(0, 0);
  test::InstallProbe(host.Instance()->ComponentSlots[0], &probe);
  host.SetF32(0, -11, 1.0f);
  DspInstance *instance = host.Instance();
  std::vector<bool> busyDuringCall;
  probe.onCall = [&] {
    busyDuringCall.push_back(IsRaised(instance->ProcessBusy));
    RaiseFlag(instance->ProcessLockout);  // as a creation arriving mid-block would
  };
  constexpr int kFrames = 1300;
  // Room for three whole pieces: the probe looks at sample 511 of every piece it gets.
  const LongBuffers buffers(3 * 512, 0.25f);
  const AudioBlock &block = buffers.block;
  const StreamFormat stereo = MakeFormat(2, 0x3, kFrames);
  BVDSPAPI_Process(instance, &block, &stereo, &stereo);
  EXPECT_EQ(busyDuringCall, (std::vector<bool>{true, true, true}));
  EXPECT_FALSE(IsRaised(instance->ProcessBusy));
  LowerFlag(instance->ProcessLockout);
}

}  // namespace

namespace {

// The two analyser feeds: the input average before the callback, the watched output
// channel after it, each only while switched on and not busy.
TEST(PipelineAnalyserFeeds, FeedTheInputAverageAndTheWatchedChannel) {
  TestHost host;
  host.Create(0, 0);
  host.SetF32(0, -11, 1.0f);
  host.SetF32(0, -12, 2.0f);
  ComponentHeader *state = host.Instance()->ComponentSlots[0];
  state->Analysers[0].AnalyserEnabled = 1;
  state->Analysers[1].AnalyserEnabled = 1;
  state->OutputAnalyserChannel = 1;
  const float left[4] = {0.5f, -0.25f, 1.0f, 0.0f}, right[4] = {0.25f, 0.25f, -0.5f, 0.125f};
  host.Buffers().Fill(0, [&](int32_t i) { return i < 4 ? left[i] : 0.0f; });
  host.Buffers().Fill(1, [&](int32_t i) { return i < 4 ? right[i] : 0.0f; });
  const StreamFormat stereo = MakeFormat(2, 0x3, 4);
  host.Process(stereo, stereo);
  float seen[8];
  ASSERT_EQ(SampleRingReadLatest(&state->Analysers[0].Ring, seen, 4), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(seen[2 * i], (0.0f + left[i] + right[i]) / 2.0f) << "input frame " << i;
  ASSERT_EQ(SampleRingReadLatest(&state->Analysers[1].Ring, seen, 4), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(seen[2 * i], 2.0f * right[i]) << "output frame " << i;

  // Busy or switched off: no feed.
  const uint32_t written0 = state->Analysers[0].Ring.WriteIndex->load();
  const uint32_t written1 = state->Analysers[1].Ring.WriteIndex->load();
  state->AnalyserBusy[0] = 1;
  state->Analysers[1].AnalyserEnabled = 0;
  host.Process(stereo, stereo);
  EXPECT_EQ(state->Analysers[0].Ring.WriteIndex->load(), written0);
  EXPECT_EQ(state->Analysers[1].Ring.WriteIndex->load(), written1);
  state->AnalyserBusy[0] = 0;
}

}  // namespace
