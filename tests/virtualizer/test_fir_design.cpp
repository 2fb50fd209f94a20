// The virtualizer's FIR design, observed through the filters it loads: each slot's taps
// are read back by filtering a unit impulse, and their spectrum is compared with the ear
// model evaluated independently (RBJ peaking filters written out, the taper and the
// phase breakpoints interpolated in Hz).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "virtualizer/fir_design.h"
#include "virtualizer/frequency_response.h"
#include "virtualizer/surround_virtualizer.h"

namespace bvdsp {
namespace {

constexpr double kPi = 3.14159265358979323846;
using cd = std::complex<double>;

// A virtualizer record as the engine creates it: zero-filled, rate set, then Init.
class Virtualizer {
 public:
  explicit Virtualizer(int32_t sampleRate) {
    state_ = static_cast<SurroundVirtualizer *>(std::calloc(1, sizeof(SurroundVirtualizer)));
    state_->Header.ComponentType = 1;
    state_->Header.SampleRate = sampleRate;
    VirtualizerInit(&state_->Header);
  }
  ~Virtualizer() {
    VirtualizerDispose(&state_->Header);
    std::free(state_);
  }
  Virtualizer(const Virtualizer &) = delete;
  Virtualizer &operator=(const Virtualizer &) = delete;
  SurroundVirtualizer *operator->() { return state_; }
  SurroundVirtualizer *get() { return state_; }

  // The taps of a slot: its response to a unit impulse from silence. Empty when the
  // slot holds no filter.
  std::vector<float> Taps(int32_t slot) {
    const FirSlot &fir = state_->FirSlots[slot];
    const int32_t n = int32_t(state_->FirTapCounts[slot]);
    if (fir.FirSpec == nullptr || n < 1) return {};
    std::vector<float> in(n, 0.0f), out(n, 0.0f), history(n, 0.0f), next(n, 0.0f);
    in[0] = 1.0f;
    FirSrFilterFloat(in.data(), out.data(), n, fir.FirSpec, history.data(), next.data(), state_->FirWorkBuffer);
    return out;
  }

  std::vector<int32_t> DelayLengths() {
    return {state_->FrontCrossDelayA.Length, state_->FrontCrossDelayB.Length, state_->BackCrossDelayA.Length,
            state_->BackCrossDelayB.Length,  state_->SideCrossDelayA.Length,  state_->SideCrossDelayB.Length};
  }

  std::vector<std::vector<float>> AllTaps() {
    std::vector<std::vector<float>> all;
    for (int32_t s = 0; s < kFirSlotCount; ++s) all.push_back(Taps(s));
    return all;
  }

 private:
  SurroundVirtualizer *state_;
};

GroupSettings &Group(SurroundVirtualizer *s, int32_t slot) {
  return slot == 0 ? s->FrontGroup : slot == 8 ? s->BackGroup : s->SideGroup;
}

// DFT of 64 taps on the 33 bins of the half spectrum.
std::vector<cd> HalfSpectrum(const std::vector<float> &taps) {
  std::vector<cd> X(33);
  for (int k = 0; k < 33; ++k) {
    cd sum = 0;
    for (int n = 0; n < 64; ++n) sum += double(taps[n]) * std::exp(cd(0, -2 * kPi * k * n / 64.0));
    X[k] = sum;
  }
  return X;
}

double SumOf(const std::vector<float> &v) {
  double s = 0;
  for (float x : v) s += x;
  return s;
}

TEST(VirtualizerDesign, DefaultsLeaveOnlyTheBinZeroValues) {
  for (int32_t rate : {44100, 48000}) {
    Virtualizer v(rate);
    // Cross paths: CrossLevel 0 zeroes every bin but bin 0, replaced by 0.49 (front) and
    // 0.57 (back); a lone bin 0 is a constant 1/64 of it. The side cross path keeps the
    // product's bin 0, which CrossLevel 0 makes 0.
    struct Expect {
      int32_t slot;
      float tap;
    };
    for (const Expect e : {Expect{1, 0.49f / 64}, Expect{2, 0.49f / 64}, Expect{9, 0.57f / 64},
                           Expect{10, 0.57f / 64}, Expect{13, 0.0f}, Expect{14, 0.0f}}) {
      const std::vector<float> taps = v.Taps(e.slot);
      ASSERT_EQ(taps.size(), 64u) << "slot " << e.slot;
      for (int i = 0; i < 64; ++i) EXPECT_FLOAT_EQ(taps[i], e.tap) << "rate " << rate << " slot " << e.slot;
    }
    // Direct and centre paths: Level 0 puts 0 on bin 0 (their sum) and PhaseScale 0
    // makes them zero-phase, hence symmetric about tap 0.
    for (int32_t slot : {0, 3, 4, 8, 11, 12, 15}) {
      const std::vector<float> taps = v.Taps(slot);
      ASSERT_EQ(taps.size(), 64u) << "slot " << slot;
      EXPECT_NEAR(SumOf(taps), 0.0, 1e-6) << "slot " << slot;
      for (int i = 1; i < 64; ++i) EXPECT_NEAR(taps[i], taps[64 - i], 1e-7) << "slot " << slot << " tap " << i;
    }
    EXPECT_EQ(v.DelayLengths(), std::vector<int32_t>(6, 0));
    for (int32_t slot : {5, 6, 7}) {
      EXPECT_EQ(v->FirSlots[slot].FirSpec, nullptr);
      EXPECT_EQ(v->FirTapCounts[slot], 0u);
    }
  }
}

// One path of the ear model: peaking bands (fc, bandwidth in fs/66 Hz units, gain with
// or without the group level L added), a factor, and the bin-0 rule.
struct Band {
  double fc, bw, gainDb;
  bool addLevel;
};
enum class Bin0 { LevelTimes, Fixed, Model };
struct PathCase {
  const char *name;
  int32_t group;
  int32_t slotA, slotB;
  std::vector<Band> bands;
  double factor;
  bool cross;  // multiplied by CrossLevel, phase from the -pi·k ramp
  Bin0 bin0;
  double bin0Value;
  std::vector<double> breakHz, breakRad;  // breakpoints below 19500 Hz
};

void PrintTo(const PathCase &c, std::ostream *os) { *os << c.name; }

const double kTaper[9] = {0.848065725568514,   0.325030649169718,   0.036250076978548,
                          0.0119228858537441,  0.00928770941276997, 0.00790712360284452,
                          0.00714901002075391, 0.00676059048740527, 0.00664055938769997};

double RbjMagnitude(double fc, double bw, double gainDb, double fs, int k) {
  const double q = fc / (fs / 2) * 33.0 / bw;
  const double A = std::pow(10.0, gainDb / 40.0);
  const double w0 = 2 * kPi * fc / fs;
  const double alpha = std::sin(w0) / (2 * q);
  const cd zi = std::exp(cd(0, -kPi * k / 32.0));
  const cd num = (1 + alpha * A) - 2 * std::cos(w0) * zi + (1 - alpha * A) * zi * zi;
  const cd den = (1 + alpha / A) - 2 * std::cos(w0) * zi + (1 - alpha / A) * zi * zi;
  return std::abs(num / den);
}

// Piecewise-linear phase through the breakpoints, then 0 from 19500 Hz on.
double BreakpointPhase(const PathCase &c, double f) {
  std::vector<double> hz = c.breakHz, rad = c.breakRad;
  hz.push_back(19500);
  rad.push_back(0);
  for (size_t j = 1; j < hz.size(); ++j) {
    if (f >= hz[j - 1] && f < hz[j]) return rad[j - 1] + (rad[j] - rad[j - 1]) * (f - hz[j - 1]) / (hz[j] - hz[j - 1]);
  }
  return 0;
}

class ModelPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(ModelPathTest, LoadedSpectrumMatchesTheEarModelAt48k) {
  const PathCase &c = GetParam();
  const double fs = 48000, level = 0.5, crossLevel = 1.25, phaseScale = 0.8;
  Virtualizer v(48000);
  if (c.group == 4) {
    v->CentreGroup.Level = level;
    v->CentreGroup.PhaseScale = phaseScale;
  } else {
    Group(v.get(), c.group).Level = level;
    Group(v.get(), c.group).CrossLevel = crossLevel;
    Group(v.get(), c.group).PhaseScale = phaseScale;
  }
  VirtualizerDesignGroup(v.get(), c.group, false, 0.0f);

  const double L = 20 * std::log10(level);
  const std::vector<float> taps = v.Taps(c.slotA);
  ASSERT_EQ(taps.size(), 64u);
  EXPECT_EQ(taps, v.Taps(c.slotB)) << "both slots of a path hold the same filter";
  const std::vector<cd> X = HalfSpectrum(taps);
  for (int k = 0; k < 33; ++k) {
    double mag = c.factor * (k >= 24 ? kTaper[k - 24] : 1.0) * (c.cross ? crossLevel : 1.0);
    for (const Band &b : c.bands) mag *= RbjMagnitude(b.fc, b.bw, b.gainDb + (b.addLevel ? L : 0.0), fs, k);
    if (k == 0 && c.bin0 == Bin0::LevelTimes) mag = c.bin0Value * level;
    if (k == 0 && c.bin0 == Bin0::Fixed) mag = c.bin0Value;
    const double ramp = c.cross ? -kPi * k : -2.0215943695 * k;
    const double phase = phaseScale * (BreakpointPhase(c, k * 750.0) + ramp);
    cd expected = std::polar(mag, phase);
    // Bin 32 of a real filter keeps only the real part of the half spectrum.
    if (k == 32) expected = cd(expected.real(), 0.0);
    // The spectrum goes through single precision and a float FFT: a few 1e-7 of the
    // largest bin (about 2.5) plus 1e-5 of the bin itself.
    EXPECT_NEAR(std::abs(X[k] - expected), 0.0, 2e-6 + 1e-5 * mag) << c.name << " bin " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    EarModel, ModelPathTest,
    ::testing::Values(
        PathCase{"FrontDirect", 0, 0, 3, {{750, 3.5, -8, false}, {8000, 3.5, -16, true}}, 1.9, false, Bin0::LevelTimes,
                 0.36, {0, 1500, 3000}, {0, 0.425965335, 0.0001185396}},
        PathCase{"FrontCross", 0, 1, 2, {{750, 1, -4.9, false}, {8020, 5.5, -20, true}, {9200, 3, 8, false}}, 0.62,
                 true, Bin0::Fixed, 0.49, {0, 750, 1500, 2250, 3000, 6000, 7500},
                 {0, -0.3058199249, 0.1408250356, -0.411106553, -0.0, -0.5463809569, -0.0014224751}},
        PathCase{"Centre", 4, 4, 4, {{1200, 0.9, -23, true}, {8250, 5, -14, true}}, 1.5, false, Bin0::LevelTimes, 0.49,
                 {0, 1500, 3000}, {0, 0.425965335, 0.0001185396}},
        PathCase{"BackDirect", 8, 8, 11, {{4240, 3.8, -12.9, true}, {9750, 2.8, -16.5, true}, {9750, 18, 10, false}},
                 1.0, false, Bin0::LevelTimes, 0.24, {0, 750, 2250, 5250, 8250},
                 {0, 0.3919756897, -0.3776671408, 0.96480453, -0.0000474158}},
        PathCase{"BackCross", 8, 9, 10, {{750, 2, -5.1, false}, {8050, 4.5, -28, true}, {10200, 7, 10.8, false}}, 0.8,
                 true, Bin0::Fixed, 0.57, {0, 6750, 7500}, {0, -0.6280745509, -0.0008297771}},
        PathCase{"SideDirect", 12, 12, 15, {{750, 2.5, -5.5, false}, {2800, 2, -3.5, true}, {9200, 1, -15, true}}, 1.7,
                 false, Bin0::LevelTimes, 0.28, {0, 750, 2250, 3750, 6000},
                 {0, 0.5425262018, 0.2472735894, 0.7099665977, 0.0001185396}},
        PathCase{"SideCross", 12, 13, 14, {{10500, 7, -19, true}}, 0.3, true, Bin0::Model, 0.0, {0, 2250, 8250},
                 {0, -0.882975678, 0.0028449502}}),
    [](const ::testing::TestParamInfo<PathCase> &info) { return std::string(info.param.name); });

TEST(VirtualizerDesign, CrossDelaySplitsIntoDelayLineAndPhaseStretch) {
  // 0.5 ms: 24 whole samples at 48 kHz, 22.05 at 44.1 kHz.
  for (int32_t rate : {48000, 44100}) {
    Virtualizer unstretched(rate), stretched(rate);
    for (Virtualizer *v : {&unstretched, &stretched}) {
      (*v)->FrontGroup.Level = 1.0;
      (*v)->FrontGroup.CrossLevel = 1.0;
      (*v)->FrontGroup.PhaseScale = 1.0;
    }
    VirtualizerDesignGroup(unstretched.get(), 0, false, 0.0f);
    VirtualizerDesignGroup(stretched.get(), 0, false, 0.5f);
    const int32_t whole = rate == 48000 ? 24 : 22;
    EXPECT_EQ(stretched.DelayLengths(), (std::vector<int32_t>{whole, whole, 0, 0, 0, 0}));
    // Direct filters are never stretched.
    EXPECT_EQ(stretched.Taps(0), unstretched.Taps(0));
    if (rate == 48000) {
      EXPECT_EQ(stretched.Taps(1), unstretched.Taps(1));
      EXPECT_EQ(stretched.Taps(2), unstretched.Taps(2));
      continue;
    }
    // At 44.1 kHz the cross phase is multiplied by s = 1 + 2·0.05/63: bin by bin the
    // stretched spectrum is the unstretched one turned by (s - 1)·phase.
    const double s = 1.0 + 2.0 * 0.05 / 63.0;
    const std::vector<cd> a = HalfSpectrum(unstretched.Taps(1));
    const std::vector<cd> b = HalfSpectrum(stretched.Taps(1));
    EXPECT_EQ(stretched.Taps(1), stretched.Taps(2));
    const RealVector phase =
        InterpolatePhaseCurve(std::vector<double>(33, 0.0).data(), 33,
                              std::vector<double>{0, 750, 1500, 2250, 3000, 6000, 7500, 19500, 20250, 21000, 21750,
                                                  22500, 23250, 24000, 0, -0.3058199249, 0.1408250356, -0.411106553,
                                                  -0.0, -0.5463809569, -0.0014224751, 0, 0, 0, 0, 0, 0, 0}
                                  .data(),
                              28, 44100);
    for (int k = 1; k < 32; ++k) {
      if (std::abs(a[k]) < 1e-2) continue;  // too small for a reliable angle
      const double turn = std::arg(b[k] / a[k]);
      EXPECT_NEAR(turn, (s - 1.0) * (phase[k] - kPi * k), 2e-5) << "bin " << k;
      EXPECT_NEAR(std::abs(b[k]), std::abs(a[k]), 1e-5) << "bin " << k;
    }
  }
}

TEST(VirtualizerDesign, StoredModeLoadsTheWindowsAndFixedDelays) {
  // Slot, response of the shipped data, the sample the copy starts from.
  struct Window {
    int32_t slot, response, first;
  };
  const Window windows[] = {{0, 0, 0},   {3, 0, 0},   {1, 2, 10},  {2, 2, 10},  {4, 4, 0},
                            {8, 8, 0},   {11, 8, 0},  {9, 10, 36}, {10, 10, 36}, {12, 12, 0},
                            {15, 12, 0}, {13, 14, 20}, {14, 14, 20}};
  for (int32_t rate : {44100, 48000}) {
    Virtualizer v(rate);
    for (int32_t group : {0, 4, 8, 12}) VirtualizerDesignGroup(v.get(), group, true, 3.7f);
    EXPECT_EQ(v.DelayLengths(), (std::vector<int32_t>{10, 10, 36, 36, 20, 20})) << "rate " << rate;
    for (const Window &w : windows) {
      const float *expected = &StoredImpulseResponseData[w.response * kStoredResponseLength + w.first + 20];
      EXPECT_EQ(v.Taps(w.slot), std::vector<float>(expected, expected + 64)) << "rate " << rate << " slot " << w.slot;
    }
  }
}

TEST(VirtualizerDesign, FirEnableOffLoadsZerosAndStillSetsTheDelays) {
  for (bool stored : {false, true}) {
    Virtualizer v(48000);
    v->FrontGroup.Level = 1.0;
    v->FrontGroup.CrossLevel = 1.0;
    v->FrontGroup.FirEnable = 0;
    v->CentreGroup.Level = 1.0;
    v->CentreGroup.FirEnable = 0;
    VirtualizerDesignGroup(v.get(), 0, stored, 0.5f);
    VirtualizerDesignGroup(v.get(), 4, stored, 0.5f);
    for (int32_t slot : {0, 1, 2, 3, 4}) EXPECT_EQ(v.Taps(slot), std::vector<float>(64, 0.0f)) << slot;
    EXPECT_EQ(v.DelayLengths()[0], stored ? 10 : 24);
    EXPECT_EQ(v.DelayLengths()[1], stored ? 10 : 24);
  }
}

TEST(VirtualizerDesign, ACentreRedesignChangesSlotFourOnly) {
  Virtualizer v(48000);
  VirtualizerDesignGroup(v.get(), 0, false, 0.5f);
  const auto before = v.AllTaps();
  const auto delays = v.DelayLengths();
  v->CentreGroup.Level = 0.8;
  VirtualizerDesignGroup(v.get(), 4, false, 0.0f);
  const auto after = v.AllTaps();
  for (int32_t s = 0; s < kFirSlotCount; ++s) {
    if (s == 4) {
      EXPECT_NE(after[s], before[s]);
    } else {
      EXPECT_EQ(after[s], before[s]) << "slot " << s;
    }
  }
  EXPECT_EQ(v.DelayLengths(), delays);
  // The centre's bin 0 is 0.49·Level: the sum of its taps.
  EXPECT_NEAR(SumOf(after[4]), 0.49 * 0.8, 1e-6);
}

TEST(VirtualizerDesign, OtherSlotNumbersChangeNothing) {
  for (bool stored : {false, true}) {
    Virtualizer v(48000);
    v->FrontGroup.Level = v->BackGroup.Level = v->SideGroup.Level = v->CentreGroup.Level = 1.0;
    const auto before = v.AllTaps();
    for (int32_t slot : {-1, 1, 2, 3, 5, 6, 7, 9, 13, 15, 16, 100}) VirtualizerDesignGroup(v.get(), slot, stored, 0.5f);
    EXPECT_EQ(v.AllTaps(), before);
    EXPECT_EQ(v.DelayLengths(), std::vector<int32_t>(6, 0));
  }
}

TEST(VirtualizerDesign, PhaseScaleZeroGivesSymmetricFilters) {
  Virtualizer v(44100);
  for (int32_t g : {0, 8, 12}) {
    Group(v.get(), g).Level = 0.7;
    Group(v.get(), g).CrossLevel = 0.9;
    Group(v.get(), g).PhaseScale = 0.0;
    VirtualizerDesignGroup(v.get(), g, false, 0.0f);
    for (int32_t slot : {g, g + 1, g + 2, g + 3}) {
      const std::vector<float> taps = v.Taps(slot);
      ASSERT_EQ(taps.size(), 64u);
      for (int i = 1; i < 64; ++i) EXPECT_NEAR(taps[i], taps[64 - i], 1e-7) << "slot " << slot << " tap " << i;
    }
  }
}

TEST(VirtualizerDesign, NegativeAndOversizedCrossDelays) {
  Virtualizer v(48000);
  VirtualizerDesignGroup(v.get(), 8, false, -3.0f);
  EXPECT_EQ(v.DelayLengths()[2], 0);
  VirtualizerDesignGroup(v.get(), 12, false, 100.0f);  // 4800 samples: cut to the capacity
  EXPECT_EQ(v.DelayLengths()[4], 1920);
  EXPECT_EQ(v.DelayLengths()[5], 1920);
}

}  // namespace
}  // namespace bvdsp
