// One thread processes blocks while another creates and disposes components, sets
// parameters, selects solo and reads meters, and a third records; run for a bounded time.
// Under ThreadSanitizer any unsynchronised access is a failure; in every build the
// meters and slots must be consistent afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

#include "engine/instance.h"
#include "support/host_fixture.h"

using bvdsp::test::MakeFormat;
using bvdsp::test::MeterReply;
using bvdsp::test::PayloadBuilder;
using bvdsp::test::TestHost;

namespace {

// Three threads share one engine instance. The test thread makes random control calls and mirrors
// creations and disposals in a local table, while one thread processes blocks and another records
// until a shared stop flag is raised. Meter replies are judged against the table during the run.
// After both workers are joined, the instance's own fields are compared with it.
constexpr auto kRunTime = std::chrono::milliseconds(2500);
constexpr int kSlotsUsed = 6;

// An empty slot must answer with no bytes at all. An occupied one answers with a count of at most
// 8 and 4 bytes per peak after a 4-byte head, so a count of 6 must come with 28 bytes.
bool MeterReplyIsSound(const MeterReply &reply, bool occupied) {
  if (!occupied) return reply.bytesWritten == 0;
  if (reply.count > 8 || reply.bytesWritten != 4 + 4 * reply.count) return false;
  for (const float peak : reply.peaks) {
    // The finite test has to be explicit: NaN compares false with both bounds and would pass them.
    if (!std::isfinite(peak) || peak < 0.0f || peak > 64.0f) return false;
  }
  return true;
}

TEST(ControlAndAudioThreads, RunTogetherWithoutRacesAndStayConsistent) {
  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE(::testing::Message() << "seed " << seed);
  TestHost host;
  DspInstance *instance = host.Instance();
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> blocks{0};

  std::thread audio([&] {
    // Local to this thread, so the sample memory itself is never shared with the other two.
    bvdsp::test::HostBuffers buffers;
    const StreamFormat formats[][2] = {
        {MakeFormat(2, 0x3, 512), MakeFormat(6, 0x3F, 512)},
        {MakeFormat(8, 0x63F, 256), MakeFormat(2, 0x3, 256)},
        {MakeFormat(6, 0x60F, 480), MakeFormat(6, 0x3F, 480)},
    };
    uint64_t n = 0;
    while (!stop.load(std::memory_order_relaxed)) {
      buffers.FillRamp(0xFF, 1.0f / 512.0f);  // |samples| below 0.5
      const auto &pair = formats[n % 3];
      // Mode is 1 on every fifth block and the formats cycle by three, so each format pair meets
      // both modes within 15 blocks: n = 0, 5 and 10 use pairs 0, 2 and 1 with Mode 1.
      buffers.block.Mode = uint32_t(n % 5 == 0);
      BVDSPAPI_Process(instance, &buffers.block, &pair[0], &pair[1]);
      ++n;
      std::this_thread::yield();  // a real audio thread leaves gaps between blocks
    }
    blocks.store(n);
  });

  std::thread recorder([&] {
    while (!stop.load(std::memory_order_relaxed)) {
      BVDSPAPI_Record(instance, 1, 2);
      std::this_thread::yield();
    }
  });

  std::mt19937 random(seed);
  // Only the test thread touches this table, so it needs no lock.
  bool occupied[kSlotsUsed] = {};
  bool soundReplies = true;
  const auto end = std::chrono::steady_clock::now() + kRunTime;
  while (std::chrono::steady_clock::now() < end) {
    const int id = int(random() % kSlotsUsed);
    switch (random() % 10) {
      case 0:
        // Creation is tried only where the table says the slot is empty, whereas disposal below
        // also hits empty slots; either way the entry ends up false.
        if (!occupied[id]) {
          BVDSPAPI_CreateComponent(instance, 0, id, 48000, 48000);
          occupied[id] = true;
        }
        break;
      case 1:
        BVDSPAPI_DisposeComponent(instance, 0, id);
        occupied[id] = false;
        break;
      case 2:
        host.SetF32(id, -11, float(random() % 3) * 0.5f);
        host.SetF32(id, -12, float(random() % 3) * 0.5f);
        break;
      case 3:
        host.SetU8(id, -10, uint8_t(random() % 2));
        break;
      case 4:
        // The draw is cast to int before the subtraction, because an unsigned operand would wrap
        // instead of going negative. Draws 0 to 3 give ids -6 to -9.
        host.SetU8(id, int32_t(-6 - int(random() % 4)), uint8_t(random() % 2));  // active, parallel, in place, effects-off
        break;
      case 5:
        host.SetU8(0, -2, uint8_t(random() % 2));
        host.SetU8(0, -1, uint8_t(random() % 8 == 0));
        break;
      case 6:
        host.Set(0, -23, PayloadBuilder().U8(uint8_t(random() % 2)).F32(float(50 + random() % 500)).F32(0.7071f));
        break;
      case 7:
        host.SetF32(0, -22, 0.5f);
        host.SetF32(0, -4, float(random() % 2));
        host.SetU8(0, -3, uint8_t(random() % 2));
        break;
      case 8:
        host.SetU8(0, -18, uint8_t(random() % 16 == 0));
        BVDSPAPI_Clear(instance, -1);
        break;
      default:
        // A failure sticks: once false, the short circuit also skips further meter reads.
        soundReplies = soundReplies && MeterReplyIsSound(host.ReadMeters(id), occupied[id]);
        break;
    }
  }
  stop.store(true);
  // The checks below read instance fields without synchronisation, so both workers must have ended
  // first.
  audio.join();
  recorder.join();

  EXPECT_TRUE(soundReplies);
  EXPECT_GT(blocks.load(), 0u);
  for (int id = 0; id < kSlotsUsed; ++id) {
    EXPECT_EQ(instance->ComponentSlots[id] != nullptr, occupied[id]) << "slot " << id;
    EXPECT_TRUE(MeterReplyIsSound(host.ReadMeters(id), occupied[id])) << "slot " << id;
    if (occupied[id]) {
      // Both maximum ids are tested as upper bounds only: with slots 1 and 4 occupied, each must
      // be at least 4, and a larger value passes.
      EXPECT_LE(id, instance->RtComponentMaxId);
      EXPECT_LE(id, instance->DSPComponentMaxId);
    }
  }
  // The OR is zero only if every one of these flags is zero.
  EXPECT_EQ(instance->ProcessBusy | instance->ProcessLockout | instance->RecordBusy | instance->RecordLockout |
                instance->MeterReadBusy | instance->MeterUpdateBusy | instance->SoloChangeBusy,
            0);
  if (instance->SoloComponent) {
    bool found = false;
    for (auto *slot : instance->ComponentSlots) found = found || slot == instance->SoloComponent;
    EXPECT_TRUE(found) << "the solo component is one of the slots";
  }
}

}  // namespace
