// The virtualizer through the exports: an impulse on each speaker of a 7.1 input lands in
// front left and right along the routing of the speaker pairs, computed here from the
// designed taps and delays that the component's state holds.
#include <gtest/gtest.h>

#include <cmath>

#include "analyser/decade_band_tables.h"
#include "analyser/octave_band_tables.h"
#include "engine/instance.h"
#include "tests/support/host_fixture.h"
#include "tests/virtualizer/virtualizer_fixture.h"

namespace bvdsp::testing {
namespace {

using bvdsp::test::MakeFormat;
using bvdsp::test::PayloadBuilder;
using bvdsp::test::TestHost;

constexpr int32_t kFrames = BVDSP_MAX_FRAMES;

SurroundVirtualizer *StateOf(TestHost &host, int32_t id) {
  return reinterpret_cast<SurroundVirtualizer *>(host.Instance()->ComponentSlots[id]);
}

PayloadBuilder PairGroup(float gain, float level, float crossDelayMs, float crossLevel, float phaseScale,
                         uint8_t storedIR) {
  return PayloadBuilder().F32(gain).F32(level).F32(crossDelayMs).F32(crossLevel).F32(phaseScale).U8(1).U8(storedIR);
}

// A virtualizer in slot 0 with its input gain set, switched on, with distinct group
// gains and cross delays (the side group from the stored responses) and an LFE filter.
void Configure(TestHost &host) {
  host.Create(BVDSP_COMPONENT_SURROUND_VIRTUALIZER, 0);
  ASSERT_EQ(host.SetF32(0, -11, 1.0f), 4u);
  ASSERT_EQ(host.SetU8(0, 2, 1), 1u);
  ASSERT_EQ(host.Set(0, 6, PairGroup(0.8f, 1.0f, 0.5f, 1.0f, 1.0f, 0)), 22u);
  ASSERT_EQ(host.Set(0, 12, PairGroup(0.6f, 0.7f, 0.25f, 1.2f, 0.5f, 0)), 22u);
  ASSERT_EQ(host.Set(0, 14, PairGroup(0.7f, 1.0f, 0.0f, 1.0f, 1.0f, 1)), 22u);
  ASSERT_EQ(host.Set(0, 8, PayloadBuilder().F32(0.9f).F32(1.1f).F32(1.0f).U8(1).U8(0)), 14u);
  ASSERT_EQ(host.Set(0, 10, PayloadBuilder().F32(1.5f).F32(100.0f).F32(0.7071f).U8(1).U8(0)), 14u);
}

// tap k of a filter delayed by d samples, 0 outside its taps.
float Delayed(const std::vector<float> &taps, int32_t n, int32_t d) {
  const int32_t k = n - d;
  return k >= 0 && k < int32_t(taps.size()) ? taps[size_t(k)] : 0.0f;
}

struct Route {
  const char *speaker;
  int32_t slot;
  int32_t leftFir, rightFir;  // filters into front left and front right
  bool leftCross;             // the left output is the cross path (delayed by line B)
  int32_t group;              // 0 front, 1 back, 2 side, 3 centre
};

TEST(VirtualizerEndToEnd, ImpulseOnEachSpeakerFollowsThePairRouting) {
  const Route routes[] = {
      {"front left", SlotFrontLeft, 0, 1, false, 0},  {"front right", SlotFrontRight, 2, 3, true, 0},
      {"back left", SlotBackLeft, 8, 9, false, 1},    {"back right", SlotBackRight, 10, 11, true, 1},
      {"side left", SlotSideLeft, 12, 13, false, 2},  {"side right", SlotSideRight, 14, 15, true, 2},
      {"centre", SlotFrontCentre, 4, 4, false, 3},
  };
  for (const Route &r : routes) {
    SCOPED_TRACE(r.speaker);
    TestHost host;
    Configure(host);
    SurroundVirtualizer *v = StateOf(host, 0);
    ASSERT_NE(v, nullptr);
    host.Buffers().Clear();
    host.Buffers().samples[r.slot][0] = 1.0f;
    host.Process(MakeFormat(8, kMask71, kFrames), MakeFormat(2, kMaskStereo, kFrames));

    const CrossDelayLine *lineA[] = {&v->FrontCrossDelayA, &v->BackCrossDelayA, &v->SideCrossDelayA};
    const CrossDelayLine *lineB[] = {&v->FrontCrossDelayB, &v->BackCrossDelayB, &v->SideCrossDelayB};
    const double gains[] = {v->FrontGroup.Gain, v->BackGroup.Gain, v->SideGroup.Gain, v->CentreGroup.Gain};
    const double g = gains[r.group];
    const int32_t delayA = r.group < 3 ? lineA[r.group]->Length : 0;
    const int32_t delayB = r.group < 3 ? lineB[r.group]->Length : 0;
    const std::vector<float> left = SlotTaps(v, r.leftFir), right = SlotTaps(v, r.rightFir);
    ASSERT_EQ(left.size(), 64u);

    for (int32_t n = 0; n < kFrames; ++n) {
      float expectedL, expectedR;
      if (r.group == 3) {
        expectedL = expectedR = float(double(0.0f) + g * double(Delayed(left, n, 0)));
      } else {
        // The pair's own filter on its side, the cross filter and its delay on the other;
        // the group gain in double precision, one rounding.
        const float l = r.leftCross ? 0.0f + Delayed(left, n, delayB) : Delayed(left, n, 0) + 0.0f;
        const float rr = r.leftCross ? Delayed(right, n, 0) + 0.0f : 0.0f + Delayed(right, n, delayA);
        expectedL = r.group == 0 ? float(g * double(l)) : float(double(0.0f) + g * double(l));
        expectedR = r.group == 0 ? float(g * double(rr)) : float(double(0.0f) + g * double(rr));
      }
      ASSERT_EQ(host.Buffers().samples[0][n], expectedL) << n;
      ASSERT_EQ(host.Buffers().samples[1][n], expectedR) << n;
    }
  }
}

TEST(VirtualizerEndToEnd, DelaysAndGainsReachTheRender) {
  TestHost host;
  Configure(host);
  SurroundVirtualizer *v = StateOf(host, 0);
  // 0.5 ms and 0.25 ms at 48 kHz, and the stored side responses' 20 samples.
  EXPECT_EQ(v->FrontCrossDelayA.Length, 24);
  EXPECT_EQ(v->FrontCrossDelayB.Length, 24);
  EXPECT_EQ(v->BackCrossDelayA.Length, 12);
  EXPECT_EQ(v->SideCrossDelayB.Length, 20);
  EXPECT_EQ(v->FrontGroup.Gain, double(0.8f));
  // The stored side filters are the stored responses' windows, samples 20 to 83.
  const std::vector<float> direct = SlotTaps(v, 12), cross = SlotTaps(v, 14);
  for (int32_t k = 0; k < 64; ++k) {
    EXPECT_EQ(direct[size_t(k)], v->StoredImpulseResponses[12][20 + k]) << k;
    EXPECT_EQ(cross[size_t(k)], v->StoredImpulseResponses[14][20 + k]) << k;
  }
}

TEST(VirtualizerEndToEnd, LfeImpulseThroughTheLowPassAtHalfLevel) {
  TestHost host;
  Configure(host);
  SurroundVirtualizer *v = StateOf(host, 0);
  host.Buffers().Clear();
  host.Buffers().samples[SlotLowFrequency][0] = 1.0f;
  host.Process(MakeFormat(8, kMask71, kFrames), MakeFormat(2, kMaskStereo, kFrames));
  // The low-pass's impulse response in double precision; tolerance: the block filter's
  // single-precision feed-forward sum and the 0.5 rounding, far below 1e-6 here.
  const BiquadCoefficients &c = v->LfeLowPassCoefficients;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (int32_t n = 0; n < kFrames; ++n) {
    const double x = n == 0 ? 1.0 : 0.0;
    const double y = double(c.b0) * x + double(c.b1) * x1 + double(c.b2) * x2 - double(c.a1) * y1 - double(c.a2) * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    ASSERT_NEAR(host.Buffers().samples[0][n], 1.5 * 0.5 * y, 1e-6) << n;
    ASSERT_EQ(host.Buffers().samples[0][n], host.Buffers().samples[1][n]) << n;
  }
}

TEST(VirtualizerEndToEnd, AnalyserSwitchRequestAndSampleRate) {
  // The library's load-time tables, which a test linked against the static core may lack.
  R80TablesStaticInit();
  BandTablesStaticInit();
  TestHost host;
  host.Create(BVDSP_COMPONENT_SURROUND_VIRTUALIZER, 3, 44100);
  ASSERT_EQ(host.SetF32(3, -11, 1.0f), 4u);
  SurroundVirtualizer *v = StateOf(host, 3);
  DspInstance *instance = host.Instance();
  uint8_t out[16] = {};

  EXPECT_EQ(BVDSPAPI_ReadWriteData(instance, 3, 3, nullptr, 0, out), 4u);
  float rate;
  std::memcpy(&rate, out, 4);
  EXPECT_EQ(rate, 0.0f);

  const uint8_t on[] = {1, 1};
  EXPECT_EQ(BVDSPAPI_ReadWriteData(instance, 3, 0, on, 2, out), 0u);
  EXPECT_NE(v->Header.Analysers[1].AnalyserEnabled, 0u);
  EXPECT_EQ(v->Header.AnalyserBusy[1], 0);
  host.Buffers().FillRamp(0x3);
  const StreamFormat stereo = MakeFormat(2, kMaskStereo, kFrames, 44100);
  for (int32_t b = 0; b < 4; ++b) host.Process(stereo, stereo);

  EXPECT_EQ(BVDSPAPI_ReadWriteData(instance, 3, 3, nullptr, 0, out), 4u);
  std::memcpy(&rate, out, 4);
  EXPECT_EQ(rate, 44100.0f);

  // analyser 1, a skipped byte, integrate, FFT size 1024, 1/3 octave.
  const uint8_t request[] = {1, 0xEE, 1, 0x00, 0x04, 0x00, 0x00, 3, 0, 0, 0};
  EXPECT_EQ(BVDSPAPI_ReadWriteData(instance, 3, 2, request, sizeof(request), out), 9u);
  uint64_t address;
  std::memcpy(&address, out, 8);
  EXPECT_EQ(address, uint64_t(reinterpret_cast<uintptr_t>(v->Header.Analysers[1].BandLevels)));
  EXPECT_EQ(out[8], 0);
  // One byte short of the request: nothing written.
  EXPECT_EQ(BVDSPAPI_ReadWriteData(instance, 3, 2, request, sizeof(request) - 1, out), 0u);

  const uint8_t off[] = {1, 0};
  EXPECT_EQ(BVDSPAPI_ReadWriteData(instance, 3, 0, off, 2, out), 0u);
  EXPECT_EQ(v->Header.Analysers[1].AnalyserEnabled, 0u);
  const SampleRing &ring = v->Header.Analysers[1].Ring;
  for (int32_t i = 0; i < ring.Capacity; ++i) ASSERT_EQ(ring.Samples[i], 0.0f) << i;
}

}  // namespace
}  // namespace bvdsp::testing
