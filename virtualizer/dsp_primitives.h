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

// 64-byte aligned blocks; null when the size is below 1 or memory is short.
void *AlignedAlloc(int32_t bytes);
uint8_t *AllocBytes(int32_t bytes);
float *AllocFloats(int32_t count);
void FreeBlock(void *block);  // any block of the allocators above; null accepted
void ZeroFloats(float *data, int32_t count);

// Single-rate FIR filter, y[n] = sum over k of taps[k]·x[n-k].
// The specification lives in a block of specBytes; one work buffer of workBytes (as
// sized for the largest tap count in use) serves every filter of a component.
struct FirSrSpec;
void FirSrGetSize(int32_t taps, int32_t *specBytes, int32_t *workBytes);
// (Re)initialises the specification in place with the direct algorithm.
void FirSrInitFloat(const float *taps, int32_t tapCount, FirSrSpec *spec);
// Filters frames samples (src == dst allowed). The tapCount-1 inputs before the block
// come from delaySource; the block's last tapCount-1 inputs go to delayDestination.
BVDSP_REALTIME void FirSrFilterFloat(const float *src, float *dst, int32_t frames, const FirSrSpec *spec,
                                     const float *delaySource, float *delayDestination, uint8_t *work);

// Complex FFT of 2^order points; the inverse is divided by N, the forward is unscaled.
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
