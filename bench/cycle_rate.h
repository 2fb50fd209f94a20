// The core's clock as the benchmarks find it: the time stamp counter of a virtual or
// boosting processor does not tick with the core, so the rate is measured from a chain
// of dependent integer additions, one cycle each on every x86-64 core.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace bench {

inline double MeasureCycleRateOnce(int64_t kLoops = 4000000) {
  constexpr int64_t kAddsPerLoop = 50;
  uint64_t chain = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < kLoops; ++i) {
#if defined(__x86_64__)
    __asm__ volatile(".rept 50\n\tadd $1, %0\n\t.endr" : "+r"(chain));
#else
    for (int k = 0; k < kAddsPerLoop; ++k) __asm__ volatile("" : "+r"(chain));
#endif
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return double(kLoops * kAddsPerLoop) / seconds;
}

// Cycles per second: the best of a few measurements (an interruption only slows one).
inline double CycleRate() {
  static const double rate = [] {
    double best = 0.0;
    for (int i = 0; i < 7; ++i) best = std::max(best, MeasureCycleRateOnce());
    return best;
  }();
  return rate;
}

// Cycles that one call of fn takes, where the clock moves with the load of the machine:
// each round times a batch of calls and then a short chain of additions (the clock of
// that moment); the median of the rounds' products drops the rounds that another
// program interrupted.
template <class Fn>
double CyclesPerCall(Fn fn, int32_t callsPerRound = 64, int32_t rounds = 61) {
  std::vector<double> cycles;
  fn();  // warm the caches
  for (int32_t round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < callsPerRound; ++i) fn();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cycles.push_back(seconds / callsPerRound * MeasureCycleRateOnce(4000));
  }
  std::sort(cycles.begin(), cycles.end());
  return cycles[cycles.size() / 2];
}

}  // namespace bench
