// The test-tone oscillator: parameters from frequency, skew and rate, and the sample
// sequences of each branch, in single precision.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "virtualizer/triangle_oscillator.h"

using namespace bvdsp;

namespace {

TriangleOscillator ZeroOscillator() {
  TriangleOscillator osc;
  std::memset(&osc, 0, sizeof(osc));
  return osc;
}

std::vector<float> Render(TriangleOscillator &osc, int32_t count) {
  std::vector<float> out(count, -99.0f);
  TriangleOscillatorRender(&osc, out.data(), 0, count);
  return out;
}

}  // namespace

TEST(TriangleOscillatorSetParams, SlopesFromSkew) {
  struct Case {
    float Skew;
    float UpSlope;
    float DownSlope;
  };
  const Case cases[] = {
      {0.5f, 2.0f, 2.0f}, {0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 0.0f},  {-1.0f, 1.0f, 0.5f},
      {2.0f, 0.5f, 0.0f}, {0.25f, 4.0f, 1.0f / 0.75f},
  };
  for (const Case &c : cases) {
    TriangleOscillator osc = ZeroOscillator();
    osc.Phase = 0.375f;
    TriangleOscillatorSetParams(&osc, 1000.0f, c.Skew, 48000.0f);
    EXPECT_EQ(osc.Increment, 1000.0f / 48000.0f);
    EXPECT_EQ(osc.Skew, c.Skew);
    EXPECT_EQ(osc.UpSlope, c.UpSlope) << c.Skew;
    EXPECT_EQ(osc.DownSlope, c.DownSlope) << c.Skew;
    EXPECT_EQ(osc.Phase, 0.375f);  // the tone continues from its phase
  }
}

TEST(TriangleOscillatorRender, SequencesOfEachShape) {
  struct Case {
    float Skew;
    std::vector<float> Expected;  // increment 0.25 from phase 0
  };
  const Case cases[] = {
      {0.5f, {0, 0.5f, 1, 0.5f, 0, 0.5f, 1, 0.5f}},          // triangle
      {0.0f, {0, 0.75f, 0.5f, 0.25f, 0, 0.75f, 0.5f, 0.25f}},  // falling sawtooth, phase 0 rising
      {1.0f, {0, 0.25f, 0.5f, 0.75f, 0, 0.25f, 0.5f, 0.75f}},  // rising sawtooth
      {-1.0f, {0.5f, 0.375f, 0.25f, 0.125f, 0.5f, 0.375f, 0.25f, 0.125f}},  // falling from 0.5
      {2.0f, {0, 0.125f, 0.25f, 0.375f, 0, 0.125f, 0.25f, 0.375f}},        // rising toward 0.5
  };
  for (const Case &c : cases) {
    TriangleOscillator osc = ZeroOscillator();
    TriangleOscillatorSetParams(&osc, 12000.0f, c.Skew, 48000.0f);
    ASSERT_EQ(osc.Increment, 0.25f);
    EXPECT_EQ(Render(osc, 8), c.Expected) << "skew " << c.Skew;
    EXPECT_EQ(osc.Phase, 0.0f);
  }
}

TEST(TriangleOscillatorRender, PhaseOutsideTheCycleIsNotFoldedBack) {
  // Increment 1.5: one subtraction per sample leaves the phase climbing by 0.5.
  TriangleOscillator osc = ZeroOscillator();
  TriangleOscillatorSetParams(&osc, 72000.0f, 0.5f, 48000.0f);
  ASSERT_EQ(osc.Increment, 1.5f);
  Render(osc, 4);
  EXPECT_EQ(osc.Phase, 2.0f);  // 0 -> 0.5 -> 1.0 -> 1.5 -> 2.0
  // At phase 2 > skew: (1 - 2)·2 = -2, and the next phase 2.5.
  EXPECT_EQ(Render(osc, 1)[0], -2.0f);
  EXPECT_EQ(osc.Phase, 2.5f);

  // A negative increment is never wrapped: phase -0.25, -0.5, ...; rising branch.
  TriangleOscillator down = ZeroOscillator();
  TriangleOscillatorSetParams(&down, -12000.0f, 0.5f, 48000.0f);
  const std::vector<float> expected = {0, -0.5f, -1.0f, -1.5f};
  EXPECT_EQ(Render(down, 4), expected);
  EXPECT_EQ(down.Phase, -1.0f);

  // An increment of exactly 1 keeps the phase where it is.
  TriangleOscillator one = ZeroOscillator();
  TriangleOscillatorSetParams(&one, 48000.0f, 0.5f, 48000.0f);
  one.Phase = 0.25f;
  EXPECT_EQ(Render(one, 3), (std::vector<float>{0.5f, 0.5f, 0.5f}));
}

TEST(TriangleOscillatorRender, ZeroFilledRendersSilence) {
  TriangleOscillator osc = ZeroOscillator();
  for (float v : Render(osc, 16)) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(osc.Phase, 0.0f);
}

TEST(TriangleOscillatorRender, OffsetAndEmptyCalls) {
  TriangleOscillator osc = ZeroOscillator();
  TriangleOscillatorSetParams(&osc, 12000.0f, 0.5f, 48000.0f);
  std::vector<float> buffer(6, -1.0f);
  TriangleOscillatorRender(&osc, buffer.data(), 0, 0);
  TriangleOscillatorRender(&osc, buffer.data(), 0, -3);
  EXPECT_EQ(osc.Phase, 0.0f);
  TriangleOscillatorRender(&osc, buffer.data(), 2, 3);
  EXPECT_EQ(buffer, (std::vector<float>{-1, -1, 0, 0.5f, 1, -1}));
  EXPECT_EQ(osc.Phase, 0.75f);
}
