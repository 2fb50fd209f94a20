// The stage twiddles of the analysis FFT: the single-precision recurrence, kept to the
// bit, up to groups of 2^20 points, where it is still within 1e-4 of the true twiddles;
// directly computed twiddles, within a float rounding of the truth, above that.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analyser/fft_twiddles.h"
#include "engine/portable_math.h"

using namespace bvdsp;

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Table {
  explicit Table(int64_t N)
      : N(N), count(FftRecurrenceTwiddleCount(N)), floats(2 * count), angles(FftTwiddleAngleCount(N)) {
    FillFftRecurrenceTwiddles(floats.data(), N);
    FillFftTwiddleAngles(angles.data(), N);
  }
  float Re(int64_t L, int64_t j) const { return At(L, j).re; }
  float Im(int64_t L, int64_t j) const { return At(L, j).im; }
  struct Twiddle {
    float re, im;
  };
  Twiddle At(int64_t L, int64_t j) const {
    float re = 0.0f, im = 0.0f;
    const FftTwiddleSpan w = FftStageTwiddles(floats.data(), angles.data(), N, L, j, 1, &re, &im);
    return {w.Re[0], w.Im[0]};
  }
  int64_t N;
  size_t count;
  std::vector<float> floats;
  std::vector<double> angles;
};

}  // namespace

// The stages up to 2^20 points hold exactly the recurrence, written out here step by
// step; every stage, including the directly computed ones, lies within 1e-4 of
// e^(2 pi i j / L) (cos and sin in double precision).
TEST(FftTwiddles, RecurrenceToTheBitUpTo2To20AndAccurateAtEveryStage) {
  const int64_t N = int64_t(1) << 22;
  const Table table(N);
  for (int64_t L = 2; L <= N; L *= 2) {
    SCOPED_TRACE(L);
    const int64_t H = L / 2;
    const float theta = float(6.283185307179586 / double(L));
    const float s = SinF(theta / 2.0f);
    const float beta = SinF(theta);
    const float alpha = (s * -2.0f) * s;
    float wr = 1.0f, wi = 0.0f;
    double worst = 0.0;
    for (int64_t j = 0; j < H; ++j) {
      if (L <= (int64_t(1) << 20)) {
        ASSERT_EQ(table.Re(L, j), wr) << j;
        ASSERT_EQ(table.Im(L, j), wi) << j;
        const float nextWr = wr + (wr * alpha - wi * beta);
        const float nextWi = wi + (wi * alpha + wr * beta);
        wr = nextWr;
        wi = nextWi;
      }
      const double angle = 2.0 * kPi * double(j) / double(L);
      worst = std::max(worst, std::hypot(table.Re(L, j) - std::cos(angle), table.Im(L, j) - std::sin(angle)));
    }
    EXPECT_LT(worst, 1e-4);
  }
}

// Above 2^20 points each twiddle is the true one rounded once to float: within half a
// float ulp of values below 1 (2^-25), plus the few 1e-16 of the double computation.
// The largest stages are the ones whose recurrence went wrong by whole units.
TEST(FftTwiddles, DirectStagesAreRoundedTrueTwiddles) {
  for (int64_t N : {int64_t(1) << 21, int64_t(1) << 23}) {
    SCOPED_TRACE(N);
    const Table table(N);
    for (int64_t L = int64_t(1) << 21; L <= N; L *= 2) {
      SCOPED_TRACE(L);
      double worst = 0.0;
      for (int64_t j = 0; j < L / 2; ++j) {
        const double angle = 2.0 * kPi * double(j) / double(L);
        worst = std::max(worst, std::fabs(table.Re(L, j) - std::cos(angle)));
        worst = std::max(worst, std::fabs(table.Im(L, j) - std::sin(angle)));
      }
      EXPECT_LE(worst, std::ldexp(1.0, -25) + 1e-12);
    }
    // The last twiddle of the last stage: about (-1, 0), where the recurrence ended
    // at (1, 0.25) for 2^29 points.
    EXPECT_NEAR(table.Re(N, N / 2 - 1), -1.0, 1e-6);
    EXPECT_NEAR(table.Im(N, N / 2 - 1), 0.0, 1e-5);
  }
}

// The recurrence table stops at the stage of 2^20 points; above that the angle table
// holds M fine and N/(2M) coarse pairs, M the smallest power of two with M^2 >= N/2.
TEST(FftTwiddles, TableSizes) {
  struct Case {
    int64_t N;
    size_t recurrence;  // complex entries
    size_t angles;      // doubles
  };
  for (const Case c : {Case{2, 1, 0}, Case{8, 7, 0}, Case{int64_t(1) << 20, (size_t(1) << 20) - 1, 0},
                       Case{int64_t(1) << 21, (size_t(1) << 20) - 1, 2 * (1024 + 1024)},
                       Case{int64_t(1) << 22, (size_t(1) << 20) - 1, 2 * (2048 + 1024)},
                       Case{int64_t(1) << 29, (size_t(1) << 20) - 1, 2 * (16384 + 16384)}}) {
    EXPECT_EQ(FftRecurrenceTwiddleCount(c.N), c.recurrence) << c.N;
    EXPECT_EQ(FftTwiddleAngleCount(c.N), c.angles) << c.N;
  }
}
