// The surround virtualizer's blocks allocate nothing, in every mode it has: the render of
// 5.1 and 7.1 with and without the dry/wet mix, equaliser and LFE switches, the test tone,
// mono output, the fold path, effects off, the lockout and blocks longer than 512 frames.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "alloc/allocation_counter.h"
#include "engine/instance.h"
#include "support/host_fixture.h"

using bvdsp::test::AllocationScope;
using bvdsp::test::LongBuffers;
using bvdsp::test::MakeFormat;
using bvdsp::test::PayloadBuilder;
using bvdsp::test::TestHost;

namespace {

struct Mode {
  const char *name;
  std::function<void(TestHost &)> setUp;
};

// Common starting point of the modes, with the virtualizer as component 0. The builder appends
// fields in call order, so the order of the F32 and U8 calls is the payload's layout. A mode
// changes the base by sending a parameter again afterwards, so its own calls must follow this one.
void Virtualizer(TestHost &h, float wet) {
  h.Create(BVDSP_COMPONENT_SURROUND_VIRTUALIZER, 0);
  h.SetF32(0, -11, 1.0f);
  h.SetF32(0, -12, wet);
  h.SetU8(0, 2, 1);
  h.Set(0, 6, PayloadBuilder().F32(0.9f).F32(1.0f).F32(0.3f).F32(1.0f).F32(1.0f).U8(1).U8(0));
  h.Set(0, 10, PayloadBuilder().F32(1.0f).F32(120.0f).F32(0.7071f).U8(1).U8(0));
  h.Set(0, 4, PayloadBuilder().F32(2000.0f).F32(1.0f).F32(3.0f));
}

std::vector<Mode> Modes() {
  return {
      {"RenderWet", [](TestHost &h) { Virtualizer(h, 1.0f); }},
      {"RenderDryWetWithEqualiser",
       [](TestHost &h) {
         Virtualizer(h, 0.6f);
         h.SetU8(0, 3, 1);
       }},
      {"LfeOffStoredResponses",
       [](TestHost &h) {
         Virtualizer(h, 0.3f);
         // Same payload as in the base setup except for the first byte flag, which goes from 1 to
         // 0.
         h.Set(0, 10, PayloadBuilder().F32(1.0f).F32(120.0f).F32(0.7071f).U8(0).U8(0));
         h.Set(0, 12, PayloadBuilder().F32(0.8f).F32(1.0f).F32(0.0f).F32(1.0f).F32(1.0f).U8(1).U8(1));
       }},
      {"TestTone",
       [](TestHost &h) {
         Virtualizer(h, 0.5f);
         h.Set(0, 16, PayloadBuilder().U8(2).U8(0).F32(0.5f).F32(1000.0f).F32(0.5f));
       }},
      {"SwitchedOff",
       [](TestHost &h) {
         Virtualizer(h, 1.0f);
         // Takes back the 1 that the base setup stored in parameter 2.
         h.SetU8(0, 2, 0);
       }},
      {"EffectsOffStillActive",
       [](TestHost &h) {
         Virtualizer(h, 1.0f);
         h.SetU8(0, -9, 1);
         h.SetU8(0, -2, 0);
       }},
      {"AnalysersOn",
       [](TestHost &h) {
         Virtualizer(h, 0.8f);
         const uint8_t first[] = {0, 1}, second[] = {1, 1};
         uint8_t reply[4];  // the export refuses a request without an output area
         BVDSPAPI_ReadWriteData(h.Instance(), 0, 0, first, 2, reply);
         BVDSPAPI_ReadWriteData(h.Instance(), 0, 0, second, 2, reply);
         // Makes sure the mode really runs with both analysers on; otherwise a count of zero would
         // prove nothing about them. A failing ASSERT returns from this lambda only, so the test
         // records the failure and still runs the blocks.
         ASSERT_NE(h.Instance()->ComponentSlots[0]->Analysers[0].AnalyserEnabled, 0u);
         ASSERT_NE(h.Instance()->ComponentSlots[0]->Analysers[1].AnalyserEnabled, 0u);
       }},
      {"Lockout",
       [](TestHost &h) {
         Virtualizer(h, 1.0f);
         // Set directly on the component, not through a parameter; the test clears it again after
         // the blocks.
         h.Instance()->ComponentSlots[0]->ComponentLockout = 1;
       }},
  };
}

TEST(VirtualizerAllocations, NoneInAnyMode) {
  struct Layout {
    int32_t count;
    uint32_t mask;
  } const layouts[] = {{2, 0x3}, {6, 0x3F}, {6, 0x60F}, {8, 0x63F}, {2, 0x0}, {1, 0x4}};
  for (const Mode &mode : Modes()) {
    TestHost host;
    mode.setUp(host);
    const LongBuffers longBuffers(1500, 0.01f);
    const AudioBlock &longBlock = longBuffers.block;
    // Filled inside the scope and checked after it, so that reporting a failure is not itself
    // counted.
    uint64_t counted;
    {
      AllocationScope scope;
      // Each round runs 6 by 6 layouts at 5 lengths, 180 blocks, so a mode sees 540 on one host.
      // Length 0 covers the empty block and 1500 the long one.
      for (int round = 0; round < 3; ++round) {
        for (const Layout &in : layouts) {
          for (const Layout &out : layouts) {
            for (const int32_t frames : {0, 1, 37, 512, 1500}) {
              // The refill and both MakeFormat calls run inside the counting scope, so an
              // allocation in any of them would fail the mode just as one in the engine would.
              host.Buffers().FillRamp(0xFF);
              const StreamFormat input = MakeFormat(in.count, in.mask, frames);
              const StreamFormat output = MakeFormat(out.count, out.mask, frames);
              const AudioBlock *block = frames > 512 ? &longBlock : &host.Buffers().block;
              BVDSPAPI_Process(host.Instance(), block, &input, &output);
            }
          }
        }
      }
      counted = scope.Count();
    }
    EXPECT_EQ(counted, 0u) << mode.name;
    // Releases the lockout before the host is destroyed at the end of this iteration, so that
    // teardown meets an unlocked component.
    if (std::string(mode.name) == "Lockout") host.Instance()->ComponentSlots[0]->ComponentLockout = 0;
  }
}

}  // namespace
