// Signal-processing primitives of the virtualizer: 64-byte aligned blocks, float
// zeroing, the single-rate FIR filter and the complex FFT of 2^order points.
// A failed allocation shows only as a null pointer; nothing throws.
#pragma once

#include <cstdint>

#include "engine/realtime.h"

namespace bvdsp {

struct ComplexF32 {
  float re, im;
};
struct ComplexF64 {
  double re, im;
};

// 64-byte aligned blocks, zero-filled; null when the size is below 1 or memory is
// short. Any thread; not the audio thread (they allocate).
void *AlignedAlloc(int32_t bytes);
uint8_t *AllocBytes(int32_t bytes);
float *AllocFloats(int32_t count);
void FreeBlock(void *block);  // any block of the allocators above; null accepted
void ZeroFloats(float *data, int32_t count);  // null or count < 1: nothing

// Single-rate FIR filter, y[n] = sum over k of taps[k]·x[n-k].
// The set-up block lives in a block of specBytes; one work buffer of workBytes (as
// sized for the largest tap count in use) serves every filter of a component.
// Each output is one float accumulator that adds taps[k]·x[n-k] in ascending k from
// +0.0f, products and sums rounded to single precision: the results are the same bits
// on every processor (AVX-512, AVX2, SSE2 or the C reference kernel, see fir_kernel.h).
struct FirSrSpec;
constexpr int32_t kFirSrMaxTaps = 4096;
// The work buffer holds [history | block] for blocks of up to this many frames; longer
// blocks are filtered in pieces of this size.
constexpr int32_t kFirSrWorkFrames = 512;
// Both sizes 0 when taps lies outside 1..kFirSrMaxTaps. The work size also serves every
// smaller tap count. Null outputs are skipped.
void FirSrGetSize(int32_t taps, int32_t *specBytes, int32_t *workBytes);
// (Re)initialises the set-up block in place with the direct algorithm; the spec block
// must hold the set-up size for tapCount. Null taps stand for tapCount zeros.
// A tap count outside 1..kFirSrMaxTaps leaves the spec empty (it then filters nothing).
// Control thread, never while a filtering call uses the spec.
void FirSrInitFloat(const float *taps, int32_t tapCount, FirSrSpec *spec);
// Filters frames samples (src == dst allowed). The tapCount-1 inputs before the block
// come from delaySource; the block's last tapCount-1 inputs go to delayDestination, so
// after the caller swaps the two pointers the next call continues the signal. A null
// delaySource reads as silence. Frames < 1, a null buffer or an empty spec: nothing.
// work must come from a size query for at least the spec's tap count. Audio thread.
BVDSP_REALTIME void FirSrFilterFloat(const float *src, float *dst, int32_t frames, const FirSrSpec *spec,
                                     const float *delaySource, float *delayDestination, uint8_t *work);
// One filter of a pair that reads the same input: its spec, history lines and output.
struct FirSrFilterTarget {
  const FirSrSpec *Spec;
  const float *DelaySource;
  float *DelayDestination;
  float *Output;
};
// Filters the same frames input samples through both filters in one pass over the input
// (a.Output may be src; b.Output overlaps neither), with the very results of two
// FirSrFilterFloat calls on two copies of src. That needs both specs set with one tap
// count and both histories holding the same bits; otherwise it returns false and
// touches nothing, and the caller runs the two filters one by one. Frames < 1: true,
// nothing done. Audio thread.
BVDSP_REALTIME bool FirSrFilterFloatShared(const float *src, int32_t frames, const FirSrFilterTarget &a,
                                           const FirSrFilterTarget &b, uint8_t *work);

// Complex FFT of 2^order points; the inverse is divided by N, the forward is unscaled.
// Radix-2, in place, deterministic: the twiddle factors come from our own double-
// precision series (no libm), so every build computes the same bits. Orders outside
// 0..kFftMaxOrder give sizes 0 and a null spec; a null spec or data transforms nothing.
// The init and work buffers are not needed (their sizes are 0; null is accepted).
// Control threads.
constexpr int32_t kFftMaxOrder = 24;
struct FftSpecF32;
struct FftSpecF64;
void FftGetSizeComplexFloat(int32_t order, int32_t *specBytes, int32_t *initBytes, int32_t *workBytes);
FftSpecF32 *FftInitComplexFloat(int32_t order, uint8_t *specMemory, uint8_t *initBuffer);
void FftInverseInPlaceComplexFloat(ComplexF32 *data, const FftSpecF32 *spec, uint8_t *work);
void FftForwardInPlaceComplexFloat(ComplexF32 *data, const FftSpecF32 *spec, uint8_t *work);
void FftGetSizeComplexDouble(int32_t order, int32_t *specBytes, int32_t *initBytes, int32_t *workBytes);
FftSpecF64 *FftInitComplexDouble(int32_t order, uint8_t *specMemory, uint8_t *initBuffer);
void FftInverseInPlaceComplexDouble(ComplexF64 *data, const FftSpecF64 *spec, uint8_t *work);
void FftForwardInPlaceComplexDouble(ComplexF64 *data, const FftSpecF64 *spec, uint8_t *work);

}  // namespace bvdsp
