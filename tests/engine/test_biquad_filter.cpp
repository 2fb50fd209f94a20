// Biquad block filter. The arithmetic order is fixed, so outputs are compared bit for bit
// with a plain reference loop written here (feed-forward sum in single precision in the
// stated order, feedback in double precision on unrounded outputs). Inputs are seeded
// noise at normal levels, so that the reference needs no flush-to-zero.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/biquad_design.h"
#include "engine/biquad_filter.h"
#include "platform/mxcsr.h"

using namespace bvdsp;

namespace {

// Exercises two biquad forms: a section that points to a shared coefficient record, and a
// BiquadF32 that holds its own coefficients. Most tests feed seeded noise through a filter and
// through a loop written out here, then compare output bits and often the history left behind. The
// three reference loops differ in where they round: at the feed-forward sum and the output, also
// in the feedback, or at the output alone. Other tests cover splitting, in-place use, denormals,
// the floating-point control word, non-finite history and absent arguments.
constexpr unsigned kSeed = 8840;
const double kInvSqrt2 = 1.0 / std::sqrt(2.0);

// The standard leaves the distribution's algorithm to the library, so the samples may differ
// between toolchains. The comparisons still hold, because each expected value is computed from the
// same samples.
std::vector<float> Noise(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  std::vector<float> v(n);
  for (float &x : v) x = dist(rng);
  return v;
}

// Inputs are remembered in single precision and outputs in double, and the zero defaults describe
// a fresh filter. Narrowing y1 or y2 would round the feedback and change later output bits.
struct State {
  float x1 = 0, x2 = 0;
  double y1 = 0, y2 = 0;
};

// The section's arithmetic, written out.
std::vector<float> ReferenceSection(const BiquadCoefficients &k, const std::vector<float> &in, State &s) {
  std::vector<float> out(in.size());
  for (size_t n = 0; n < in.size(); ++n) {
    const float x = in[n];
    const float p0 = k.b0 * x;
    const float p1 = k.b1 * s.x1;
    const float p2 = k.b2 * s.x2;
    // Grouping matters: each single-precision addition rounds, so p0 + (p1 + p2) could differ in
    // the last bit.
    const float acc = (p0 + p1) + p2;
    // With the hand-made record of Design and an impulse of 1, y is 0.3, then -0.7 + 1.6 * 0.3 =
    // -0.22, then 0.2 - 1.6 * 0.22 - 0.72 * 0.3 = -0.368.
    const double y = (double(acc) - double(k.a1) * s.y1) - double(k.a2) * s.y2;
    out[n] = float(y);
    // The older value moves first; storing x in x1 before this would lose the previous input.
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
  }
  return out;
}

// Comparing bits tells -0 from +0 and lets equal NaN patterns match, unlike comparing floats. A
// failed ASSERT leaves only this helper, so the calling test carries on.
void ExpectSameBits(const std::vector<float> &a, const std::vector<float> &b, const char *what) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(std::bit_cast<uint32_t>(a[i]), std::bit_cast<uint32_t>(b[i]))
        << what << ", sample " << i << ": " << a[i] << " vs " << b[i] << " (seed " << kSeed << ")";
  }
}

void ExpectSameState(const BiquadSection &s, const State &r) {
  EXPECT_EQ(std::bit_cast<uint32_t>(s.x1), std::bit_cast<uint32_t>(r.x1));
  EXPECT_EQ(std::bit_cast<uint32_t>(s.x2), std::bit_cast<uint32_t>(r.x2));
  EXPECT_EQ(std::bit_cast<uint64_t>(s.y1), std::bit_cast<uint64_t>(r.y1));
  EXPECT_EQ(std::bit_cast<uint64_t>(s.y2), std::bit_cast<uint64_t>(r.y2));
}

// Returned by value, while a section keeps only a pointer, so the caller must hold the record in a
// variable that outlives the section.
BiquadCoefficients Design(int which) {
  BiquadCoefficients c{};
  switch (which) {
    case 0: DesignLowPassF32(&c, 12000, kInvSqrt2, 48000, 1); break;
    case 1: DesignLowPassF32(&c, 100, kInvSqrt2, 48000, 1); break;
    case 2: DesignHighPassF32(&c, 80, 0.9, 44100, 1); break;
    case 3: DesignPeakingF32(&c, 3150, 4.0, 9.0, 48000, 1); break;
    default: c = {0.3f, -0.7f, 0.2f, -1.6f, 0.72f}; break;  // hand-made, arbitrary values
  }
  return c;
}
// Indices 0 to 3 have their own case and 4 reaches the default. A new case needs this count
// raised, or the loops will not visit it.
constexpr int kDesigns = 5;

TEST(BiquadFilter, ImpulseResponseOfTheQuarterRateLowPass) {
  const BiquadCoefficients k = Design(0);
  BiquadSection s{&k, 0, 0, 0, 0};
  // The 9s make an output sample that was never written stand out.
  std::vector<float> x(6, 0.0f), y(6, 9.0f);
  x[0] = 1.0f;
  BiquadSectionProcess(&s, x.data(), y.data(), 6);
  // Here a1 is nearly 0 and a2 about 0.172, so the third value is 0.293 - 0.172 * 0.293 = 0.243
  // and the fourth is -0.172 * 0.586 = -0.101.
  const double expected[6] = {0.293, 0.586, 0.243, -0.101, -0.042, 0.017};
  for (int n = 0; n < 6; ++n) EXPECT_NEAR(y[n], expected[n], 5e-4) << n;
}

TEST(BiquadFilter, MatchesTheReferenceArithmetic) {
  const std::vector<float> in = Noise(512, kSeed);
  for (int d = 0; d < kDesigns; ++d) {
    const BiquadCoefficients k = Design(d);
    BiquadSection s{&k, 0, 0, 0, 0};
    State r;
    std::vector<float> out(in.size());
    BiquadSectionProcess(&s, in.data(), out.data(), int32_t(in.size()));
    ExpectSameBits(out, ReferenceSection(k, in, r), "section");
    ExpectSameState(s, r);
  }
}

TEST(BiquadFilter, IdentityAndZeroRecords) {
  const std::vector<float> in = Noise(100, kSeed + 1);
  const BiquadCoefficients identity{1, 0, 0, 0, 0}, zeros{0, 0, 0, 0, 0};
  BiquadSection s{&identity, 0, 0, 0, 0};
  std::vector<float> out(in.size());
  BiquadSectionProcess(&s, in.data(), out.data(), int32_t(in.size()));
  ExpectSameBits(out, in, "identity");

  // Zeros silence the output also from a running state.
  BiquadSection z{&zeros, 0.5f, -0.25f, 0.75, -0.125};
  BiquadSectionProcess(&z, in.data(), out.data(), int32_t(in.size()));
  // Compared by value, because a negative sample times 0 gives -0, which a bit comparison with 0
  // would reject.
  for (float v : out) ASSERT_EQ(v, 0.0f);
}

TEST(BiquadFilter, DenormalsAreFlushed) {
  const BiquadCoefficients identity{1, 0, 0, 0, 0};
  BiquadSection s{&identity, 0, 0, 0, 0};
  const float in[3] = {1e-40f, 0.5f, -1e-39f};
  // Confirms that the literal really is below the normal float range, which starts near 1.18e-38;
  // otherwise the test would show nothing about flushing.
  ASSERT_NE(std::fpclassify(in[0]), FP_NORMAL);
  float out[3] = {9, 9, 9};
  BiquadSectionProcess(&s, in, out, 3);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(out[1], 0.5f);
  EXPECT_EQ(out[2], 0.0f);

  // A feedback state decayed into the double's denormal range continues from 0.
  const BiquadCoefficients k = Design(1);
  BiquadSection d{&k, 0, 0, 1e-310, -1e-311};
  ASSERT_EQ(std::fpclassify(d.y1), FP_SUBNORMAL);
  const float silence[4] = {0, 0, 0, 0};
  float tail[4] = {9, 9, 9, 9};
  BiquadSectionProcess(&d, silence, tail, 4);
  for (float v : tail) EXPECT_EQ(v, 0.0f);
  // The state is the real evidence here. A double near 1e-310 rounds to 0 as a float anyway, so
  // the tail would be silent even without flushing, but y1 and y2 would stay non-zero.
  EXPECT_EQ(d.y1, 0.0);
  EXPECT_EQ(d.y2, 0.0);
}

TEST(BiquadFilter, NoFramesChangeNothing) {
  const BiquadCoefficients k = Design(3);
  // INT32_MIN has no positive counterpart, so negating it or subtracting from it would overflow.
  for (int32_t frames : {0, -1, INT32_MIN}) {
    // The history starts non-zero so that clearing or advancing it would show.
    BiquadSection s{&k, 0.25f, -0.5f, 0.125, 0.0625};
    float in[2] = {1, 2}, out[2] = {7, 8};
    BiquadSectionProcess(&s, in, out, frames);
    EXPECT_EQ(out[0], 7.0f);
    EXPECT_EQ(out[1], 8.0f);
    ExpectSameState(s, State{0.25f, -0.5f, 0.125, 0.0625});
  }
}

// One call or two calls split at any point: the same output bits and the same state.
TEST(BiquadFilter, SplitBlocksAreIdentical) {
  const std::vector<float> in = Noise(64, kSeed + 2);
  for (int d = 0; d < kDesigns; ++d) {
    const BiquadCoefficients k = Design(d);
    BiquadSection whole{&k, 0, 0, 0, 0};
    std::vector<float> one(in.size());
    BiquadSectionProcess(&whole, in.data(), one.data(), int32_t(in.size()));
    // Both ends are included: at 0 the first call gets no frames, and at 64 the second gets none,
    // with pointers one past the end that must not be read.
    for (int split = 0; split <= int(in.size()); ++split) {
      BiquadSection parts{&k, 0, 0, 0, 0};
      std::vector<float> two(in.size());
      BiquadSectionProcess(&parts, in.data(), two.data(), split);
      BiquadSectionProcess(&parts, in.data() + split, two.data() + split, int32_t(in.size()) - split);
      ExpectSameBits(two, one, "split");
      // The history must cross the call boundary unrounded; narrowing y1 to float between calls
      // would already change these bits.
      ExpectSameState(parts, State{whole.x1, whole.x2, whole.y1, whole.y2});
    }
  }
}

TEST(BiquadFilter, InPlaceEqualsSeparateBuffers) {
  const std::vector<float> in = Noise(333, kSeed + 3);
  for (int d = 0; d < kDesigns; ++d) {
    const BiquadCoefficients k = Design(d);
    BiquadSection a{&k, 0, 0, 0, 0}, b{&k, 0, 0, 0, 0};
    std::vector<float> separate(in.size()), inPlace = in;
    BiquadSectionProcess(&a, in.data(), separate.data(), int32_t(in.size()));
    // Works only if each input is read before its output is stored and older inputs come from the
    // section's history, since the buffer already holds outputs there.
    BiquadSectionProcess(&b, inPlace.data(), inPlace.data(), int32_t(in.size()));
    ExpectSameBits(inPlace, separate, "in place");
  }
}

TEST(BiquadFilter, ControlWordIsRestored) {
  // Kept so that the modes tried below do not leak into later tests.
  const uint32_t original = PlatformReadMxcsr();
  // Default; flush bits already set; DAZ only; FTZ only; round toward zero; sticky flags.
  for (uint32_t before : {0x1F80u, 0x9FC0u, 0x1FC0u, 0x9F80u, 0x7F80u, 0x1FBFu}) {
    const BiquadCoefficients k = Design(1);
    BiquadSection s{&k, 0, 0, 0, 0};
    const std::vector<float> in = Noise(32, kSeed + 4);
    std::vector<float> out(in.size());
    // The design and the noise are made before this point, so that they are computed in the
    // caller's rounding mode. The saved word returns before the assertion for the same reason.
    PlatformWriteMxcsr(before);
    BiquadSectionProcess(&s, in.data(), out.data(), int32_t(in.size()));
    const uint32_t after = PlatformReadMxcsr();
    PlatformWriteMxcsr(original);
    // The sticky flags count too. Starting from 0x1F80 they are clear, and inexact arithmetic
    // would raise one, so the whole word has to be written back, not just the flush bits.
    EXPECT_EQ(after, before) << std::hex << before;
  }
  {
    PlatformWriteMxcsr(0x1F80u);
    DenormalGuard guard;
    // The mask drops the six sticky flags. The expected value is 0x9FC0: 0x8840 adds flush-to-zero
    // (0x8000) and denormals-are-zero (0x0040), while its 0x0800 is already set in 0x1F80.
    EXPECT_EQ(PlatformReadMxcsr() & 0xFFC0u, 0x1F80u | 0x8840u);
  }
  // The guard's destructor has run at the closing brace and must have put the word back.
  EXPECT_EQ(PlatformReadMxcsr(), 0x1F80u);
  PlatformWriteMxcsr(original);
}

TEST(BiquadFilter, ClearZeroesTheStateAndKeepsTheRecord) {
  const BiquadCoefficients k = Design(2);
  BiquadSection s{&k, 0.5f, 0.25f, 0.125, -1.0};
  BiquadSectionClear(&s);
  EXPECT_EQ(s.coefficients, &k);
  ExpectSameState(s, State{});
}

// The self-contained biquad: ProcessSample keeps the rounded output as y1, ProcessBlock
// runs entirely in double precision on unrounded outputs.
TEST(BiquadF32Filter, ConstructSetResetClear) {
  BiquadF32 f;
  // Non-zero everywhere, so a field that construction skips keeps its 9.
  f = {9, 9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_EQ(BiquadF32Construct(&f), &f);
  EXPECT_EQ(f.b0, 1.0f);
  EXPECT_EQ(f.b1, 0.0f);
  EXPECT_EQ(f.b2, 0.0f);
  EXPECT_EQ(f.a1, 0.0f);
  EXPECT_EQ(f.a2, 0.0f);
  EXPECT_EQ(f.x1, 0.0f);
  EXPECT_EQ(f.x2, 0.0f);
  EXPECT_EQ(f.y1, 0.0);
  EXPECT_EQ(f.y2, 0.0);

  const double b0 = 0.1, b1 = 0.2, b2 = 0.3, a1 = -1.1, a2 = 0.4, gain = 1.7;
  // The gain scales only the feed-forward side: b0 becomes 0.1 * 1.7 = 0.17, while a1 stays -1.1.
  // The product is formed in double and rounded once on storing.
  BiquadF32SetCoefficients(&f, b0, b1, b2, a1, a2, gain);
  EXPECT_EQ(f.b0, float(b0 * gain));
  EXPECT_EQ(f.b1, float(b1 * gain));
  EXPECT_EQ(f.b2, float(b2 * gain));
  EXPECT_EQ(f.a1, float(a1));
  EXPECT_EQ(f.a2, float(a2));

  // One input and one output value act as probes: Reset must keep both, and Clear must zero both.
  f.x1 = 0.5f, f.y2 = 0.25;
  BiquadF32Reset(&f);  // coefficients only
  EXPECT_EQ(f.b0, 1.0f);
  EXPECT_EQ(f.a1, 0.0f);
  EXPECT_EQ(f.x1, 0.5f);
  EXPECT_EQ(f.y2, 0.25);

  BiquadF32SetCoefficients(&f, b0, b1, b2, a1, a2, 1.0);
  BiquadF32Clear(&f);  // state only
  EXPECT_EQ(f.x1, 0.0f);
  EXPECT_EQ(f.y2, 0.0);
  // A b1 of 0.2 differs from the pass-through value 0, so it shows that Clear did not also reset
  // the coefficients.
  EXPECT_EQ(f.b1, float(b1));
}

TEST(BiquadF32Filter, ProcessSampleKeepsTheRoundedOutput) {
  const std::vector<float> in = Noise(200, kSeed + 5);
  for (int d = 0; d < kDesigns; ++d) {
    const BiquadCoefficients k = Design(d);
    BiquadF32 f;
    BiquadF32Construct(&f);
    f.b0 = k.b0, f.b1 = k.b1, f.b2 = k.b2, f.a1 = k.a1, f.a2 = k.a2;
    float x1 = 0, x2 = 0;
    double y1 = 0, y2 = 0;
    for (size_t n = 0; n < in.size(); ++n) {
      const float x = in[n];
      const float acc = (k.b0 * x + k.b1 * x1) + k.b2 * x2;
      const float want = float((double(acc) - double(k.a1) * y1) - double(k.a2) * y2);
      const float got = BiquadF32ProcessSample(&f, x);
      ASSERT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(want)) << "design " << d << " sample " << n;
      // Feeds back the rounded output, where the section would keep the unrounded y. The
      // assignments run left to right, so the older values shift before they are overwritten.
      x2 = x1, x1 = x, y2 = y1, y1 = double(want);
    }
    EXPECT_EQ(f.y1, y1);
    EXPECT_EQ(f.y2, y2);

    // The first sample from zero state equals the section's.
    BiquadF32 g;
    BiquadF32Construct(&g);
    g.b0 = k.b0, g.b1 = k.b1, g.b2 = k.b2, g.a1 = k.a1, g.a2 = k.a2;
    BiquadSection s{&k, 0, 0, 0, 0};
    float first = 0;
    BiquadSectionProcess(&s, in.data(), &first, 1);
    // With no history the output is just b0 * x rounded, so both forms agree; they can part only
    // once y1 enters the sum.
    EXPECT_EQ(std::bit_cast<uint32_t>(BiquadF32ProcessSample(&g, in[0])), std::bit_cast<uint32_t>(first));
  }
}

TEST(BiquadF32Filter, ProcessBlockRunsInDoublePrecision) {
  const std::vector<float> in = Noise(300, kSeed + 6);
  for (int d = 0; d < kDesigns; ++d) {
    const BiquadCoefficients k = Design(d);
    BiquadF32 f;
    BiquadF32Construct(&f);
    f.b0 = k.b0, f.b1 = k.b1, f.b2 = k.b2, f.a1 = k.a1, f.a2 = k.a2;
    std::vector<float> want(in.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t n = 0; n < in.size(); ++n) {
      const double x = in[n];
      // Each factor is widened before multiplying, so a product of two floats is exact in double
      // and rounding starts with the additions. The section rounds these products to single
      // precision instead.
      const double y = ((((double(k.b0) * x + double(k.b1) * x1) + double(k.b2) * x2) - double(k.a1) * y1) -
                        double(k.a2) * y2);
      want[n] = float(y);
      x2 = x1, x1 = x, y2 = y1, y1 = y;
    }
    std::vector<float> out(in.size());
    BiquadF32ProcessBlock(&f, in.data(), out.data(), int32_t(in.size()));
    ExpectSameBits(out, want, "block");
    EXPECT_EQ(f.y1, y1);

    // In place, and in two parts: the same bits.
    BiquadF32 g;
    BiquadF32Construct(&g);
    g.b0 = k.b0, g.b1 = k.b1, g.b2 = k.b2, g.a1 = k.a1, g.a2 = k.a2;
    std::vector<float> buf = in;
    BiquadF32ProcessBlock(&g, buf.data(), buf.data(), 123);
    // The second part covers the remaining 177 frames and must continue from the history the first
    // part left.
    BiquadF32ProcessBlock(&g, buf.data() + 123, buf.data() + 123, int32_t(in.size()) - 123);
    ExpectSameBits(buf, want, "block in place");
  }
  const uint32_t before = PlatformReadMxcsr();
  BiquadF32 h;
  BiquadF32Construct(&h);
  float one = 1e-40f;
  BiquadF32ProcessBlock(&h, &one, &one, 1);
  EXPECT_EQ(one, 0.0f);  // denormals are zero inside the block
  EXPECT_EQ(PlatformReadMxcsr(), before);
}

// A block that leaves a non-finite state (a NaN or infinite sample, or non-finite
// coefficients) hands the next block a zero state: that block equals a fresh filter's.
TEST(BiquadFilter, NonFiniteStateRestartsFromZeroAfterTheBlock) {
  const std::vector<float> in = Noise(256, kSeed + 7);
  const BiquadCoefficients k = Design(3);
  const BiquadCoefficients nan{std::nanf(""), 0, 0, 0, 0};
  // Either the sample or the record is bad, not both: the first two faults use the good record,
  // and the third uses an ordinary sample.
  struct Fault {
    const char *what;
    float sample;  // written at frame 200 of the bad block
    const BiquadCoefficients *record;
  };
  const Fault faults[] = {{"NaN sample", std::nanf(""), &k},
                          {"infinite sample", INFINITY, &k},
                          {"NaN coefficients", 0.5f, &nan}};
  for (const Fault &f : faults) {
    SCOPED_TRACE(f.what);
    std::vector<float> bad = in;
    // The input history forgets this sample two frames later, but the feedback keeps the damage
    // alive for the remaining 55 frames, so it is still there when the block ends.
    bad[200] = f.sample;
    std::vector<float> out(in.size());
    BiquadSection s{f.record, 0, 0, 0, 0};
    BiquadSectionProcess(&s, bad.data(), out.data(), int32_t(in.size()));
    // Checked before the next block, so the clearing belongs to the call that met the fault. For a
    // bad sample x1 and x2 are finite again by then, yet all four values must be zero.
    ExpectSameState(s, State{});
    // Gives the NaN-record case usable coefficients; the pointer can be swapped between calls
    // without touching the history.
    s.coefficients = &k;
    BiquadSectionProcess(&s, in.data(), out.data(), int32_t(in.size()));
    State fresh;
    ExpectSameBits(out, ReferenceSection(k, in, fresh), "section after the fault");

    BiquadF32 g;
    BiquadF32Construct(&g);
    // BiquadF32 owns its coefficients, so they are copied in one by one instead of being pointed
    // at.
    g.b0 = f.record->b0, g.b1 = f.record->b1, g.b2 = f.record->b2, g.a1 = f.record->a1, g.a2 = f.record->a2;
    BiquadF32ProcessBlock(&g, bad.data(), out.data(), int32_t(in.size()));
    EXPECT_EQ(g.x1, 0.0f);
    EXPECT_EQ(g.x2, 0.0f);
    EXPECT_EQ(g.y1, 0.0);
    EXPECT_EQ(g.y2, 0.0);
  }
}

}  // namespace

namespace {

TEST(BiquadFilter, MissingArgumentsHaveNoEffect) {
  float in[4] = {1, 2, 3, 4}, out[4] = {5, 6, 7, 8};
  BiquadSection noRecord{nullptr, 0, 0, 0, 0};
  // The section exists but has no record, which is a separate case from the null section in the
  // next call.
  BiquadSectionProcess(&noRecord, in, out, 4);
  BiquadSectionProcess(nullptr, in, out, 4);
  BiquadSectionClear(nullptr);
  BiquadF32ProcessBlock(nullptr, in, out, 4);
  EXPECT_EQ(BiquadF32ProcessSample(nullptr, 1.0f), 0.0f);
  EXPECT_EQ(BiquadF32Construct(nullptr), nullptr);
  DesignLowPassF32(nullptr, 100, 0.7, 48000, 1);
  DesignHighShelfF32Unchecked(nullptr, 100, 0.7, 3, 48000);
  // One check after all the calls is enough, because a write by any of them would replace a value
  // of 5 to 8. The designers get no buffer and only have to return.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], float(5 + i));
}

}  // namespace
