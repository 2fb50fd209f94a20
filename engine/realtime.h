// Marks and helpers for the audio path.
//
// BVDSP_REALTIME marks every function that runs on the audio thread (BVDSPAPI_Process
// and what it calls): such a function allocates nothing, takes no lock, makes no
// system call, throws nothing and waits for nothing. The allocation-counting test
// exercises exactly this set.
#pragma once

#define BVDSP_REALTIME

#if defined(__GNUC__)
#define BVDSP_NOINLINE __attribute__((noinline))
#else
#define BVDSP_NOINLINE
#endif
