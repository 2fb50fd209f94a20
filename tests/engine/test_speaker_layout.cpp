// Speaker-layout conversions. Strategy: each case names the buffers that must change and
// the contributions they receive, in order; the expected samples are computed here with
// the adding step written out (single precision, product rounded before the sum, the
// literal level constants), and every buffer is compared bit for bit. Buffers not listed
// must come out unchanged. Unless a case says otherwise, the buffers of speakers the
// input lacks hold silence (the block contract of the engine), the others seeded noise.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/speaker_layout.h"
#include "support/host_payload.h"

using namespace bvdsp;

namespace {

// Literal constants, checked against their bit patterns below.
constexpr float kDown = 0.7083f;
constexpr float kUp = 1.4118311f;
constexpr float kHalf = 0.5f;

enum : int { FL = 0, FR = 1, FC = 2, LFE = 3, BL = 4, BR = 5, SL = 6, SR = 7 };
// Every bit of a mask that names none of the eight speakers.
constexpr uint32_t kOtherBits = ~0x63Fu;

constexpr int kFrames = 37;  // covers the 16-wide, 4-wide and single-sample parts
constexpr unsigned kSeed = 20261226;

struct Term {
  int source;
  float gain;
};
struct Change {
  int target;
  bool replace;  // the target becomes a copy of the first term's source
  std::vector<Term> terms;
};

enum class Conversion { FoldToOutput, Fill, FoldInputOnly };

struct Case {
  const char *name;
  Conversion conversion;
  uint32_t input, output;
  bool noiseEverywhere;  // noise also in the buffers of speakers the input lacks
  std::vector<Change> changes;
};

struct Buffers {
  std::vector<float> data[8];
  float *ptr[8];

  Buffers(uint32_t inputMask, bool noiseEverywhere, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (int s = 0; s < 8; ++s) {
      data[s].assign(kFrames, 0.0f);
      const bool filled = noiseEverywhere || (inputMask & bvdsp::test::kSlotSpeakerBits[s]) != 0;
      for (float &v : data[s]) v = filled ? dist(rng) : 0.0f;
      ptr[s] = data[s].data();
    }
  }
  Buffers(const Buffers &other) {
    for (int s = 0; s < 8; ++s) {
      data[s] = other.data[s];
      ptr[s] = data[s].data();
    }
  }
  Buffers &operator=(const Buffers &) = delete;
};

void Convert(Conversion conversion, Buffers &b, int32_t frames, uint32_t input, uint32_t output) {
  switch (conversion) {
    case Conversion::FoldToOutput: {
      AudioBlock block{};
      block.Channels = b.ptr;
      StreamFormat in{}, out{};
      in.ChannelMask = input;
      in.Frames = 512;  // only the output's frame count counts
      out.ChannelMask = output;
      out.Frames = frames;
      FoldToOutputLayout(&block, &in, &out);
      break;
    }
    case Conversion::Fill:
      FillMissingSpeakers(b.ptr, frames, input, output);
      break;
    case Conversion::FoldInputOnly:
      FoldInputOnlySpeakers(b.ptr, frames, input, output);
      break;
  }
}

// The expected block: the adding step written out, in the listed order.
Buffers Expected(const Case &c, const Buffers &before) {
  Buffers e = before;
  for (const Change &ch : c.changes) {
    for (int i = 0; i < kFrames; ++i) {
      if (ch.replace) {
        e.data[ch.target][i] = before.data[ch.terms[0].source][i];
        continue;
      }
      float acc = before.data[ch.target][i];
      for (const Term &t : ch.terms) {
        const float product = t.gain * before.data[t.source][i];
        acc = acc + product;
      }
      e.data[ch.target][i] = acc;
    }
  }
  return e;
}

void ExpectBitIdentical(const Buffers &actual, const Buffers &expected, const std::string &what) {
  for (int s = 0; s < 8; ++s) {
    for (int i = 0; i < kFrames; ++i) {
      ASSERT_EQ(std::bit_cast<uint32_t>(actual.data[s][i]), std::bit_cast<uint32_t>(expected.data[s][i]))
          << what << ": slot " << s << " sample " << i << " got " << actual.data[s][i] << " expected "
          << expected.data[s][i] << " (seed " << kSeed << ")";
    }
  }
}

const std::vector<Case> &Cases() {
  using C = Conversion;
  static const std::vector<Case> cases = {
      // Channel-map-only fold.
      {"fold-to-output 7.1 to stereo", C::FoldToOutput, 0x63F, 0x3, false,
       {{FL, false, {{SL, kDown}, {BL, kDown}, {FC, kHalf}, {LFE, kHalf}}},
        {FR, false, {{SR, kDown}, {BR, kDown}, {FC, kHalf}, {LFE, kHalf}}}}},
      {"fold-to-output centre to stereo", C::FoldToOutput, 0x4, 0x3, false,
       {{FL, false, {{FC, 1.0f}}}, {FR, false, {{FC, 1.0f}}}}},
      {"fold-to-output 5.1 side to 5.1 back", C::FoldToOutput, 0x60F, 0x3F, false,
       {{FL, false, {{SL, kDown}}}, {FR, false, {{SR, kDown}}}}},
      // Input mask 0 with every buffer holding signal: every contribution at unity.
      {"fold-to-output input 0 to stereo", C::FoldToOutput, 0x0, 0x3, true,
       {{FL, false, {{SL, 1.0f}, {BL, 1.0f}, {FC, 1.0f}, {LFE, 1.0f}}},
        {FR, false, {{SR, 1.0f}, {BR, 1.0f}, {FC, 1.0f}, {LFE, 1.0f}}}}},
      {"fold-to-output input back-centre only to stereo", C::FoldToOutput, 0x100, 0x3, true,
       {{FL, false, {{SL, 1.0f}, {BL, 1.0f}, {FC, 1.0f}, {LFE, 1.0f}}},
        {FR, false, {{SR, 1.0f}, {BR, 1.0f}, {FC, 1.0f}, {LFE, 1.0f}}}}},
      // Mixed gains: targets in the input take the level, the others unity.
      {"fold-to-output fronts and sides to front left and side right", C::FoldToOutput, 0x603, 0x401, true,
       {{FL, false, {{SL, kDown}, {BL, kDown}, {FC, kHalf}, {LFE, kHalf}}},
        {SR, false, {{FR, kDown}, {BR, kDown}}}}},
      {"fold-to-output stereo to front left and side left", C::FoldToOutput, 0x3, 0x201, true,
       {{SL, false, {{BL, 1.0f}}}, {FL, false, {{FC, kHalf}, {LFE, kHalf}}}}},
      // The centre's groups: first group with a member in the output, every present member.
      {"fold-to-output centre into side pair", C::FoldToOutput, 0x60C, 0x608, false,
       {{SL, false, {{FC, kDown}}}, {SR, false, {{FC, kDown}}}}},
      {"fold-to-output LFE into centre", C::FoldToOutput, 0x3F, 0x37, false, {{FC, false, {{LFE, kDown}}}}},
      {"fold-to-output centre and LFE into back left", C::FoldToOutput, 0x1C, 0x10, false,
       {{BL, false, {{FC, kDown}, {LFE, kDown}}}}},
      {"fold-to-output output 0", C::FoldToOutput, 0x63F, 0x0, true, {{FL, false, {{FR, 1.0f}}}}},
      {"fold-to-output output back-centre only", C::FoldToOutput, 0x63F, 0x100, true, {}},

      // Fill.
      {"fill stereo to 7.1", C::Fill, 0x3, 0x63F, false,
       {{SL, false, {{FL, kDown}}},
        {SR, false, {{FR, kDown}}},
        {BL, false, {{FL, kDown}}},
        {BR, false, {{FR, kDown}}},
        {FC, false, {{FL, kDown}, {FR, kDown}}},
        {LFE, false, {{FL, kDown}, {FR, kDown}}}}},
      {"fill centre to stereo", C::Fill, 0x4, 0x3, false, {{FL, false, {{FC, 1.0f}}}, {FR, false, {{FC, 1.0f}}}}},
      {"fill input 0 to stereo copies FL into FR", C::Fill, 0x0, 0x3, true, {{FR, true, {{FL, 1.0f}}}}},
      {"fill input 0 to front left still copies", C::Fill, 0x0, 0x1, true, {{FR, true, {{FL, 1.0f}}}}},
      {"fill input 0 to 5.1 fills from the pair", C::Fill, 0x0, 0x3F, true,
       {{FR, true, {{FL, 1.0f}}},
        {BL, false, {{FL, kDown}}},
        {BR, false, {{FL, kDown}}},  // FR already holds the copy of FL
        {FC, false, {{FL, kDown}, {FL, kDown}}},
        {LFE, false, {{FL, kDown}, {FL, kDown}}}}},
      {"fill front and back pairs to 5.1", C::Fill, 0x33, 0x3F, false,
       {{FC, false, {{FL, kDown}, {FR, kDown}}}, {LFE, false, {{FL, kDown}, {FR, kDown}}}}},
      {"fill sides into fronts at the up level", C::Fill, 0x600, 0x603, false,
       {{FL, false, {{SL, kUp}}}, {FR, false, {{SR, kUp}}}}},
      {"fill back from side at unity", C::Fill, 0x60F, 0x63F, false,
       {{BL, false, {{SL, 1.0f}}}, {BR, false, {{SR, 1.0f}}}}},
      {"fill centre receives the LFE twice", C::Fill, 0x8, 0xC, false, {{FC, false, {{LFE, kDown}, {LFE, kDown}}}}},
      {"fill centre from an LFE the output lacks", C::Fill, 0x8, 0x4, false,
       {{FC, false, {{LFE, 1.0f}, {LFE, 1.0f}}}}},
      // The LFE rows search fronts, sides and backs only: a centre-only input leaves it silent.
      {"fill LFE finds no source", C::Fill, 0x4, 0xC, false, {}},
      {"fill output 0", C::Fill, 0x3, 0x0, true, {}},
      {"fill output 0 with input 0 makes no copy", C::Fill, 0x0, 0x0, true, {}},
      {"fill input back-centre only", C::Fill, 0x100, 0x3, true, {}},

      // Fold of input-only speakers.
      {"fold 7.1 to stereo", C::FoldInputOnly, 0x63F, 0x3, false,
       {{FL, false, {{BL, kDown}, {SL, kDown}, {FC, kDown}, {LFE, kDown}}},
        {FR, false, {{BR, kDown}, {SR, kDown}, {FC, kDown}, {LFE, kDown}}}}},
      {"fold 7.1 to 5.1 back", C::FoldInputOnly, 0x63F, 0x3F, false,
       {{BL, false, {{SL, 1.0f}}}, {BR, false, {{SR, 1.0f}}}}},
      {"fold stereo to centre", C::FoldInputOnly, 0x3, 0x4, false, {{FC, false, {{FL, 1.0f}, {FR, 1.0f}}}}},
      {"fold centre and LFE to LFE", C::FoldInputOnly, 0xC, 0x8, false, {{LFE, false, {{FC, kDown}, {FC, kDown}}}}},
      {"fold stereo to front left drops FR", C::FoldInputOnly, 0x3, 0x1, false, {}},
      {"fold fronts into sides at the up level", C::FoldInputOnly, 0x603, 0x600, false,
       {{SL, false, {{FL, kUp}}}, {SR, false, {{FR, kUp}}}}},
      {"fold fronts into sides the input lacks", C::FoldInputOnly, 0x3, 0x600, false,
       {{SL, false, {{FL, 1.0f}}}, {SR, false, {{FR, 1.0f}}}}},
      {"fold LFE with no front, side or back target", C::FoldInputOnly, 0xC, 0x4, false, {}},
      {"fold output 0", C::FoldInputOnly, 0x63F, 0x0, true, {{FL, false, {{FR, 1.0f}}}}},
      {"fold output back-centre only", C::FoldInputOnly, 0x63F, 0x100, true, {}},
      {"fold input 0", C::FoldInputOnly, 0x0, 0x3, true, {}},
  };
  return cases;
}

TEST(SpeakerLayout, LevelConstantsHaveTheirBitPatterns) {
  EXPECT_EQ(std::bit_cast<uint32_t>(kDown), 0x3F355326u);
  EXPECT_EQ(std::bit_cast<uint32_t>(kUp), 0x3FB4B6E2u);
  EXPECT_EQ(std::bit_cast<uint32_t>(kHalf), 0x3F000000u);
  EXPECT_EQ(kLevelDown, kDown);
  EXPECT_EQ(kLevelUp, kUp);
  EXPECT_EQ(kLevelHalf, kHalf);
}

TEST(SpeakerLayout, ConversionsMatchTheirTables) {
  for (const Case &c : Cases()) {
    Buffers actual(c.input, c.noiseEverywhere, kSeed);
    const Buffers before = actual;
    Convert(c.conversion, actual, kFrames, c.input, c.output);
    ExpectBitIdentical(actual, Expected(c, before), c.name);
  }
}

// Bits beside the eight speakers change nothing, as long as a mask holds a speaker bit
// (a mask of other bits alone is a layout without speakers, covered above).
TEST(SpeakerLayout, OtherMaskBitsChangeNothing) {
  for (const Case &c : Cases()) {
    const uint32_t in = (c.input & 0x63F) != 0 ? c.input | kOtherBits : c.input;
    const uint32_t out = (c.output & 0x63F) != 0 ? c.output | kOtherBits : c.output;
    Buffers actual(c.input, c.noiseEverywhere, kSeed);
    const Buffers before = actual;
    Convert(c.conversion, actual, kFrames, in, out);
    ExpectBitIdentical(actual, Expected(c, before), std::string(c.name) + " with other bits");
  }
}

TEST(SpeakerLayout, NoFramesChangeNothing) {
  const struct {
    uint32_t input, output;
  } masks[] = {{0x63F, 0x3}, {0x3, 0x63F}, {0x0, 0x3}, {0x63F, 0x0}, {0x4, 0x3}};
  for (int32_t frames : {0, -1, -16, INT32_MIN}) {
    for (const auto &m : masks) {
      for (Conversion conv : {Conversion::FoldToOutput, Conversion::Fill, Conversion::FoldInputOnly}) {
        Buffers actual(m.input, true, kSeed);
        const Buffers before = actual;
        Convert(conv, actual, frames, m.input, m.output);
        ExpectBitIdentical(actual, before, "frames " + std::to_string(frames));
      }
    }
  }
}

// The kernels: first present candidate only, the LFE as the fourth, nothing when none.
TEST(SpeakerLayout, KernelsTakeTheFirstPresentCandidate) {
  std::vector<float> a(kFrames, 0.25f), b(kFrames, 0.5f), c(kFrames, 0.75f), lfe(kFrames, 2.0f);
  const struct {
    uint32_t mask;
    float expected;  // target starts at 1
  } rows[] = {
      {0x1 | 0x2 | 0x4 | 0x8, 1.0f + 3.0f * 0.25f},
      {0x2 | 0x4 | 0x8, 1.0f + 5.0f * 0.5f},
      {0x4 | 0x8, 1.0f + 7.0f * 0.75f},
      {0x8, 1.0f + 9.0f * 2.0f},
      {0x10 | 0x100, 1.0f},
      {0x0, 1.0f},
  };
  for (const auto &row : rows) {
    std::vector<float> target(kFrames, 1.0f);
    const SourceCandidate sources[3] = {{0x1, a.data(), 3.0f}, {0x2, b.data(), 5.0f}, {0x4, c.data(), 7.0f}};
    AddFirstPresentSource(row.mask, target.data(), sources, lfe.data(), 9.0f, kFrames);
    for (float v : target) ASSERT_EQ(v, row.expected) << "fill kernel, mask " << row.mask;

    std::vector<float> ta(kFrames, 1.0f), tb(kFrames, 1.0f), tc(kFrames, 1.0f), tl(kFrames, 1.0f);
    const TargetCandidate targets[3] = {{0x1, ta.data(), 3.0f}, {0x2, tb.data(), 5.0f}, {0x4, tc.data(), 7.0f}};
    // The one source is the LFE-gain-weighted constant of the row's source.
    std::vector<float> source(kFrames, 0.0f);
    const float sourceValue = row.mask & 0x1 ? 0.25f : row.mask & 0x2 ? 0.5f : row.mask & 0x4 ? 0.75f : 2.0f;
    for (float &v : source) v = sourceValue;
    AddToFirstPresentTarget(row.mask, source.data(), targets, tl.data(), 9.0f, kFrames);
    const std::vector<float> *hit = row.mask & 0x1   ? &ta
                                    : row.mask & 0x2 ? &tb
                                    : row.mask & 0x4 ? &tc
                                    : row.mask & 0x8 ? &tl
                                                     : nullptr;
    for (const std::vector<float> *t : {&ta, &tb, &tc, &tl}) {
      const float want = t == hit ? row.expected : 1.0f;
      for (float v : *t) ASSERT_EQ(v, want) << "fold kernel, mask " << row.mask;
    }
  }
}

// The vectorised adding step equals the sample-by-sample step for every length and
// alignment, and for overlapping buffers too.
TEST(SpeakerLayout, AddingStepEqualsThePlainLoop) {
  std::mt19937 rng(kSeed);
  std::uniform_real_distribution<float> dist(-4.0f, 4.0f);
  const float gain = 0.7083f;
  for (int frames = 1; frames <= 70; ++frames) {
    for (int offset = 0; offset < 4; ++offset) {
      std::vector<float> src(80), dst(80);
      for (float &v : src) v = dist(rng);
      for (float &v : dst) v = dist(rng);
      std::vector<float> want = dst;
      for (int i = 0; i < frames; ++i) {
        const float p = gain * src[offset + i];
        want[offset + i] = want[offset + i] + p;
      }
      const SourceCandidate cand[3] = {{0x1, src.data() + offset, gain}, {0, nullptr, 0}, {0, nullptr, 0}};
      AddFirstPresentSource(0x1, dst.data() + offset, cand, nullptr, 0.0f, frames);
      for (int i = 0; i < 80; ++i) {
        ASSERT_EQ(std::bit_cast<uint32_t>(dst[i]), std::bit_cast<uint32_t>(want[i]))
            << "frames " << frames << " offset " << offset << " index " << i << " seed " << kSeed;
      }
    }
  }
  // One buffer, the source shifted against the target by -5..5 samples.
  for (int shift = -5; shift <= 5; ++shift) {
    if (shift == 0) continue;
    std::vector<float> buf(100), want;
    for (float &v : buf) v = dist(rng);
    want = buf;
    float *target = want.data() + 20;
    const float *source = want.data() + 20 + shift;
    for (int i = 0; i < 48; ++i) {
      const float p = gain * source[i];
      target[i] = target[i] + p;
    }
    const SourceCandidate cand[3] = {{0x1, buf.data() + 20 + shift, gain}, {0, nullptr, 0}, {0, nullptr, 0}};
    AddFirstPresentSource(0x1, buf.data() + 20, cand, nullptr, 0.0f, 48);
    for (int i = 0; i < 100; ++i) {
      ASSERT_EQ(std::bit_cast<uint32_t>(buf[i]), std::bit_cast<uint32_t>(want[i])) << "shift " << shift << " index "
                                                                                   << i;
    }
  }
}

}  // namespace

namespace {

TEST(SpeakerLayout, MissingArgumentsHaveNoEffect) {
  Buffers b(0x63F, true, kSeed);
  const Buffers before = b;
  AudioBlock block{};
  StreamFormat in{}, out{};
  in.ChannelMask = 0x63F;
  out.ChannelMask = 0x3;
  out.Frames = kFrames;
  FoldToOutputLayout(&block, &in, &out);  // no channel array
  block.Channels = b.ptr;
  FoldToOutputLayout(nullptr, &in, &out);
  FoldToOutputLayout(&block, nullptr, &out);
  FoldToOutputLayout(&block, &in, nullptr);
  FillMissingSpeakers(nullptr, kFrames, 0x3, 0x63F);
  FoldInputOnlySpeakers(nullptr, kFrames, 0x63F, 0x3);
  AddFirstPresentSource(0x1, b.ptr[FR], nullptr, b.ptr[LFE], 1.0f, kFrames);
  AddToFirstPresentTarget(0x1, b.ptr[FR], nullptr, b.ptr[LFE], 1.0f, kFrames);
  ExpectBitIdentical(b, before, "missing arguments");
}

}  // namespace
