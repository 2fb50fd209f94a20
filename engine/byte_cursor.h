// Little-endian (and a few big-endian) readers and writers over a byte cursor.
//
// A cursor is a pointer to the current byte pointer; each reader or writer works at the
// current position and advances it by exactly the width it read or wrote. The cursor
// knows no end: the caller compares the distance travelled with the payload size
// before each read. Values are assembled byte by byte, so positions need no alignment.
// Reentrant, no state; control threads only.
#pragma once

#include <cstdint>

namespace bvdsp {

using ByteReadCursor = const uint8_t **;
using ByteCursor = uint8_t **;

uint32_t ReadU8(ByteReadCursor cursor);
uint32_t ReadU16(ByteReadCursor cursor);
uint32_t ReadU32(ByteReadCursor cursor);
uint64_t ReadU64(ByteReadCursor cursor);
float ReadF32(ByteReadCursor cursor);
float ReadF32BigEndian(ByteReadCursor cursor);
double ReadF64(ByteReadCursor cursor);
double ReadF64BigEndian(ByteReadCursor cursor);

void WriteU32(uint32_t value, ByteCursor cursor);
void WriteU64(uint64_t value, ByteCursor cursor);
void WriteF32(float value, ByteCursor cursor);
void WriteF32BigEndian(float value, ByteCursor cursor);
void WriteF64(double value, ByteCursor cursor);
void WriteF64BigEndian(double value, ByteCursor cursor);
void WriteZeroByte(ByteCursor cursor);
void WriteBytes(const uint8_t *source, ByteCursor cursor, int32_t count);

}  // namespace bvdsp
