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
