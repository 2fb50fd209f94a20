// The block process: handshake, mono output, fold path, dry downmix and dry/wet mix,
// the LFE switch, the test tone, empty blocks and blocks longer than the scratch.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>

#include "engine/speaker_layout.h"
#include "tests/virtualizer/virtualizer_fixture.h"

namespace bvdsp::testing {
namespace {

using VirtualizerPtr = std::unique_ptr<SurroundVirtualizer, VirtualizerDeleter>;

constexpr float kDown = 0.7083f;

// The record and every slot's FIR history, to show that a block changed nothing.
struct StateSnapshot {
  explicit StateSnapshot(const SurroundVirtualizer *v) : record(sizeof(SurroundVirtualizer)) {
    std::memcpy(record.data(), v, sizeof(SurroundVirtualizer));
    for (int32_t s = 0; s < kFirSlotCount; ++s) {
      const FirSlot &fir = v->FirSlots[s];
      const size_t n = v->FirTapCounts[s] > 1 ? v->FirTapCounts[s] - 1 : 0;
      if (fir.FirSpec != nullptr) {
        history.emplace_back(fir.DelaySource, fir.DelaySource + n);
        history.emplace_back(fir.DelayDestination, fir.DelayDestination + n);
      }
    }
  }
  bool operator==(const StateSnapshot &other) const { return record == other.record && history == other.history; }
  std::vector<uint8_t> record;
  std::vector<std::vector<float>> history;
};

void FillAll(Block &block, uint64_t seed) {
  Noise noise{seed};
  for (int32_t c = 0; c < 8; ++c) noise.Fill(block[c], block.frames);
}

VirtualizerPtr RenderingVirtualizer() {
  VirtualizerPtr v(MakeVirtualizer());
  v->VirtualizerEnabled = 1;
  return v;
}

TEST(VirtualizerProcessLockout, LeavesTheBlockAndLowersBusy) {
  for (const bool testMode : {false, true}) {
    SCOPED_TRACE(testMode);
    VirtualizerPtr v = RenderingVirtualizer();
    if (testMode) {
      ASSERT_EQ(SetParameter(v.get(), 16, Bytes({I16(6), F32(0.5f), F32(1000.0f), F32(0.5f)})), 14u);
    }
    Block block(64);
    FillAll(block, 11);
    const auto input = block.data;
    v->Header.ComponentLockout = 1;
    const StateSnapshot before(v.get());
    Process(v.get(), block, kMask71, kMaskStereo);
    EXPECT_EQ(v->Header.ComponentBusy, 0);
    EXPECT_EQ(v->VirtualizerSampleRate, 48000.0f);
    if (!testMode) {
      EXPECT_EQ(block.data, input);
      continue;
    }
    // The tone alone in side left; the oscillator advanced, nothing else ran.
    for (int32_t c = 0; c < 8; ++c) {
      for (int32_t i = 0; i < 64; ++i) {
        if (c != SlotSideLeft) {
          ASSERT_EQ(block[c][i], 0.0f) << c;
        }
      }
    }
    EXPECT_NE(block[SlotSideLeft][5], 0.0f);
    EXPECT_NE(v->TestOscillator.Phase, reinterpret_cast<const SurroundVirtualizer *>(before.record.data())
                                           ->TestOscillator.Phase);
    SurroundVirtualizer *prior = reinterpret_cast<SurroundVirtualizer *>(const_cast<uint8_t *>(before.record.data()));
    prior->TestOscillator.Phase = v->TestOscillator.Phase;
    prior->VirtualizerSampleRate = v->VirtualizerSampleRate;
    EXPECT_TRUE(StateSnapshot(v.get()) == before);
  }
}

TEST(VirtualizerProcessMonoOutput, AddsFrontRightIntoFrontLeftOnly) {
  struct Case {
    const char *name;
    uint32_t inputMask;
    int32_t effectsOff;
    uint32_t enabled;
  };
  for (const Case &c : {Case{"7.1 rendering", kMask71, 0, 1}, Case{"effects off", kMask71, 1, 1},
                        Case{"virtualizer off", kMask51Back, 0, 0}, Case{"stereo", kMaskStereo, 0, 1}}) {
    SCOPED_TRACE(c.name);
    VirtualizerPtr v(MakeVirtualizer());
    v->VirtualizerEnabled = c.enabled;
    Block block(100);
    FillAll(block, 21);
    auto expected = block.data;
    for (int32_t i = 0; i < 100; ++i) expected[0][size_t(i)] = expected[0][size_t(i)] + expected[1][size_t(i)];
    const StateSnapshot before(v.get());
    Process(v.get(), block, c.inputMask, 0, c.effectsOff);
    EXPECT_EQ(block.data, expected);
    // The fold (or its mono rule) is noted for the frame, which then does not fold again.
    EXPECT_EQ(v->Header.LayoutStepsDone, kLayoutFolded);
    StateSnapshot after(v.get());
    reinterpret_cast<SurroundVirtualizer *>(after.record.data())->VirtualizerSampleRate = 0.0f;
    reinterpret_cast<SurroundVirtualizer *>(after.record.data())->Header.LayoutStepsDone = 0;
    EXPECT_TRUE(after == before);
  }
}

TEST(VirtualizerProcessFoldPath, OnlyFoldsAndKeepsEveryFilterState) {
  struct Case {
    const char *name;
    uint32_t inputMask, outputMask;
    int32_t effectsOff;
    uint32_t enabled;
  };
  const Case cases[] = {
      {"5.1 with side speakers", kMask51Side, kMaskStereo, 0, 1},
      {"7.1 with a further speaker", kMask71 | 0x800, kMaskStereo, 0, 1},
      {"stereo input", kMaskStereo, kMaskStereo, 0, 1},
      {"effects off", kMask71, kMaskStereo, 1, 1},
      {"virtualizer off", kMask71, kMaskStereo, 0, 0},
      {"5.1 output", kMask71, kMask51Back, 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    VirtualizerPtr v(MakeVirtualizer());
    v->VirtualizerEnabled = c.enabled;
    Block block(128), reference(128);
    FillAll(block, 31);
    reference.data = block.data;
    FoldInputOnlySpeakers(reference.pointers, 128, c.inputMask, c.outputMask);
    const StateSnapshot before(v.get());
    Process(v.get(), block, c.inputMask, c.outputMask, c.effectsOff);
    EXPECT_EQ(block.data, reference.data);
    // The fold (or its mono rule) is noted for the frame, which then does not fold again.
    EXPECT_EQ(v->Header.LayoutStepsDone, kLayoutFolded);
    StateSnapshot after(v.get());
    reinterpret_cast<SurroundVirtualizer *>(after.record.data())->VirtualizerSampleRate = 0.0f;
    reinterpret_cast<SurroundVirtualizer *>(after.record.data())->Header.LayoutStepsDone = 0;
    EXPECT_TRUE(after == before);
  }
}

// The fixed downmix, formed here in the stated single-precision order.
void Downmix(Block &in, uint32_t mask, int32_t i, float *dl, float *dr) {
  float l = in[SlotFrontLeft][i], r = in[SlotFrontRight][i];
  l = l + kDown * in[SlotFrontCentre][i];
  r = r + kDown * in[SlotFrontCentre][i];
  l = l + kDown * in[SlotLowFrequency][i];
  r = r + kDown * in[SlotLowFrequency][i];
  l = l + kDown * in[SlotBackLeft][i];
  r = r + kDown * in[SlotBackRight][i];
  if (mask == kMask71) {
    l = l + kDown * in[SlotSideLeft][i];
    r = r + kDown * in[SlotSideRight][i];
  }
  *dl = l;
  *dr = r;
}

TEST(VirtualizerProcessDryWet, MixesTheFixedDownmixWithTheRender) {
  for (const uint32_t mask : {kMask51Back, kMask71}) {
    for (const float w : {0.0f, 0.25f, -0.5f}) {
      SCOPED_TRACE(::testing::Message() << "mask " << mask << " w " << w);
      VirtualizerPtr wet = RenderingVirtualizer(), mixed = RenderingVirtualizer();
      mixed->Header.ComponentPostGain = w;
      Block a(200), b(200);
      FillAll(a, 41);
      if (mask == kMask51Back) {
        std::fill(a.data[6].begin(), a.data[6].end(), 0.0f);
        std::fill(a.data[7].begin(), a.data[7].end(), 0.0f);
      }
      b.data = a.data;
      Block input(200);
      input.data = a.data;
      Process(wet.get(), a, mask, kMaskStereo);
      Process(mixed.get(), b, mask, kMaskStereo);
      const float dry = 1.0f - w;
      for (int32_t i = 0; i < 200; ++i) {
        float dl, dr;
        Downmix(input, mask, i, &dl, &dr);
        ASSERT_EQ(b[0][i], dry * dl + w * a[0][i]) << i;
        ASSERT_EQ(b[1][i], dry * dr + w * a[1][i]) << i;
      }
    }
  }
}

TEST(VirtualizerProcessDryWet, WetAmountZeroGivesExactlyTheDownmix) {
  VirtualizerPtr v = RenderingVirtualizer();
  v->Header.ComponentPostGain = 0.0f;
  v->OutputEqEnable = 1;  // all-zero coefficients: the render alone would be silent
  Block block(300), input(300);
  FillAll(block, 51);
  input.data = block.data;
  Process(v.get(), block, kMask71, kMaskStereo);
  for (int32_t i = 0; i < 300; ++i) {
    float dl, dr;
    Downmix(input, kMask71, i, &dl, &dr);
    ASSERT_EQ(block[0][i], dl) << i;
    ASSERT_EQ(block[1][i], dr) << i;
  }
}

TEST(VirtualizerProcessEqualiser, SwitchedOnBeforeItsDesignSilencesTheFront) {
  VirtualizerPtr v = RenderingVirtualizer();
  ASSERT_EQ(SetParameter(v.get(), 3, {1}), 1u);
  Block block(128);
  FillAll(block, 55);
  Process(v.get(), block, kMask71, kMaskStereo);
  for (int32_t i = 0; i < 128; ++i) {
    ASSERT_EQ(block[0][i], 0.0f) << i;
    ASSERT_EQ(block[1][i], 0.0f) << i;
  }
  // Once designed (0 dB: the identity), the render comes through again.
  ASSERT_EQ(SetParameter(v.get(), 4, Bytes({F32(1000.0f), F32(1.0f), F32(0.0f)})), 12u);
  FillAll(block, 56);
  Process(v.get(), block, kMask71, kMaskStereo);
  EXPECT_NE(block[0][100], 0.0f);
}

// A direct-form-I biquad in double precision, as the reference for the LFE path.
std::vector<double> Biquad(const BiquadCoefficients &c, const float *x, int32_t n) {
  std::vector<double> y(static_cast<size_t>(n), 0.0);
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (int32_t i = 0; i < n; ++i) {
    const double v = double(c.b0) * x[i] + double(c.b1) * x1 + double(c.b2) * x2 - double(c.a1) * y1 -
                     double(c.a2) * y2;
    x2 = x1;
    x1 = x[i];
    y2 = y1;
    y1 = v;
    y[size_t(i)] = v;
  }
  return y;
}

TEST(VirtualizerProcessLfe, SwitchedOffLfeStaysOutOfTheRender) {
  for (const uint8_t lfeOn : {uint8_t(0), uint8_t(1)}) {
    for (const float w : {1.0f, 0.5f}) {
      SCOPED_TRACE(::testing::Message() << "LfeEnable " << int(lfeOn) << " w " << w);
      VirtualizerPtr v = RenderingVirtualizer();
      ASSERT_EQ(SetParameter(v.get(), 10, Bytes({F32(3.0f), F32(120.0f), F32(0.7071f), U8(lfeOn), U8(0)})), 14u);
      v->Header.ComponentPostGain = w;
      Block block(256);
      Noise{61}.Fill(block[SlotLowFrequency], 256);
      const std::vector<float> lfe = block.data[SlotLowFrequency];
      Process(v.get(), block, kMask71, kMaskStereo);
      const std::vector<double> lowPassed = Biquad(v->LfeLowPassCoefficients, lfe.data(), 256);
      for (int32_t i = 0; i < 256; ++i) {
        const float dry = (1.0f - w) * (kDown * lfe[size_t(i)]);
        const double rendered = lfeOn ? 3.0 * double(0.5f * float(lowPassed[size_t(i)])) : 0.0;
        if (!lfeOn) {
          // Exact: the render carries silence, the downmix the LFE through 0.7083.
          const float expected = w == 1.0f ? 0.0f : dry + w * 0.0f;
          ASSERT_EQ(block[0][i], expected) << i;
          ASSERT_EQ(block[1][i], expected) << i;
        } else {
          // Tolerance: the block filter keeps its feed-forward sum in single precision.
          const double expected = w == 1.0f ? rendered : double(dry) + double(w) * rendered;
          ASSERT_NEAR(block[0][i], expected, 2e-5) << i;
          ASSERT_EQ(block[0][i], block[1][i]) << i;
        }
      }
    }
  }
}

TEST(VirtualizerProcessTestTone, ReplacesTheInputAndRunsThroughTheCentre) {
  VirtualizerPtr v = RenderingVirtualizer();
  ASSERT_EQ(SetParameter(v.get(), 16, Bytes({I16(2), F32(0.5f), F32(1000.0f), F32(0.25f)})), 14u);
  Block block(300);
  FillAll(block, 71);
  Process(v.get(), block, kMaskStereo, kMaskStereo);  // the tone makes it a 7.1 render

  // The tone as the oscillator defines it, in single precision, times the gain.
  std::vector<float> tone(300);
  float phase = 0.0f;
  const float inc = 1000.0f / 48000.0f, up = 1.0f / 0.25f, down = 1.0f / (1.0f - 0.25f);
  for (float &t : tone) {
    t = (phase <= 0.25f ? phase * up : (1.0f - phase) * down) * 0.5f;
    phase = phase + inc;
    if (phase >= 1.0f) phase -= 1.0f;
  }
  const std::vector<double> centre = Convolve(SlotTaps(v.get(), 4), {}, tone.data(), 300);
  for (int32_t i = 0; i < 300; ++i) {
    // Tolerance: the kernel's own summation order over 64 products below 1.
    ASSERT_NEAR(block[0][i], v->CentreGroup.Gain * centre[size_t(i)], 2e-6) << i;
    ASSERT_EQ(block[0][i], block[1][i]) << i;
  }
}

TEST(VirtualizerProcessTestTone, ChannelOutsideTheSlotsMeansNoTone) {
  for (const int16_t channel : {int16_t(8), int16_t(32767), int16_t(-1), int16_t(-2)}) {
    SCOPED_TRACE(channel);
    VirtualizerPtr v(MakeVirtualizer());
    ASSERT_EQ(SetParameter(v.get(), 16, Bytes({I16(channel), F32(0.5f), F32(1000.0f), F32(0.5f)})), 14u);
    Block block(64);
    FillAll(block, 81);
    const auto input = block.data;
    Process(v.get(), block, kMaskStereo, kMaskStereo);
    EXPECT_EQ(block.data, input);
    EXPECT_EQ(v->TestOscillator.Phase, 0.0f);
  }
}

// Every FIR slot holds one tap, a distinct power of two, and every cross delay a distinct
// length: each path is then an exact scaling and shift, so the render can be followed
// sample by sample in the stated precisions (pair sums in single precision; the group,
// centre and LFE gains in double precision with one rounding per output sample).
TEST(VirtualizerProcessRender, FollowsThePairRoutingAndTheGainPrecisions) {
  constexpr int32_t kN = 300;
  const int32_t slots[] = {0, 1, 2, 3, 4, 8, 9, 10, 11, 12, 13, 14, 15};
  for (const uint32_t mask : {kMask51Back, kMask71}) {
    for (const uint8_t lfeOn : {uint8_t(0), uint8_t(1)}) {
      for (const float w : {1.0f, 0.6f}) {
        SCOPED_TRACE(::testing::Message() << "mask " << mask << " LfeEnable " << int(lfeOn) << " w " << w);
        VirtualizerPtr v = RenderingVirtualizer();
        float scale[kFirSlotCount] = {};
        for (size_t k = 0; k < std::size(slots); ++k) {
          scale[slots[k]] = std::ldexp(1.0f, -int(k) - 1);
          float taps[64] = {};
          taps[0] = scale[slots[k]];
          LoadFirSlot(v.get(), slots[k], 1, taps, 64);
        }
        v->FrontCrossDelayA.Length = 1;
        v->FrontCrossDelayB.Length = 2;
        v->BackCrossDelayA.Length = 3;
        v->BackCrossDelayB.Length = 4;
        v->SideCrossDelayA.Length = 5;
        v->SideCrossDelayB.Length = 6;
        const double gFront = double(0.3f), gBack = double(1.1f), gSide = double(0.45f), gCentre = double(0.8f),
                     gLfe = double(1.7f);
        v->FrontGroup.Gain = gFront;
        v->BackGroup.Gain = gBack;
        v->SideGroup.Gain = gSide;
        v->CentreGroup.Gain = gCentre;
        v->LfeGain = gLfe;
        v->LfeEnable = lfeOn;
        v->LfeLowPassCoefficients = BiquadCoefficients{1.0f, 0.0f, 0.0f, 0.0f, 0.0f};  // the identity
        v->Header.ComponentPostGain = w;

        Block block(kN), in(kN);
        FillAll(block, 111);  // side speakers hold a signal also for the 5.1 mask
        in.data = block.data;
        Process(v.get(), block, mask, kMaskStereo);

        // x through slot k and a delay of d samples, from silence.
        auto path = [&](int32_t speaker, int32_t slot, int32_t d, int32_t i) {
          return i >= d ? in[speaker][i - d] * scale[slot] : 0.0f;
        };
        const float dry = 1.0f - w;
        for (int32_t i = 0; i < kN; ++i) {
          float fl = float(gFront * double(path(SlotFrontLeft, 0, 0, i) + path(SlotFrontRight, 2, 2, i)));
          float fr = float(gFront * double(path(SlotFrontRight, 3, 0, i) + path(SlotFrontLeft, 1, 1, i)));
          fl = float(double(fl) + gBack * double(path(SlotBackLeft, 8, 0, i) + path(SlotBackRight, 10, 4, i)));
          fr = float(double(fr) + gBack * double(path(SlotBackRight, 11, 0, i) + path(SlotBackLeft, 9, 3, i)));
          if (mask == kMask71) {
            fl = float(double(fl) + gSide * double(path(SlotSideLeft, 12, 0, i) + path(SlotSideRight, 14, 6, i)));
            fr = float(double(fr) + gSide * double(path(SlotSideRight, 15, 0, i) + path(SlotSideLeft, 13, 5, i)));
          }
          const float centre = path(SlotFrontCentre, 4, 0, i);
          fl = float(double(fl) + gCentre * double(centre));
          fr = float(double(fr) + gCentre * double(centre));
          if (lfeOn) {
            const float lfe = 0.5f * in[SlotLowFrequency][i];
            fl = float(double(fl) + gLfe * double(lfe));
            fr = float(double(fr) + gLfe * double(lfe));
          }
          if (w != 1.0f) {
            float dl, dr;
            Downmix(in, mask, i, &dl, &dr);
            fl = dry * dl + w * fl;
            fr = dry * dr + w * fr;
          }
          ASSERT_EQ(block[SlotFrontLeft][i], fl) << i;
          ASSERT_EQ(block[SlotFrontRight][i], fr) << i;
          if (mask == kMask51Back) {
            // Not part of a 5.1 render: the side speakers are left as they came.
            ASSERT_EQ(block[SlotSideLeft][i], in[SlotSideLeft][i]) << i;
            ASSERT_EQ(block[SlotSideRight][i], in[SlotSideRight][i]) << i;
          }
        }
      }
    }
  }
}

// A speaker's direct and cross filters read the same samples, but each continues from
// its own history: here the two histories hold impulses at different places (as after a
// reload that reset only one of them), so front left rings with the direct filter's taps
// from one place and front right with the cross filter's from the other.
TEST(VirtualizerProcessRender, DirectAndCrossFiltersContinueTheirOwnHistories) {
  VirtualizerPtr v = RenderingVirtualizer();
  Noise noise{0x5eed5};
  float direct[64], cross[64];
  noise.Fill(direct, 64);
  noise.Fill(cross, 64);
  LoadFirSlot(v.get(), 0, 1, direct, 64);
  LoadFirSlot(v.get(), 1, 1, cross, 64);
  constexpr int32_t kDirectAt = 40, kCrossAt = 50;  // history index, oldest first
  v->FirSlots[0].DelaySource[kDirectAt] = 1.0f;
  v->FirSlots[1].DelaySource[kCrossAt] = 1.0f;

  Block block(64);  // silence; gains 1 and cross delays 0 by default
  Process(v.get(), block, kMask71, kMaskStereo);
  // The impulse sits 63 - at samples before the block: output n sees it through tap n + 63 - at.
  for (int32_t n = 0; n < 64; ++n) {
    const float fl = n <= kDirectAt ? direct[n + 63 - kDirectAt] : 0.0f;
    const float fr = n <= kCrossAt ? cross[n + 63 - kCrossAt] : 0.0f;
    ASSERT_EQ(block[SlotFrontLeft][n], fl) << n;
    ASSERT_EQ(block[SlotFrontRight][n], fr) << n;
  }
  // Both histories now hold the same silent block: the next silent block stays silent.
  Block next(64);
  Process(v.get(), next, kMask71, kMaskStereo);
  for (int32_t n = 0; n < 64; ++n) {
    ASSERT_EQ(next[SlotFrontLeft][n], 0.0f) << n;
    ASSERT_EQ(next[SlotFrontRight][n], 0.0f) << n;
  }
}

// A host may hand one buffer for both speakers of a pair. Both copies for the cross
// paths are taken before either direct filter runs, and the two direct filters then run
// one after the other on the shared buffer. One-tap filters (powers of two) make every
// path exact; the back pair is shown, everything else is silent.
TEST(VirtualizerProcessRender, OneBufferForBothSpeakersOfAPair) {
  VirtualizerPtr v = RenderingVirtualizer();
  const float scale[4] = {0.5f, 0.25f, 0.125f, 2.0f};  // slots 8, 9, 10, 11
  for (int32_t k = 0; k < 4; ++k) {
    float taps[64] = {};
    taps[0] = scale[k];
    LoadFirSlot(v.get(), 8 + k, 1, taps, 64);
  }
  Block block(100);
  Noise{0x5eed6}.Fill(block[SlotBackLeft], 100);
  const std::vector<float> x = block.data[SlotBackLeft];
  block.pointers[SlotBackRight] = block.pointers[SlotBackLeft];
  Process(v.get(), block, kMask71, kMaskStereo);
  for (int32_t i = 0; i < 100; ++i) {
    const float direct = scale[3] * (scale[0] * x[size_t(i)]);  // slot 8, then slot 11, in place
    const float fl = float(0.0 + 1.0 * double(direct + scale[2] * x[size_t(i)]));  // + slot 10 on the copy
    const float fr = float(0.0 + 1.0 * double(direct + scale[1] * x[size_t(i)]));  // + slot 9 on the copy
    ASSERT_EQ(block[SlotFrontLeft][i], fl) << i;
    ASSERT_EQ(block[SlotFrontRight][i], fr) << i;
  }
}

TEST(VirtualizerProcessEmptyBlock, ChangesNoState) {
  for (const bool testMode : {false, true}) {
    for (const int32_t frames : {0, -3}) {
      SCOPED_TRACE(::testing::Message() << "test mode " << testMode << " frames " << frames);
      VirtualizerPtr v = RenderingVirtualizer();
      ASSERT_EQ(SetParameter(v.get(), 10, Bytes({F32(1.0f), F32(120.0f), F32(0.7071f), U8(1), U8(0)})), 14u);
      ASSERT_EQ(SetParameter(v.get(), 4, Bytes({F32(1000.0f), F32(1.0f), F32(6.0f)})), 12u);
      v->OutputEqEnable = 1;
      v->Header.ComponentPostGain = 0.5f;
      if (testMode) {
        ASSERT_EQ(SetParameter(v.get(), 16, Bytes({I16(0), F32(0.5f), F32(1000.0f), F32(0.5f)})), 14u);
      }
      Block warm(100);
      FillAll(warm, 91);
      Process(v.get(), warm, kMask71, kMaskStereo);
      Block block(16);
      FillAll(block, 92);
      const auto input = block.data;
      const StateSnapshot before(v.get());
      ProcessFrames(v.get(), block, kMask71, kMaskStereo, frames);
      EXPECT_TRUE(StateSnapshot(v.get()) == before);
      EXPECT_EQ(block.data, input);
    }
  }
}

TEST(VirtualizerProcessLongBlock, RendersAsConsecutivePiecesOfTheScratchSize) {
  VirtualizerPtr whole = RenderingVirtualizer(), pieces = RenderingVirtualizer();
  for (SurroundVirtualizer *v : {whole.get(), pieces.get()}) {
    ASSERT_EQ(SetParameter(v, 10, Bytes({F32(1.0f), F32(120.0f), F32(0.7071f), U8(1), U8(0)})), 14u);
    ASSERT_EQ(SetParameter(v, 4, Bytes({F32(1000.0f), F32(1.0f), F32(6.0f)})), 12u);
    v->OutputEqEnable = 1;
    v->Header.ComponentPostGain = 0.75f;
  }
  constexpr int32_t kFrames = 1100;
  Block longBlock(kFrames);
  FillAll(longBlock, 101);
  const auto input = longBlock.data;
  Process(whole.get(), longBlock, kMask71, kMaskStereo);

  int32_t start = 0;
  for (const int32_t n : {512, 512, 76}) {
    Block piece(n);
    for (int32_t c = 0; c < 8; ++c) std::copy_n(input[c].begin() + start, n, piece[c]);
    Process(pieces.get(), piece, kMask71, kMaskStereo);
    for (int32_t c = 0; c < 2; ++c) {
      for (int32_t i = 0; i < n; ++i) ASSERT_EQ(piece[c][i], longBlock[c][start + i]) << c << " " << start + i;
    }
    start += n;
  }
}

}  // namespace
}  // namespace bvdsp::testing
