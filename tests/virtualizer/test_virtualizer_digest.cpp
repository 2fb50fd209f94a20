// A fixed 7.1 render through the exports, reduced to one FNV-1a 64 digest of the output
// float bits. The Linux library and the Windows DLL must both give the committed value:
// a change means the rendered samples changed (design math, FIR kernel, mix order).
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/host_fixture.h"
#include "tests/virtualizer/virtualizer_fixture.h"

namespace bvdsp::testing {
namespace {

using bvdsp::test::MakeFormat;
using bvdsp::test::PayloadBuilder;
using bvdsp::test::TestHost;

constexpr uint64_t kCommittedDigest = 0xd7f1a3d4f8b19ae3ull;

struct Fnv1a64 {
  uint64_t value = 0xcbf29ce484222325ull;
  void Add(float sample) {
    uint32_t bits;
    std::memcpy(&bits, &sample, 4);
    for (int32_t b = 0; b < 4; ++b) {
      value ^= (bits >> (8 * b)) & 0xFF;
      value *= 0x100000001b3ull;
    }
  }
};

TEST(VirtualizerDigest, FixedSevenOneRenderMatchesTheCommittedDigest) {
  TestHost host;
  host.Create(BVDSP_COMPONENT_SURROUND_VIRTUALIZER, 0, 48000);
  ASSERT_EQ(host.SetF32(0, -11, 1.0f), 4u);
  ASSERT_EQ(host.SetF32(0, -12, 0.8f), 4u);
  ASSERT_EQ(host.SetU8(0, 2, 1), 1u);
  // Front and side parametric with fractional cross delays (phase stretch), back from
  // the stored responses, a centre level, the equaliser and the LFE low-pass.
  ASSERT_EQ(host.Set(0, 6, PayloadBuilder().F32(0.9f).F32(1.2f).F32(0.31f).F32(0.8f).F32(1.0f).U8(1).U8(0)), 22u);
  ASSERT_EQ(host.Set(0, 12, PayloadBuilder().F32(0.7f).F32(1.0f).F32(0.0f).F32(1.0f).F32(1.0f).U8(1).U8(1)), 22u);
  ASSERT_EQ(host.Set(0, 14, PayloadBuilder().F32(0.6f).F32(0.9f).F32(0.27f).F32(1.1f).F32(0.8f).U8(1).U8(0)), 22u);
  ASSERT_EQ(host.Set(0, 8, PayloadBuilder().F32(0.75f).F32(1.3f).F32(1.0f).U8(1).U8(0)), 14u);
  ASSERT_EQ(host.Set(0, 4, PayloadBuilder().F32(2500.0f).F32(1.2f).F32(4.0f)), 12u);
  ASSERT_EQ(host.SetU8(0, 3, 1), 1u);
  ASSERT_EQ(host.Set(0, 10, PayloadBuilder().F32(1.2f).F32(120.0f).F32(0.7071f).U8(1).U8(0)), 14u);

  const StreamFormat input = MakeFormat(8, kMask71, BVDSP_MAX_FRAMES);
  const StreamFormat output = MakeFormat(2, kMaskStereo, BVDSP_MAX_FRAMES);
  Noise noise{0xd16e57};
  Fnv1a64 digest;
  for (int32_t block = 0; block < 24; ++block) {
    for (int32_t c = 0; c < 8; ++c) {
      for (int32_t i = 0; i < BVDSP_MAX_FRAMES; ++i) host.Buffers().samples[c][i] = 0.5f * noise.Next();
    }
    host.Process(input, output);
    for (int32_t c = 0; c < 2; ++c) {
      for (int32_t i = 0; i < BVDSP_MAX_FRAMES; ++i) digest.Add(host.Buffers().samples[c][i]);
    }
  }
  EXPECT_EQ(digest.value, kCommittedDigest) << std::hex << "digest 0x" << digest.value;
}

}  // namespace
}  // namespace bvdsp::testing
