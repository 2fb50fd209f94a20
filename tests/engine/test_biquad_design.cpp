// Biquad designers. Three kinds of evidence:
//  - the published example values (three decimals, so a tolerance of 0.0005);
//  - exact stored bit patterns, computed by an independent double-precision script of the
//    same design steps (Python floats, the steps written out, each stored value rounded
//    to single precision through struct packing) - any change of operation order,
//    precision or rounding point moves at least one of these bits;
//  - the magnitude response at a frequency where the cookbook fixes it, evaluated here in
//    double precision from the stored coefficients.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "engine/biquad_design.h"

using namespace bvdsp;

namespace {

const double kInvSqrt2 = 1.0 / std::sqrt(2.0);
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A designer bound to all its arguments but the record and the enable.
using Design = std::function<void(BiquadCoefficients *, int32_t)>;

const BiquadCoefficients kIdentity = {1, 0, 0, 0, 0};
const BiquadCoefficients kZeros = {0, 0, 0, 0, 0};
// What a record holds before a designer writes it, so that every field must be written.
const BiquadCoefficients kStale = {7, 7, 7, 7, 7};

std::vector<uint32_t> Bits(const BiquadCoefficients &c) {
  return {std::bit_cast<uint32_t>(c.b0), std::bit_cast<uint32_t>(c.b1), std::bit_cast<uint32_t>(c.b2),
          std::bit_cast<uint32_t>(c.a1), std::bit_cast<uint32_t>(c.a2)};
}

BiquadCoefficients Designed(const Design &design, int32_t enable = 1) {
  BiquadCoefficients c = kStale;
  design(&c, enable);
  return c;
}

Design LowPass(double fc, double q, double fs) {
  return [=](BiquadCoefficients *c, int32_t e) { DesignLowPassF32(c, fc, q, fs, e); };
}
Design HighPass(double fc, double q, double fs) {
  return [=](BiquadCoefficients *c, int32_t e) { DesignHighPassF32(c, fc, q, fs, e); };
}
Design BandPass(double fc, double q, double fs) {
  return [=](BiquadCoefficients *c, int32_t e) { DesignBandPassF32(c, fc, q, fs, e); };
}
Design Peaking(double fc, double q, double g, double fs) {
  return [=](BiquadCoefficients *c, int32_t e) { DesignPeakingF32(c, fc, q, g, fs, e); };
}
Design LowShelf(double fc, double q, double g, double fs) {
  return [=](BiquadCoefficients *c, int32_t e) { DesignLowShelfF32(c, fc, q, g, fs, e); };
}
Design HighShelf(double fc, double s, double g, double fs) {
  return [=](BiquadCoefficients *c, int32_t e) { DesignHighShelfF32(c, fc, s, g, fs, e); };
}

TEST(BiquadDesign, PublishedExampleValues) {
  const struct {
    const char *name;
    Design design;
    double b0, b1, b2, a1, a2;
    double tolerance;
  } rows[] = {
      {"low-pass 12 kHz", LowPass(12000, kInvSqrt2, 48000), 0.293, 0.586, 0.293, 0.0, 0.172, 5e-4},
      {"high-pass 12 kHz", HighPass(12000, kInvSqrt2, 48000), 0.293, -0.586, 0.293, 0.0, 0.172, 5e-4},
      {"high-pass 100 Hz", HighPass(100, kInvSqrt2, 48000), 0.991, -1.982, 0.991, -1.981, 0.982, 5e-4},
      {"peaking 12 kHz +6 dB", Peaking(12000, 1, 6, 48000), 1.260, 0.0, 0.217, 0.0, 0.477, 5e-4},
      {"band-pass 12 kHz", BandPass(12000, kInvSqrt2, 48000), 0.414, 0.0, -0.414, 0.0, 0.172, 5e-4},
      {"low shelf 12 kHz +6 dB", LowShelf(12000, kInvSqrt2, 6, 48000), 1.413, 0.285, 0.253, -0.202, 0.179, 5e-4},
      {"high shelf 12 kHz +6 dB", HighShelf(12000, 1, 6, 48000), 1.413, -0.285, 0.253, 0.202, 0.179, 5e-4},
  };
  for (const auto &r : rows) {
    const BiquadCoefficients c = Designed(r.design);
    EXPECT_NEAR(c.b0, r.b0, r.tolerance) << r.name;
    EXPECT_NEAR(c.b1, r.b1, r.tolerance) << r.name;
    EXPECT_NEAR(c.b2, r.b2, r.tolerance) << r.name;
    EXPECT_NEAR(c.a1, r.a1, r.tolerance) << r.name;
    EXPECT_NEAR(c.a2, r.a2, r.tolerance) << r.name;
  }
  // 100 Hz low-pass: b1 to three significant digits, b0 = b2 half of it.
  const BiquadCoefficients lp = Designed(LowPass(100, kInvSqrt2, 48000));
  EXPECT_NEAR(lp.b1, 8.49e-05, 5e-8);
  EXPECT_EQ(lp.b0, lp.b1 * 0.5f);
  EXPECT_NEAR(lp.a1, -1.981, 5e-4);
  EXPECT_NEAR(lp.a2, 0.982, 5e-4);
  // At a quarter of the sample rate cos(w0) of the double w0 is about 6e-17, not 0.
  const BiquadCoefficients lp12 = Designed(LowPass(12000, kInvSqrt2, 48000));
  EXPECT_NE(lp12.a1, 0.0f);
  EXPECT_LT(std::fabs(lp12.a1), 1e-15f);
  const BiquadCoefficients pk12 = Designed(Peaking(12000, 1, 6, 48000));
  EXPECT_NE(pk12.b1, 0.0f);
  EXPECT_LT(std::fabs(pk12.b1), 1e-15f);
  EXPECT_EQ(pk12.b1, pk12.a1);
}

// Stored bit patterns from the independent script (see the file comment).
struct BitRow {
  const char *name;
  Design design;
  std::vector<uint32_t> bits;
};

void ExpectBits(const std::vector<BitRow> &rows) {
  for (const auto &r : rows) {
    const std::vector<uint32_t> got = Bits(Designed(r.design));
    for (size_t k = 0; k < 5; ++k) {
      EXPECT_EQ(got[k], r.bits[k]) << r.name << ", coefficient " << k << std::hex << ": got 0x" << got[k]
                                   << " expected 0x" << r.bits[k];
    }
  }
}

TEST(BiquadDesign, StoredBitPatterns) {
  ExpectBits({
      {"low-pass 100 0.7071 48000", LowPass(100, kInvSqrt2, 48000),
       {0x38320538, 0x38B20538, 0x38320538, 0xBFFDA16A, 0x3F7B4DF5}},
      {"high-pass 100 0.7071 48000", HighPass(100, kInvSqrt2, 48000),
       {0x3F7DA432, 0xBFFDA432, 0x3F7DA432, 0xBFFDA16A, 0x3F7B4DF5}},
      {"peaking 1000 1 0 48000", Peaking(1000, 1, 0, 48000),
       {0x3F800000, 0xBFEE42A2, 0x3F60A1E8, 0xBFEE42A2, 0x3F60A1E8}},
      {"low shelf 12000 0.7071 +6 48000", LowShelf(12000, kInvSqrt2, 6, 48000),
       {0x3FB4CE08, 0x3E91C6AE, 0x3E814925, 0xBE4E6734, 0x3E370DF7}},
      {"high shelf 12000 1 +6 48000", HighShelf(12000, 1, 6, 48000),
       {0x3FB4CE08, 0xBE91C6AE, 0x3E814925, 0x3E4E6734, 0x3E370DF7}},
      {"low-pass 120 0.5 44100", LowPass(120, 0.5, 44100),
       {0x3896ACE6, 0x3916ACE6, 0x3896ACE6, 0xBFFBA8FF, 0x3F7764D3}},
      {"high-pass 80 0.9 44100", HighPass(80, 0.9, 44100),
       {0x3F7E6184, 0xBFFE6184, 0x3F7E6184, 0xBFFE5F66, 0x3F7CC742}},
      {"peaking 3150.5 2.5 -9.5 96000", Peaking(3150.5, 2.5, -9.5, 96000),
       {0x3F74C023, 0xBFEA0508, 0x3F696B13, 0xBFEA0508, 0x3F5E2B37}},
      {"band-pass 700 3.3 44100", BandPass(700, 3.3, 44100),
       {0x3C737F0A, 0x00000000, 0xBC737F0A, 0xBFFAF131, 0x3F786408}},
      {"low shelf 250 0.8 -4.5 48000", LowShelf(250, 0.8, -4.5, 48000),
       {0x3F7EA2D5, 0xBFFA09E0, 0x3F75A5D9, 0xBFFA00E5, 0x3F745AA5}},
      {"high shelf 6000 0.7 +3.25 44100", HighShelf(6000, 0.7, 3.25, 44100),
       {0x3FA653FA, 0xBF92E020, 0x3EA66C00, 0xBF370038, 0x3E4477B4}},
      {"low-pass 23999.999 0.7071 48000", LowPass(23999.999, kInvSqrt2, 48000),
       {0x3F7FFFFE, 0x3FFFFFFE, 0x3F7FFFFE, 0x3FFFFFFE, 0x3F7FFFFD}},
  });
}

// At a quarter of the sample rate w0 is the double nearest pi/2 and cos(w0) is about
// 6.1e-17; a1 (and the peaking b1) is that residue scaled. One step below half the rate
// sin(w0) is a residue of the same kind, and the band-pass b0 and b2 scale it. These bits
// need a cosine and sine accurate relative to such tiny results, not only to the argument.
TEST(BiquadDesign, StoredBitPatternsWhereCosineOrSineNearlyVanish) {
  ExpectBits({
      {"low-pass 12000 0.7071 48000", LowPass(12000, kInvSqrt2, 48000),
       {0x3E95F61A, 0x3F15F61A, 0x3E95F61A, 0xA4A56ABB, 0x3E2FB0CD}},
      {"high-pass 12000 0.7071 48000", HighPass(12000, kInvSqrt2, 48000),
       {0x3E95F61A, 0xBF15F61A, 0x3E95F61A, 0xA4A56ABB, 0x3E2FB0CD}},
      {"peaking 12000 1 +6 48000", Peaking(12000, 1, 6, 48000),
       {0x3FA14E0B, 0xA4D08F50, 0x3E5E2596, 0xA4D08F50, 0x3EF44AF7}},
      {"band-pass 12000 0.7071 48000", BandPass(12000, kInvSqrt2, 48000),
       {0x3ED413CD, 0x00000000, 0xBED413CD, 0xA4A56ABB, 0x3E2FB0CD}},
      {"band-pass one step below 24000, Q 2, 48000", BandPass(std::nextafter(24000.0, 0.0), 2.0, 48000),
       {0x25234C4C, 0x00000000, 0xA5234C4C, 0x40000000, 0x3F800000}},
  });
}

// The low- and high-pass store b1 first; b0 = b2 is exactly half of |b1|.
TEST(BiquadDesign, PassFiltersHalveTheStoredB1) {
  for (double fc : {20.0, 100.0, 997.0, 5000.0, 15000.0, 21000.0}) {
    for (double q : {0.3, kInvSqrt2, 2.0}) {
      const BiquadCoefficients lp = Designed(LowPass(fc, q, 44100));
      EXPECT_EQ(std::bit_cast<uint32_t>(lp.b0), std::bit_cast<uint32_t>(float(double(lp.b1) * 0.5))) << fc;
      EXPECT_EQ(lp.b2, lp.b0);
      const BiquadCoefficients hp = Designed(HighPass(fc, q, 44100));
      EXPECT_EQ(std::bit_cast<uint32_t>(hp.b0), std::bit_cast<uint32_t>(float(double(-hp.b1) * 0.5))) << fc;
      EXPECT_EQ(hp.b2, hp.b0);
    }
  }
}

// |H| at the frequency where the cookbook fixes it, from the stored coefficients in
// double precision. Tolerance 1e-4 relative: the five single-precision roundings move
// these well-conditioned responses by a few 1e-7.
double Magnitude(const BiquadCoefficients &c, double f, double fs) {
  const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * f / fs);
  const std::complex<double> z2 = z1 * z1;
  return std::abs((double(c.b0) + double(c.b1) * z1 + double(c.b2) * z2) /
                  (1.0 + double(c.a1) * z1 + double(c.a2) * z2));
}

TEST(BiquadDesign, MagnitudeResponseWhereTheCookbookFixesIt) {
  const double fs = 48000, fc = 1000;
  const double gain2 = std::pow(10.0, 7.5 / 20.0);  // +7.5 dB as a linear amplitude
  const struct {
    const char *name;
    Design design;
    double f, magnitude;
  } rows[] = {
      {"low-pass at fc is Q", LowPass(fc, 0.9, fs), fc, 0.9},
      {"low-pass at DC", LowPass(fc, 0.9, fs), 0, 1.0},
      {"high-pass at fc is Q", HighPass(fc, 0.9, fs), fc, 0.9},
      {"high-pass at Nyquist", HighPass(fc, 0.9, fs), fs / 2, 1.0},
      {"band-pass peak is 0 dB", BandPass(fc, 3.0, fs), fc, 1.0},
      {"band-pass at DC", BandPass(fc, 3.0, fs), 0, 0.0},
      {"peaking at fc is the gain", Peaking(fc, 1.5, 7.5, fs), fc, gain2},
      {"peaking at DC", Peaking(fc, 1.5, 7.5, fs), 0, 1.0},
      {"low shelf at DC is the gain", LowShelf(fc, kInvSqrt2, 7.5, fs), 0, gain2},
      {"low shelf at Nyquist", LowShelf(fc, kInvSqrt2, 7.5, fs), fs / 2, 1.0},
      {"low shelf at fc is half the gain in dB", LowShelf(fc, kInvSqrt2, 7.5, fs), fc, std::sqrt(gain2)},
      {"high shelf at Nyquist is the gain", HighShelf(fc, 1.0, 7.5, fs), fs / 2, gain2},
      {"high shelf at DC", HighShelf(fc, 1.0, 7.5, fs), 0, 1.0},
      {"high shelf at fc is half the gain in dB", HighShelf(fc, 1.0, 7.5, fs), fc, std::sqrt(gain2)},
  };
  for (const auto &r : rows) {
    const double m = Magnitude(Designed(r.design), r.f, fs);
    EXPECT_NEAR(m, r.magnitude, 1e-4 * std::max(1.0, r.magnitude)) << r.name;
  }
}

TEST(BiquadDesign, GuardsAndEnable) {
  const double nyquistBelow = std::nextafter(24000.0, 0.0);
  const struct {
    const char *name;
    std::function<Design(double fc, double fs)> make;
    BiquadCoefficients guard;
  } types[] = {
      {"low-pass", [](double fc, double fs) { return LowPass(fc, kInvSqrt2, fs); }, kIdentity},
      {"high-pass", [](double fc, double fs) { return HighPass(fc, kInvSqrt2, fs); }, kZeros},
      {"band-pass", [](double fc, double fs) { return BandPass(fc, kInvSqrt2, fs); }, kZeros},
      {"peaking", [](double fc, double fs) { return Peaking(fc, 1, 6, fs); }, kIdentity},
      {"low shelf", [](double fc, double fs) { return LowShelf(fc, kInvSqrt2, 6, fs); }, kIdentity},
      {"high shelf", [](double fc, double fs) { return HighShelf(fc, 1, 6, fs); }, kIdentity},
  };
  for (const auto &t : types) {
    const std::string n = t.name;
    // Enable 0: the identity whatever the other arguments.
    for (double v : {kNaN, 1000.0, 30000.0, -5.0}) {
      EXPECT_EQ(Bits(Designed(t.make(v, 48000), 0)), Bits(kIdentity)) << n;
      EXPECT_EQ(Bits(Designed(t.make(1000, v), 0)), Bits(kIdentity)) << n;
    }
    // Any non-zero enable designs.
    EXPECT_EQ(Bits(Designed(t.make(1000, 48000), -1)), Bits(Designed(t.make(1000, 48000), 1))) << n;
    // fc at or above half the rate, or a NaN: the guard record.
    for (double fc : {24000.0, 24000.5, 96000.0, kNaN}) {
      EXPECT_EQ(Bits(Designed(t.make(fc, 48000))), Bits(t.guard)) << n << " fc " << fc;
    }
    EXPECT_EQ(Bits(Designed(t.make(1000, kNaN))), Bits(t.guard)) << n << " NaN rate";
    // One step below half the rate is designed.
    const BiquadCoefficients below = Designed(t.make(nyquistBelow, 48000));
    EXPECT_NE(Bits(below), Bits(t.guard)) << n;
    EXPECT_NE(Bits(below), Bits(kStale)) << n;
  }
}

// An Unchecked variant is its twin's design branch, and designs also where the twin guards.
TEST(BiquadDesign, UncheckedVariantsDesignWithoutGuard) {
  const struct {
    const char *name;
    std::function<void(BiquadCoefficients *, double fc)> unchecked;
    std::function<Design(double fc)> checked;
  } types[] = {
      {"low-pass", [](BiquadCoefficients *c, double fc) { DesignLowPassF32Unchecked(c, fc, 0.8, 44100); },
       [](double fc) { return LowPass(fc, 0.8, 44100); }},
      {"high-pass", [](BiquadCoefficients *c, double fc) { DesignHighPassF32Unchecked(c, fc, 0.8, 44100); },
       [](double fc) { return HighPass(fc, 0.8, 44100); }},
      {"band-pass", [](BiquadCoefficients *c, double fc) { DesignBandPassF32Unchecked(c, fc, 0.8, 44100); },
       [](double fc) { return BandPass(fc, 0.8, 44100); }},
      {"peaking", [](BiquadCoefficients *c, double fc) { DesignPeakingF32Unchecked(c, fc, 0.8, -3, 44100); },
       [](double fc) { return Peaking(fc, 0.8, -3, 44100); }},
      {"low shelf", [](BiquadCoefficients *c, double fc) { DesignLowShelfF32Unchecked(c, fc, 0.8, -3, 44100); },
       [](double fc) { return LowShelf(fc, 0.8, -3, 44100); }},
      {"high shelf", [](BiquadCoefficients *c, double fc) { DesignHighShelfF32Unchecked(c, fc, 0.8, -3, 44100); },
       [](double fc) { return HighShelf(fc, 0.8, -3, 44100); }},
  };
  for (const auto &t : types) {
    for (double fc : {31.5, 440.0, 2500.0, 12345.6, 22000.0}) {
      BiquadCoefficients u = kStale;
      t.unchecked(&u, fc);
      EXPECT_EQ(Bits(u), Bits(Designed(t.checked(fc)))) << t.name << " fc " << fc;
    }
    BiquadCoefficients atNyquist = kStale;
    t.unchecked(&atNyquist, 22050.0);
    EXPECT_NE(Bits(atNyquist), Bits(Designed(t.checked(22050.0)))) << t.name;
    EXPECT_NE(Bits(atNyquist), Bits(kStale)) << t.name;
  }
}

// Q = 0 (and a shelf slope that makes the root's argument negative) is not tested: the
// coefficients come out non-finite, as the formulas give.
TEST(BiquadDesign, DegenerateArgumentsEnterTheFormulas) {
  const BiquadCoefficients lp = Designed(LowPass(1000, 0.0, 48000));
  EXPECT_FALSE(std::isfinite(lp.a2));
  const BiquadCoefficients hs = Designed(HighShelf(1000, 50.0, 12, 48000));
  EXPECT_TRUE(std::isnan(hs.b0));
  // An fc of 0 or below is designed too: a low-pass at 0 Hz passes nothing.
  const BiquadCoefficients zero = Designed(LowPass(0, kInvSqrt2, 48000));
  EXPECT_EQ(zero.b1, 0.0f);
  EXPECT_EQ(zero.a1, -2.0f);
}

}  // namespace
