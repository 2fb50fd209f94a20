// The effects-off chain's layout steps over every pair of speaker subsets (256 x 256),
// through BVDSPAPI_Process, against a reference written here from the fill and fold
// tables: the fill and then the fold, where a path from an input speaker into an output
// speaker that both would take is taken once, by the fill. Each contribution is the
// adding step target = target + gain·source in single precision, in the tables' visiting
// order, so the reference is compared bit for bit.
//
// The same sweep runs with a channel mapper marked to run with effects off (its fill
// takes the chain's place: the same result) and with a surround virtualizer so marked
// (its own fold comes first; the chain then fills, leaving out the paths that fold took).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/instance.h"
#include "support/host_fixture.h"

using bvdsp::test::HostBuffers;
using bvdsp::test::MakeFormat;
using bvdsp::test::TestHost;

namespace {

enum : int { FL = 0, FR = 1, FC = 2, LFE = 3, BL = 4, BR = 5, SL = 6, SR = 7 };
constexpr uint32_t kBit[8] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x200, 0x400};
constexpr int kFrames = 21;  // the 16-wide, the 4-wide and the single-sample parts

// The level constants, as their bit patterns.
const float kDown = std::bit_cast<float>(0x3F355326u);  // 0.7083
const float kUp = std::bit_cast<float>(0x3FB4B6E2u);    // 1.4118311

// Gain rule of a candidate: Level is U or H in the fill (when the source speaker is also
// in the output) and V or D in the fold (when the target speaker is also in the input).
enum Rule { Unity, LevelUp, LevelDown };
struct Candidate {
  int slot;
  Rule rule;
};
struct Row {
  int speaker;
  std::vector<std::vector<Candidate>> lookups;
};

// Visiting order FL, FR, SL, SR, BL, BR, FC, LFE; the LFE rows search three speakers.
const Row kFillRows[] = {
    {FL, {{{SL, LevelUp}, {BL, LevelUp}, {FC, LevelUp}, {LFE, LevelUp}}}},
    {FR, {{{SR, LevelUp}, {BR, LevelUp}, {FC, LevelUp}, {LFE, LevelUp}}}},
    {SL, {{{BL, Unity}, {FL, LevelDown}, {FC, LevelDown}, {LFE, LevelDown}}}},
    {SR, {{{BR, Unity}, {FR, LevelDown}, {FC, LevelDown}, {LFE, LevelDown}}}},
    {BL, {{{SL, Unity}, {FL, LevelDown}, {FC, LevelDown}, {LFE, LevelDown}}}},
    {BR, {{{SR, Unity}, {FR, LevelDown}, {FC, LevelDown}, {LFE, LevelDown}}}},
    {FC,
     {{{FL, LevelDown}, {SL, LevelDown}, {BL, LevelDown}, {LFE, LevelDown}},
      {{FR, LevelDown}, {SR, LevelDown}, {BR, LevelDown}, {LFE, LevelDown}}}},
    {LFE, {{{FL, LevelDown}, {SL, LevelDown}, {BL, LevelDown}}, {{FR, LevelDown}, {SR, LevelDown}, {BR, LevelDown}}}},
};

// Visiting order FL, FR, BL, BR, SL, SR, FC, LFE (the back pair before the side pair).
const Row kFoldRows[] = {
    {FL, {{{SL, LevelUp}, {BL, Unity}, {FC, LevelUp}, {LFE, LevelUp}}}},
    {FR, {{{SR, LevelUp}, {BR, Unity}, {FC, LevelUp}, {LFE, LevelUp}}}},
    {BL, {{{SL, Unity}, {FL, LevelDown}, {FC, LevelDown}, {LFE, LevelDown}}}},
    {BR, {{{SR, Unity}, {FR, LevelDown}, {FC, LevelDown}, {LFE, LevelDown}}}},
    {SL, {{{BL, Unity}, {FL, LevelDown}, {FC, LevelDown}, {LFE, LevelDown}}}},
    {SR, {{{BR, Unity}, {FR, LevelDown}, {FC, LevelDown}, {LFE, LevelDown}}}},
    {FC,
     {{{FL, LevelDown}, {SL, LevelDown}, {BL, LevelDown}, {LFE, LevelDown}},
      {{FR, LevelDown}, {SR, LevelDown}, {BR, LevelDown}, {LFE, LevelDown}}}},
    {LFE, {{{FL, LevelDown}, {SL, LevelDown}, {BL, LevelDown}}, {{FR, LevelDown}, {SR, LevelDown}, {BR, LevelDown}}}},
};

struct Contribution {
  int from, to;
  float gain;
};

bool Has(uint32_t mask, int slot) { return (mask & kBit[slot]) != 0; }

float Gain(Rule rule, bool otherEndPresent) {
  if (rule == Unity || !otherEndPresent) return 1.0f;
  return rule == LevelUp ? kUp : kDown;
}

// The fill's contributions; copyFrontLeft: an empty input, whose FL first replaces FR.
std::vector<Contribution> Fill(uint32_t in, uint32_t out, bool &copyFrontLeft) {
  std::vector<Contribution> list;
  copyFrontLeft = false;
  if (out == 0) return list;
  if (in == 0) {
    copyFrontLeft = true;
    in = 0x3;
  }
  for (const Row &row : kFillRows) {
    if (!Has(out, row.speaker) || Has(in, row.speaker)) continue;
    for (const auto &lookup : row.lookups) {
      for (const Candidate &c : lookup) {
        if (!Has(in, c.slot)) continue;
        list.push_back({c.slot, row.speaker, Gain(c.rule, Has(out, c.slot))});
        break;
      }
    }
  }
  return list;
}

std::vector<Contribution> Fold(uint32_t in, uint32_t out) {
  if (out == 0) return {{FR, FL, 1.0f}};
  std::vector<Contribution> list;
  for (const Row &row : kFoldRows) {
    if (!Has(in, row.speaker) || Has(out, row.speaker)) continue;
    for (const auto &lookup : row.lookups) {
      for (const Candidate &c : lookup) {
        if (!Has(out, c.slot)) continue;
        list.push_back({row.speaker, c.slot, Gain(c.rule, Has(in, c.slot))});
        break;
      }
    }
  }
  return list;
}

// The contributions of `list` whose path `taken` does not hold.
std::vector<Contribution> Without(const std::vector<Contribution> &list, const std::vector<Contribution> &taken) {
  std::vector<Contribution> kept;
  for (const Contribution &c : list) {
    bool doubled = false;
    for (const Contribution &t : taken) doubled = doubled || (t.from == c.from && t.to == c.to);
    if (!doubled) kept.push_back(c);
  }
  return kept;
}

using Samples = std::vector<std::vector<float>>;

void Apply(Samples &s, const std::vector<Contribution> &list) {
  for (const Contribution &c : list) {
    for (int i = 0; i < kFrames; ++i) {
      const float product = c.gain * s[c.from][i];
      s[c.to][i] = s[c.to][i] + product;
    }
  }
}

enum class Marked { None, Mapper, Virtualizer };

const char *NameOf(Marked marked) {
  return marked == Marked::None ? "ChainAlone" : marked == Marked::Mapper ? "MapperMarked" : "VirtualizerMarked";
}
void PrintTo(Marked marked, std::ostream *os) { *os << NameOf(marked); }

Samples Expected(const Samples &input, uint32_t in, uint32_t out, Marked marked) {
  Samples s = input;
  bool copy;
  const std::vector<Contribution> fill = Fill(in, out, copy);
  const std::vector<Contribution> fold = Fold(in, out);
  if (marked == Marked::Virtualizer) Apply(s, fold);
  if (copy) s[FR] = s[FL];
  if (marked == Marked::Virtualizer) {
    Apply(s, Without(fill, fold));
  } else {
    Apply(s, fill);
    Apply(s, Without(fold, fill));
  }
  return s;
}

uint32_t Mask(int subset) {
  uint32_t mask = 0;
  for (int k = 0; k < 8; ++k)
    if (subset & (1 << k)) mask |= kBit[k];
  return mask;
}

// Distinct values in the buffers of the input's speakers, silence in the others (FL also
// holds a signal for an empty input, which the fill takes as the front pair's source).
Samples Input(uint32_t in) {
  Samples s(8, std::vector<float>(kFrames, 0.0f));
  for (int k = 0; k < 8; ++k) {
    if (!Has(in, k) && !(in == 0 && k == FL)) continue;
    for (int i = 0; i < kFrames; ++i) s[k][i] = float((k + 1) * 1000 + i * 37 + 5) / 8192.0f;
  }
  return s;
}

void Prepare(TestHost &host, Marked marked) {
  host.SetU8(0, -2, 0);
  host.SetU8(0, -19, 1);  // no attenuation: the layout steps alone
  if (marked == Marked::None) return;
  host.Create(marked == Marked::Mapper ? BVDSP_COMPONENT_CHANNEL_MAPPER : BVDSP_COMPONENT_SURROUND_VIRTUALIZER, 0);
  host.SetF32(0, -11, 1.0f);
  host.SetU8(0, -9, 1);
  if (marked == Marked::Virtualizer) host.SetU8(0, 2, 1);  // switched on: effects off still only folds
}

class EffectsOffLayoutSweep : public ::testing::TestWithParam<Marked> {};

TEST_P(EffectsOffLayoutSweep, EveryPairOfSpeakerSubsetsMatchesTheTables) {
  TestHost host;
  Prepare(host, GetParam());
  HostBuffers &b = host.Buffers();
  int faults = 0;
  for (int inSubset = 0; inSubset < 256; ++inSubset) {
    const uint32_t in = Mask(inSubset);
    const Samples input = Input(in);
    for (int outSubset = 0; outSubset < 256; ++outSubset) {
      const uint32_t out = Mask(outSubset);
      for (int k = 0; k < 8; ++k)
        for (int i = 0; i < kFrames; ++i) b.samples[k][i] = input[k][i];
      host.Process(MakeFormat(std::popcount(in), in, kFrames), MakeFormat(std::popcount(out), out, kFrames));
      const Samples want = Expected(input, in, out, GetParam());
      bool differs = false;
      for (int k = 0; k < 8 && !differs; ++k) {
        for (int i = 0; i < kFrames && !differs; ++i) {
          if (std::bit_cast<uint32_t>(b.samples[k][i]) == std::bit_cast<uint32_t>(want[k][i])) continue;
          differs = true;
          if (faults < 10) {
            ADD_FAILURE() << "input 0x" << std::hex << in << " output 0x" << out << std::dec << ": slot " << k
                          << " frame " << i << " is " << b.samples[k][i] << ", expected " << want[k][i];
          }
        }
      }
      faults += differs ? 1 : 0;
    }
  }
  EXPECT_EQ(faults, 0) << "pairs that differ, of all 65536";
}

INSTANTIATE_TEST_SUITE_P(Chains, EffectsOffLayoutSweep,
                         ::testing::Values(Marked::None, Marked::Mapper, Marked::Virtualizer),
                         [](const ::testing::TestParamInfo<Marked> &info) { return std::string(NameOf(info.param)); });

// A 7.1 block with back left alone, folded to stereo at the default attenuation (-4.8 dB):
// FL = 0.1 x 0.7083 x 0.5754399, about 0.0408, whether the chain folds it or a virtualizer
// marked to run with effects off folds it first; a virtualizer held by its reconfiguring
// lockout leaves the block as it is, so the chain still folds it.
TEST(EffectsOffLayout, BackLeftReachesFrontLeftOnce) {
  struct Case {
    const char *name;
    bool virtualizer, lockedOut;
  };
  for (const Case &c : {Case{"chain alone", false, false}, Case{"virtualizer marked", true, false},
                        Case{"virtualizer locked out", true, true}}) {
    SCOPED_TRACE(c.name);
    TestHost host;
    host.SetU8(0, -2, 0);
    if (c.virtualizer) {
      host.Create(BVDSP_COMPONENT_SURROUND_VIRTUALIZER, 0);
      host.SetF32(0, -11, 1.0f);
      host.SetU8(0, -9, 1);
    }
    if (c.lockedOut) host.Instance()->ComponentSlots[0]->ComponentLockout = 1;
    host.Buffers().Fill(BL, [](int32_t) { return 0.1f; });
    host.Process(MakeFormat(8, 0x63F, 64), MakeFormat(2, 0x3, 64));
    if (c.lockedOut) host.Instance()->ComponentSlots[0]->ComponentLockout = 0;
    const double want = 0.1 * 0.7083 * std::pow(10.0, -4.8 / 20.0);
    for (int i = 0; i < 64; ++i) {
      ASSERT_NEAR(host.Buffers().samples[FL][i], want, 1e-6);
      ASSERT_EQ(host.Buffers().samples[FR][i], 0.0f);
    }
  }
}

}  // namespace
