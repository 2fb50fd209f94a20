// Creation defaults, the stored-response copies, FIR slot reloads and disposal.
#include <gtest/gtest.h>

#include <memory>

#include "tests/virtualizer/virtualizer_fixture.h"

namespace bvdsp::testing {
namespace {

using VirtualizerPtr = std::unique_ptr<SurroundVirtualizer, VirtualizerDeleter>;

// Reads the state straight after MakeVirtualizer, before any parameter is set, so the values below
// are the starting point the other tests build on.
TEST(VirtualizerCreation, HeaderAndDefaults) {
  VirtualizerPtr v(MakeVirtualizer());
  const ComponentHeader &h = v->Header;
  EXPECT_EQ(h.InPlace, 1u);
  EXPECT_EQ(h.Parallel, 0u);
  EXPECT_EQ(h.NoPostGain, 1u);
  EXPECT_EQ(h.SetParameterHandler, &VirtualizerSetParameter);
  EXPECT_EQ(h.ReadWriteDataHandler, &VirtualizerReadWriteData);
  EXPECT_EQ(h.ProcessCallback, &VirtualizerProcess);
  EXPECT_EQ(h.RecordCallback, nullptr);
  EXPECT_EQ(h.IdleCallback, nullptr);

  EXPECT_EQ(v->TestChannel, -1);
  EXPECT_EQ(v->VirtualizerEnabled, 0u);
  EXPECT_EQ(v->OutputEqEnable, 0u);
  EXPECT_EQ(v->LfeEnable, 1);
  EXPECT_EQ(v->LfeGain, 1.0);
  // The three pair groups start alike: enabled with gain 1, but with both levels 0 and stored
  // responses off. The flat cross filters checked further down follow from these zero levels.
  for (const GroupSettings *g : {&v->FrontGroup, &v->BackGroup, &v->SideGroup}) {
    EXPECT_EQ(g->Gain, 1.0);
    EXPECT_EQ(g->FirEnable, 1);
    EXPECT_EQ(g->Level, 0.0);
    EXPECT_EQ(g->CrossLevel, 0.0);
    EXPECT_EQ(g->UseStoredIR, 0);
  }
  EXPECT_EQ(v->CentreGroup.Gain, 1.0);
  EXPECT_EQ(v->CentreGroup.FirEnable, 1);
  EXPECT_EQ(v->VirtualizerSampleRate, 0.0f);
  // The sections point at coefficients inside the same object, so a bytewise copy of a virtualizer
  // would still refer to the old one. Left and right equaliser sections share one coefficient set
  // and differ only in their history.
  EXPECT_EQ(v->LfeLowPassSection.coefficients, &v->LfeLowPassCoefficients);
  EXPECT_EQ(v->OutputEqSectionL.coefficients, &v->OutputEqCoefficients);
  EXPECT_EQ(v->OutputEqSectionR.coefficients, &v->OutputEqCoefficients);
  ASSERT_NE(v->FirWorkBuffer, nullptr);
}

TEST(VirtualizerCreation, SlotsHoldSixtyFourTapsExceptFiveToSeven) {
  VirtualizerPtr v(MakeVirtualizer());
  for (int32_t slot = 0; slot < kFirSlotCount; ++slot) {
    // The centre speaker feeds both ears through slot 4 alone, so slots 5 to 7 of its group of
    // four stay empty.
    const bool unused = slot >= 5 && slot <= 7;
    SCOPED_TRACE(slot);
    EXPECT_EQ(v->FirTapCounts[slot], unused ? 0u : 64u);
    EXPECT_EQ(v->FirSlots[slot].FirSpec == nullptr, unused);
    if (!unused) {
      // The slots borrow one common work buffer and do not own it. Filters must therefore run one
      // after another, and the buffer must outlive all of them.
      EXPECT_EQ(v->FirSlots[slot].WorkBuffer, v->FirWorkBuffer);
      EXPECT_NE(v->FirSlots[slot].DelaySource, nullptr);
      EXPECT_NE(v->FirSlots[slot].DelayDestination, nullptr);
    }
  }
}

TEST(VirtualizerCreation, CrossDelaysAreZeroAndCrossFiltersFlat) {
  VirtualizerPtr v(MakeVirtualizer());
  for (const CrossDelayLine *line : {&v->FrontCrossDelayA, &v->FrontCrossDelayB, &v->BackCrossDelayA,
                                     &v->BackCrossDelayB, &v->SideCrossDelayA, &v->SideCrossDelayB}) {
    EXPECT_EQ(line->Length, 0);
  }
  // With every level 0 only bin 0 of a cross spectrum survives: a flat filter of
  // 64 taps of bin0/64 (0.49 front, 0.57 back), and none at all for the side pair.
  // Tolerance: a few single-precision roundings of the inverse transform.
  struct Expectation {
    int32_t slot;
    double tap;
  };
  // Slots 1 and 2 are the front cross filters, 9 and 10 the back, 13 and 14 the side. For the
  // front, 0.49 / 64 = 0.00765625 in every tap.
  for (const Expectation &e : {Expectation{1, 0.49 / 64}, Expectation{2, 0.49 / 64}, Expectation{9, 0.57 / 64},
                               Expectation{10, 0.57 / 64}, Expectation{13, 0.0}, Expectation{14, 0.0}}) {
    const std::vector<float> taps = SlotTaps(v.get(), e.slot);
    ASSERT_EQ(taps.size(), 64u) << e.slot;
    for (int32_t k = 0; k < 64; ++k) {
      // Neighbouring floats near 0.008 lie about 5e-10 to 9e-10 apart, so 1e-8 leaves room for
      // some ten to twenty such steps.
      EXPECT_NEAR(taps[size_t(k)], e.tap, 1e-8) << "slot " << e.slot << " tap " << k;
    }
  }
}

TEST(VirtualizerCreation, StoredResponseCopiesFollowTheTable) {
  VirtualizerPtr v(MakeVirtualizer());
  // Copies 4 and 5 both come from response 4, and copies 6 and 7 both from response 6; every other
  // copy has its own response.
  const int32_t response[16] = {0, 1, 2, 3, 4, 4, 6, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  // A copy is always a full response long, so one that starts late runs on into the next response:
  // copy 9 starts at sample 36 of response 9 and ends with the first 36 samples of response 10.
  // The 20 samples skipped in copies 13 and 14 match the 20-sample side cross delay used in stored
  // mode.
  const int32_t first[16] = {0, 10, 10, 0, 0, 0, 0, 0, 0, 36, 36, 0, 0, 20, 20, 0};
  for (int32_t k = 0; k < 16; ++k) {
    const float *expected = &StoredImpulseResponseData[response[k] * kStoredResponseLength + first[k]];
    EXPECT_EQ(std::memcmp(v->StoredImpulseResponses[k], expected, sizeof(float) * kStoredResponseLength), 0)
        << "copy " << k;
  }
}

// A front-left signal alone, virtualizer on, w = 1: the output front left is exactly
// what slot 0 makes of it (every other path carries silence).
class FrontLeftThroughSlotZero : public ::testing::Test {
 protected:
  // The flag is set directly in the state, so slot 0 keeps its taps from creation until a test
  // loads others.
  void SetUp() override {
    v_.reset(MakeVirtualizer());
    v_->VirtualizerEnabled = 1;
  }
  // Each call uses a new block, but the filter history lives in v_, so successive calls continue
  // one signal. The output is read from the channel that held the input, because processing is in
  // place.
  std::vector<float> Render(const std::vector<float> &x) {
    Block block(int32_t(x.size()));
    std::copy(x.begin(), x.end(), block[SlotFrontLeft]);
    Process(v_.get(), block, kMask71, kMaskStereo);
    return block.data[SlotFrontLeft];
  }
  static std::vector<float> Rounded(const std::vector<double> &y) { return {y.begin(), y.end()}; }
  VirtualizerPtr v_;
};

TEST_F(FrontLeftThroughSlotZero, ReloadWithSameTapCountKeepsHistory) {
  Noise noise{0x5eed1};
  std::vector<float> x1(256), x2(256), first(64), second(64);
  noise.Fill(x1.data(), 256);
  noise.Fill(x2.data(), 256);
  noise.Fill(first.data(), 64);
  noise.Fill(second.data(), 64);
  // Small taps keep the rounding error of the 64-term sums within the 1e-6 tolerance used below.
  for (float &t : first) t *= 0.05f;
  for (float &t : second) t *= 0.05f;

  LoadFirSlot(v_.get(), 0, 1, first.data(), 64);
  const std::vector<float> y1 = Render(x1);
  LoadFirSlot(v_.get(), 0, 1, second.data(), 64);
  const std::vector<float> y2 = Render(x2);

  // Tolerance: the kernel's summation order is its own; 64 products of magnitude
  // below 0.05 round to well under 1e-6.
  const std::vector<double> e1 = Convolve(first, {}, x1.data(), 256);
  // Passing x1 as the history makes the first output second[0]·x2[0] + second[1]·x1[255] + ..., so
  // a reload that cleared the delay line would fail within the first 63 samples.
  const std::vector<double> e2 = Convolve(second, x1, x2.data(), 256);
  for (size_t i = 0; i < 256; ++i) {
    ASSERT_NEAR(y1[i], e1[i], 1e-6) << i;
    ASSERT_NEAR(y2[i], e2[i], 1e-6) << i;
  }
}

TEST_F(FrontLeftThroughSlotZero, NewTapCountStartsFromSilence) {
  Noise noise{0x5eed2};
  std::vector<float> x1(128), x2(128), taps(32);
  noise.Fill(x1.data(), 128);
  noise.Fill(x2.data(), 128);
  noise.Fill(taps.data(), 32);
  // Fills the delay line with noise first; without this, a history wrongly kept across the change
  // from 64 to 32 taps would be silent and go unnoticed.
  Render(x1);
  LoadFirSlot(v_.get(), 0, 1, taps.data(), 32);
  EXPECT_EQ(v_->FirTapCounts[0], 32u);
  const std::vector<float> y = Render(x2);
  const std::vector<double> e = Convolve(taps, {}, x2.data(), 128);
  for (size_t i = 0; i < 128; ++i) ASSERT_NEAR(y[i], e[i], 1e-5) << i;
}

TEST_F(FrontLeftThroughSlotZero, DisabledLoadSilencesThePath) {
  // If these taps were in use, the output would settle at 64 · 0.25 · 0.5 = 8, far from the zero
  // expected.
  std::vector<float> taps(64, 0.25f), x(200, 0.5f);
  LoadFirSlot(v_.get(), 0, 0, taps.data(), 64);
  EXPECT_EQ(v_->FirTapCounts[0], 64u);
  // A disabled slot still has a filter and yields silence, unlike an empty slot, which passes its
  // input through.
  ASSERT_NE(v_->FirSlots[0].FirSpec, nullptr);
  for (float y : Render(x)) ASSERT_EQ(y, 0.0f);
  // The widest load the shared work buffer serves, disabled, is silent too.
  std::vector<float> wide(128, 0.25f);
  LoadFirSlot(v_.get(), 0, 0, wide.data(), 128);
  EXPECT_EQ(v_->FirTapCounts[0], 128u);
  for (float y : Render(x)) ASSERT_EQ(y, 0.0f);
}

TEST_F(FrontLeftThroughSlotZero, SlotLeftEmptyPassesItsSpeaker) {
  std::vector<float> taps(64, 0.25f), x(100);
  Noise{0x5eed3}.Fill(x.data(), 100);
  // No work buffer (as after a failed allocation): the load leaves the slot empty.
  uint8_t *work = v_->FirWorkBuffer;
  v_->FirWorkBuffer = nullptr;
  LoadFirSlot(v_.get(), 0, 1, taps.data(), 64);
  // Put back before anything else runs, so that the later load can succeed and disposal still
  // finds the buffer.
  v_->FirWorkBuffer = work;
  EXPECT_EQ(v_->FirSlots[0].FirSpec, nullptr);
  EXPECT_EQ(v_->FirSlots[0].DelaySource, nullptr);
  EXPECT_EQ(v_->FirTapCounts[0], 0u);
  EXPECT_EQ(Render(x), x);
  // The next load of the slot builds it again.
  LoadFirSlot(v_.get(), 0, 1, taps.data(), 64);
  EXPECT_EQ(v_->FirTapCounts[0], 64u);
  EXPECT_NE(v_->FirSlots[0].FirSpec, nullptr);
}

TEST_F(FrontLeftThroughSlotZero, LoadWiderThanTheWorkBufferLeavesTheSlotEmpty) {
  // One tap more than the 128 that still load. The 64-tap filter from creation is not kept either:
  // the slot ends up empty.
  std::vector<float> taps(129, 0.25f), x(100);
  Noise{0x5eed4}.Fill(x.data(), 100);
  LoadFirSlot(v_.get(), 0, 1, taps.data(), 129);
  EXPECT_EQ(v_->FirSlots[0].FirSpec, nullptr);
  EXPECT_EQ(v_->FirTapCounts[0], 0u);
  EXPECT_EQ(Render(x), x);
}

TEST(VirtualizerLoadFirSlot, BadArgumentsChangeNothing) {
  VirtualizerPtr v(MakeVirtualizer());
  std::vector<float> taps(64, 1.0f);
  FirSlot before[kFirSlotCount];
  std::memcpy(before, v->FirSlots, sizeof(before));
  // -1 and 16 lie just outside the valid slots 0 to 15. The comparison covers the slot structures
  // themselves, and the lockout must be back at 0 even when a load is refused.
  LoadFirSlot(v.get(), -1, 1, taps.data(), 64);
  LoadFirSlot(v.get(), 16, 1, taps.data(), 64);
  EXPECT_EQ(std::memcmp(before, v->FirSlots, sizeof(before)), 0);
  EXPECT_EQ(v->Header.ComponentLockout, 0);
}

TEST(VirtualizerDispose, ReleasesEverySlotAndTheWorkBuffer) {
  // Held as a raw pointer because the test disposes of the contents itself and then still reads
  // the object, whose own memory is released only by the final free.
  SurroundVirtualizer *v = MakeVirtualizer();
  VirtualizerDispose(&v->Header);
  for (const FirSlot &fir : v->FirSlots) {
    EXPECT_EQ(fir.FirSpec, nullptr);
    EXPECT_EQ(fir.DelaySource, nullptr);
    EXPECT_EQ(fir.DelayDestination, nullptr);
  }
  EXPECT_EQ(v->FirWorkBuffer, nullptr);
  EXPECT_EQ(v->FirTapCounts[0], 64u);  // counts are left as they are
  std::free(v);
}

TEST(VirtualizerClear, ClearsCrossDelayAndFilterHistory) {
  VirtualizerPtr v(MakeVirtualizer());
  v->FrontCrossDelayA.Samples[5] = 1.0f;
  // This line's Length is still 0, so sample 1919 is reached only if clearing covers the storage
  // and not just the active delay.
  v->SideCrossDelayB.Samples[1919] = 2.0f;
  // Nonzero position and length show that only the samples are wiped; zeroing the whole line would
  // lose the configured delay.
  v->FrontCrossDelayA.Position = 7;
  v->FrontCrossDelayA.Length = 9;
  v->LfeLowPassSection.x1 = 1.0f;
  v->OutputEqSectionL.y2 = 3.0;
  v->OutputEqSectionR.x2 = 4.0f;
  VirtualizerClear(v.get());
  EXPECT_EQ(v->FrontCrossDelayA.Samples[5], 0.0f);
  EXPECT_EQ(v->SideCrossDelayB.Samples[1919], 0.0f);
  EXPECT_EQ(v->FrontCrossDelayA.Position, 7);
  EXPECT_EQ(v->FrontCrossDelayA.Length, 9);
  EXPECT_EQ(v->LfeLowPassSection.x1, 0.0f);
  EXPECT_EQ(v->OutputEqSectionL.y2, 0.0);
  EXPECT_EQ(v->OutputEqSectionR.x2, 0.0f);
  EXPECT_EQ(v->LfeLowPassSection.coefficients, &v->LfeLowPassCoefficients);
}

}  // namespace
}  // namespace bvdsp::testing
