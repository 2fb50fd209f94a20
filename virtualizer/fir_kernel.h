// The inner loop of the single-rate FIR filter, one kernel per instruction set.
//
// Every kernel computes, for each output n in 0..count-1,
//   out[n] = sum over k = 0..tapCount-1 of taps[k] * window[n + tapCount-1 - k]
// with exactly one arithmetic order: a single float accumulator per output that starts
// at +0.0f and adds the rounded product taps[k]*x in ascending k (the newest input
// first), each product and each sum rounded to single precision, no fused
// multiply-add. The vector kernels put consecutive outputs in the lanes (lane i holds
// output n+i) and broadcast one tap at a time, so every lane performs the very
// arithmetic of the C reference: all kernels, on every processor and in every build,
// give bit-identical results.
//
// The two-filter kernels run two filters of one tap count over the same window (a
// speaker's direct and cross filters read the same input): each loaded input vector
// feeds a multiply for each filter, and each output keeps the arithmetic above, so
// outA and outB are bit for bit what two single-filter calls give.
#pragma once

#include <cstdint>

#include "engine/realtime.h"

namespace bvdsp {

// taps:   I: tapCount coefficients, taps[0] weights the newest input
// window: I: tapCount-1 history samples followed by count block samples
// out:    O: count outputs (may not overlap window)
using FirKernelFunction = void (*)(const float *taps, int32_t tapCount, const float *window, float *out,
                                   int32_t count);
// tapsA, tapsB: I: tapCount coefficients each
// window:       I: as above, shared by both filters
// outA, outB:   O: count outputs of each filter (neither may overlap window or the other)
using FirTwoFilterKernelFunction = void (*)(const float *tapsA, const float *tapsB, int32_t tapCount,
                                            const float *window, float *outA, float *outB, int32_t count);

enum class FirKernelId : int32_t { Reference = 0, Sse2 = 1, Avx2 = 2, Avx512 = 3 };
constexpr int32_t kFirKernelCount = 4;

struct FirKernel {
  FirKernelId Id;
  const char *Name;
  FirKernelFunction Filter;
  FirTwoFilterKernelFunction FilterTwo;
};

BVDSP_REALTIME void FirKernelReference(const float *taps, int32_t tapCount, const float *window, float *out,
                                       int32_t count);
BVDSP_REALTIME void FirKernelSse2(const float *taps, int32_t tapCount, const float *window, float *out,
                                  int32_t count);
BVDSP_REALTIME void FirKernelAvx2(const float *taps, int32_t tapCount, const float *window, float *out,
                                  int32_t count);
BVDSP_REALTIME void FirKernelAvx512(const float *taps, int32_t tapCount, const float *window, float *out,
                                    int32_t count);
BVDSP_REALTIME void FirTwoFilterKernelReference(const float *tapsA, const float *tapsB, int32_t tapCount,
                                                const float *window, float *outA, float *outB, int32_t count);
BVDSP_REALTIME void FirTwoFilterKernelSse2(const float *tapsA, const float *tapsB, int32_t tapCount,
                                           const float *window, float *outA, float *outB, int32_t count);
BVDSP_REALTIME void FirTwoFilterKernelAvx2(const float *tapsA, const float *tapsB, int32_t tapCount,
                                           const float *window, float *outA, float *outB, int32_t count);
BVDSP_REALTIME void FirTwoFilterKernelAvx512(const float *tapsA, const float *tapsB, int32_t tapCount,
                                             const float *window, float *outA, float *outB, int32_t count);

// True when this processor and its operating system run the kernel (AVX2 needs the
// cpuid feature bits and the OS saving the YMM state, checked through xgetbv; AVX-512
// needs AVX2, its own feature bit and the OS saving the opmask and ZMM state too).
bool FirKernelSupported(FirKernelId id);
// The kernel of that id, or null when the processor cannot run it.
const FirKernel *FirKernelFor(FirKernelId id);
// The kernel FirSrFilterFloat uses: the fastest supported one unless a test chose one.
BVDSP_REALTIME const FirKernel *ActiveFirKernel();
// Makes FirSrFilterFloat use that kernel; false (and no change) when unsupported.
bool SelectFirKernel(FirKernelId id);
// Back to the fastest supported kernel.
void SelectBestFirKernel();

}  // namespace bvdsp
