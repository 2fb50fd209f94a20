// Decade band tables: the 265 records and the operations that map them onto bins,
// checked against closed forms and a per-bin reading of the painting rules.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "analyser/decade_band_tables.h"
#include "analyser/octave_band_tables.h"
#include "engine/portable_math.h"

using namespace bvdsp;

TEST(R80BandTables, RecordsFollowTheR80SeriesAndBothArraysAgree) {
  ASSERT_NE(R80BandTables.BandsA, nullptr);
  ASSERT_NE(R80BandTables.BandsB, nullptr);
  const double w = std::exp2(1.0 / 48.0);
  for (int32_t i = 0; i < kR80BandCount; ++i) {
    const R80BandRecord &a = *R80BandTables.BandsA[i];
    const R80BandRecord &b = *R80BandTables.BandsB[i];
    EXPECT_EQ(a.Index, i);
    // Up to 344 rounded multiplications from 1.0: a few 1e-14 of drift.
    const double centre = std::pow(10.0, (79.0 + i) / 80.0);
    EXPECT_NEAR(a.Centre, centre, 1e-13 * centre) << i;
    EXPECT_NEAR(a.Upper, centre * w, 1e-13 * centre) << i;
    EXPECT_NEAR(a.Lower, centre / w, 1e-13 * centre) << i;
    EXPECT_EQ(b.Index, a.Index);
    EXPECT_EQ(b.Centre, a.Centre);
    EXPECT_EQ(b.Upper, a.Upper);
    EXPECT_EQ(b.Lower, a.Lower);
  }
  EXPECT_GE(R80BandTables.BandsA[0]->Centre, 9.7);
  EXPECT_LT(R80BandTables.BandsA[0]->Centre / std::pow(10.0, 0.0125), 9.7);
}

// The centres come from one running product from 1.0 (a closed-form power per band
// differs from it in the last bits), the edges from one multiplication and one division
// by 2^(1/48): both arrays hold exactly those doubles.
TEST(R80BandTables, RecordsAreThoseOfTheRunningProduct) {
  const double step = Pow(10.0, 0.0125);
  const double w = Pow(2.0, 1.0 / 48.0);
  double c = 1.0;
  int multiplications = 0;
  while (c < 9.7) {
    c = c * step;
    ++multiplications;
  }
  EXPECT_EQ(multiplications, 79);
  for (int32_t i = 0; i < kR80BandCount; ++i) {
    for (R80BandRecord **array : {R80BandTables.BandsA, R80BandTables.BandsB}) {
      ASSERT_EQ(array[i]->Centre, c) << i;
      ASSERT_EQ(array[i]->Upper, w * c) << i;
      ASSERT_EQ(array[i]->Lower, c / w) << i;
    }
    c = c * step;
  }
}

TEST(R80BandTables, BuildAndDestroyOwnTheirTables) {
  R80BandTableSet tables{};
  ASSERT_TRUE(BuildR80Tables(&tables));
  EXPECT_EQ(tables.BandsA[264]->Centre, R80BandTables.BandsA[264]->Centre);
  DestroyR80Tables(&tables);
  EXPECT_EQ(tables.BandsA, nullptr);
  EXPECT_EQ(tables.BandsB, nullptr);
  DestroyR80Tables(&tables);  // nothing left to free
  R80TablesStaticInit();      // already built: keeps the global arrays
  EXPECT_NE(R80BandTables.BandsA, nullptr);
  EXPECT_EQ(ClampToBinCount(10, 12.5), 10.0);
  EXPECT_EQ(ClampToBinCount(10, 2.5), 2.5);
}

namespace {

struct PaintCase {
  int32_t binCount;
  double sampleRate;
};

const PaintCase kPaintCases[] = {{64, 48000.0}, {1024, 48000.0}, {4096, 44100.0}, {512, 16000.0}};

std::vector<float> Levels() {
  std::vector<float> levels(kR80BandCount);
  // Rising and falling, so that max and first differ on shared bins.
  for (int32_t b = 0; b < kR80BandCount; ++b) levels[b] = float((b * 37) % 101) - 60.0f;
  return levels;
}

// Whether band b paints bin k: its centre bin or a bin from its truncated lower position
// to below its truncated upper position, for bands before the first one that starts at
// or past the last bin.
bool Reaches(int32_t b, int32_t k, const PaintCase &c) {
  const double scale = c.binCount / (c.sampleRate * 0.5);
  const R80BandRecord &r = *R80BandTables.BandsA[b];
  for (int32_t e = 0; e <= b; ++e)
    if (int64_t(scale * R80BandTables.BandsA[e]->Lower) >= c.binCount) return false;
  const int64_t lo = int64_t(scale * r.Lower), centre = int64_t(scale * r.Centre), hi = int64_t(scale * r.Upper);
  return k == centre || (k >= lo && k < hi);
}

}  // namespace

TEST(R80BandTables, PaintingMatchesPerBinReading) {
  const std::vector<float> levels = Levels();
  for (const PaintCase &c : kPaintCases) {
    SCOPED_TRACE(::testing::Message() << c.binCount << " bins at " << c.sampleRate);
    std::vector<double> maxF64(c.binCount + 1, 5.0), firstF64(c.binCount + 1, 5.0);
    std::vector<float> maxF32(c.binCount + 1, 5.0f);
    PaintBandsMaxF64(&R80BandTables, levels.data(), maxF64.data(), c.binCount, c.sampleRate);
    PaintBandsFirstF64(&R80BandTables, levels.data(), firstF64.data(), c.binCount, c.sampleRate);
    PaintBandsMaxF32(&R80BandTables, levels.data(), maxF32.data(), c.binCount, int32_t(c.sampleRate));
    for (int32_t k = 0; k < c.binCount; ++k) {
      double largest = -120.0, first = -120.0;
      bool reached = false;
      for (int32_t b = 0; b < kR80BandCount; ++b) {
        if (!Reaches(b, k, c)) continue;
        largest = std::max(largest, double(levels[b]));
        if (!reached) first = levels[b];
        reached = true;
      }
      EXPECT_EQ(maxF64[k], largest) << k;
      EXPECT_EQ(firstF64[k], first) << k;
      EXPECT_EQ(maxF32[k], float(largest)) << k;
    }
    EXPECT_EQ(maxF64[c.binCount], 5.0);  // out holds binCount values
    EXPECT_EQ(maxF32[c.binCount], 5.0f);
  }
}

// A linear spectrum P[k] = k: the integral from a to z is (z^2 - a^2) / 2.
TEST(R80BandTables, IntegrateMatchesLinearSpectrumIntegral) {
  for (int32_t sampleRate : {48000, 32000}) {
    const int32_t binCount = 4096;
    std::vector<float> P(binCount + 1);
    for (int32_t k = 0; k <= binCount; ++k) P[k] = float(k);
    std::vector<float> out(kR80BandCount);
    IntegrateR80Bands(&R80BandTables, P.data(), binCount, out.data(), sampleRate);
    const double scale = 2.0 * binCount / sampleRate;
    for (int32_t b = 0; b < kR80BandCount; ++b) {
      const double a = std::min(double(binCount), scale * R80BandTables.BandsA[b]->Lower);
      const double z = std::min(double(binCount), scale * R80BandTables.BandsA[b]->Upper);
      const double expected = (z * z - a * a) / 2.0;
      // Float positions (half an ulp at each end, weighted by P there) and float sums.
      EXPECT_NEAR(out[b], expected, 1e-5 * expected + 2.0 * FLT_EPSILON * z * z) << sampleRate << " " << b;
    }
  }
}

// Each decade band integrates exactly as a fractional-octave band with the same two
// edges rounded to floats (the band aggregation's own arithmetic is checked bit for bit
// elsewhere), also where the top bands collapse onto the last bin.
TEST(R80BandTables, IntegrateIsTheBandIntegralOverFloatEdges) {
  std::vector<float> P(2049);
  for (size_t k = 0; k < P.size(); ++k) P[k] = float((k * 7919) % 1000) / 250.0f;
  for (int32_t sampleRate : {48000, 44100, 16000}) {
    for (int32_t binCount : {2048, 64}) {
      std::vector<float> out(kR80BandCount, -1.0f);
      IntegrateR80Bands(&R80BandTables, P.data(), binCount, out.data(), sampleRate);
      for (int32_t b = 0; b < kR80BandCount; ++b) {
        const float edges[2] = {float(R80BandTables.BandsA[b]->Lower), float(R80BandTables.BandsA[b]->Upper)};
        const float centre = 0.0f;
        float expected = -2.0f;
        AggregateBands(P.data(), binCount, edges, &centre, 2, &expected, sampleRate, true);
        ASSERT_EQ(out[b], expected) << sampleRate << " Hz, " << binCount << " bins, band " << b;
      }
    }
  }
}

// Averaging a flat spectrum p gives p times the width in bins. Where every band spans at
// most two bins (bins of 1000 Hz or more), spreading those values back restores p on
// every bin the bands cover, and nothing non-finite where bands collapse onto the last
// bin. (With narrower bins a band may start more than one bin below the cursor, and the
// spread then subtracts only its first bin's value.)
TEST(R80BandTables, AverageThenSpreadRestoresAFlatSpectrum) {
  const float p = 0.5f;
  for (int32_t sampleRate : {48000, 32000}) {
    SCOPED_TRACE(sampleRate);
    const int32_t binCount = 16;
    const std::vector<float> P(binCount + 1, p);
    std::vector<float> bands(kR80BandCount);
    AverageR80Bands(&R80BandTables, P.data(), binCount, bands.data(), sampleRate);
    const double scale = 2.0 * binCount / sampleRate;
    for (int32_t b = 0; b < kR80BandCount; ++b) {
      const double x1 = std::min(double(binCount), scale * R80BandTables.BandsB[b]->Lower);
      const double x2 = std::min(double(binCount), scale * R80BandTables.BandsB[b]->Upper);
      EXPECT_NEAR(bands[b], p * (x2 - x1), 1e-6 * p * (x2 - x1) + 1e-12) << b;
    }
    std::vector<float> bins(binCount + 1, -1.0f);
    SpreadR80BandsToBins(&R80BandTables, bands.data(), bins.data(), binCount, sampleRate);
    const int32_t lastCovered =
        int32_t(std::floor(std::min(double(binCount), scale * R80BandTables.BandsB[kR80BandCount - 1]->Upper)));
    for (int32_t k = 0; k <= lastCovered; ++k) EXPECT_NEAR(bins[k], p, 1e-5) << k;
    for (int32_t k = lastCovered + 1; k < binCount; ++k) EXPECT_EQ(bins[k], 0.0f) << k;
    if (lastCovered < binCount) {
      EXPECT_EQ(bins[binCount], -1.0f);
    }
  }
}
