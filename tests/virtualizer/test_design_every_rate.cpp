// The virtualizer's designs give finite filters at every sample rate from 2 Hz to 384 kHz.
//
// The peaking response divides two polynomials that vanish together where a centre
// frequency sits on a multiple of fs/2: on bin 0 (an even multiple) or on bin 32 (an odd
// one). Those points are enumerated exactly (fs = 2·fc/m for every band of the ear model),
// the response is checked there, and full designs are swept over those rates and a
// logarithmic grid of others with a few settings each.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "virtualizer/design_math.h"
#include "virtualizer/frequency_response.h"
#include "virtualizer/response_grid.h"
#include "tests/virtualizer/virtualizer_fixture.h"

namespace bvdsp {
namespace {

using testing::Bytes;
using testing::F32;
using testing::MakeVirtualizer;
using testing::SlotTaps;
using testing::U8;
using testing::VirtualizerDeleter;

constexpr double kPi = 3.14159265358979323846;
using cd = std::complex<double>;

// Centre frequency and bandwidth (in fs/66 Hz) of every peaking band of the ear model.
struct ModelBand {
  double fc, bw;
};
constexpr ModelBand kModelBands[] = {{750, 3.5},  {8000, 3.5}, {750, 1},    {8020, 5.5}, {9200, 3},
                                     {1200, 0.9}, {8250, 5},   {4240, 3.8}, {9750, 2.8}, {9750, 18},
                                     {750, 2},    {8050, 4.5}, {10200, 7},  {750, 2.5},  {2800, 2},
                                     {9200, 1},   {10500, 7}};

// Gains in dB the model gives its bands: the fixed ones, and level-dependent ones from
// the -130 dB floor up to a level of about +12 dB.
constexpr double kGains[] = {-149.0, -20.0, -8.0, 0.0, 10.8, 25.0};

constexpr int32_t kMinRate = 2;
constexpr int32_t kMaxRate = 384000;

// Every whole rate at which fc falls on a multiple m of fs/2: fs = 2·fc/m.
struct SingularRate {
  int32_t rate;
  int32_t multiple;
};
std::vector<SingularRate> SingularRates(double fc) {
  std::vector<SingularRate> rates;
  const int32_t twice = int32_t(2 * fc);
  for (int32_t m = 1; m <= twice; ++m) {
    if (twice % m == 0 && twice / m >= kMinRate && twice / m <= kMaxRate) rates.push_back({twice / m, m});
  }
  return rates;
}

bool Finite(cd v) { return std::isfinite(v.real()) && std::isfinite(v.imag()); }
bool SameBits(cd a, cd b) { return std::memcmp(&a, &b, sizeof(cd)) == 0; }

// The bands of the model that fall on a multiple of fs/2 at each such rate.
std::map<int32_t, std::vector<std::pair<ModelBand, int32_t>>> SingularPoints() {
  std::map<int32_t, std::vector<std::pair<ModelBand, int32_t>>> points;
  for (const ModelBand &band : kModelBands) {
    for (const SingularRate &s : SingularRates(band.fc)) points[s.rate].push_back({band, s.multiple});
  }
  return points;
}

TEST(PeakingAtEverySingularRate, TheDesignsMagnitudesAreFiniteWithTheLimitOneWhereTheDivisionIsZeroOverZero) {
  int32_t zeroOverZero = 0;
  for (const auto &[rate, bands] : SingularPoints()) {
    const double fs = double(rate);
    ResponseGrid grid;
    ResponseGridBuild(&grid, 33, fs);
    for (const auto &[band, multiple] : bands) {
      const int32_t edge = multiple % 2 == 0 ? 0 : 32;  // z = +1 or z = -1
      const cd z = ResponseGridPoint(edge, 33, fs);
      for (double gain : kGains) {
        SCOPED_TRACE(::testing::Message() << "fc " << band.fc << " bw " << band.bw << " gain " << gain << " fs "
                                          << rate);
        const RealVector magnitude = PeakingMagnitude(grid, band.fc, band.bw, gain);
        ASSERT_EQ(magnitude.size(), 33u);
        for (int32_t k = 0; k < 33; ++k) ASSERT_TRUE(std::isfinite(magnitude[k])) << "bin " << k;
        // The plain division at the edge bin, where nothing is mended.
        const double q = band.fc / (fs * 0.5) / (band.bw / 33.0);
        const BiquadPolynomials p = PeakingBiquadCoefficients(band.fc, q, gain, fs);
        const cd num = PolynomialAtPoint(RealVector(p.Numerator, p.Numerator + 3), z);
        const cd den = PolynomialAtPoint(RealVector(p.Denominator, p.Denominator + 3), z);
        if (den == cd(0.0, 0.0)) {
          EXPECT_EQ(magnitude[edge], 1.0);
          ++zeroOverZero;
        } else {
          // A value the rounding left finite stays as it was.
          const cd plain = DesignComplexDivide(num, den);
          EXPECT_EQ(magnitude[edge], std::sqrt(plain.real() * plain.real() + plain.imag() * plain.imag()));
        }
      }
    }
  }
  // The faults are real: most of these points divide 0 by 0.
  EXPECT_GT(zeroOverZero, 1000);
}

TEST(PeakingAtEverySingularRate, TheResponseIsOneWithPhaseZeroAtTheRatesThatRenderedNaN) {
  // The front 8000 Hz band at 16 kHz with a level above 0, and the bands that rendered
  // NaN right after creation at 750, 1200, 1500 and 10500 Hz (Level 0 puts the
  // level-dependent gains at the -130 dB floor).
  struct Point {
    double fc, bw, gain;
    int32_t rate, bin;
  };
  for (const Point &pt : {Point{8000, 3.5, -10.0, 16000, 32}, Point{10500, 7, -149.0, 750, 0},
                          Point{10200, 7, 10.8, 1200, 32}, Point{750, 3.5, -8.0, 1500, 32},
                          Point{10500, 7, -149.0, 10500, 0}}) {
    // The plain division there is 0/0.
    const double q = pt.fc / (pt.rate * 0.5) / (pt.bw / 33.0);
    const BiquadPolynomials p = PeakingBiquadCoefficients(pt.fc, q, pt.gain, pt.rate);
    const ComplexVector plain = BiquadFrequencyResponse(RealVector(p.Numerator, p.Numerator + 3),
                                                        RealVector(p.Denominator, p.Denominator + 3), 33, pt.rate);
    ASSERT_TRUE(std::isnan(plain[pt.bin].real())) << pt.rate;

    const FrequencyResponse r = PeakingResponse(pt.fc, pt.bw, pt.gain, 33, pt.rate);
    for (int32_t k = 0; k < 33; ++k) {
      ASSERT_TRUE(Finite(r.Response[k])) << pt.rate << " bin " << k;
      ASSERT_TRUE(std::isfinite(r.Phase[k])) << pt.rate << " bin " << k;
    }
    EXPECT_TRUE(SameBits(r.Response[pt.bin], cd(1.0, 0.0))) << pt.rate;
    EXPECT_EQ(r.Magnitude[pt.bin], 1.0) << pt.rate;
    EXPECT_EQ(r.Phase[pt.bin], 0.0) << pt.rate;
  }
}

// The cookbook peaking filter at e^{jw}, in double precision with the C library.
cd RbjPeaking(double fc, double q, double gainDb, double fs, double w) {
  const double A = std::pow(10.0, gainDb / 40.0);
  const double w0 = 2.0 * kPi * fc / fs;
  const double alpha = std::sin(w0) / (2.0 * q);
  const cd zi = std::exp(cd(0.0, -w));
  const cd num = (1.0 + alpha * A) - 2.0 * std::cos(w0) * zi + (1.0 - alpha * A) * zi * zi;
  const cd den = (1.0 + alpha / A) - 2.0 * std::cos(w0) * zi + (1.0 - alpha / A) * zi * zi;
  return num / den;
}

TEST(PeakingAtEverySingularRate, TheLimitIsTheValueOfNeighbouringCentres) {
  // 8000 Hz at 16 kHz (bin 32) and 1200 Hz at 1200 Hz (bin 0): the same bin for a centre
  // 0.01 Hz off, evaluated independently, is 1 within the cancellation of 2 ± 2cos w0.
  struct Point {
    double fc, bw, gain;
    int32_t rate, bin;
  };
  for (const Point &pt : {Point{8000, 3.5, 4.0, 16000, 32}, Point{1200, 0.9, -23.0, 1200, 0}}) {
    const FrequencyResponse r = PeakingResponse(pt.fc, pt.bw, pt.gain, 33, pt.rate);
    EXPECT_EQ(r.Magnitude[pt.bin], 1.0) << pt.rate;
    for (double offset : {-0.01, 0.01}) {
      const double fc = pt.fc + offset;
      const double q = fc / (pt.rate * 0.5) * 33.0 / pt.bw;
      const cd neighbour = RbjPeaking(fc, q, pt.gain, pt.rate, kPi * pt.bin / 32.0);
      EXPECT_NEAR(std::abs(neighbour), 1.0, 1e-4) << pt.rate << " " << offset;
    }
  }
}

// The rates of the sweep: every singular rate of the model, the rates where creation or a
// level used to give NaN, and a logarithmic grid from 2 Hz to 384 kHz.
std::vector<int32_t> SweepRates() {
  std::set<int32_t> rates = {2, 3, 7, 8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000,
                             384000};
  for (const ModelBand &band : kModelBands) {
    for (const SingularRate &s : SingularRates(band.fc)) rates.insert(s.rate);
  }
  for (double r = kMinRate; r <= kMaxRate; r *= 1.37) rates.insert(int32_t(r));
  return {rates.begin(), rates.end()};
}

// A group setting of the sweep. Each changes Level, and with it the bin-0 value of the
// direct (or centre) filter, so a loaded design always differs from the one before.
struct Setting {
  float level, crossLevel, phaseScale, crossDelayMs;
};
constexpr Setting kSettings[] = {{0.5f, 1.0f, 1.0f, 0.3f}, {1.0f, 0.25f, 0.8f, 0.0f}, {4.0f, 2.0f, 1.0f, 1.1f}};

struct GroupCase {
  int32_t parameter;
  int32_t slots[4];  // the slots the group loads; -1 past the last
};
constexpr GroupCase kGroups[] = {{6, {0, 1, 2, 3}}, {8, {4, -1, -1, -1}}, {12, {8, 9, 10, 11}}, {14, {12, 13, 14, 15}}};

void ExpectFinite(SurroundVirtualizer *v, int32_t slot, int32_t rate, const char *when) {
  const std::vector<float> taps = SlotTaps(v, slot);
  ASSERT_EQ(taps.size(), 64u) << "rate " << rate << " slot " << slot << " " << when;
  for (int32_t i = 0; i < 64; ++i) {
    ASSERT_TRUE(std::isfinite(taps[i])) << "rate " << rate << " slot " << slot << " tap " << i << " " << when;
  }
}

TEST(DesignSweep, EveryRateGivesFiniteFiltersAtCreationAndAfterRedesigns) {
  for (int32_t rate : SweepRates()) {
    std::unique_ptr<SurroundVirtualizer, VirtualizerDeleter> v(MakeVirtualizer(rate));
    for (const GroupCase &g : kGroups) {
      for (int32_t slot : g.slots) {
        if (slot >= 0) ExpectFinite(v.get(), slot, rate, "at creation");
      }
    }
    for (const Setting &s : kSettings) {
      for (const GroupCase &g : kGroups) {
        const std::vector<uint8_t> payload =
            g.parameter == 8
                ? Bytes({F32(1.0f), F32(s.level), F32(s.phaseScale), U8(1), U8(0)})
                : Bytes({F32(1.0f), F32(s.level), F32(s.crossDelayMs), F32(s.crossLevel), F32(s.phaseScale), U8(1),
                         U8(0)});
        const std::vector<float> before = SlotTaps(v.get(), g.slots[0]);
        testing::SetParameter(v.get(), g.parameter, payload);
        for (int32_t slot : g.slots) {
          if (slot >= 0) ExpectFinite(v.get(), slot, rate, "after a redesign");
        }
        // The new design was loaded, not refused as non-finite.
        EXPECT_NE(SlotTaps(v.get(), g.slots[0]), before)
            << "rate " << rate << " parameter " << g.parameter << " level " << s.level;
      }
    }
  }
}

}  // namespace
}  // namespace bvdsp
