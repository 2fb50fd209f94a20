// The channel mapper through the exports: which speakers it fills, with which gains, and
// what it leaves alone.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/atomic_fields.h"
#include "engine/channel_mapper.h"
#include "engine/instance.h"
#include "support/host_fixture.h"

using namespace bvdsp;
using bvdsp::test::MakeFormat;
using bvdsp::test::TestHost;

namespace {

constexpr float kDown = 0.7083f;

struct MapperCase {
  const char *name;
  uint32_t inputMask;
  uint32_t inputSlots;  // slots that carry signal
  uint32_t outputMask;
  int outputCount;
  // expected[slot]: sum of gain × input slot in the listed order; empty = unchanged
  std::vector<std::vector<std::pair<int, float>>> expected;
};

void PrintTo(const MapperCase &c, std::ostream *os) { *os << c.name; }

class ChannelMapperTest : public ::testing::TestWithParam<MapperCase> {};

TEST_P(ChannelMapperTest, FillsTheMissingOutputSpeakers) {
  const MapperCase &c = GetParam();
  TestHost host;
  host.Create(BVDSP_COMPONENT_CHANNEL_MAPPER, 0);
  ASSERT_EQ(host.SetF32(0, -11, 1.0f), 4u);
  host.Buffers().FillRamp(c.inputSlots);
  std::vector<std::vector<float>> input(8);
  for (int k = 0; k < 8; ++k) input[k].assign(host.Buffers().samples[k], host.Buffers().samples[k] + 512);
  host.Process(MakeFormat(2, c.inputMask, 128), MakeFormat(c.outputCount, c.outputMask, 128));
  for (int k = 0; k < 8; ++k) {
    for (int i = 0; i < 512; ++i) {
      float want = input[k][i];
      if (size_t(k) < c.expected.size() && !c.expected[k].empty() && i < 128) {
        want = 0.0f;
        for (const auto &[slot, gain] : c.expected[k]) want = want + gain * input[slot][i];
      }
      ASSERT_EQ(host.Buffers().samples[k][i], want) << "slot " << k << " frame " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ChannelMapperTest,
    ::testing::Values(
        // Stereo into 5.1 with back speakers: centre and LFE from both fronts, backs from their side.
        MapperCase{"StereoToBackFiveOne", 0x3, 0x3, 0x3F, 6,
                   {{}, {}, {{0, kDown}, {1, kDown}}, {{0, kDown}, {1, kDown}}, {{0, kDown}}, {{1, kDown}}}},
        // No output mask: untouched, also where the input has speakers the output lacks.
        MapperCase{"NoOutputMask", 0x63F, 0xFF, 0x0, 2, {}},
        // No input mask and a stereo output: the right becomes a copy of the left.
        MapperCase{"NoInputMask", 0x0, 0x1, 0x3, 2, {{}, {{0, 1.0f}}}},
        // The same speakers in and out: nothing to fill.
        MapperCase{"SameLayout", 0x63F, 0xFF, 0x63F, 8, {}},
        // It folds nothing away: 7.1 into stereo stays as it is.
        MapperCase{"FoldsNothing", 0x63F, 0xFF, 0x3, 2, {}},
        // Centre only into stereo: both fronts are the centre (it is not in the output).
        MapperCase{"CentreToStereo", 0x4, 0x4, 0x3, 2, {{{2, 1.0f}}, {{2, 1.0f}}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ChannelMapper, UnsetInputGainPassesSilenceOn) {
  TestHost host;
  host.Create(0, 0);
  host.Buffers().FillRamp(0x3);
  host.Process(MakeFormat(2, 0x3, 64), MakeFormat(6, 0x3F, 64));
  for (int k = 0; k < 6; ++k)
    for (int i = 0; i < 64; ++i) ASSERT_EQ(host.Buffers().samples[k][i], 0.0f);
}

TEST(ChannelMapper, DoesNotRunWithEffectsOffUnlessMarked) {
  TestHost host;
  host.Create(0, 0);
  host.SetF32(0, -11, 0.0f);  // it would silence everything if it ran
  host.SetU8(0, -2, 0);
  host.SetU8(0, -19, 1);
  host.Buffers().FillRamp(0x3);
  const float left = host.Buffers().samples[0][5];
  host.Process(MakeFormat(2, 0x3, 64), MakeFormat(2, 0x3, 64));
  EXPECT_EQ(host.Buffers().samples[0][5], left);
}

TEST(ChannelMapper, LockoutLeavesTheBlockUntouchedAndBusyIsLowered) {
  TestHost host;
  host.Create(0, 0);
  ComponentHeader *state = host.Instance()->ComponentSlots[0];
  host.Buffers().FillRamp(0x3);
  StreamFormat in = MakeFormat(2, 0x3, 64), out = MakeFormat(6, 0x3F, 64);
  RaiseFlag(state->ComponentLockout);
  ChannelMapperProcess(state, &host.Buffers().block, &in, &out, 0);
  LowerFlag(state->ComponentLockout);
  EXPECT_EQ(host.Buffers().samples[2][10], 0.0f) << "no fill under the lockout";
  EXPECT_EQ(state->ComponentBusy, 0);
  ChannelMapperProcess(state, &host.Buffers().block, &in, &out, 1);
  EXPECT_NE(host.Buffers().samples[2][10], 0.0f) << "the effects-off flag is not consulted";
  EXPECT_EQ(state->ComponentBusy, 0);
}

TEST(ChannelMapper, HandlersConsumeAndWriteNothing) {
  TestHost host;
  host.Create(0, 0);
  const ComponentHeader before = *host.Instance()->ComponentSlots[0];
  uint8_t payload[16];
  std::memset(payload, 1, sizeof(payload));
  uint8_t output[16];
  std::memset(output, 0xCC, sizeof(output));
  for (const int32_t id : {0, 1, 16, 1000}) {
    EXPECT_EQ(BVDSPAPI_SetParameter(host.Instance(), 0, id, 0, payload, sizeof(payload)), 0u);
    EXPECT_EQ(BVDSPAPI_ReadWriteData(host.Instance(), 0, id, payload, sizeof(payload), output), 0u);
  }
  for (uint8_t b : output) EXPECT_EQ(b, 0xCC);
  EXPECT_EQ(0, std::memcmp(&before, host.Instance()->ComponentSlots[0], sizeof(before)));
}

}  // namespace
