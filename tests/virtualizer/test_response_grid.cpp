// What the design prepares once per sample rate (the response grid's powers of z and the
// 64-point FFT) gives exactly the bits of computing everything afresh: the peaking
// magnitudes against PeakingResponse, the taps against an FFT made for the call, and a
// virtualizer without its prepared tables against one with them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "tests/virtualizer/virtualizer_fixture.h"
#include "virtualizer/fir_design.h"
#include "virtualizer/frequency_response.h"
#include "virtualizer/response_grid.h"

namespace bvdsp::testing {
namespace {

using VirtualizerPtr = std::unique_ptr<SurroundVirtualizer, VirtualizerDeleter>;

bool SameBits(const std::vector<double> &a, const std::vector<double> &b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Rates with whole, fractional and singular bin placements, from the lowest to the highest.
constexpr int32_t kRates[] = {2, 7, 750, 1200, 11025, 16000, 22050, 44100, 48000, 88200, 96000, 176400, 384000};

TEST(ResponseGrid, PeakingMagnitudeMatchesTheDirectEvaluationBitForBit) {
  struct Band {
    double fc, bw;
  };
  const Band bands[] = {{750, 3.5}, {8000, 3.5}, {8020, 5.5}, {1200, 0.9}, {9750, 18}, {10500, 7}, {30000, 4}};
  const double gains[] = {-149.0, -16.0, 0.0, 10.8, 40.0};
  for (int32_t rate : kRates) {
    ResponseGrid grid;
    ResponseGridBuild(&grid, 33, double(rate));
    ASSERT_TRUE(ResponseGridServes(grid, 33, double(rate)));
    for (const Band &b : bands) {
      for (double g : gains) {
        EXPECT_TRUE(SameBits(PeakingMagnitude(grid, b.fc, b.bw, g), PeakingResponse(b.fc, b.bw, g, 33, rate).Magnitude))
            << "rate " << rate << " fc " << b.fc << " gain " << g;
      }
    }
  }
}

TEST(ResponseGrid, ServesOnlyItsOwnBinsAndRate) {
  ResponseGrid grid;
  ResponseGridBuild(&grid, 33, 48000.0);
  EXPECT_TRUE(ResponseGridServes(grid, 33, 48000.0));
  EXPECT_FALSE(ResponseGridServes(grid, 33, 44100.0));
  EXPECT_FALSE(ResponseGridServes(grid, 17, 48000.0));
  for (int32_t n : {0, 1, 34}) {
    ResponseGridBuild(&grid, n, 48000.0);
    EXPECT_EQ(grid.Bins, 0) << n;
    EXPECT_FALSE(ResponseGridServes(grid, n, 48000.0)) << n;
  }
}

TEST(ResponseGrid, PreparedFftGivesTheTapsOfAnFftMadeForTheCall) {
  std::mt19937 rng(20261230);
  std::uniform_real_distribution<double> magnitude(0.0, 2.0), phase(-40.0, 40.0), delay(-3.0, 3.0);
  FftObject prepared;
  FftObjectCreate(&prepared, 64);
  ASSERT_NE(prepared.Spec, nullptr);
  for (int32_t trial = 0; trial < 50; ++trial) {
    std::vector<double> mag(33), ph(33);
    for (int32_t k = 0; k < 33; ++k) {
      mag[k] = magnitude(rng);
      ph[k] = phase(rng);
    }
    const double stretch = delay(rng);
    float fresh[64], reused[64];
    FirFromMagnitudePhase(mag.data(), ph.data(), stretch, 44100, fresh, 64);
    FirFromMagnitudePhase(mag.data(), ph.data(), stretch, 44100, reused, 64, &prepared);
    EXPECT_EQ(std::memcmp(fresh, reused, sizeof(fresh)), 0) << "trial " << trial;
  }
  FftObjectFree(&prepared);
}

std::vector<std::vector<float>> AllTaps(SurroundVirtualizer *v) {
  std::vector<std::vector<float>> taps;
  for (int32_t s = 0; s < kFirSlotCount; ++s) taps.push_back(SlotTaps(v, s));
  return taps;
}

TEST(ResponseGrid, AVirtualizerWithoutItsPreparedTablesDesignsTheSameTaps) {
  for (int32_t rate : kRates) {
    VirtualizerPtr prepared(MakeVirtualizer(rate));
    VirtualizerPtr bare(MakeVirtualizer(rate));
    // As if memory had been short at creation (no FFT) and the grid were for another rate.
    FftObjectFree(&bare->DesignFft);
    bare->DesignFft = FftObject{};
    bare->DesignGrid.SampleRate = rate + 1.0;
    for (SurroundVirtualizer *v : {prepared.get(), bare.get()}) {
      SetParameter(v, 6, Bytes({F32(1.0f), F32(1.3f), F32(0.31f), F32(0.8f), F32(1.0f), U8(1), U8(0)}));
      SetParameter(v, 8, Bytes({F32(1.0f), F32(0.6f), F32(0.9f), U8(1), U8(0)}));
      SetParameter(v, 12, Bytes({F32(1.0f), F32(0.8f), F32(0.7f), F32(1.2f), F32(1.1f), U8(1), U8(0)}));
      SetParameter(v, 14, Bytes({F32(1.0f), F32(2.0f), F32(0.05f), F32(0.5f), F32(0.9f), U8(1), U8(0)}));
    }
    EXPECT_EQ(AllTaps(prepared.get()), AllTaps(bare.get())) << "rate " << rate;
  }
}

}  // namespace
}  // namespace bvdsp::testing
