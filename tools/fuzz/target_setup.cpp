// What every fuzz target links besides its own source: the sanitizer settings and the
// engine's load-time initialisers.
#include <cstdio>
#include <cstdlib>

#include "platform/static_init.h"

// The settings are built into the targets, so that a crashing input replays with the
// very settings it was found with (the environment may still override them).
//
// The engine takes sizes from the host (the analysis FFT size up to 2^29 points, the
// sample rate of a component's analyser ring) and must survive an allocation that cannot
// be had: it answers nothing or refuses the creation. Any single allocation above 24 MB
// is therefore refused by the allocator (a null result, not a report), which drives those
// paths without letting the fuzz run spend gigabytes or minutes on one input (libFuzzer
// itself makes one allocation of 21 MB, so the limit cannot be much lower). A throwing
// `new` that is refused still stops the run with an out-of-memory report: the engine must
// never use one on a path that can fail.
extern "C" const char *__asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=24:detect_leaks=1";
}

extern "C" const char *__ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

// The band tables are built by the library's load-time initialiser, which a statically
// linked program keeps only when it references it; without them every analysis would
// answer nothing and the analyser would go unexplored.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  if (!bvdsp::LibraryStaticInitDone()) {
    std::fprintf(stderr, "the engine's load-time initialisers did not run\n");
    std::abort();
  }
  return 0;
}
