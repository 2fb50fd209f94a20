// Parameters 0-16: bytes consumed, values stored as they come, redesign triggers; the
// data requests that need no analyser.
#include <gtest/gtest.h>

#include <memory>

#include "engine/biquad_design.h"
#include "tests/virtualizer/virtualizer_fixture.h"

namespace bvdsp::testing {
namespace {

using VirtualizerPtr = std::unique_ptr<SurroundVirtualizer, VirtualizerDeleter>;

// A payload of valid little-endian fields: every f32 position holds a small float,
// so any parameter can read it.
std::vector<uint8_t> Payload(size_t size) {
  // Appends whole floats until the size is reached, then cuts. For 14 bytes, four floats make 16
  // and the cut leaves three floats plus the first two bytes of a fourth. Those bytes, like the
  // first byte of the payload, are zero, because 0.25f is 00 00 80 3E in little-endian order. Size
  // 0 gives an empty vector.
  std::vector<uint8_t> bytes;
  while (bytes.size() < size) {
    const auto f = F32(0.25f);
    bytes.insert(bytes.end(), f.begin(), f.end());
  }
  bytes.resize(size);
  return bytes;
}

// Each row gives a parameter id, the bytes offered and the bytes that must be reported as
// consumed. Consumption moves in steps, not byte by byte: parameter 5 takes nothing at 23 bytes,
// 24 from 24 up to 39, and 40 from there on, even when 64 are offered. The last three rows are ids
// outside 0 to 16, which consume nothing however long the payload is.
TEST(VirtualizerParameters, BytesConsumedFollowTheFieldTable) {
  struct Case {
    int32_t id;
    uint32_t size;
    uint32_t consumed;
  };
  const Case cases[] = {
      {0, 1, 1},   {0, 9, 1},   {1, 3, 0},   {1, 4, 4},   {1, 8, 4},   {2, 1, 1},   {3, 2, 1},   {4, 11, 0},
      {4, 12, 12}, {4, 40, 12}, {5, 23, 0},  {5, 24, 24}, {5, 39, 24}, {5, 40, 40}, {5, 64, 40}, {6, 11, 0},
      {6, 12, 12}, {6, 21, 12}, {6, 22, 22}, {6, 30, 22}, {7, 15, 0},  {7, 16, 16}, {7, 23, 16}, {7, 24, 24},
      {8, 7, 0},   {8, 8, 8},   {8, 13, 8},  {8, 14, 14}, {9, 7, 0},   {9, 8, 8},   {10, 13, 0}, {10, 14, 14},
      {10, 20, 14}, {11, 39, 24}, {11, 40, 40}, {12, 12, 12}, {12, 21, 12}, {12, 22, 22}, {13, 39, 24},
      {13, 40, 40}, {14, 12, 12}, {14, 21, 12}, {14, 22, 22}, {15, 3, 0},  {15, 4, 4},  {15, 11, 4},
      {15, 12, 12}, {15, 19, 12}, {15, 20, 20}, {16, 1, 0},  {16, 2, 2},  {16, 5, 2},  {16, 6, 6},
      {16, 13, 6},  {16, 14, 14}, {16, 20, 14}, {17, 40, 0}, {-1, 40, 0}, {1000, 40, 0},
  };
  for (const Case &c : cases) {
    // A fresh object per row keeps one parameter's stored values from influencing the next.
    VirtualizerPtr v(MakeVirtualizer());
    EXPECT_EQ(SetParameter(v.get(), c.id, Payload(c.size)), c.consumed) << "id " << c.id << " size " << c.size;
  }
}

// Runs up to id 17 so that one unknown id is covered too. The byte copy of the record is compared
// with the same object later, so pointers and padding match unless something wrote to them.
// Samples behind those pointers are outside this comparison.
TEST(VirtualizerParameters, EmptyOrShortPayloadChangesNothing) {
  for (int32_t id = 0; id <= 17; ++id) {
    VirtualizerPtr v(MakeVirtualizer());
    std::vector<uint8_t> before(sizeof(SurroundVirtualizer));
    std::memcpy(before.data(), v.get(), before.size());
    const std::vector<uint8_t> payload = Payload(64);
    // Two separate ways to be empty: a valid pointer with size 0, then a null pointer with a size
    // that would otherwise satisfy every id in the field table.
    EXPECT_EQ(VirtualizerSetParameter(&v->Header, id, 0, payload.data(), 0, kTestRate), 0u) << id;
    EXPECT_EQ(VirtualizerSetParameter(&v->Header, id, 0, nullptr, 64, kTestRate), 0u) << id;
    EXPECT_EQ(std::memcmp(before.data(), v.get(), before.size()), 0) << id;
  }
  // One byte short of the required fields.
  struct Short {
    int32_t id;
    uint32_t size;
  };
  for (const Short &s : {Short{4, 11}, Short{6, 11}, Short{8, 7}, Short{10, 13}, Short{12, 11}, Short{14, 11},
                         Short{16, 1}}) {
    VirtualizerPtr v(MakeVirtualizer());
    std::vector<uint8_t> before(sizeof(SurroundVirtualizer));
    std::memcpy(before.data(), v.get(), before.size());
    EXPECT_EQ(SetParameter(v.get(), s.id, Payload(s.size)), 0u);
    EXPECT_EQ(std::memcmp(before.data(), v.get(), before.size()), 0) << s.id;
  }
}

TEST(VirtualizerParameters, IdsWithoutEffectConsumeButChangeNothing) {
  for (const int32_t id : {0, 1, 5, 7, 9, 11, 13, 15}) {
    VirtualizerPtr v(MakeVirtualizer());
    std::vector<uint8_t> before(sizeof(SurroundVirtualizer));
    std::memcpy(before.data(), v.get(), before.size());
    // 40 bytes reach the longest form the field table lists for these ids, so their optional
    // fields are offered as well.
    std::vector<uint8_t> payload = Payload(40);
    // Needed because the payload's first byte is otherwise zero. Where the id starts with a float,
    // this changes only the lowest mantissa bit, so the value stays a valid number near 0.25.
    payload[0] = 1;  // a switch byte that would turn something on
    EXPECT_GT(SetParameter(v.get(), id, payload), 0u) << id;
    EXPECT_EQ(std::memcmp(before.data(), v.get(), before.size()), 0) << id;
  }
}

TEST(VirtualizerParameters, SwitchesStoreTheByte) {
  VirtualizerPtr v(MakeVirtualizer());
  // 7 must come back as 7, not be reduced to 1. In the two-byte call below, the 9 is surplus and
  // is not consumed.
  EXPECT_EQ(SetParameter(v.get(), 2, {7}), 1u);
  EXPECT_EQ(v->VirtualizerEnabled, 7u);
  EXPECT_EQ(SetParameter(v.get(), 3, {1, 9}), 1u);
  EXPECT_EQ(v->OutputEqEnable, 1u);
  EXPECT_EQ(SetParameter(v.get(), 2, {0}), 1u);
  EXPECT_EQ(v->VirtualizerEnabled, 0u);
}

TEST(VirtualizerParameters, GroupValuesArriveAsSinglesAndAreStoredUnchanged) {
  VirtualizerPtr v(MakeVirtualizer());
  // Out-of-range values are kept as they are.
  ASSERT_EQ(SetParameter(v.get(), 12, Bytes({F32(0.1f), F32(-3.0f), F32(0.0f), F32(1.3f), F32(0.7f), U8(0), U8(0)})),
            22u);
  // The payload carries singles and the fields are doubles, so the expected value is the widened
  // single: double(0.1f) differs from 0.1 and a plain literal would fail. Values such as -3.0 and
  // 0.5 are exact in both formats and need no cast.
  EXPECT_EQ(v->BackGroup.Gain, double(0.1f));
  EXPECT_EQ(v->BackGroup.Level, -3.0);
  EXPECT_EQ(v->BackGroup.CrossLevel, double(1.3f));
  EXPECT_EQ(v->BackGroup.PhaseScale, double(0.7f));
  EXPECT_EQ(v->BackGroup.FirEnable, 0);
  // A short form keeps the optional fields.
  ASSERT_EQ(SetParameter(v.get(), 12, Bytes({F32(2.0f), F32(0.5f), F32(0.0f)})), 12u);
  EXPECT_EQ(v->BackGroup.Gain, 2.0);
  EXPECT_EQ(v->BackGroup.Level, 0.5);
  EXPECT_EQ(v->BackGroup.CrossLevel, double(1.3f));
  EXPECT_EQ(v->BackGroup.PhaseScale, double(0.7f));
  EXPECT_EQ(v->BackGroup.FirEnable, 0);
  // The other groups are untouched.
  EXPECT_EQ(v->FrontGroup.Gain, 1.0);
  EXPECT_EQ(v->SideGroup.Gain, 1.0);

  // The centre form has three floats and two switch bytes, 3 * 4 + 2 = 14, with the phase scale
  // directly after the level.
  ASSERT_EQ(SetParameter(v.get(), 8, Bytes({F32(0.3f), F32(2.0f), F32(0.9f), U8(1), U8(0)})), 14u);
  EXPECT_EQ(v->CentreGroup.Gain, double(0.3f));
  EXPECT_EQ(v->CentreGroup.Level, 2.0);
  EXPECT_EQ(v->CentreGroup.PhaseScale, double(0.9f));
  // The lockout must be down again on return, since the block process skips rendering while it is
  // raised.
  EXPECT_EQ(v->Header.ComponentLockout, 0);
}

TEST(VirtualizerParameters, DisabledGroupLoadsSilentFilters) {
  VirtualizerPtr v(MakeVirtualizer());
  ASSERT_EQ(SetParameter(v.get(), 14, Bytes({F32(1.0f), F32(1.0f), F32(0.0f), F32(1.0f), F32(1.0f), U8(0), U8(0)})),
            22u);
  for (const int32_t slot : {12, 13, 14, 15}) {
    // A disabled group still has filters of the full 64 taps, all zero, rather than empty slots.
    const std::vector<float> taps = SlotTaps(v.get(), slot);
    ASSERT_EQ(taps.size(), 64u);
    for (float t : taps) ASSERT_EQ(t, 0.0f) << slot;
  }
  // The front group keeps its filters.
  EXPECT_NE(SlotTaps(v.get(), 1)[0], 0.0f);
}

TEST(VirtualizerParameters, ShortGroupFormRedesignsWithTheStoredResponseSwitch) {
  VirtualizerPtr v(MakeVirtualizer());
  // Stored mode: the front cross delays are 10 samples whatever the cross delay says.
  ASSERT_EQ(SetParameter(v.get(), 6, Bytes({F32(1.0f), F32(1.0f), F32(0.5f), F32(1.0f), F32(1.0f), U8(1), U8(1)})),
            22u);
  EXPECT_EQ(v->FrontCrossDelayA.Length, 10);
  ASSERT_EQ(SetParameter(v.get(), 6, Bytes({F32(1.0f), F32(1.0f), F32(0.5f)})), 12u);
  // The short form carries no switch bytes. Had the redesign taken the missing switch as 0, the
  // lengths below would be 24, from 0.5 ms, instead of 10.
  EXPECT_EQ(v->FrontGroup.UseStoredIR, 1);
  EXPECT_EQ(v->FrontCrossDelayA.Length, 10);
  EXPECT_EQ(v->FrontCrossDelayB.Length, 10);
  // Back in the parametric mode, 0.5 ms at 48 kHz is 24 samples.
  ASSERT_EQ(SetParameter(v.get(), 6, Bytes({F32(1.0f), F32(1.0f), F32(0.5f), F32(1.0f), F32(1.0f), U8(1), U8(0)})),
            22u);
  EXPECT_EQ(v->FrontCrossDelayA.Length, 24);
  EXPECT_EQ(v->FrontCrossDelayB.Length, 24);
  // A front group redesign must leave the back group's delays at their initial 0.
  EXPECT_EQ(v->BackCrossDelayA.Length, 0);
}

TEST(VirtualizerParameters, EqualiserAndLfeDesignsAreAlwaysEnabled) {
  VirtualizerPtr v(MakeVirtualizer());
  ASSERT_EQ(SetParameter(v.get(), 4, Bytes({F32(1000.0f), F32(1.5f), F32(-6.0f)})), 12u);
  BiquadCoefficients expected;
  // The reference gets the same doubles that the singles widen to, so the coefficients can be
  // compared bit for bit. The sent values 1000, 1.5 and -6 are exact as singles; the 0.8f used
  // below is not, hence its cast.
  DesignPeakingF32(&expected, 1000.0, 1.5, -6.0, 48000.0, 1);
  EXPECT_EQ(std::memcmp(&v->OutputEqCoefficients, &expected, sizeof(expected)), 0);
  EXPECT_EQ(v->OutputEqEnable, 0u);  // the switch is parameter 3

  ASSERT_EQ(SetParameter(v.get(), 10, Bytes({F32(0.5f), F32(90.0f), F32(0.8f), U8(0), U8(1)})), 14u);
  // The reference is designed with 1 as its last argument although the switch byte sent is 0: that
  // byte reaches LfeEnable and not the coefficients.
  DesignLowPassF32(&expected, 90.0, double(0.8f), 48000.0, 1);
  EXPECT_EQ(std::memcmp(&v->LfeLowPassCoefficients, &expected, sizeof(expected)), 0);
  EXPECT_EQ(v->LfeGain, 0.5);
  EXPECT_EQ(v->LfeEnable, 0);
}

TEST(VirtualizerParameters, TestToneTakesItsOptionalPartsWhole) {
  VirtualizerPtr v(MakeVirtualizer());
  ASSERT_EQ(SetParameter(v.get(), 16, Bytes({I16(3), F32(0.5f), F32(480.0f), F32(0.5f)})), 14u);
  EXPECT_EQ(v->TestChannel, 3);
  EXPECT_EQ(v->TestGain, 0.5f);
  // The increment is in cycles per sample: 480 / 48000 = 0.01, or 100 samples per period. With
  // skew 0.5 the slopes are 1 / 0.5 and 1 / (1 - 0.5), both 2.
  EXPECT_EQ(v->TestOscillator.Increment, 480.0f / 48000.0f);
  EXPECT_EQ(v->TestOscillator.Skew, 0.5f);
  EXPECT_EQ(v->TestOscillator.UpSlope, 2.0f);
  EXPECT_EQ(v->TestOscillator.DownSlope, 2.0f);

  // Channel and gain only: the oscillator stays.
  ASSERT_EQ(SetParameter(v.get(), 16, Bytes({I16(5), F32(0.25f), F32(1.0f)})), 6u);
  // Ten bytes were sent and six consumed: frequency and skew are taken together or not at all, so
  // the lone 1.0f is ignored.
  EXPECT_EQ(v->TestChannel, 5);
  EXPECT_EQ(v->TestGain, 0.25f);
  EXPECT_EQ(v->TestOscillator.Increment, 480.0f / 48000.0f);

  // FF FF switches the tone off and leaves gain and oscillator.
  ASSERT_EQ(SetParameter(v.get(), 16, {0xFF, 0xFF, 0x00, 0x00, 0x80}), 2u);
  // FF FF reads as the signed value -1. The three bytes after it are too few for the gain, so only
  // 2 are consumed.
  EXPECT_EQ(v->TestChannel, -1);
  EXPECT_EQ(v->TestGain, 0.25f);
  EXPECT_EQ(v->TestOscillator.Skew, 0.5f);
}

TEST(VirtualizerData, SampleRateAndRequestsWithoutEffect) {
  VirtualizerPtr v(MakeVirtualizer(44100));
  uint8_t out[16] = {};
  // Before the first block the stored rate is 0, even though the object was made for 44100;
  // processing a block is what fills it in.
  EXPECT_EQ(VirtualizerReadWriteData(&v->Header, 3, nullptr, 0, out), 4u);
  float rate;
  std::memcpy(&rate, out, 4);
  EXPECT_EQ(rate, 0.0f);

  Block block(32);
  Process(v.get(), block, kMaskStereo, kMaskStereo);
  EXPECT_EQ(VirtualizerReadWriteData(&v->Header, 3, nullptr, 0, out), 4u);
  std::memcpy(&rate, out, 4);
  EXPECT_EQ(rate, 44100.0f);

  const uint8_t channel[] = {5};
  // A return of 0 means no output bytes, not failure: this request succeeds and stores the
  // channel. The rejected requests below also return 0, so the fields have to be checked as well.
  EXPECT_EQ(VirtualizerReadWriteData(&v->Header, 1, channel, 1, out), 0u);
  EXPECT_EQ(v->Header.OutputAnalyserChannel, 5u);
  EXPECT_EQ(VirtualizerReadWriteData(&v->Header, 1, channel, 0, out), 0u);

  // A bad analyser index or a short input: nothing written, nothing changed.
  const uint8_t badSwitch[] = {2, 1};
  // Index 2 is one past the two analysers, 0 and 1. The second call cuts the same input to one
  // byte, dropping the switch value.
  EXPECT_EQ(VirtualizerReadWriteData(&v->Header, 0, badSwitch, 2, out), 0u);
  EXPECT_EQ(VirtualizerReadWriteData(&v->Header, 0, badSwitch, 1, out), 0u);
  EXPECT_EQ(v->Header.Analysers[0].AnalyserEnabled, 0u);
  EXPECT_EQ(v->Header.Analysers[1].AnalyserEnabled, 0u);
  EXPECT_EQ(v->Header.AnalyserBusy[0], 0);
  const uint8_t badAnalysis[] = {2, 0, 1, 0, 4, 0, 0, 3, 0, 0, 0};
  EXPECT_EQ(VirtualizerReadWriteData(&v->Header, 2, badAnalysis, sizeof(badAnalysis), out), 0u);
  EXPECT_EQ(VirtualizerReadWriteData(&v->Header, 4, badAnalysis, sizeof(badAnalysis), out), 0u);
  EXPECT_EQ(VirtualizerReadWriteData(&v->Header, -1, badAnalysis, sizeof(badAnalysis), out), 0u);
}

}  // namespace
}  // namespace bvdsp::testing
