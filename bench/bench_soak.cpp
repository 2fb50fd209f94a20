// A long soak of the engine: the stress suite's workout (every export, blocks on an audio
// thread, record calls, control calls from one to three control threads taking turns),
// run round after round on fresh instances for a set time. Not a Google Benchmark: it
// reports the blocks processed, the control calls made and the worst block time, and
// exits with status 1 on the first round whose instance is inconsistent afterwards.
//
//   bench_soak [seconds] [first seed]      (default: 60 s, a random seed)
//   BVDSP_SOAK_SECONDS=600 bench_soak      (the same through the environment)
//   BVDSP_SOAK_ROUND_SECONDS=10            (length of one instance's round)
//
// Under Valgrind's Helgrind: valgrind --tool=helgrind --suppressions=bench/helgrind.supp
// build/native/bench_soak 20 (see that file for what it suppresses and why).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "stress/engine_workout.h"

using bvdsp::workout::Describe;
using bvdsp::workout::RunWorkout;
using bvdsp::workout::WorkoutOptions;
using bvdsp::workout::WorkoutResult;

namespace {

double Setting(int argc, char **argv, int index, const char *variable, double fallback) {
  if (argc > index) return std::strtod(argv[index], nullptr);
  if (const char *text = std::getenv(variable)) return std::strtod(text, nullptr);
  return fallback;
}

}  // namespace

int main(int argc, char **argv) {
  const double seconds = Setting(argc, argv, 1, "BVDSP_SOAK_SECONDS", 60.0);
  const double roundSeconds = Setting(argc, argv, 99, "BVDSP_SOAK_ROUND_SECONDS", 10.0);
  uint32_t seed = argc > 2 ? uint32_t(std::strtoul(argv[2], nullptr, 0)) : std::random_device{}();
  std::printf("soak: %.0f s in rounds of %.0f s, first seed %u\n", seconds, roundSeconds, seed);
  std::fflush(stdout);

  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(seconds));
  WorkoutResult total;
  int round = 0;
  while (round == 0 || Clock::now() < end) {
    const double left = std::chrono::duration<double>(end - Clock::now()).count();
    WorkoutOptions options;
    options.seed = seed;
    options.duration = std::chrono::milliseconds(int64_t(1000.0 * std::max(0.1, std::min(roundSeconds, left))));
    options.controlThreads = 1 + round % 3;
    // Every fifth round on a hardware instance, whose blocks must come back untouched.
    options.hardware = round % 5 == 4;
    const WorkoutResult result = RunWorkout(options);
    std::printf("round %d (seed %u, %d control thread%s%s): %s\n", round, seed, options.controlThreads,
                options.controlThreads == 1 ? "" : "s", options.hardware ? ", hardware" : "", Describe(result).c_str());
    std::fflush(stdout);
    total.Accumulate(result);
    if (!result.Consistent()) {
      std::fprintf(stderr, "soak FAILED in round %d: replay with seed %u\n", round, seed);
      return 1;
    }
    ++round;
    seed = seed * 1664525u + 1013904223u;
  }
  std::printf("soak passed: %d rounds, %s\n", round, Describe(total).c_str());
  return 0;
}
