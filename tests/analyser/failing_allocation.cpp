// Replaces the global allocation functions of this test executable with malloc and free
// (all of them, so that every pointer is freed by the family that allocated it) and lets
// a test make one nothrow allocation fail.
#include "failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<int> gCountdown{0};

void *Allocate(std::size_t size) {
  void *p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void *AllocateOrFail(std::size_t size) noexcept {
  int n = gCountdown.load();
  while (n > 0 && !gCountdown.compare_exchange_weak(n, n - 1)) {
  }
  if (n == 1) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

namespace analyser_test {
void FailNothrowAllocation(int nth) { gCountdown.store(nth); }
}  // namespace analyser_test

void *operator new(std::size_t size) { return Allocate(size); }
void *operator new[](std::size_t size) { return Allocate(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept { return AllocateOrFail(size); }
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept { return AllocateOrFail(size); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }
