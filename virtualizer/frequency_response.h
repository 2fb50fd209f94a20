// Frequency-response design on the control thread: peaking-biquad responses on a bin
// grid, the default magnitude, interpolated phase curves, and FIR taps from a half
// spectrum through an inverse FFT.
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

#include "virtualizer/dsp_primitives.h"
#include "virtualizer/response_grid.h"

namespace bvdsp {

using RealVector = std::vector<double>;
using ComplexVector = std::vector<std::complex<double>>;

struct BiquadPolynomials {
  double Denominator[3];  // 1, a1, a2
  double Numerator[3];    // b0, b1, b2
};

struct FrequencyResponse {
  ComplexVector Response;
  RealVector Magnitude;
  RealVector Phase;
};

// Tests only (the engine sums a ResponseGrid's stored powers); kept as the reference for PeakingMagnitude.
std::complex<double> PolynomialAtPoint(const RealVector &coefficients, std::complex<double> z);
// Tests only (PeakingMagnitude computes the same coefficients itself); kept as the reference for it.
BiquadPolynomials PeakingBiquadCoefficients(double fc, double q, double gainDb, double fs);
// Tests only (the engine evaluates on a prepared ResponseGrid); kept as the reference for PeakingMagnitude.
ComplexVector BiquadFrequencyResponse(const RealVector &numerator, const RealVector &denominator, int32_t n,
                                      double fs);
// Tests only (the design calls PeakingMagnitude, the same magnitude bit for bit); kept as its reference.
FrequencyResponse PeakingResponse(double fc, double bandwidth, double gainDb, int32_t n, double fs);
RealVector MultiplyVectors(const RealVector &a, const RealVector &b);
RealVector ScaleVector(const RealVector &v, double s);
RealVector DefaultMagnitude(int32_t n);
RealVector InterpolatePhaseCurve(const double *ramp, int32_t n, const double *table, int32_t entries, double fs);
void FirFromMagnitudePhase(const double *magnitude, const double *phase, double stretchDelayMs, double fs,
                           float *taps, int32_t n);

// A complex FFT of one size over the primitives.
struct FftObject {
  uint8_t *SpecMemory;
  uint8_t *InitBuffer;
  uint8_t *WorkBuffer;
  int32_t Size;
  int32_t Order;
  FftSpecF32 *Spec;
};
struct FftObjectF64 {
  uint8_t *SpecMemory;
  uint8_t *InitBuffer;
  uint8_t *WorkBuffer;
  int32_t Size;
  int32_t Order;
  FftSpecF64 *Spec;
};
FftObject *FftObjectCreate(FftObject *object, int32_t n);
void FftObjectTransform(FftObject *object, ComplexF32 *data, bool inverse);
void FftObjectFree(FftObject *object);
int32_t FftObjectSize(const FftObject *object);
FftObjectF64 *FftObjectCreate(FftObjectF64 *object, int32_t n, uint8_t unused);
void FftObjectTransform(FftObjectF64 *object, ComplexF64 *data, bool inverse);
void FftObjectFree(FftObjectF64 *object);

// The same results, bit for bit, from what a caller prepared once for its sample rate:
// the Magnitude of PeakingResponse(fc, bandwidth, gainDb, grid.Bins, grid.SampleRate)
// on a built grid, and FirFromMagnitudePhase transformed by a created FFT of n points
// (null, or one of another size: an FFT is made for the call).
RealVector PeakingMagnitude(const ResponseGrid &grid, double fc, double bandwidth, double gainDb);
void FirFromMagnitudePhase(const double *magnitude, const double *phase, double stretchDelayMs, double fs,
                           float *taps, int32_t n, FftObject *fft);

void RadixTwoFft(float *data, int32_t count, int32_t sign);
void RadixTwoFft(float *data, int32_t count);
double RationalSaturation(double x, int32_t shift, int32_t iterations);

}  // namespace bvdsp
