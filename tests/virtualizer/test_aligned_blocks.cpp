// Aligned blocks: alignment, the sizes that give no block, zero fill, and release.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "virtualizer/dsp_primitives.h"

using namespace bvdsp;

// Checks that byte blocks start on a 64-byte boundary and read as zero, that float blocks are
// aligned the same way, that sizes below one give null, and that zeroing stays inside its range.
// Blocks obtained here are returned through FreeBlock.
TEST(AlignedBlocks, EverySizeIsAlignedZeroFilledAndWritable) {
  for (int32_t bytes : {1, 3, 63, 64, 65, 1000, 4096, 100003}) {
    uint8_t *blocks[2] = {static_cast<uint8_t *>(AlignedAlloc(bytes)), AllocBytes(bytes)};
    for (uint8_t *block : blocks) {
      ASSERT_NE(block, nullptr) << bytes;
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u) << bytes;
      for (int32_t i = 0; i < bytes; ++i) ASSERT_EQ(block[i], 0) << bytes;
      std::memset(block, 0xA5, static_cast<size_t>(bytes));  // the sanitizers see the whole size
      FreeBlock(block);
    }
    float *floats = AllocFloats(bytes);
    ASSERT_NE(floats, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(floats) % 64, 0u);
    // The size counts floats here, so 1000 writes bytes 3996 to 3999.
    floats[bytes - 1] = 1.0f;
    FreeBlock(floats);
  }
}

TEST(AlignedBlocks, NoBlockBelowOneAndNullAccepted) {
  for (int32_t size : {0, -1, INT32_MIN}) {
    EXPECT_EQ(AlignedAlloc(size), nullptr) << size;
    EXPECT_EQ(AllocBytes(size), nullptr) << size;
    EXPECT_EQ(AllocFloats(size), nullptr) << size;
  }
  FreeBlock(nullptr);
}

TEST(ZeroFloats, ZeroesExactlyCount) {
  float data[6] = {1, 2, 3, 4, 5, 6};
  // Starting at the second element leaves a neighbour on both sides to reveal a stray write.
  ZeroFloats(data + 1, 4);
  const float expected[6] = {1, 0, 0, 0, 0, 6};
  EXPECT_EQ(0, std::memcmp(data, expected, sizeof(data)));
  ZeroFloats(data, 0);
  ZeroFloats(data, -2);
  // A null pointer is accepted even with a positive count.
  ZeroFloats(nullptr, 4);
  EXPECT_EQ(data[0], 1.0f);
}
