/*
 * Converts integers and floating-point bit patterns to and from bytes in a stated order, whatever
 * the host's own byte order is. Four templates sized by Width do the shifting and move the
 * caller's pointer; the exported functions narrow or bit-cast around them. WriteBytes alone copies
 * a run unchanged.
 */
#include "engine/byte_cursor.h"

#include <bit>
#include <cstring>

namespace bvdsp {
namespace {

template <int Width>
uint64_t ReadLittle(ByteReadCursor cursor) {
  uint64_t value = 0;
  // The cast widens before the shift: a promoted byte is an int, too narrow for the shifts of 32
  // to 56 that Width 8 needs. Bytes 34 12 (hex) give 0x1234.
  for (int i = 0; i < Width; ++i) value |= uint64_t((*cursor)[i]) << (8 * i);
  *cursor += Width;
  return value;
}

template <int Width>
uint64_t ReadBig(ByteReadCursor cursor) {
  uint64_t value = 0;
  // Bytes 12 34 (hex) give 0x12, then 0x1234.
  for (int i = 0; i < Width; ++i) value = (value << 8) | (*cursor)[i];
  *cursor += Width;
  return value;
}

template <int Width>
void WriteLittle(uint64_t value, ByteCursor cursor) {
  for (int i = 0; i < Width; ++i) (*cursor)[i] = uint8_t(value >> (8 * i));
  *cursor += Width;
}

template <int Width>
void WriteBig(uint64_t value, ByteCursor cursor) {
  // Width 4 shifts by 24, 16, 8 and 0, so the top byte lands first.
  for (int i = 0; i < Width; ++i) (*cursor)[i] = uint8_t(value >> (8 * (Width - 1 - i)));
  *cursor += Width;
}

}  // namespace

uint32_t ReadU8(ByteReadCursor cursor) { return uint32_t(ReadLittle<1>(cursor)); }
uint32_t ReadU16(ByteReadCursor cursor) { return uint32_t(ReadLittle<2>(cursor)); }
uint32_t ReadU32(ByteReadCursor cursor) { return uint32_t(ReadLittle<4>(cursor)); }
uint64_t ReadU64(ByteReadCursor cursor) { return ReadLittle<8>(cursor); }
// Reinterprets the bits: 0x3F800000 gives 1.0f, where a numeric conversion would give
// 1065353216.0f.
float ReadF32(ByteReadCursor cursor) { return std::bit_cast<float>(uint32_t(ReadLittle<4>(cursor))); }
float ReadF32BigEndian(ByteReadCursor cursor) { return std::bit_cast<float>(uint32_t(ReadBig<4>(cursor))); }
double ReadF64(ByteReadCursor cursor) { return std::bit_cast<double>(ReadLittle<8>(cursor)); }
double ReadF64BigEndian(ByteReadCursor cursor) { return std::bit_cast<double>(ReadBig<8>(cursor)); }

void WriteU32(uint32_t value, ByteCursor cursor) { WriteLittle<4>(value, cursor); }
void WriteU64(uint64_t value, ByteCursor cursor) { WriteLittle<8>(value, cursor); }
void WriteF32(float value, ByteCursor cursor) { WriteLittle<4>(std::bit_cast<uint32_t>(value), cursor); }
void WriteF32BigEndian(float value, ByteCursor cursor) { WriteBig<4>(std::bit_cast<uint32_t>(value), cursor); }
void WriteF64(double value, ByteCursor cursor) { WriteLittle<8>(std::bit_cast<uint64_t>(value), cursor); }
void WriteF64BigEndian(double value, ByteCursor cursor) { WriteBig<8>(std::bit_cast<uint64_t>(value), cursor); }
void WriteZeroByte(ByteCursor cursor) { WriteLittle<1>(0, cursor); }

void WriteBytes(const uint8_t *source, ByteCursor cursor, int32_t count) {
  // A negative count would turn into a huge size_t below; here it leaves the cursor where it was.
  if (count <= 0) return;
  std::memcpy(*cursor, source, size_t(count));
  *cursor += count;
}

}  // namespace bvdsp
