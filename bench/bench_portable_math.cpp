// The elementary functions with their fast paths (the public functions) against the
// exact evaluations alone, each over 1024 arguments drawn from the ranges the
// virtualizer's designs use: time per call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/portable_math.h"
#include "engine/portable_math_exact.h"

namespace {

constexpr int kArguments = 1024;

// Angles of the response grids and their multiples, as the designs take sin and cos of.
std::vector<double> Angles() {
  std::mt19937_64 random(1);
  std::uniform_real_distribution<double> angle(-6.3, 6.3);
  std::vector<double> v(kArguments);
  for (double &x : v) x = angle(random);
  return v;
}

// Moduli of points on the unit circle (within a few ulps of 1) and gains, as the designs
// take the logarithm of.
std::vector<double> Moduli() {
  std::mt19937_64 random(2);
  std::uniform_real_distribution<double> gain(0.01, 4.0);
  std::vector<double> v(kArguments);
  for (int i = 0; i < kArguments; ++i) {
    const double t = gain(random);
    v[i] = i % 2 ? gain(random) : std::sqrt(std::cos(t) * std::cos(t) + std::sin(t) * std::sin(t));
  }
  return v;
}

// Exponents: small multiples of logarithms of moduli, and ordinary arguments.
std::vector<double> Exponents() {
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> small(-1e-15, 1e-15), ordinary(-10.0, 10.0);
  std::vector<double> v(kArguments);
  for (int i = 0; i < kArguments; ++i) v[i] = i % 2 ? ordinary(random) : small(random);
  return v;
}

// Points on and off the unit circle in every quadrant.
std::vector<double> Planar(int seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> coordinate(-2.0, 2.0);
  std::vector<double> v(kArguments);
  for (double &x : v) x = coordinate(random);
  return v;
}

template <double (*F)(double)>
void Unary(benchmark::State &state, const std::vector<double> &arguments) {
  for (auto _ : state) {
    for (double x : arguments) benchmark::DoNotOptimize(F(x));
  }
  state.SetItemsProcessed(state.iterations() * kArguments);
}

template <double (*F)(double, double)>
void Binary(benchmark::State &state) {
  static const std::vector<double> ys = Planar(4), xs = Planar(5);
  for (auto _ : state) {
    for (int i = 0; i < kArguments; ++i) benchmark::DoNotOptimize(F(ys[i], xs[i]));
  }
  state.SetItemsProcessed(state.iterations() * kArguments);
}

const std::vector<double> kAngles = Angles(), kModuli = Moduli(), kExponents = Exponents();

void SinFast(benchmark::State &s) { Unary<bvdsp::Sin>(s, kAngles); }
void SinExact(benchmark::State &s) { Unary<bvdsp::exact::Sin>(s, kAngles); }
void CosFast(benchmark::State &s) { Unary<bvdsp::Cos>(s, kAngles); }
void CosExact(benchmark::State &s) { Unary<bvdsp::exact::Cos>(s, kAngles); }
void ExpFast(benchmark::State &s) { Unary<bvdsp::Exp>(s, kExponents); }
void ExpExact(benchmark::State &s) { Unary<bvdsp::exact::Exp>(s, kExponents); }
void LogFast(benchmark::State &s) { Unary<bvdsp::Log>(s, kModuli); }
void LogExact(benchmark::State &s) { Unary<bvdsp::exact::Log>(s, kModuli); }
void Atan2Fast(benchmark::State &s) { Binary<bvdsp::Atan2>(s); }
void Atan2Exact(benchmark::State &s) { Binary<bvdsp::exact::Atan2>(s); }

}  // namespace

BENCHMARK(SinFast);
BENCHMARK(SinExact);
BENCHMARK(CosFast);
BENCHMARK(CosExact);
BENCHMARK(ExpFast);
BENCHMARK(ExpExact);
BENCHMARK(LogFast);
BENCHMARK(LogExact);
BENCHMARK(Atan2Fast);
BENCHMARK(Atan2Exact);
BENCHMARK_MAIN();
