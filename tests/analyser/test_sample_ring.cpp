// Sample ring: fill limits, reads of the newest samples, clearing, and one producer
// against one consumer.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "analyser/sample_ring.h"

using namespace bvdsp;

namespace {

constexpr float kUntouched = -777.0f;

class SampleRingTest : public ::testing::Test {
 protected:
  void TearDown() override { SampleRingDestroy(&ring_); }
  void Create(int32_t capacity) { ASSERT_TRUE(SampleRingCreate(&ring_, capacity)); }
  SampleRing ring_{};
};

}  // namespace

TEST_F(SampleRingTest, NewRingTakesCapacityMinusTwoThenAReadFreesCapacityMinusOne) {
  const int32_t C = 8;
  Create(C);
  for (int i = 0; i < C - 2; ++i) EXPECT_TRUE(SampleRingPush(&ring_, float(i + 1))) << i;
  EXPECT_FALSE(SampleRingPush(&ring_, 99.0f));

  float dest[8];
  EXPECT_EQ(SampleRingReadLatest(&ring_, dest, 1), 1);
  EXPECT_EQ(dest[0], float(C - 2));  // the dropped sample never entered
  for (int i = 0; i < C - 1; ++i) EXPECT_TRUE(SampleRingPush(&ring_, float(100 + i))) << i;
  EXPECT_FALSE(SampleRingPush(&ring_, 1.0f));
}

TEST_F(SampleRingTest, CreateRefusesCapacityBelowTwo) {
  for (int32_t capacity : {1, 0, -3}) {
    SampleRing ring{};
    EXPECT_FALSE(SampleRingCreate(&ring, capacity)) << capacity;
    EXPECT_EQ(ring.Samples, nullptr);
    EXPECT_EQ(ring.WriteIndex, nullptr);
    EXPECT_FALSE(SampleRingPush(&ring, 1.0f));
    SampleRingDestroy(&ring);
  }
}

// Reads on a ring of capacity 10 after `pushes` samples 1, 2, 3, ...: the newest
// samples oldest first, zeros for slots never written, every second float only.
TEST_F(SampleRingTest, ReadLatestCases) {
  struct Case {
    int pushes;
    int32_t count;
    std::vector<float> expected;
  };
  const int32_t C = 10;
  const Case cases[] = {
      {0, 3, {0, 0, 0}},
      {2, 4, {0, 0, 1, 2}},
      {5, 5, {1, 2, 3, 4, 5}},
      {8, 9, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {8, C, {}},                 // a count of the capacity copies nothing
      {8, C + 5, {4, 5, 6, 7, 8}},  // a larger count copies the newest (count mod C)
      {8, 2 * C + 3, {6, 7, 8}},
      {8, 0, {}},
      {8, -4, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "pushes " << c.pushes << " count " << c.count);
    SampleRing ring{};
    ASSERT_TRUE(SampleRingCreate(&ring, C));
    for (int i = 0; i < c.pushes; ++i) ASSERT_TRUE(SampleRingPush(&ring, float(i + 1)));
    std::vector<float> dest(64, kUntouched);
    const int32_t copied = SampleRingReadLatest(&ring, dest.data(), c.count);
    ASSERT_EQ(copied, int32_t(c.expected.size()));
    for (size_t i = 0; i < dest.size(); ++i) {
      if (i % 2 == 0 && i / 2 < c.expected.size())
        EXPECT_EQ(dest[i], c.expected[i / 2]) << i;
      else
        EXPECT_EQ(dest[i], kUntouched) << i;
    }
    // Every read leaves ReadIndex at the write position: C - 1 pushes fit again.
    for (int i = 0; i < C - 1; ++i) EXPECT_TRUE(SampleRingPush(&ring, 0.5f)) << i;
    EXPECT_FALSE(SampleRingPush(&ring, 0.5f));
    SampleRingDestroy(&ring);
  }
}

TEST_F(SampleRingTest, ReadAfterWrapDeliversNewestAcrossTheSeam) {
  Create(5);
  float next = 1.0f;
  float dest[8];
  for (int round = 0; round < 7; ++round) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(SampleRingPush(&ring_, next++));
    ASSERT_EQ(SampleRingReadLatest(&ring_, dest, 4), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dest[2 * i], std::max(0.0f, next - 4.0f + float(i))) << round;
  }
}

TEST_F(SampleRingTest, ClearZeroesHistoryAndKeepsTheWritePosition) {
  const int32_t C = 6;
  Create(C);
  for (float v : {1.0f, 2.0f, 3.0f}) ASSERT_TRUE(SampleRingPush(&ring_, v));
  SampleRingClear(&ring_);
  ASSERT_TRUE(SampleRingPush(&ring_, 4.0f));
  float dest[10];
  ASSERT_EQ(SampleRingReadLatest(&ring_, dest, 5), 5);
  const float expected[] = {0, 0, 0, 0, 4};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(dest[2 * i], expected[i]) << i;
  // The clear kept the write position (1 + 3 pushes, then the one after the clear) and
  // the read moved ReadIndex up to it, so C - 1 pushes fit again.
  EXPECT_EQ(ring_.WriteIndex->load(), 5u);
  for (int i = 0; i < C - 1; ++i) EXPECT_TRUE(SampleRingPush(&ring_, 1.0f)) << i;
  EXPECT_FALSE(SampleRingPush(&ring_, 1.0f));
}

// A block push is the same as that many single pushes: the same samples in the same
// slots, the same write position, the same number stored before the ring is full.
// Each case: capacity, samples pushed and then read before the block (to move both
// indices), and the block's length.
TEST(SampleRingPushBlock, StoresWhatSinglePushesWouldStore) {
  struct Case {
    int32_t capacity, before, read, count;
  };
  const Case cases[] = {
      {8, 0, -1, 3},    // a new ring, no read yet
      {8, 0, -1, 6},    // exactly the C - 2 a new ring takes
      {8, 0, -1, 20},   // far more: the tail is dropped
      {8, 5, 2, 7},     // after a read: C - 1 fit, across the seam
      {8, 6, 1, 4},     // wraps to slot 0 and on
      {5, 3, 1, 5},     // drops one after the seam
      {2, 0, -1, 3},    // the smallest ring takes nothing before a read
      {2, 0, 1, 3},     // ... and one sample after it
      {1000, 700, 50, 512},
      {8, 2, -1, 0},
      {8, 2, -1, -5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "capacity " << c.capacity << ", " << c.before << " before, read "
                                      << c.read << ", block of " << c.count);
    SampleRing blockRing{}, singleRing{};
    ASSERT_TRUE(SampleRingCreate(&blockRing, c.capacity));
    ASSERT_TRUE(SampleRingCreate(&singleRing, c.capacity));
    std::vector<float> scratch(2 * size_t(c.capacity) + 2);
    for (SampleRing *ring : {&blockRing, &singleRing}) {
      for (int i = 0; i < c.before; ++i) SampleRingPush(ring, float(-1 - i));
      if (c.read >= 0) SampleRingReadLatest(ring, scratch.data(), c.read);
    }
    std::vector<float> block(size_t(std::max(c.count, 0)));
    for (size_t i = 0; i < block.size(); ++i) block[i] = float(i + 1) * 0.25f;
    int32_t singleStored = 0;
    for (float v : block) singleStored += SampleRingPush(&singleRing, v) ? 1 : 0;
    EXPECT_EQ(SampleRingPushBlock(&blockRing, block.data(), c.count), singleStored);
    EXPECT_EQ(blockRing.WriteIndex->load(), singleRing.WriteIndex->load());
    EXPECT_EQ(blockRing.ReadIndex->load(), singleRing.ReadIndex->load());
    for (int32_t s = 0; s < c.capacity; ++s) ASSERT_EQ(blockRing.Samples[s], singleRing.Samples[s]) << s;
    // Both rings are equally full afterwards.
    EXPECT_EQ(SampleRingPush(&blockRing, 9.0f), SampleRingPush(&singleRing, 9.0f));
    SampleRingDestroy(&blockRing);
    SampleRingDestroy(&singleRing);
  }
  SampleRing zeroed{};
  const float one = 1.0f;
  EXPECT_EQ(SampleRingPushBlock(&zeroed, &one, 1), 0);  // a ring that was never created
}

// The producer pushes 1, 2, 3, ... as fast as it can, one sample at a time or in blocks
// of 37, while the consumer reads the newest 64. The newest sample of a read is never
// rewritten during it, so it only grows; every value is a pushed one or a never-written
// zero.
TEST(SampleRingConcurrency, NewestSampleOnlyGrowsWhileAProducerPushes) {
  for (const bool blocks : {false, true}) {
    SCOPED_TRACE(blocks ? "blocks" : "single samples");
    SampleRing ring{};
    ASSERT_TRUE(SampleRingCreate(&ring, 256));
    constexpr int kPushes = 200000;
    std::atomic<bool> done{false};
    std::thread producer([&] {
      float block[37];
      for (int v = 1; v <= kPushes;) {
        if (!blocks) {
          if (SampleRingPush(&ring, float(v))) ++v;
          continue;
        }
        const int32_t count = std::min(37, kPushes + 1 - v);
        for (int32_t i = 0; i < count; ++i) block[i] = float(v + i);
        v += SampleRingPushBlock(&ring, block, count);
      }
      done.store(true);
    });
    float newest = 0.0f;
    float dest[128];
    while (!done.load()) {
      const int32_t copied = SampleRingReadLatest(&ring, dest, 64);
      ASSERT_EQ(copied, 64);
      ASSERT_GE(dest[126], newest);
      newest = dest[126];
      for (int i = 0; i < 64; ++i) {
        ASSERT_GE(dest[2 * i], 0.0f);
        ASSERT_LE(dest[2 * i], float(kPushes));
        ASSERT_EQ(dest[2 * i], std::floor(dest[2 * i]));
      }
    }
    producer.join();
    ASSERT_EQ(SampleRingReadLatest(&ring, dest, 1), 1);
    EXPECT_EQ(dest[0], float(kPushes));
    SampleRingDestroy(&ring);
  }
}
