// Group parameters with values that are not finite: the payload is consumed and stored
// as it came, and no non-finite tap is ever loaded. A NaN or infinite cross delay is
// taken as the delay line takes it (0, or the line's capacity) with no phase stretch; a
// NaN Level is taken as 0 (as the level in dB already takes it). Any other value that
// would leave a non-finite tap keeps the group's previous filters and delays.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/speaker_layout.h"
#include "tests/virtualizer/virtualizer_fixture.h"

namespace bvdsp::testing {
namespace {

using VirtualizerPtr = std::unique_ptr<SurroundVirtualizer, VirtualizerDeleter>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// 44.1 kHz: the cross delays of the settings below have fractions, so the phase stretch
// takes part.
constexpr int32_t kRate = 44100;

struct GroupValues {
  float level, crossDelayMs, crossLevel, phaseScale;
};

std::vector<uint8_t> Payload(int32_t parameter, const GroupValues &g) {
  if (parameter == 8) return Bytes({F32(1.0f), F32(g.level), F32(g.phaseScale), U8(1), U8(0)});
  return Bytes({F32(1.0f), F32(g.level), F32(g.crossDelayMs), F32(g.crossLevel), F32(g.phaseScale), U8(1), U8(0)});
}

// Every group designed once with finite settings, so a kept design is recognisable.
constexpr GroupValues kFirst = {0.7f, 0.3f, 0.9f, 1.0f};

VirtualizerPtr Designed() {
  VirtualizerPtr v(MakeVirtualizer(kRate));
  for (int32_t parameter : {6, 8, 12, 14}) SetParameter(v.get(), parameter, Payload(parameter, kFirst));
  return v;
}

struct Design {
  std::vector<std::vector<float>> taps;
  std::vector<int32_t> delays;
  bool operator==(const Design &o) const { return taps == o.taps && delays == o.delays; }
};

Design DesignOf(SurroundVirtualizer *v) {
  Design d;
  for (int32_t s = 0; s < kFirSlotCount; ++s) d.taps.push_back(SlotTaps(v, s));
  d.delays = {v->FrontCrossDelayA.Length, v->FrontCrossDelayB.Length, v->BackCrossDelayA.Length,
              v->BackCrossDelayB.Length,  v->SideCrossDelayA.Length,  v->SideCrossDelayB.Length};
  return d;
}

enum class Outcome {
  LikeFinite,  // the same design as the finite values `like`
  Kept,        // the design before the parameter, unchanged
};

struct NonFiniteCase {
  const char *name;
  int32_t parameter;
  GroupValues values;
  Outcome outcome;
  GroupValues like;
};

void PrintTo(const NonFiniteCase &c, std::ostream *os) { *os << c.name; }

class NonFiniteGroupValue : public ::testing::TestWithParam<NonFiniteCase> {};

TEST_P(NonFiniteGroupValue, IsConsumedStoredAndNeverLoadsANonFiniteTap) {
  const NonFiniteCase &c = GetParam();
  VirtualizerPtr v = Designed();
  const Design before = DesignOf(v.get());

  const uint32_t expectedBytes = c.parameter == 8 ? 14u : 22u;
  ASSERT_EQ(SetParameter(v.get(), c.parameter, Payload(c.parameter, c.values)), expectedBytes);
  const double storedLevel = c.parameter == 6    ? v->FrontGroup.Level
                             : c.parameter == 8  ? v->CentreGroup.Level
                             : c.parameter == 12 ? v->BackGroup.Level
                                                 : v->SideGroup.Level;
  EXPECT_EQ(std::isnan(storedLevel), std::isnan(c.values.level));
  if (!std::isnan(c.values.level)) {
    EXPECT_EQ(storedLevel, double(c.values.level));
  }

  const Design after = DesignOf(v.get());
  for (int32_t s = 0; s < kFirSlotCount; ++s) {
    for (float t : after.taps[s]) ASSERT_TRUE(std::isfinite(t)) << "slot " << s;
  }
  if (c.outcome == Outcome::Kept) {
    EXPECT_TRUE(after == before);
  } else {
    VirtualizerPtr reference = Designed();
    SetParameter(reference.get(), c.parameter, Payload(c.parameter, c.like));
    EXPECT_TRUE(after == DesignOf(reference.get()));
    EXPECT_FALSE(after == before);
  }

  // And the render stays finite.
  v->VirtualizerEnabled = 1;
  Block block(256);
  Noise noise{7};
  for (int32_t ch = 0; ch < 8; ++ch) noise.Fill(block[ch], block.frames);
  Process(v.get(), block, kMask71, kMaskStereo);
  for (int32_t ch = 0; ch < 2; ++ch) {
    for (int32_t i = 0; i < block.frames; ++i) ASSERT_TRUE(std::isfinite(block[ch][i])) << ch << " " << i;
  }
}

// The finite values a case is compared with: {level, crossDelayMs, crossLevel, phaseScale}.
constexpr GroupValues kZeroDelay = {0.8f, 0.0f, 0.9f, 1.0f};
// 1000 ms is 44100 whole samples, beyond the 1920 of the delay lines: capacity, no fraction.
constexpr GroupValues kLongDelay = {0.8f, 1000.0f, 0.9f, 1.0f};
constexpr GroupValues kZeroLevel = {0.0f, 0.3f, 0.9f, 1.0f};

INSTANTIATE_TEST_SUITE_P(
    Values, NonFiniteGroupValue,
    ::testing::Values(
        NonFiniteCase{"FrontDelayNaN", 6, {0.8f, kNaN, 0.9f, 1.0f}, Outcome::LikeFinite, kZeroDelay},
        NonFiniteCase{"BackDelayMinusInf", 12, {0.8f, -kInf, 0.9f, 1.0f}, Outcome::LikeFinite, kZeroDelay},
        NonFiniteCase{"SideDelayPlusInf", 14, {0.8f, kInf, 0.9f, 1.0f}, Outcome::LikeFinite, kLongDelay},
        NonFiniteCase{"FrontLevelNaN", 6, {kNaN, 0.3f, 0.9f, 1.0f}, Outcome::LikeFinite, kZeroLevel},
        NonFiniteCase{"CentreLevelNaN", 8, {kNaN, 0.0f, 0.0f, 1.0f}, Outcome::LikeFinite, kZeroLevel},
        NonFiniteCase{"BackLevelPlusInf", 12, {kInf, 0.3f, 0.9f, 1.0f}, Outcome::Kept, {}},
        NonFiniteCase{"SideLevelMinusInf", 14, {-kInf, 0.3f, 0.9f, 1.0f}, Outcome::Kept, {}},
        NonFiniteCase{"CentreLevelPlusInf", 8, {kInf, 0.0f, 0.0f, 1.0f}, Outcome::Kept, {}},
        NonFiniteCase{"FrontCrossLevelNaN", 6, {0.8f, 0.3f, kNaN, 1.0f}, Outcome::Kept, {}},
        NonFiniteCase{"BackCrossLevelPlusInf", 12, {0.8f, 0.3f, kInf, 1.0f}, Outcome::Kept, {}},
        NonFiniteCase{"SideCrossLevelMinusInf", 14, {0.8f, 0.3f, -kInf, 1.0f}, Outcome::Kept, {}},
        NonFiniteCase{"FrontPhaseScaleNaN", 6, {0.8f, 0.3f, 0.9f, kNaN}, Outcome::Kept, {}},
        NonFiniteCase{"BackPhaseScalePlusInf", 12, {0.8f, 0.3f, 0.9f, kInf}, Outcome::Kept, {}},
        NonFiniteCase{"CentrePhaseScaleNaN", 8, {0.8f, 0.0f, 0.0f, kNaN}, Outcome::Kept, {}},
        // Finite, but the spectrum overflows single precision in the inverse FFT.
        NonFiniteCase{"FrontCrossLevelHuge", 6, {0.8f, 0.3f, FLT_MAX, 1.0f}, Outcome::Kept, {}}),
    [](const ::testing::TestParamInfo<NonFiniteCase> &info) { return std::string(info.param.name); });

TEST(NonFiniteGroupValue, AKeptDesignGivesWayToTheNextFiniteSettings) {
  VirtualizerPtr v = Designed();
  const Design first = DesignOf(v.get());
  ASSERT_EQ(SetParameter(v.get(), 6, Payload(6, {0.8f, 0.3f, kNaN, 1.0f})), 22u);
  // Without its optional part the payload keeps the stored NaN cross level: still kept.
  ASSERT_EQ(SetParameter(v.get(), 6, Bytes({F32(1.0f), F32(0.5f), F32(0.3f)})), 12u);
  EXPECT_TRUE(DesignOf(v.get()) == first);
  // Finite settings design again, exactly as on a group that never saw the NaN.
  const GroupValues finite = {0.5f, 0.3f, 0.4f, 1.0f};
  ASSERT_EQ(SetParameter(v.get(), 6, Payload(6, finite)), 22u);
  VirtualizerPtr reference = Designed();
  SetParameter(reference.get(), 6, Payload(6, finite));
  EXPECT_TRUE(DesignOf(v.get()) == DesignOf(reference.get()));
  EXPECT_FALSE(DesignOf(v.get()) == first);
}

}  // namespace
}  // namespace bvdsp::testing
