// One thread renders virtualizer blocks while the control thread redesigns groups
// (parameters 6, 8, 12, 14), replaces the equaliser, LFE and test-tone sets, switches
// the virtualizer, the wet amount and the analysers and runs analyses. Under
// ThreadSanitizer any unsynchronised access is a failure; in every build the output must
// stay finite and every handshake byte lowered afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

#include "analyser/decade_band_tables.h"
#include "analyser/octave_band_tables.h"
#include "engine/instance.h"
#include "support/host_fixture.h"

using bvdsp::test::MakeFormat;
using bvdsp::test::PayloadBuilder;
using bvdsp::test::TestHost;

namespace {

// A rendering thread cycles through four format pairs and checks each output for finite samples,
// while the test thread sends random parameter payloads and data requests to the one component in
// slot 0. The component is created before the renderer starts and is not disposed during the run,
// so each change lands on a live virtualizer. Results pass back through atomics, and the handshake
// bytes are read only after the join.
constexpr auto kRunTime = std::chrono::milliseconds(2500);

TEST(VirtualizerStress, RedesignsAndSwitchesWhileBlocksRun) {
  // Both table initialisers run before the second thread exists, so filling the tables cannot
  // overlap with a block.
  bvdsp::R80TablesStaticInit();
  bvdsp::BandTablesStaticInit();
  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE(::testing::Message() << "seed " << seed);
  TestHost host;
  DspInstance *instance = host.Instance();
  host.Create(BVDSP_COMPONENT_SURROUND_VIRTUALIZER, 0);
  host.SetF32(0, -11, 1.0f);
  host.SetU8(0, 2, 1);
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> blocks{0};
  std::atomic<bool> finite{true};

  std::thread audio([&] {
    bvdsp::test::HostBuffers buffers;
    const StreamFormat formats[][2] = {
        {MakeFormat(8, 0x63F, 512), MakeFormat(2, 0x3, 512)},
        {MakeFormat(6, 0x3F, 256), MakeFormat(2, 0x3, 256)},
        {MakeFormat(8, 0x63F, 480), MakeFormat(2, 0x0, 480)},
        {MakeFormat(6, 0x60F, 128), MakeFormat(2, 0x3, 128)},
    };
    uint64_t n = 0;
    // Gathered in a plain local and published once after the loop; one non-finite sample keeps it
    // false for the rest of the run.
    bool ok = true;
    while (!stop.load(std::memory_order_relaxed)) {
      buffers.FillRamp(0xFF, 1.0f / 512.0f);
      const auto &pair = formats[n % 4];
      BVDSPAPI_Process(instance, &buffers.block, &pair[0], &pair[1]);
      // The output is read from the same sample arrays that the ramp filled. Every output format
      // here has two channels, and only its own frame count is scanned, for example 128 frames for
      // the last pair.
      for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < pair[1].Frames; ++i) ok = ok && std::isfinite(buffers.samples[c][i]);
      }
      ++n;
      std::this_thread::yield();
    }
    blocks.store(n);
    finite.store(ok);
  });

  std::mt19937 random(seed);
  // Steps of a thousandth from 0 to 0.999, so 1 itself is never drawn.
  auto unit = [&] { return float(random() % 1000) / 1000.0f; };
  uint8_t reply[16];
  const auto end = std::chrono::steady_clock::now() + kRunTime;
  while (std::chrono::steady_clock::now() < end) {
    const int32_t pairIds[] = {6, 12, 14};
    switch (random() % 9) {
      case 0:
      // Two of the nine draws land here, so these three ids together are changed twice as often as
      // parameter 8.
      case 1: {
        const int32_t id = pairIds[random() % 3];
        PayloadBuilder p;
        p.F32(unit()).F32(unit() * 2.0f).F32(unit() * 0.8f);
        // Half of the payloads stop after three floats and half carry two more floats and two flag
        // bytes, so both lengths are exercised. The first flag is 1 in three draws of four, the
        // second in one of three.
        if (random() % 2) p.F32(unit()).F32(unit()).U8(uint8_t(random() % 4 != 0)).U8(uint8_t(random() % 3 == 0));
        host.Set(0, id, p);
        break;
      }
      case 2:
        host.Set(0, 8, PayloadBuilder().F32(unit()).F32(unit() * 2.0f).F32(unit()).U8(1).U8(uint8_t(random() % 2)));
        break;
      case 3:
        // The ranges are 200 to 8192, 0.5 to 1.499 and -6 to just under 6; a unit draw of 0.5
        // gives 4200, 1.0 and 0.
        host.Set(0, 4, PayloadBuilder().F32(200.0f + 8000.0f * unit()).F32(0.5f + unit()).F32(12.0f * unit() - 6.0f));
        host.SetU8(0, 3, uint8_t(random() % 2));
        break;
      case 4:
        host.Set(0, 10,
                 PayloadBuilder().F32(unit()).F32(60.0f + 200.0f * unit()).F32(0.7071f).U8(uint8_t(random() % 2)).U8(0));
        break;
      case 5: {
        const uint8_t channel = uint8_t(random() % 10);  // 8 and 9: no tone
        host.Set(0, 16, PayloadBuilder().U8(channel).U8(0).F32(unit()).F32(100.0f + 2000.0f * unit()).F32(unit()));
        break;
      }
      case 6:
        host.SetF32(0, -12, float(random() % 3) * 0.5f);
        host.SetU8(0, 2, uint8_t(random() % 4 != 0));
        break;
      case 7: {
        const uint8_t sw[] = {uint8_t(random() % 2), uint8_t(random() % 2)};
        // The replies in this case and the next are not inspected; the calls are there to run
        // beside the blocks.
        BVDSPAPI_ReadWriteData(instance, 0, 0, sw, 2, reply);
        const uint8_t channel[] = {uint8_t(random() % 3)};
        BVDSPAPI_ReadWriteData(instance, 0, 1, channel, 1, reply);
        break;
      }
      default: {
        // Only the first byte varies between requests. The call with id 3 follows at once on the
        // same thread, without a payload.
        const uint8_t request[] = {uint8_t(random() % 2), 0, 1, 0x00, 0x04, 0x00, 0x00, 3, 0, 0, 0};
        BVDSPAPI_ReadWriteData(instance, 0, 2, request, sizeof(request), reply);
        BVDSPAPI_ReadWriteData(instance, 0, 3, nullptr, 0, reply);
        break;
      }
    }
  }
  stop.store(true);
  // The join makes the renderer's final stores visible and lets the plain fields below be read
  // without a race.
  audio.join();

  EXPECT_GT(blocks.load(), 0u);
  EXPECT_TRUE(finite.load());
  const bvdsp::ComponentHeader *header = instance->ComponentSlots[0];
  // Zero here means that all four component bytes are lowered, since one set bit in any of them
  // would survive the OR.
  EXPECT_EQ(header->ComponentBusy | header->ComponentLockout | header->AnalyserBusy[0] | header->AnalyserBusy[1], 0);
  EXPECT_EQ(instance->ProcessBusy | instance->ProcessLockout, 0);
}

}  // namespace
