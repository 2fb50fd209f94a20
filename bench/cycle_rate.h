// The core's clock as the benchmarks find it: the time stamp counter of a virtual or
// boosting processor does not tick with the core, so the rate is measured from a chain
// of dependent integer additions, one cycle each on every x86-64 core.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace bench {

inline double MeasureCycleRateOnce() {
  constexpr int64_t kLoops = 4000000;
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

}  // namespace bench
