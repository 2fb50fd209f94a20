// One engine configuration of the conformance matrix: the instance switches, the
// components and how they are set, and the block mode word. A plan is set up once per
// sample rate and then runs every block of the matrix.
#pragma once

#include <cstdint>
#include <vector>

#include "support/host_fixture.h"

namespace bvdsp::test {

// The gains every plan sets: none is 1, so a gain stage that strays past its channels or
// frames changes bits there, and all are powers of two or exact on the test signal, so
// the output is the last meter point times an exact chain of factors.
inline constexpr float kInstanceInputGain = 0.75f;
inline constexpr float kComponentInputGain = 0.5f;
inline constexpr float kPostGain = 0.5f;
inline constexpr float kOutputGain = 0.5f;

struct ComponentPlan {
  int32_t id = 0;
  int32_t type = BVDSP_COMPONENT_CHANNEL_MAPPER;
  bool activeWhenEffectsOff = false;
  bool active = true;
  bool parallel = false;       // InPlace off, Parallel on
  float postGain = 1.0f;       // the virtualizer's wet amount
  // Surround virtualizer only:
  bool rendering = true;       // VirtualizerEnabled
  bool lowPassAndEqualiser = false;
  bool lockedOut = false;      // its reconfiguring lockout held for the whole matrix
  bool testTone = false;       // the test tone in the centre speaker
  bool analysers = false;      // both spectrum analysers switched on
  bool levels = false;         // every group designed with a non-zero level
};

struct EnginePlan {
  const char *name = "";
  bool hardware = false;
  bool channelMapOnly = false;
  bool processLockout = false;  // a creation's lockout held for the whole matrix
  bool mute = false;
  bool effectsOn = true;
  bool highPass = false;        // effects-off high-pass switched on
  std::vector<ComponentPlan> components;
  int32_t soloId = -1;
  uint32_t blockMode = 0;
};

// The configurations the matrix runs.
const std::vector<EnginePlan> &EnginePlans();

// Creates the plan's components at the rate and applies its settings through the
// exports (the held lockouts are raised directly on the records).
void ApplyPlan(TestHost &host, const EnginePlan &plan, int32_t sampleRate);

// Lowers the lockouts that ApplyPlan raised, so the host can dispose its components.
void ReleasePlan(TestHost &host, const EnginePlan &plan);

}  // namespace bvdsp::test
