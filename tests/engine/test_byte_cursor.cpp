// Byte cursor and dB conversion: values from their definitions.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/byte_cursor.h"
#include "engine/gain_conversion.h"

using namespace bvdsp;

// One cursor walks all twelve bytes, so each read depends on the one before having advanced by its
// own width: 2 + 2 + 4 + 4 ends exactly at the end of the array. The last two reads take 1.0f,
// pattern 0x3F800000, from its two byte orders.
TEST(ByteCursor, ReadsLittleAndBigEndian) {
  const uint8_t bytes[] = {0x34, 0x12, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F, 0x3F, 0x80, 0x00, 0x00};
  const uint8_t *p = bytes;
  EXPECT_EQ(ReadU16(&p), 0x1234u);
  // The reader hands back unsigned bits, so a signed 16-bit field needs the cast: 0xFFFF becomes
  // -1.
  EXPECT_EQ(int16_t(ReadU16(&p)), -1);
  EXPECT_EQ(ReadF32(&p), 1.0f);
  EXPECT_EQ(ReadF32BigEndian(&p), 1.0f);
  EXPECT_EQ(p, bytes + sizeof(bytes));
}

TEST(ByteCursor, WritesAndAdvances) {
  uint8_t out[16] = {};
  uint8_t *p = out;
  WriteF64(1.0, &p);
  // 1.0 has the pattern 0x3FF0000000000000, so in little-endian order the exponent bytes F0 3F
  // come last.
  const uint8_t expected[] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
  EXPECT_EQ(0, memcmp(out, expected, 8));
  WriteU32(7, &p);
  WriteF32(1.0f, &p);
  EXPECT_EQ(p, out + 16);
  uint8_t *q = out;
  // A count of zero must leave the cursor where it was.
  WriteBytes(expected, &q, 0);
  EXPECT_EQ(q, out);
}

TEST(GainConversion, DecibelExamples) {
  EXPECT_EQ(DbToLinear(0.0f), 1.0f);
  // Compared as bits to pin the exact rounding, since the pipeline's default effects-off
  // attenuation is expected to be this same value.
  EXPECT_EQ(std::bit_cast<uint32_t>(DbToLinear(-4.8f)), 0x3f135008u);
  // 771 / 20 = 38.55, and 10^38.55 is about 3.55e38, above the largest float of about 3.40e38, so
  // the result overflows to infinity.
  EXPECT_TRUE(std::isinf(DbToLinear(771.0f)));
  EXPECT_EQ(LinearToDb(1.0f), 0.0f);
  EXPECT_NEAR(LinearToDb(0.5f), -6.021f, 0.0005f);
  EXPECT_NEAR(LinearToDb(1e-6f), -120.0f, 1e-4f);
  // The true level would be -140 dB; anything under the floor comes back as exactly -130.
  EXPECT_EQ(LinearToDb(1e-7f), -130.0f);
  EXPECT_EQ(LinearToDb(0.0f), -130.0f);
  EXPECT_EQ(LinearToDb(-1.0f), -130.0f);
  // Every ordered comparison with NaN is false, so a check written as "below the floor" would let
  // NaN through to the logarithm. It has to end at the floor as well.
  EXPECT_EQ(LinearToDb(NAN), -130.0f);
}

namespace {

// Every reader over the same unaligned bytes: value, byte order and advance.
TEST(ByteCursor, ReadersTakeTheirWidthInTheirByteOrder) {
  // One byte of padding first, so every read starts at an odd address.
  alignas(8) const uint8_t raw[] = {0xAA, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
  const uint8_t *start = raw + 1;
  const struct {
    const char *name;
    int width;
    uint64_t expected;  // the integer value or the float's bit pattern
    // Widening every result to 64 bits lets one table hold all the readers; the float rows go
    // through bit_cast, so they are compared by pattern and not by value.
    uint64_t (*read)(const uint8_t **);
  } rows[] = {
      {"ReadU8", 1, 0x01, [](const uint8_t **c) -> uint64_t { return ReadU8(c); }},
      {"ReadU16", 2, 0x0201, [](const uint8_t **c) -> uint64_t { return ReadU16(c); }},
      {"ReadU32", 4, 0x04030201, [](const uint8_t **c) -> uint64_t { return ReadU32(c); }},
      {"ReadU64", 8, 0x0807060504030201, [](const uint8_t **c) -> uint64_t { return ReadU64(c); }},
      {"ReadF32", 4, 0x04030201, [](const uint8_t **c) -> uint64_t { return std::bit_cast<uint32_t>(ReadF32(c)); }},
      {"ReadF32BigEndian", 4, 0x01020304,
       [](const uint8_t **c) -> uint64_t { return std::bit_cast<uint32_t>(ReadF32BigEndian(c)); }},
      {"ReadF64", 8, 0x0807060504030201, [](const uint8_t **c) -> uint64_t { return std::bit_cast<uint64_t>(ReadF64(c)); }},
      {"ReadF64BigEndian", 8, 0x0102030405060708,
       [](const uint8_t **c) -> uint64_t { return std::bit_cast<uint64_t>(ReadF64BigEndian(c)); }},
  };
  for (const auto &r : rows) {
    const uint8_t *p = start;
    EXPECT_EQ(r.read(&p), r.expected) << r.name;
    EXPECT_EQ(p, start + r.width) << r.name;
  }
}

TEST(ByteCursor, IntegerReadersZeroExtend) {
  const uint8_t ff[] = {0xFF, 0xFF, 0xFF, 0xFF};
  const uint8_t *p = ff;
  EXPECT_EQ(ReadU8(&p), 0xFFu);
  EXPECT_EQ(p, ff + 1);
  p = ff;
  // Sign extension would give 0xFFFFFFFF here instead of 65535.
  EXPECT_EQ(ReadU16(&p), 65535u);
  p = ff;
  EXPECT_EQ(int32_t(ReadU32(&p)), -1);  // a signed field is the same bits
}

// Every writer at an odd address: the exact bytes, and nothing beyond its width.
TEST(ByteCursor, WritersPutTheirBytesInTheirByteOrder) {
  const struct {
    const char *name;
    // The length of this list is also the width by which the cursor must advance.
    std::vector<uint8_t> bytes;
    void (*write)(uint8_t **);
  } rows[] = {
      {"WriteU32", {0x78, 0x56, 0x34, 0x12}, [](uint8_t **c) { WriteU32(0x12345678u, c); }},
      {"WriteU64", {0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01},
       [](uint8_t **c) { WriteU64(0x0123456789ABCDEFull, c); }},
      {"WriteF32", {0x00, 0x00, 0x80, 0x3F}, [](uint8_t **c) { WriteF32(1.0f, c); }},
      {"WriteF32BigEndian", {0x3F, 0x80, 0x00, 0x00}, [](uint8_t **c) { WriteF32BigEndian(1.0f, c); }},
      {"WriteF64", {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, [](uint8_t **c) { WriteF64(1.0, c); }},
      {"WriteF64BigEndian", {0xC0, 0x00, 0, 0, 0, 0, 0, 0}, [](uint8_t **c) { WriteF64BigEndian(-2.0, c); }},
      {"WriteZeroByte", {0x00}, [](uint8_t **c) { WriteZeroByte(c); }},
      {"WriteBytes", {0x10, 0x20, 0x30},
       [](uint8_t **c) {
         const uint8_t src[] = {0x10, 0x20, 0x30};
         WriteBytes(src, c, 3);
       }},
  };
  for (const auto &r : rows) {
    // One guard byte in front, room for the widest value of eight bytes, and three guard bytes
    // behind it.
    uint8_t buf[12];
    // 0xEE occurs in none of the expected sequences, so a byte that was skipped shows up as
    // clearly as one written too far. This is also what proves that WriteZeroByte stores its zero
    // and does not merely advance.
    memset(buf, 0xEE, sizeof(buf));
    uint8_t *p = buf + 1;
    r.write(&p);
    EXPECT_EQ(p, buf + 1 + r.bytes.size()) << r.name;
    EXPECT_EQ(buf[0], 0xEE) << r.name;
    EXPECT_EQ(0, memcmp(buf + 1, r.bytes.data(), r.bytes.size())) << r.name;
    for (size_t k = 1 + r.bytes.size(); k < sizeof(buf); ++k) EXPECT_EQ(buf[k], 0xEE) << r.name << " byte " << k;
  }
}

// Floats travel as their bit patterns: negative zero, infinities, NaN payloads, denormals.
TEST(ByteCursor, FloatsRoundTripBitForBit) {
  // 0x7FA5A5A5 is a signalling NaN: an arithmetic step on the way would set its quiet bit and
  // return 0x7FE5A5A5.
  for (uint32_t bits : {0x80000000u, 0x7F800000u, 0xFF800000u, 0x7FC00001u, 0x7FA5A5A5u, 0x00000001u, 0x3f135008u}) {
    for (bool big : {false, true}) {
      uint8_t buf[4];
      uint8_t *w = buf;
      big ? WriteF32BigEndian(std::bit_cast<float>(bits), &w) : WriteF32(std::bit_cast<float>(bits), &w);
      const uint8_t *r = buf;
      const float back = big ? ReadF32BigEndian(&r) : ReadF32(&r);
      // Comparing the floats themselves would fail for every NaN and would accept +0 in place of
      // -0.
      EXPECT_EQ(std::bit_cast<uint32_t>(back), bits) << std::hex << bits << (big ? " big" : " little");
    }
  }
  // The low mantissa bits set in these patterns would be lost in any detour through single
  // precision.
  for (uint64_t bits : {0x8000000000000000ull, 0x7FF0000000000001ull, 0x000FFFFFFFFFFFFFull, 0x400921FB54442D18ull}) {
    for (bool big : {false, true}) {
      uint8_t buf[8];
      uint8_t *w = buf;
      big ? WriteF64BigEndian(std::bit_cast<double>(bits), &w) : WriteF64(std::bit_cast<double>(bits), &w);
      const uint8_t *r = buf;
      const double back = big ? ReadF64BigEndian(&r) : ReadF64(&r);
      EXPECT_EQ(std::bit_cast<uint64_t>(back), bits) << std::hex << bits << (big ? " big" : " little");
    }
  }
}

TEST(ByteCursor, WriteBytesWithoutCountLeavesEverything) {
  uint8_t buf[4] = {1, 2, 3, 4};
  const uint8_t src[4] = {9, 9, 9, 9};
  // A negative count converted to an unsigned size would become a huge copy, so it has to be
  // treated like zero.
  for (int32_t count : {0, -1, INT32_MIN}) {
    uint8_t *p = buf;
    WriteBytes(src, &p, count);
    EXPECT_EQ(p, buf) << count;
    EXPECT_EQ(buf[0], 1);
  }
}

// Against the definitions in double precision. DbToLinear: the quotient's rounding moves
// the exponent by at most 6e-8 relative and powf adds an ulp, so 2e-6 relative covers
// levels up to +-120 dB. LinearToDb: log10f within an ulp, times 20, so 1e-4 dB.
TEST(GainConversion, FollowsTheDefinitions) {
  // The repeated addition of 0.37f drifts, which does no harm because the reference is computed
  // from the same rounded db.
  for (float db = -120.0f; db <= 120.0f; db += 0.37f) {
    const double want = std::pow(10.0, double(db) / 20.0);
    // The tolerance scales with the result, which runs from about 1e-6 at -120 dB to 1e6 at +120
    // dB.
    EXPECT_NEAR(DbToLinear(db), want, 2e-6 * want) << db;
  }
  // 770 / 20 = 38.5 gives about 3.16e38, which still fits in a float; one decibel more does not.
  EXPECT_TRUE(std::isfinite(DbToLinear(770.0f)));
  // 3.2e-7 lies at about -129.9 dB, just above the floor, so it must still follow the logarithm.
  for (float x : {1e-6f, 3.2e-7f, 1e-3f, 0.25f, 0.7083f, 1.0f, 2.0f, 1000.0f, 3e38f}) {
    EXPECT_NEAR(LinearToDb(x), 20.0 * std::log10(double(x)), 1e-4) << x;
  }
  // The floor: just below 3.16e-7 the level would be under -130 dB.
  EXPECT_GT(LinearToDb(3.17e-7f), -130.0f);
  // 10^(-130/20) is about 3.162e-7. The level of 3.15e-7 would be about -130.03 dB and is raised
  // to the floor, while 3.17e-7 stays at about -129.98 dB.
  EXPECT_EQ(LinearToDb(3.15e-7f), -130.0f);
  EXPECT_EQ(LinearToDb(-INFINITY), -130.0f);
  // Only the low end is limited; infinity passes through.
  EXPECT_EQ(LinearToDb(INFINITY), INFINITY);
}

}  // namespace
