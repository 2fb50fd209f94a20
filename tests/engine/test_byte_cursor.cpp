// Byte cursor and dB conversion: values from their definitions.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "engine/byte_cursor.h"
#include "engine/gain_conversion.h"

using namespace bvdsp;

TEST(ByteCursor, ReadsLittleAndBigEndian) {
  const uint8_t bytes[] = {0x34, 0x12, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F, 0x3F, 0x80, 0x00, 0x00};
  const uint8_t *p = bytes;
  EXPECT_EQ(ReadU16(&p), 0x1234u);
  EXPECT_EQ(int16_t(ReadU16(&p)), -1);
  EXPECT_EQ(ReadF32(&p), 1.0f);
  EXPECT_EQ(ReadF32BigEndian(&p), 1.0f);
  EXPECT_EQ(p, bytes + sizeof(bytes));
}

TEST(ByteCursor, WritesAndAdvances) {
  uint8_t out[16] = {};
  uint8_t *p = out;
  WriteF64(1.0, &p);
  const uint8_t expected[] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
  EXPECT_EQ(0, memcmp(out, expected, 8));
  WriteU32(7, &p);
  WriteF32(1.0f, &p);
  EXPECT_EQ(p, out + 16);
  uint8_t *q = out;
  WriteBytes(expected, &q, 0);
  EXPECT_EQ(q, out);
}

TEST(GainConversion, DecibelExamples) {
  EXPECT_EQ(DbToLinear(0.0f), 1.0f);
  EXPECT_EQ(std::bit_cast<uint32_t>(DbToLinear(-4.8f)), 0x3f135008u);
  EXPECT_TRUE(std::isinf(DbToLinear(771.0f)));
  EXPECT_EQ(LinearToDb(1.0f), 0.0f);
  EXPECT_NEAR(LinearToDb(0.5f), -6.021f, 0.0005f);
  EXPECT_NEAR(LinearToDb(1e-6f), -120.0f, 1e-4f);
  EXPECT_EQ(LinearToDb(1e-7f), -130.0f);
  EXPECT_EQ(LinearToDb(0.0f), -130.0f);
  EXPECT_EQ(LinearToDb(-1.0f), -130.0f);
  EXPECT_EQ(LinearToDb(NAN), -130.0f);
}
