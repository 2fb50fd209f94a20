// Fractional-octave band tables and the aggregation of a power spectrum into bands.
// Expected values come from the closed forms of the bands and from a direct double
// precision integral of the interpolated spectrum.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "analyser/octave_band_tables.h"

using namespace bvdsp;

namespace {

constexpr size_t kMaxOut = 560;

struct TableCase {
  int32_t selector;
  int32_t bandsPerOctave;
  double startHz;
  int32_t edges;
};

// The seven tables and what each selector picks.
const TableCase kTables[] = {
    {1, 1, 7.8125, 12},   {3, 3, 7.8125, 35},   {6, 6, 7.8125, 70},     {12, 12, 7.8125, 139},
    {24, 24, 7.8125, 278}, {48, 48, 7.8125, 556}, {-24, 24, 9.290680585958757, 272},
};

// The position of a frequency in bins, as the aggregation defines it: single-precision
// product, limited to the bin count.
float Position(float hz, int32_t binCount, int32_t sampleRate) {
  const float scale = float(2 * binCount) / float(sampleRate);
  return std::min(float(binCount), hz * scale);
}

// The integral of the linearly interpolated spectrum from a to z, in double precision:
// a trapezoid over every piece between a, the whole bins inside, and z, with the
// interpolated values at the ends.
double DirectIntegral(const std::vector<float> &P, double a, double z) {
  auto at = [&](double x) {
    const size_t k = size_t(std::floor(x));
    if (k + 1 >= P.size()) return double(P.back());
    return P[k] + (x - double(k)) * (double(P[k + 1]) - P[k]);
  };
  double sum = 0.0;
  double x0 = a;
  while (x0 < z) {
    const double x1 = std::min(z, std::floor(x0) + 1.0);
    sum += (x1 - x0) * (at(x0) + at(x1)) * 0.5;
    x0 = x1;
  }
  return sum;
}

double DirectSample(const std::vector<float> &P, double x) {
  const size_t k = size_t(std::floor(x));
  if (k + 1 >= P.size()) return P[k];
  return P[k] + (x - double(k)) * (double(P[k + 1]) - P[k]);
}

// The band value written out in single precision: positions min(binCount, f * scale)
// (the minimum in double), then the lower partial piece, the upper partial piece and
// the whole-bin trapezoids, in that order; or the interpolation at the centre.
float ReferencePosition(float hz, float scale, int32_t binCount) {
  return float(std::min(double(binCount), double(hz * scale)));
}

float ReferenceBand(const std::vector<float> &P, int32_t binCount, float scale, float lowEdge, float highEdge,
                    float centre, bool integrate) {
  if (!integrate) {
    const float x = ReferencePosition(centre, scale, binCount);
    const float f = std::floor(x), g = std::ceil(x);
    if (f == g) return P[size_t(x)];
    return (g - x) * P[size_t(f)] + (x - f) * P[size_t(g)];
  }
  const float a = ReferencePosition(lowEdge, scale, binCount);
  const float z = ReferencePosition(highEdge, scale, binCount);
  const float fa = std::floor(a), fz = std::floor(z);
  if (fa == fz) {
    if (a == float(binCount) && z == float(binCount)) return 0.0f;
    const float m = (a + z) * 0.5f;
    const float lowWeight = (fa + 1.0f) - m;
    return (z - a) * (lowWeight * P[size_t(fa)] + (m - fa) * P[size_t(fa) + 1]);
  }
  const float ca = std::ceil(a), cz = std::ceil(z);
  float sum = 0.0f;
  if (ca != fa) {
    const float ml = (ca + a) * 0.5f;
    const float piece = (ca - ml) * P[size_t(fa)] + (ml - fa) * P[size_t(ca)];
    sum = sum + (piece * (ca - a)) / (ca - fa);
  }
  if (cz != fz) {
    const float mh = (fz + z) * 0.5f;
    const float piece = (cz - mh) * P[size_t(fz)] + (mh - fz) * P[size_t(cz)];
    sum = sum + ((z - fz) * piece) / (cz - fz);
  }
  for (size_t k = size_t(ca); k < size_t(fz); ++k) sum = sum + (P[k] + P[k + 1]) * 0.5f;
  return sum;
}

}  // namespace

TEST(OctaveBandTables, EverySelectorPicksItsTableWithItsCounts) {
  for (const TableCase &t : kTables) {
    SCOPED_TRACE(t.selector);
    const float *edges = nullptr;
    const float *centres = nullptr;
    int32_t edgeCount = 0;
    EXPECT_EQ(SelectBandTable(t.selector, &edges, &centres, &edgeCount), 1);
    EXPECT_EQ(edgeCount, t.edges);
    EXPECT_EQ(BandTableForSelector(t.selector)->Centres.Count, t.edges - 1);
    EXPECT_EQ(BandTableForSelector(t.selector)->Edges.Data, edges);
  }
  for (int32_t other : {0, 7, -3, 2, 96, INT32_MIN}) {
    EXPECT_EQ(BandTableForSelector(other), &OctaveBandTables.Octave1) << other;
  }
  EXPECT_EQ(OctaveBandTables.ClampLimit, 1.0e6f);
}

// Edges f0 * 2^((2j + 1) / (2n)), centres f0 * 2^((j + 1) / n), each the float nearest
// the exact value or its neighbour (the running multiplier drifts by a few double ulps).
TEST(OctaveBandTables, EdgesAndCentresFollowTheClosedForm) {
  for (const TableCase &t : kTables) {
    SCOPED_TRACE(t.selector);
    const BandTable *table = BandTableForSelector(t.selector);
    for (int32_t j = 0; j < table->Edges.Count; ++j) {
      const double edge = t.startHz * std::exp2((2.0 * j + 1.0) / (2.0 * t.bandsPerOctave));
      EXPECT_NEAR(table->Edges.Data[j], edge, edge * FLT_EPSILON) << j;
      EXPECT_LE(table->Edges.Data[j], 24000.0f);
      if (j > 0) {
        EXPECT_GT(table->Edges.Data[j], table->Edges.Data[j - 1]);
      }
    }
    for (int32_t j = 0; j < table->Centres.Count; ++j) {
      const double centre = t.startHz * std::exp2((j + 1.0) / t.bandsPerOctave);
      EXPECT_NEAR(table->Centres.Data[j], centre, centre * FLT_EPSILON) << j;
    }
    // The next edge would pass 24000 Hz.
    const double next = t.startHz * std::exp2((2.0 * table->Edges.Count + 1.0) / (2.0 * t.bandsPerOctave));
    EXPECT_GT(next, 24000.0);
  }
  // 1/1 octave: centres 15.625 * 2^k exactly.
  for (int k = 0; k < 11; ++k) EXPECT_EQ(OctaveBandTables.Octave1.Centres.Data[k], 15.625f * float(1 << k));
}

TEST(OctaveBandTables, ShiftedTableIsOctave24WithoutItsSixLowestBands) {
  const BandTable &full = OctaveBandTables.Octave24;
  const BandTable &shifted = OctaveBandTables.Octave24Shifted;
  ASSERT_EQ(shifted.Edges.Count, full.Edges.Count - 6);
  ASSERT_EQ(shifted.Centres.Count, full.Centres.Count - 6);
  for (int32_t j = 0; j < shifted.Edges.Count; ++j) EXPECT_EQ(shifted.Edges.Data[j], full.Edges.Data[j + 6]) << j;
  for (int32_t j = 0; j < shifted.Centres.Count; ++j)
    EXPECT_EQ(shifted.Centres.Data[j], full.Centres.Data[j + 6]) << j;
}

// Band values to the last bit, against the single-precision steps in their fixed order,
// for every table, both modes, rates where the top bands collapse onto the last bin and
// sizes from a few bins (bands inside one bin) to thousands.
TEST(AggregateBands, BandValuesFollowTheFixedArithmeticBitForBit) {
  const uint32_t seed = 31337;
  SCOPED_TRACE(::testing::Message() << "seed " << seed);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> level(0.0f, 2.0f);
  for (int32_t sampleRate : {16000, 44100, 48000}) {
    for (int32_t N : {16, 2048, 16384}) {
      const int32_t binCount = N / 2;
      std::vector<float> P(size_t(binCount) + 1);
      for (float &v : P) v = level(rng);
      const float scale = float(2 * binCount) / float(sampleRate);
      for (const TableCase &t : kTables) {
        const BandTable *table = BandTableForSelector(t.selector);
        for (bool integrate : {true, false}) {
          SCOPED_TRACE(::testing::Message() << sampleRate << " Hz, N " << N << ", selector " << t.selector
                                            << (integrate ? ", integrating" : ", at the centre"));
          std::vector<float> out(kMaxOut, -1.0f);
          AggregateBands(P.data(), binCount, table->Edges.Data, table->Centres.Data, table->Edges.Count, out.data(),
                         sampleRate, integrate);
          for (int32_t b = 0; b + 1 < table->Edges.Count; ++b) {
            ASSERT_EQ(out[b], ReferenceBand(P, binCount, scale, table->Edges.Data[b], table->Edges.Data[b + 1],
                                            table->Centres.Data[b], integrate))
                << b;
          }
        }
      }
    }
  }
}

// A flat spectrum p: each integrated band is p times its width in bins, each sampled
// band p, at a rate where the top bands collapse onto the last bin (44100 Hz) and one
// where they do not reach it (48000 Hz).
TEST(AggregateBands, FlatSpectrumGivesWidthOrLevel) {
  const float p = 0.25f;
  for (int32_t sampleRate : {48000, 44100}) {
    for (int32_t N : {256, 4096}) {
      const int32_t binCount = N / 2;
      const std::vector<float> P(size_t(binCount) + 1, p);
      for (const TableCase &t : kTables) {
        SCOPED_TRACE(::testing::Message() << sampleRate << " Hz, N " << N << ", selector " << t.selector);
        const BandTable *table = BandTableForSelector(t.selector);
        std::vector<float> integrated(kMaxOut, -1.0f), sampled(kMaxOut, -1.0f);
        EXPECT_EQ(AggregateBandsBySelector(P.data(), N, integrated.data(), sampleRate, t.selector, 1), t.edges);
        EXPECT_EQ(AggregateBandsBySelector(P.data(), N, sampled.data(), sampleRate, t.selector, 0), t.edges);
        for (int32_t b = 0; b + 1 < t.edges; ++b) {
          const double a = std::min(double(binCount), double(table->Edges.Data[b]) * N / sampleRate);
          const double z = std::min(double(binCount), double(table->Edges.Data[b + 1]) * N / sampleRate);
          // Positions are single precision: half an ulp of each end, plus rounding of
          // the few partial pieces.
          const double tolerance = p * (1e-6 * (z - a) + 2.0 * FLT_EPSILON * std::max(1.0, z));
          EXPECT_NEAR(integrated[b], p * (z - a), tolerance) << b;
          EXPECT_FLOAT_EQ(sampled[b], p) << b;
        }
        EXPECT_EQ(integrated[t.edges - 1], -1.0f);
        EXPECT_EQ(sampled[t.edges - 1], -1.0f);
      }
    }
  }
}

// 16000 Hz and N = 2048: 0.128 bins per Hz, so the 1/1-octave centres 1000, 2000 and
// 4000 Hz fall exactly on bins 128, 256 and 512, and 8000 Hz and 16000 Hz on the last.
TEST(AggregateBands, CentreOnABinSamplesThatBin) {
  const int32_t N = 2048;
  std::vector<float> P(N / 2 + 1);
  for (size_t k = 0; k < P.size(); ++k) P[k] = float(k) * 0.5f + 3.0f;
  std::vector<float> out(12, -1.0f);
  ASSERT_EQ(AggregateBandsBySelector(P.data(), N, out.data(), 16000, 1, 0), 12);
  EXPECT_EQ(out[6], P[128]);    // 1000 Hz
  EXPECT_EQ(out[7], P[256]);    // 2000 Hz
  EXPECT_EQ(out[8], P[512]);    // 4000 Hz
  EXPECT_EQ(out[9], P[1024]);   // 8000 Hz: half the rate
  EXPECT_EQ(out[10], P[1024]);  // 16000 Hz: above it
  EXPECT_EQ(out[11], -1.0f);
}

// Bands above half the rate: integrating gives 0 and must not look past the last bin;
// the float after it is poisoned.
TEST(AggregateBands, BandsAboveHalfTheRateIntegrateToZero) {
  const int32_t N = 2048;
  std::vector<float> P(N / 2 + 2, 1.0f);
  P[N / 2 + 1] = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> out(12, -1.0f);
  AggregateBandsBySelector(P.data(), N, out.data(), 16000, 1, 1);
  // The top band, 11314 Hz to 22627 Hz, lies wholly above 8000 Hz.
  EXPECT_EQ(out[10], 0.0f);
  for (int b = 0; b < 10; ++b) EXPECT_TRUE(std::isfinite(out[b])) << b;
  // The band from 5657 Hz to 11314 Hz ends on the last bin: 724.08 to 1024 bins.
  EXPECT_NEAR(out[9], 1024.0 - 5656.854249 * 0.128, 1e-3);
}

// A seeded random spectrum against the direct integral and the direct interpolation,
// for every table, with bands narrower than a bin and bands of thousands of bins.
TEST(AggregateBands, RandomSpectrumMatchesDirectIntegral) {
  const uint32_t seed = 20261226;
  SCOPED_TRACE(::testing::Message() << "seed " << seed);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> level(0.01f, 1.0f);
  for (int32_t sampleRate : {44100, 48000}) {
    const int32_t N = 8192;
    const int32_t binCount = N / 2;
    std::vector<float> P(size_t(binCount) + 1);
    for (float &v : P) v = level(rng);
    for (const TableCase &t : kTables) {
      SCOPED_TRACE(::testing::Message() << sampleRate << " Hz, selector " << t.selector);
      const BandTable *table = BandTableForSelector(t.selector);
      std::vector<float> integrated(kMaxOut), sampled(kMaxOut);
      AggregateBandsBySelector(P.data(), N, integrated.data(), sampleRate, t.selector, 1);
      AggregateBandsBySelector(P.data(), N, sampled.data(), sampleRate, t.selector, 0);
      for (int32_t b = 0; b + 1 < t.edges; ++b) {
        const float a = Position(table->Edges.Data[b], binCount, sampleRate);
        const float z = Position(table->Edges.Data[b + 1], binCount, sampleRate);
        const double expected = DirectIntegral(P, a, z);
        // Single-precision sums of up to (z - a) + 2 pieces: at most about one float
        // epsilon per piece of the sum. The midpoints of the two partial pieces are
        // rounded to a float ulp of the position (about z * epsilon), which moves each
        // piece by up to that times the step between neighbouring bins (below 1 here).
        const double tolerance = (1e-6 + (double(z) - a + 2.0) * FLT_EPSILON) * expected + 2.0 * FLT_EPSILON * z;
        EXPECT_NEAR(integrated[b], expected, tolerance) << b;
        const float x = Position(table->Centres.Data[b], binCount, sampleRate);
        const double centre = DirectSample(P, x);
        EXPECT_NEAR(sampled[b], centre, 2e-6 * centre) << b;
      }
    }
  }
}

// A band inside one bin: its width times the interpolated power at its midpoint, here
// for a linear spectrum, where that is the exact integral (z - a)(3 (a + z) / 2 + 1).
TEST(AggregateBands, BandInsideOneBinIsWidthTimesMidpointPower) {
  const int32_t N = 4096;
  std::vector<float> P(N / 2 + 1);
  for (size_t k = 0; k < P.size(); ++k) P[k] = 3.0f * float(k) + 1.0f;
  std::vector<float> out(kMaxOut);
  AggregateBandsBySelector(P.data(), N, out.data(), 48000, 48, 1);
  const BandTable &table = OctaveBandTables.Octave48;
  int inside = 0;
  for (int32_t b = 0; b + 1 < table.Edges.Count; ++b) {
    const float a = Position(table.Edges.Data[b], N / 2, 48000);
    const float z = Position(table.Edges.Data[b + 1], N / 2, 48000);
    if (std::floor(a) != std::floor(z)) continue;
    ++inside;
    const double expected = (double(z) - a) * (3.0 * (double(a) + z) / 2.0 + 1.0);
    EXPECT_NEAR(out[b], expected, 4e-6 * expected) << b;
  }
  EXPECT_GT(inside, 50);
}

TEST(AggregateBands, WritesNothingForUnusableArguments) {
  std::vector<float> P(9, 1.0f);
  const BandTable &t = OctaveBandTables.Octave3;
  struct Case {
    int32_t binCount, edgeCount, sampleRate;
  };
  for (const Case &c : {Case{8, 1, 48000}, Case{8, 0, 48000}, Case{-2, 35, 48000}, Case{8, 35, 0}, Case{8, 35, -1}}) {
    std::vector<float> out(kMaxOut, -1.0f);
    AggregateBands(P.data(), c.binCount, t.Edges.Data, t.Centres.Data, c.edgeCount, out.data(), c.sampleRate, true);
    for (float v : out) ASSERT_EQ(v, -1.0f) << c.binCount << " " << c.edgeCount << " " << c.sampleRate;
  }
}

TEST(OctaveBandTables, StaticInitIsIdempotentAndReleaseEmpties) {
  const float *before = OctaveBandTables.Octave48.Edges.Data;
  BandTablesStaticInit();
  EXPECT_EQ(OctaveBandTables.Octave48.Edges.Data, before);
  BandTablesStaticRelease();
  EXPECT_FALSE(OctaveBandTables.Ready);
  EXPECT_EQ(OctaveBandTables.Octave48.Edges.Count, 0);
  EXPECT_EQ(OctaveBandTables.Octave1.Edges.Data, nullptr);
  BandTablesStaticInit();
  EXPECT_TRUE(OctaveBandTables.Ready);
  EXPECT_EQ(OctaveBandTables.Octave48.Edges.Count, 556);
}
