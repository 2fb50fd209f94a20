// BVDSPAPI_Process allocates nothing: many blocks over many formats and configurations
// of the frame, with every allocation of the program counted while they run.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "alloc/allocation_counter.h"
#include "support/host_fixture.h"

using bvdsp::test::AllocationScope;
using bvdsp::test::LongBuffers;
using bvdsp::test::MakeFormat;
using bvdsp::test::PayloadBuilder;
using bvdsp::test::TestHost;

namespace {

// The counter itself must see what it is meant to catch.
TEST(AllocationCounter, CountsWhatItCovers) {
  {
    AllocationScope scope;
    int *p = new int(7);
    EXPECT_GE(scope.Count(), 1u);
    delete p;
  }
  if (bvdsp::test::AllocationCounterCoversMalloc()) {
    AllocationScope scope;
    // The volatile pointer makes the result of malloc observable, so the compiler cannot drop the
    // malloc and free as an unused pair.
    void *volatile p = std::malloc(24);
    EXPECT_GE(scope.Count(), 1u);
    std::free(p);
  }
  // Scopes do not nest, so the two earlier ones sit in blocks of their own and are closed by now.
  AllocationScope empty;
  EXPECT_EQ(empty.Count(), 0u);
}

struct FormatPair {
  StreamFormat input, output;
};

// Pairs each of the 7 layouts with each of the 7 at 5 lengths, 245 pairs in all. Input and output
// of a pair share one frame count, which the choice of block in the test relies on.
std::vector<FormatPair> Formats() {
  std::vector<FormatPair> pairs;
  // The masks need not match the counts: 0x63F has 8 bits set but also goes with 12 channels, and
  // 0x0 names no speaker for 2.
  struct Layout {
    int32_t count;
    uint32_t mask;
  } const layouts[] = {{1, 0x4}, {2, 0x3}, {6, 0x3F}, {6, 0x60F}, {8, 0x63F}, {2, 0x0}, {12, 0x63F}};
  for (const Layout &in : layouts) {
    for (const Layout &out : layouts) {
      for (const int32_t frames : {1, 17, 480, 512, 1500}) {
        pairs.push_back({MakeFormat(in.count, in.mask, frames), MakeFormat(out.count, out.mask, frames)});
      }
    }
  }
  return pairs;
}

struct Configuration {
  const char *name;
  std::function<void(TestHost &)> setUp;
};

// Creates the mappers in list order. The setups below address components by these ids, so an id
// has to be listed here before a setup sets anything more on it.
void Mappers(TestHost &h, std::initializer_list<int> ids) {
  for (const int id : ids) {
    h.Create(BVDSP_COMPONENT_CHANNEL_MAPPER, id);
    h.SetF32(id, -11, 1.0f);
    h.SetF32(id, -12, 0.5f);
  }
}

std::vector<Configuration> Configurations() {
  return {
      {"MapperChain", [](TestHost &h) { Mappers(h, {0, 1, 7}); }},
      {"ParallelMapper",
       [](TestHost &h) {
         Mappers(h, {0, 3});
         h.SetU8(3, -8, 0);
         h.SetU8(3, -7, 1);
       }},
      {"EffectsOffWithHighPass",
       [](TestHost &h) {
         Mappers(h, {0, 2});
         h.SetU8(2, -9, 1);
         h.SetU8(0, -2, 0);
         h.Set(0, -23, PayloadBuilder().U8(1).F32(120.0f).F32(0.7071f));
       }},
      {"SoloWithBoost",
       [](TestHost &h) {
         Mappers(h, {0, 4});
         h.SetU8(4, -10, 1);
       }},
      {"Mute",
       [](TestHost &h) {
         Mappers(h, {0});
         h.SetU8(0, -1, 1);
       }},
      {"ChannelMapOnly",
       [](TestHost &h) {
         Mappers(h, {0});
         h.SetU8(0, -18, 1);
       }},
  };
}

TEST(ProcessAllocations, NoneOverManyBlocksAndFormats) {
  const std::vector<FormatPair> formats = Formats();
  for (const Configuration &configuration : Configurations()) {
    TestHost host;
    configuration.setUp(host);
    host.Buffers().FillRamp(0xFF);
    const LongBuffers longBuffers(1500, 0.01f);
    const AudioBlock &longBlock = longBuffers.block;
    // Declared outside the block so that the count outlives the scope: the expectation then runs
    // with counting closed, and what the test framework allocates is not charged to the engine.
    uint64_t counted;
    {
      AllocationScope scope;
      // One host takes all 4 rounds of 245 pairs, 980 blocks, without being rebuilt, so changes of
      // format between blocks are covered as well as steady running.
      for (int round = 0; round < 4; ++round) {
        for (const FormatPair &pair : formats) {
          // The 1500-frame pairs need the long buffers; lengths up to 512 use the host's own.
          const AudioBlock *block = pair.input.Frames > 512 ? &longBlock : &host.Buffers().block;
          BVDSPAPI_Process(host.Instance(), block, &pair.input, &pair.output);
        }
      }
      counted = scope.Count();
    }
    EXPECT_EQ(counted, 0u) << configuration.name;
  }
}

}  // namespace
