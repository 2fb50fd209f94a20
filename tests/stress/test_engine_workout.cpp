// Every export at once: blocks on an audio thread, record calls on another, and control
// calls of every kind from one or more control threads taking turns, for a bounded time.
// Under ThreadSanitizer any unsynchronised access is a failure; in every build the
// instance must afterwards agree with what the control calls did, every handshake byte
// must be lowered and every block must have stayed finite and inside its frames.
//
// The seed is printed; BVDSP_STRESS_SEED=<n> replays a run's choices (the interleaving
// of the threads is the scheduler's).
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

#include "stress/engine_workout.h"

using bvdsp::workout::Describe;
using bvdsp::workout::RunWorkout;
using bvdsp::workout::WorkoutOptions;
using bvdsp::workout::WorkoutResult;

namespace {

uint32_t Seed() {
  if (const char *text = std::getenv("BVDSP_STRESS_SEED")) return uint32_t(std::strtoul(text, nullptr, 0));
  return std::random_device{}();
}

struct WorkoutCase {
  const char *name;
  int32_t controlThreads;
  bool hardware;
  bool virtualizers;
  int32_t milliseconds;
};

// Several control threads interleave the same calls differently; a channel-mapper-only
// run turns the slots over fastest; a hardware instance must hand every block back as it
// came, whatever the control threads do.
const WorkoutCase kCases[] = {
    {"OneControlThread", 1, false, true, 4000},
    {"ThreeControlThreadsTakingTurns", 3, false, true, 4000},
    {"ChannelMappersOnly", 2, false, false, 2500},
    {"HardwareInstance", 2, true, true, 1500},
};

void PrintTo(const WorkoutCase &c, std::ostream *out) { *out << c.name; }

class EngineWorkout : public ::testing::TestWithParam<WorkoutCase> {};

TEST_P(EngineWorkout, EveryExportRunsBesideTheAudioThreadAndTheInstanceStaysConsistent) {
  const WorkoutCase &c = GetParam();
  WorkoutOptions options;
  options.seed = Seed();
  options.duration = std::chrono::milliseconds(c.milliseconds);
  options.controlThreads = c.controlThreads;
  options.hardware = c.hardware;
  options.virtualizers = c.virtualizers;
  std::cout << "seed " << options.seed << std::endl;
  SCOPED_TRACE(::testing::Message() << "seed " << options.seed);

  const WorkoutResult result = RunWorkout(options);
  std::cout << Describe(result) << std::endl;
  EXPECT_TRUE(result.Consistent()) << Describe(result);
  EXPECT_GT(result.blocks, 0u);
  EXPECT_GT(result.creations, 0u);
  EXPECT_GT(result.disposals, 0u);
  if (c.virtualizers) {
    EXPECT_GT(result.virtualizerCreations, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineWorkout, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WorkoutCase> &info) { return std::string(info.param.name); });

}  // namespace
