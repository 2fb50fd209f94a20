// A random workout of every export of one engine instance: an audio thread processes
// blocks of varying formats, frame counts (0, negative, up to 2048 in long buffers) and
// block modes, a second thread records, and one or more control threads make the control
// calls (creation and disposal storms of both component types, solo changes, virtualizer
// redesigns and analyses, meter reads, format calls, every instance and header parameter,
// Clear, OnIdle, every data id). The host serialises control calls, so control threads
// take turns under one lock; a model of the slots, the scan bounds, the solo selection and
// the last I/O formats follows what they did. Afterwards the instance is checked against
// the model.
//
// No test framework here: the stress suite and the soak program in bench/ both run it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace bvdsp::workout {

struct WorkoutOptions {
  uint32_t seed = 1;
  std::chrono::milliseconds duration{2000};
  // Control threads take turns under one lock; more than one interleaves differently.
  int32_t controlThreads = 1;
  bool recordThread = true;
  // The instance is made with the hardware flag: every block must come back untouched.
  bool hardware = false;
  // Surround virtualizers are created too (each creation designs 13 FIR filters).
  bool virtualizers = true;
};

struct WorkoutResult {
  uint64_t blocks = 0;
  uint64_t records = 0;
  uint64_t controlCalls = 0;
  uint64_t creations = 0;  // components actually made, both types
  uint64_t virtualizerCreations = 0;
  uint64_t disposals = 0;
  uint64_t analyses = 0;  // analysis requests answered with a reply
  double worstBlockSeconds = 0.0;
  uint64_t violationCount = 0;
  std::vector<std::string> violations;  // the first few, in the order found

  bool Consistent() const { return violationCount == 0; }
  // Adds the counts of another run; the worst block is the worse of the two.
  void Accumulate(const WorkoutResult &other);
};

// One instance lifetime: Initialize, the threads for the duration, the checks, then every
// component disposed and the instance freed.
WorkoutResult RunWorkout(const WorkoutOptions &options);

// One line of counts, and the violations below it.
std::string Describe(const WorkoutResult &result);

}  // namespace bvdsp::workout
