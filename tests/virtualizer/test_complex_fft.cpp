// The complex FFT against a naive DFT in long double, error given in dB relative to
// the signal: float transforms within -125 dB (single precision rounds at -144 dB and
// a radix-2 FFT of N points grows the rms error about as sqrt(log2 N), about 11 dB at
// N = 4096), double transforms within -290 dB (-319 dB rounding, same growth).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "virtualizer/dsp_primitives.h"

using namespace bvdsp;

namespace {

struct TestRandom {
  uint32_t State;
  explicit TestRandom(uint32_t seed) : State(seed ? seed : 1u) {}
  double Uniform() {
    State ^= State << 13;
    State ^= State >> 17;
    State ^= State << 5;
    return static_cast<double>(static_cast<int32_t>(State >> 8) - (1 << 23)) * 0x1p-23;
  }
};

using LongComplex = std::vector<long double>;  // interleaved re, im

// X[k] = scale · sum over n of x[n]·e^(sign·j2πkn/N); the angle index k·n is reduced
// modulo N exactly before the long-double cosine and sine.
LongComplex NaiveDft(const LongComplex &x, int sign, long double scale) {
  const size_t n = x.size() / 2;
  LongComplex X(x.size(), 0.0L);
  const long double pi = 3.141592653589793238462643383279502884L;
  std::vector<long double> cosines(n), sines(n);
  for (size_t m = 0; m < n; ++m) {
    const long double angle = sign * 2.0L * pi * static_cast<long double>(m) / n;
    cosines[m] = cosl(angle);
    sines[m] = sinl(angle);
  }
  for (size_t k = 0; k < n; ++k) {
    long double re = 0.0L, im = 0.0L;
    for (size_t i = 0; i < n; ++i) {
      const long double c = cosines[(k * i) % n], s = sines[(k * i) % n];
      re += x[2 * i] * c - x[2 * i + 1] * s;
      im += x[2 * i] * s + x[2 * i + 1] * c;
    }
    X[2 * k] = re * scale;
    X[2 * k + 1] = im * scale;
  }
  return X;
}

template <class Complex>
double ErrorDb(const std::vector<Complex> &actual, const LongComplex &expected) {
  long double error = 0.0L, signal = 0.0L;
  for (size_t i = 0; i < actual.size(); ++i) {
    const long double dr = actual[i].re - expected[2 * i], di = actual[i].im - expected[2 * i + 1];
    error += dr * dr + di * di;
    signal += expected[2 * i] * expected[2 * i] + expected[2 * i + 1] * expected[2 * i + 1];
  }
  if (error == 0.0L) return -1000.0;
  return static_cast<double>(10.0L * log10l(error / signal));
}

// The object's order of calls: size query, allocations, init, use, release.
template <class Complex>
struct FftFixture {
  uint8_t *SpecMemory = nullptr;
  uint8_t *InitBuffer = nullptr;
  uint8_t *Work = nullptr;
  const void *Spec = nullptr;

  explicit FftFixture(int32_t order) {
    int32_t specBytes = 0, initBytes = 0, workBytes = 0;
    if constexpr (sizeof(Complex) == sizeof(ComplexF32)) {
      FftGetSizeComplexFloat(order, &specBytes, &initBytes, &workBytes);
    } else {
      FftGetSizeComplexDouble(order, &specBytes, &initBytes, &workBytes);
    }
    SpecMemory = AllocBytes(specBytes);
    InitBuffer = AllocBytes(initBytes);
    Work = AllocBytes(workBytes);
    if constexpr (sizeof(Complex) == sizeof(ComplexF32)) {
      Spec = FftInitComplexFloat(order, SpecMemory, InitBuffer);
    } else {
      Spec = FftInitComplexDouble(order, SpecMemory, InitBuffer);
    }
  }
  ~FftFixture() {
    FreeBlock(SpecMemory);
    FreeBlock(InitBuffer);
    FreeBlock(Work);
  }
  void Run(std::vector<Complex> &data, bool inverse) {
    if constexpr (sizeof(Complex) == sizeof(ComplexF32)) {
      auto *spec = static_cast<const FftSpecF32 *>(Spec);
      inverse ? FftInverseInPlaceComplexFloat(data.data(), spec, Work)
              : FftForwardInPlaceComplexFloat(data.data(), spec, Work);
    } else {
      auto *spec = static_cast<const FftSpecF64 *>(Spec);
      inverse ? FftInverseInPlaceComplexDouble(data.data(), spec, Work)
              : FftForwardInPlaceComplexDouble(data.data(), spec, Work);
    }
  }
};

template <class Complex>
struct ComplexFft : ::testing::Test {};
using Precisions = ::testing::Types<ComplexF32, ComplexF64>;
TYPED_TEST_SUITE(ComplexFft, Precisions);

template <class Complex>
double ThresholdDb() {
  return sizeof(Complex) == sizeof(ComplexF32) ? -125.0 : -290.0;
}

}  // namespace

TYPED_TEST(ComplexFft, ForwardAndInverseMatchTheNaiveDft) {
  using Complex = TypeParam;
  using Real = decltype(Complex{}.re);
  for (int32_t order = 0; order <= 12; ++order) {
    const int32_t n = 1 << order;
    const uint32_t seed = 31u + static_cast<uint32_t>(order);
    TestRandom random(seed);
    std::vector<Complex> data(n);
    LongComplex x(2 * n);
    for (int32_t i = 0; i < n; ++i) {
      data[i] = Complex{static_cast<Real>(random.Uniform()), static_cast<Real>(random.Uniform())};
      x[2 * i] = data[i].re;
      x[2 * i + 1] = data[i].im;
    }
    FftFixture<Complex> fft(order);
    ASSERT_NE(fft.Spec, nullptr) << order;
    std::vector<Complex> forward = data;
    fft.Run(forward, false);
    const double forwardDb = ErrorDb(forward, NaiveDft(x, -1, 1.0L));
    EXPECT_LT(forwardDb, ThresholdDb<Complex>()) << "order " << order;
    std::vector<Complex> inverse = data;
    fft.Run(inverse, true);
    EXPECT_LT(ErrorDb(inverse, NaiveDft(x, +1, 1.0L / n)), ThresholdDb<Complex>()) << "order " << order;
    // The round trip returns the input.
    fft.Run(forward, true);
    EXPECT_LT(ErrorDb(forward, x), ThresholdDb<Complex>()) << "order " << order;
  }
}

// Exact cases: an impulse transforms to ones, a constant to N at bin 0 (forward
// unscaled) and back to the constant (inverse divided by N), bin 1 to the twiddles.
TYPED_TEST(ComplexFft, ScalingOfForwardAndInverse) {
  using Complex = TypeParam;
  const int32_t order = 6, n = 64;
  FftFixture<Complex> fft(order);
  std::vector<Complex> data(n, Complex{0, 0});
  data[0] = Complex{1, 0};
  fft.Run(data, false);
  for (int32_t k = 0; k < n; ++k) {
    EXPECT_EQ(data[k].re, 1) << k;
    EXPECT_EQ(data[k].im, 0) << k;
  }
  fft.Run(data, true);  // ones come back as the impulse
  for (int32_t k = 0; k < n; ++k) {
    EXPECT_EQ(data[k].re, k == 0 ? 1 : 0) << k;
    EXPECT_EQ(data[k].im, 0) << k;
  }
  std::vector<Complex> ones(n, Complex{1, 0});
  fft.Run(ones, false);
  EXPECT_EQ(ones[0].re, n);
  // The inverse of a unit bin 1 is e^(+j2πi/N)/N: check against the double formula.
  std::vector<Complex> bin(n, Complex{0, 0});
  bin[1] = Complex{1, 0};
  fft.Run(bin, true);
  const double tolerance = sizeof(Complex) == sizeof(ComplexF32) ? 1e-8 : 1e-17;
  for (int32_t i = 0; i < n; ++i) {
    EXPECT_NEAR(bin[i].re, std::cos(2 * std::numbers::pi * i / n) / n, tolerance) << i;
    EXPECT_NEAR(bin[i].im, std::sin(2 * std::numbers::pi * i / n) / n, tolerance) << i;
  }
}

TEST(ComplexFftArguments, BadOrdersAndNullPointersDoNothing) {
  for (int32_t order : {-1, kFftMaxOrder + 1, 1000}) {
    int32_t spec = -1, init = -1, work = -1;
    FftGetSizeComplexFloat(order, &spec, &init, &work);
    EXPECT_EQ(spec, 0) << order;
    FftGetSizeComplexDouble(order, &spec, &init, &work);
    EXPECT_EQ(spec, 0) << order;
    uint8_t memory[256] = {};
    EXPECT_EQ(FftInitComplexFloat(order, memory, nullptr), nullptr) << order;
    EXPECT_EQ(FftInitComplexDouble(order, memory, nullptr), nullptr) << order;
  }
  EXPECT_EQ(FftInitComplexFloat(6, nullptr, nullptr), nullptr);
  FftGetSizeComplexFloat(6, nullptr, nullptr, nullptr);
  ComplexF32 data[4] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
  FftForwardInPlaceComplexFloat(data, nullptr, nullptr);
  FftInverseInPlaceComplexFloat(data, nullptr, nullptr);
  EXPECT_EQ(data[3].im, 8.0f);
  // A zero-filled block that never went through init is not a spec.
  uint8_t *blank = AllocBytes(1024);
  FftForwardInPlaceComplexFloat(data, reinterpret_cast<const FftSpecF32 *>(blank), nullptr);
  EXPECT_EQ(data[0].re, 1.0f);
  FreeBlock(blank);
}
