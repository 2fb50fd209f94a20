// The shipped impulse responses: the windows the stored-mode design reads must hold the
// arrivals, and the responses must show the spherical-head model they come from.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "virtualizer/stored_impulse_responses.h"

namespace bvdsp {
namespace {

constexpr double kPi = 3.14159265358979323846;

const float *Response(int r) { return &StoredImpulseResponseData[r * kStoredResponseLength]; }

int PeakIndex(const float *x, int count) {
  int best = 0;
  for (int i = 1; i < count; ++i) {
    if (std::fabs(x[i]) > std::fabs(x[best])) best = i;
  }
  return best;
}

double Energy(const float *x, int count) {
  double e = 0;
  for (int i = 0; i < count; ++i) e += double(x[i]) * x[i];
  return e;
}

TEST(StoredImpulseResponses, TheReadWindowsHoldTheResponses) {
  // Response and the sample its copy starts from; the design reads copy samples 20..83.
  struct Row {
    int response, first;
  };
  for (const Row row : {Row{0, 0}, Row{2, 10}, Row{4, 0}, Row{8, 0}, Row{10, 36}, Row{12, 0}, Row{14, 20}}) {
    const float *r = Response(row.response);
    const int start = row.first + 20;
    for (int i = 0; i < kStoredResponseLength; ++i) ASSERT_TRUE(std::isfinite(r[i]));
    // The main arrival lies well inside the window (not on its edges)...
    const int peak = PeakIndex(r, kStoredResponseLength);
    EXPECT_GE(peak, start + 4) << "response " << row.response;
    EXPECT_LE(peak, start + 59) << "response " << row.response;
    // ...and the window carries practically all of the response's energy.
    EXPECT_GT(Energy(r + start, 64), 0.999 * Energy(r, kStoredResponseLength)) << "response " << row.response;
  }
}

TEST(StoredImpulseResponses, TheHeadIsLeftRightSymmetric) {
  for (int pair : {0, 8, 12}) {
    for (int i = 0; i < kStoredResponseLength; ++i) {
      ASSERT_EQ(Response(pair + 3)[i], Response(pair)[i]) << "pair " << pair << " sample " << i;
      ASSERT_EQ(Response(pair + 2)[i], Response(pair + 1)[i]) << "pair " << pair << " sample " << i;
    }
  }
}

TEST(StoredImpulseResponses, InterauralDelayAndLevelFollowTheSphericalHead) {
  // Ray paths around a sphere of radius 8.75 cm (c = 343 m/s, 48 kHz): the far ear hears
  // a source at lateral angle phi (a/c)·(phi + sin phi) later than the near ear.
  const double aOverC = 0.0875 / 343.0 * 48000.0;
  struct Pair {
    int direct, cross;
    double lateralDeg;
  };
  for (const Pair p : {Pair{0, 2, 30}, Pair{8, 10, 45}, Pair{12, 14, 90}}) {
    const double phi = p.lateralDeg * kPi / 180.0;
    const double itd = aOverC * (phi + std::sin(phi));
    const int near = PeakIndex(Response(p.direct), 200);
    const int far = PeakIndex(Response(p.cross), 200);
    // Peaks are whole samples and the shadow filter shifts them a little.
    EXPECT_NEAR(far - near, itd, 1.5) << "pair " << p.direct;
    // The head shadows the far ear: its peak is well below the near ear's.
    EXPECT_LT(std::fabs(Response(p.cross)[far]), 0.5 * std::fabs(Response(p.direct)[near])) << "pair " << p.direct;
  }
}

}  // namespace
}  // namespace bvdsp
