/*
 * Counts the heap allocations of a test program in one of three ways chosen at compile time:
 * through sanitizer hooks, by taking the place of glibc's allocator functions, or by replacing
 * operator new and delete alone. Whichever way is built in, an allocation ends up in one shared
 * tally that runs only while an AllocationScope is open. The glibc way can also make a chosen
 * allocation fail and keeps a balance of live blocks. The state is process-wide and atomic, so
 * allocations on other threads count too.
 */
#include "alloc/allocation_counter.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer keeps its own allocator and operators here and merely reports allocations;
// replacing them would bypass its checks.
#define BVDSP_COUNT_BY_SANITIZER_HOOKS 1
// The sanitizer runtimes' hook interface (its header is not always installed).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, size_t),
                                                         void (*free_hook)(const volatile void *));
#elif defined(__GLIBC__)
#define BVDSP_COUNT_BY_INTERPOSING 1
#endif

namespace {

std::atomic<bool> counting{false};
std::atomic<uint64_t> allocations{0};
// Zero or less means that no failure is armed.
std::atomic<int> failCountdown{0};
// Kept from program start whether or not a scope is open, but only in the glibc build; elsewhere
// it stays 0.
std::atomic<int64_t> liveAllocations{0};

inline void Note() {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}

// True for the allocation that the armed countdown selects.
inline bool ShouldFail() {
  // Armed with 3, two calls take it to 2 and 1 and return false; the third takes 1 to 0 and
  // returns true. A failed exchange reloads n, so with several threads each step is claimed by
  // just one call. At 0 the loop stops.
  int n = failCountdown.load(std::memory_order_relaxed);
  while (n > 0 && !failCountdown.compare_exchange_weak(n, n - 1)) {
  }
  return n == 1;
}

}  // namespace

#if defined(BVDSP_COUNT_BY_SANITIZER_HOOKS)

namespace {
void MallocHook(const volatile void *, size_t) { Note(); }
void FreeHook(const volatile void *) {}
// Runs during static initialisation, so allocations made before it go unseen.
const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks(MallocHook, FreeHook) != 0;
}  // namespace

#else

// operator new: every form ends in one of these two.
namespace {
void *CountedNew(std::size_t size) {
#if !defined(BVDSP_COUNT_BY_INTERPOSING)
  // In the glibc build malloc notes the call itself, so noting it here too would count it twice.
  Note();
#endif
  // operator new must return a non-null pointer even for size 0, where malloc may return null.
  void *p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
void *CountedAlignedNew(std::size_t size, std::align_val_t align) {
#if !defined(BVDSP_COUNT_BY_INTERPOSING)
  Note();
#endif
  // posix_memalign refuses alignments below the size of a pointer: on a 64-bit system a request
  // for 4 becomes 8.
  const std::size_t a = std::max<std::size_t>(std::size_t(align), sizeof(void *));
#if defined(_WIN32)
  void *p = _aligned_malloc(size ? size : 1, a);
#else
  void *p = nullptr;
  if (posix_memalign(&p, a, size ? size : 1) != 0) p = nullptr;
#endif
  if (!p) throw std::bad_alloc();
  return p;
}
void AlignedFree(void *p) {
#if defined(_WIN32)
  // Memory from _aligned_malloc must not go to free, so the aligned deletes have their own path.
  _aligned_free(p);
#else
  std::free(p);
#endif
}
}  // namespace

void *operator new(std::size_t size) { return CountedNew(size); }
void *operator new[](std::size_t size) { return CountedNew(size); }
// Reports failure as null, as the nothrow form promises, by catching the exception CountedNew
// throws.
void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
  try {
    return CountedNew(size);
  } catch (...) {
    return nullptr;
  }
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept {
  try {
    return CountedNew(size);
  } catch (...) {
    return nullptr;
  }
}
void *operator new(std::size_t size, std::align_val_t align) { return CountedAlignedNew(size, align); }
void *operator new[](std::size_t size, std::align_val_t align) { return CountedAlignedNew(size, align); }
void *operator new(std::size_t size, std::align_val_t align, const std::nothrow_t &) noexcept {
  try {
    return CountedAlignedNew(size, align);
  } catch (...) {
    return nullptr;
  }
}
void *operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t &) noexcept {
  try {
    return CountedAlignedNew(size, align);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete(void *p, std::align_val_t) noexcept { AlignedFree(p); }
void operator delete[](void *p, std::align_val_t) noexcept { AlignedFree(p); }
void operator delete(void *p, std::size_t, std::align_val_t) noexcept { AlignedFree(p); }
void operator delete[](void *p, std::size_t, std::align_val_t) noexcept { AlignedFree(p); }
void operator delete(void *p, std::align_val_t, const std::nothrow_t &) noexcept { AlignedFree(p); }
void operator delete[](void *p, std::align_val_t, const std::nothrow_t &) noexcept { AlignedFree(p); }

#endif

#if defined(BVDSP_COUNT_BY_INTERPOSING)

// glibc's own allocator under its internal names; the definitions below take the place
// of the public ones for the whole test program.
extern "C" {
// Calling these names avoids endless recursion, since malloc and free now mean the functions
// below.
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *__libc_memalign(size_t, size_t);
void __libc_free(void *);

// Every allocation is noted, may be made to fail, and is counted live until freed.
static void *Track(void *p) {
  if (p) liveAllocations.fetch_add(1, std::memory_order_relaxed);
  return p;
}

void *malloc(size_t size) {
  // Noted before the failure test, so an allocation made to fail is still counted.
  Note();
  return ShouldFail() ? nullptr : Track(__libc_malloc(size));
}
void *calloc(size_t count, size_t size) {
  Note();
  return ShouldFail() ? nullptr : Track(__libc_calloc(count, size));
}
void *realloc(void *p, size_t size) {
  Note();
  // The old block stays valid and live, as after any failed realloc.
  if (ShouldFail()) return nullptr;
  if (!p) return Track(__libc_realloc(p, size));
  void *moved = __libc_realloc(p, size);
  // A resized block remains one live block, so the balance changes only when glibc frees it for
  // size 0 and returns null.
  if (!moved && size == 0) liveAllocations.fetch_sub(1, std::memory_order_relaxed);  // freed
  return moved;
}
void free(void *p) {
  if (p) liveAllocations.fetch_sub(1, std::memory_order_relaxed);
  __libc_free(p);
}
void *memalign(size_t align, size_t size) {
  Note();
  return ShouldFail() ? nullptr : Track(__libc_memalign(align, size));
}
void *aligned_alloc(size_t align, size_t size) {
  Note();
  return ShouldFail() ? nullptr : Track(__libc_memalign(align, size));
}
int posix_memalign(void **out, size_t align, size_t size) {
  Note();
  void *p = ShouldFail() ? nullptr : Track(__libc_memalign(align, size));
  // The error is returned as a code and *out is left untouched.
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}
}

#endif

namespace bvdsp::test {

bool AllocationCounterCoversMalloc() {
#if defined(BVDSP_COUNT_BY_SANITIZER_HOOKS)
  return hooksInstalled;
#elif defined(BVDSP_COUNT_BY_INTERPOSING)
  return true;
#else
  // Only operator new is counted in this build; direct calls to malloc are missed.
  return false;
#endif
}

bool AllocationFailuresAvailable() {
#if defined(BVDSP_COUNT_BY_INTERPOSING)
  return true;
#else
  return false;
#endif
}

// 1 fails the next allocation on whichever thread makes it, and 0 disarms.
void FailNthAllocation(int nth) { failCountdown.store(nth); }

// Still true after the tested code has run when it made fewer allocations than the armed number.
bool AllocationFailurePending() { return failCountdown.load() > 0; }

int64_t LiveAllocations() { return liveAllocations.load(); }

AllocationScope::AllocationScope() {
  // Reset before counting starts. The tally is shared, so opening a second scope inside another
  // would clear the outer one's count, and closing it would stop the counting.
  allocations.store(0);
  counting.store(true);
}

AllocationScope::~AllocationScope() { counting.store(false); }

uint64_t AllocationScope::Count() const { return allocations.load(); }

}  // namespace bvdsp::test
