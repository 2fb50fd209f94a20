// Counts heap allocations made while a counting scope is open, on any thread. A count of
// zero means: no allocation that the hooks of this build see happened in the scope. Frees
// are not counted. The suites that use it (alloc_tests, conformance_tests) each compile
// allocation_counter.cpp into their own program, so each replaces the allocator entry
// points for itself alone.
//
// How each build hooks allocation:
// - Native Linux without a sanitizer (glibc): the program defines malloc, calloc,
//   realloc, free, memalign, aligned_alloc and posix_memalign itself. The dynamic linker
//   binds every caller in the process to these definitions, glibc's own internal callers
//   and libstdc++ included (glibc supports replacing its allocator this way); they count
//   and forward to glibc's allocator under its internal names (__libc_malloc and the
//   rest). Every form of operator new and delete is replaced too and ends in the counted
//   malloc, so a new is counted once. Only here are failure injection (FailNthAllocation)
//   and the live count available. Not counted: the obsolete valloc and pvalloc, and
//   memory taken directly from the kernel (mmap, brk) without the allocator.
// - AddressSanitizer and ThreadSanitizer builds: the sanitizer runtime owns malloc and
//   operator new, so nothing is replaced; the counter installs the runtime's allocation
//   hook (__sanitizer_install_malloc_and_free_hooks), which the runtime calls for every
//   allocation made through its allocator: the malloc family and every operator new.
// - Windows (mingw-w64, run under wine): every form of operator new and delete is replaced
//   in the test program, which links the engine (bvdsp_core) and libstdc++ statically, so
//   every new made by the engine and the test code counts; malloc, calloc and the C
//   runtime's other allocators are not hooked (AllocationCounterCoversMalloc() is false).
//   The native builds cover the same engine code for those.
#pragma once

#include <cstdint>

namespace bvdsp::test {

// True when malloc-family calls are counted as well as operator new.
bool AllocationCounterCoversMalloc();

// Failure injection and the live count, available where malloc is interposed (native
// glibc builds without a sanitizer):
bool AllocationFailuresAvailable();
// The nth allocation from now (1 = the next) returns null; 0 disarms.
void FailNthAllocation(int nth);
// True while the armed failure has not happened yet.
bool AllocationFailurePending();
// Allocations made and not yet freed, program-wide.
int64_t LiveAllocations();

// Counts from construction to destruction (scopes do not nest).
class AllocationScope {
 public:
  AllocationScope();
  ~AllocationScope();
  AllocationScope(const AllocationScope &) = delete;
  AllocationScope &operator=(const AllocationScope &) = delete;
  // Allocations counted so far in this scope.
  uint64_t Count() const;
};

}  // namespace bvdsp::test
