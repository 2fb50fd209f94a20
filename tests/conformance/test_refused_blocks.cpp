// Blocks the engine cannot process come back untouched, with nothing allocated and no
// component run: no instance, no block, no format, no channel array, or any one of the
// eight buffer pointers missing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "alloc/allocation_counter.h"
#include "conformance/engine_plan.h"
#include "conformance/slot_buffers.h"
#include "engine/instance.h"
#include "support/host_fixture.h"

namespace bvdsp::test {
namespace {

// Runs one engine, planned with a single mapper, through a list of named calls: one with valid
// arguments, the rest each lacking one thing. After each call the samples are compared byte for
// byte with their starting values, the allocations made during the call alone are checked, and the
// meters tell whether the mapper ran. The valid call comes first and is the positive control, so
// the refusals are judged against the meter state it left.
bool BuffersAsTheyWere(const SlotBuffers &buffers) {
  for (int32_t k = 0; k < BVDSP_MAX_CHANNELS; ++k) {
    if (std::memcmp(buffers.Samples(k), buffers.Initial(k), sizeof(float) * size_t(buffers.Length())) != 0) {
      return false;
    }
  }
  return true;
}

// The test passes valid arguments each time and the lambda itself drops one, so one loop serves
// all cases. The name also selects the expectation: the test compares it with "a whole block".
struct Call {
  std::string name;
  std::function<void(DspInstance *, const AudioBlock *, const StreamFormat *, const StreamFormat *)> process;
};

std::vector<Call> Calls() {
  std::vector<Call> calls = {
      {"a whole block", [](DspInstance *i, const AudioBlock *b, const StreamFormat *in,
                           const StreamFormat *out) { BVDSPAPI_Process(i, b, in, out); }},
      {"no instance", [](DspInstance *, const AudioBlock *b, const StreamFormat *in,
                         const StreamFormat *out) { BVDSPAPI_Process(nullptr, b, in, out); }},
      {"no block", [](DspInstance *i, const AudioBlock *, const StreamFormat *in,
                      const StreamFormat *out) { BVDSPAPI_Process(i, nullptr, in, out); }},
      {"no input format", [](DspInstance *i, const AudioBlock *b, const StreamFormat *,
                             const StreamFormat *out) { BVDSPAPI_Process(i, b, nullptr, out); }},
      {"no output format", [](DspInstance *i, const AudioBlock *b, const StreamFormat *in,
                              const StreamFormat *) { BVDSPAPI_Process(i, b, in, nullptr); }},
      {"no channel array",
       [](DspInstance *i, const AudioBlock *b, const StreamFormat *in, const StreamFormat *out) {
         AudioBlock block = *b;
         block.Channels = nullptr;
         BVDSPAPI_Process(i, &block, in, out);
       }},
  };
  for (int32_t missing = 0; missing < BVDSP_MAX_CHANNELS; ++missing) {
    // The index is captured by value because the lambda outlives this iteration.
    calls.push_back({"no buffer " + std::to_string(missing),
                     [missing](DspInstance *i, const AudioBlock *b, const StreamFormat *in, const StreamFormat *out) {
                       float *channels[BVDSP_MAX_CHANNELS];
                       // Copying the block alone would still share its pointer array, so the array
                       // is copied too. This reads all BVDSP_MAX_CHANNELS entries, even for a
                       // two-channel input.
                       std::memcpy(channels, b->Channels, sizeof(channels));
                       channels[missing] = nullptr;
                       AudioBlock block = *b;
                       block.Channels = channels;
                       BVDSPAPI_Process(i, &block, in, out);
                     }});
  }
  return calls;
}

TEST(RefusedBlocks, ComeBackUntouched) {
  TestHost host;
  EnginePlan plan;
  plan.name = "Mapper";
  plan.components.push_back(ComponentPlan{});
  ApplyPlan(host, plan, 48000);
  // With slot 0 empty the refusals would prove nothing, as there would be no component to run.
  ASSERT_NE(host.Instance()->ComponentSlots[0], nullptr);
  // Stereo into 7.1: a processed block fills six speakers and scales the front pair.
  const BlockCase block{2, 8, 0x3, 0x63F, 64, 64};
  const StreamFormat input = MakeFormat(block.inCount, block.inMask, block.inFrames);
  const StreamFormat output = MakeFormat(block.outCount, block.outMask, block.outFrames);
  SlotBuffers buffers;
  uint32_t meterCount = 2;  // the output channel count of the last block the mapper ran in
  for (const Call &call : Calls()) {
    SCOPED_TRACE(call.name);
    host.ReadMeters(0);  // zeroes the meters
    // Refilled per call, because the whole block has changed the samples.
    buffers.Prepare(block, 0);
    uint64_t allocations;
    {
      // The scope holds only the call, so allocations by the test framework are not counted.
      AllocationScope scope;
      call.process(host.Instance(), &buffers.Block(), &input, &output);
      allocations = scope.Count();
    }
    EXPECT_EQ(allocations, 0u);
    const bool processed = call.name == "a whole block";
    EXPECT_EQ(BuffersAsTheyWere(buffers), !processed);
    // Stays 8 for the refusals that follow: the count must survive them while the peaks, zeroed
    // before the call, remain 0.
    if (processed) meterCount = 8;
    const MeterReply meters = host.ReadMeters(0);
    EXPECT_EQ(meters.count, meterCount);
    if (!processed) {
      for (const float peak : meters.peaks) EXPECT_EQ(peak, 0.0f);
    }
  }
}

}  // namespace
}  // namespace bvdsp::test
