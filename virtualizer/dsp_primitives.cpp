// 64-byte aligned blocks and float zeroing.
//
// A block is over-allocated with calloc; the address calloc gave is kept in the
// pointer-sized word just before the aligned start, where FreeBlock finds it. Blocks
// come zero-filled, so a set-up block that was never initialised reads as
// empty rather than as garbage.
#include <cstdlib>
#include <cstring>

#include "virtualizer/dsp_primitives.h"

namespace bvdsp {

namespace {

constexpr size_t kBlockAlignment = 64;

#if defined(__SANITIZE_ADDRESS__) && !defined(_WIN32)
// Under AddressSanitizer every block is exactly its size, so an access one byte past
// the end of a spec, work buffer or history line is reported rather than hidden in
// the slack of the over-allocation.
void *AllocAlignedBytes(size_t bytes) {
  void *block = nullptr;
  if (posix_memalign(&block, kBlockAlignment, bytes) != 0) return nullptr;
  std::memset(block, 0, bytes);
  return block;
}

void FreeAligned(void *block) { std::free(block); }
#else
void *AllocAlignedBytes(size_t bytes) {
  void *raw = std::calloc(1, bytes + kBlockAlignment + sizeof(void *));
  if (raw == nullptr) return nullptr;
  const uintptr_t first = reinterpret_cast<uintptr_t>(raw) + sizeof(void *);
  const uintptr_t aligned = (first + kBlockAlignment - 1) & ~uintptr_t(kBlockAlignment - 1);
  void **slot = reinterpret_cast<void **>(aligned) - 1;
  *slot = raw;
  return reinterpret_cast<void *>(aligned);
}

void FreeAligned(void *block) { std::free(*(static_cast<void **>(block) - 1)); }
#endif

}  // namespace

void *AlignedAlloc(int32_t bytes) {
  if (bytes < 1) return nullptr;
  return AllocAlignedBytes(static_cast<size_t>(bytes));
}

uint8_t *AllocBytes(int32_t bytes) { return static_cast<uint8_t *>(AlignedAlloc(bytes)); }

float *AllocFloats(int32_t count) {
  if (count < 1) return nullptr;
  return static_cast<float *>(AllocAlignedBytes(static_cast<size_t>(count) * sizeof(float)));
}

void FreeBlock(void *block) {
  if (block == nullptr) return;
  FreeAligned(block);
}

void ZeroFloats(float *data, int32_t count) {
  if (data == nullptr || count < 1) return;
  std::memset(data, 0, static_cast<size_t>(count) * sizeof(float));
}

}  // namespace bvdsp
