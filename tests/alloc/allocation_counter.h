// Counts heap allocations made while a counting scope is open, on any thread.
//
// What is counted: every operator new (all forms) in every build; in addition malloc,
// calloc, realloc and the aligned allocators on glibc (interposed, forwarding to glibc's
// own allocator) and under AddressSanitizer or ThreadSanitizer (through the sanitizer's
// allocation hooks). The Windows build counts operator new only.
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
