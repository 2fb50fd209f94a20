// The decade band tables: 265 bands at one eightieth of a decade (centres 10^(k/80) Hz,
// k = 79 .. 343), each one twenty-fourth of an octave wide, and the operations that map
// them onto FFT bins. Built while the library loads (R80TablesStaticInit), released when
// it unloads (R80TablesStaticRelease); read-only in between. No analysis reads them.
#pragma once

#include <cstdint>

namespace bvdsp {

constexpr int32_t kR80BandCount = 265;

struct R80BandRecord {
  int32_t Index;  // position in its array
  double Centre;  // Hz
  double Upper;   // Centre * 2^(1/48)
  double Lower;   // Centre / 2^(1/48)
};

// Two arrays of kR80BandCount record pointers holding the same values.
struct R80BandTableSet {
  R80BandRecord **BandsA;
  R80BandRecord **BandsB;
};

extern R80BandTableSet R80BandTables;

// Builds the global tables unless they are built already; when memory runs out they
// stay empty (both arrays null).
void R80TablesStaticInit();
void R80TablesStaticRelease();

// BandsA, then BandsB; false (everything released) when an allocation fails.
bool BuildR80Tables(R80BandTableSet *tables);
// Frees each array that exists with its records; safe on empty tables.
void DestroyR80Tables(R80BandTableSet *tables);

R80BandRecord *R80BandRecordInit(R80BandRecord *record, int32_t index, double centre, double upper, double lower);
// A new array of kR80BandCount records; null when an allocation fails.
R80BandRecord **BuildR80Array();

// Level painting onto binCount bins (scale binCount / (sampleRate / 2) bins per Hz):
// every bin starts at -120; each band paints its centre bin and its bins from the
// truncated lower to below the truncated upper position. Max keeps the largest level
// per bin, First the level of the first band that reaches the bin.
void PaintBandsMaxF64(const R80BandTableSet *tables, const float *levels, double *out, int32_t binCount,
                      double sampleRate);
void PaintBandsFirstF64(const R80BandTableSet *tables, const float *levels, double *out, int32_t binCount,
                        double sampleRate);
void PaintBandsMaxF32(const R80BandTableSet *tables, const float *levels, float *out, int32_t binCount,
                      int32_t sampleRate);

// Per band of BandsA, the integral of the interpolated power P[0 .. binCount] from
// Lower to Upper, in bins.
void IntegrateR80Bands(const R80BandTableSet *tables, const float *P, int32_t binCount, float *out,
                       int32_t sampleRate);
// Per band of BandsB, the mean power of the bins it touches times its width in bins.
void AverageR80Bands(const R80BandTableSet *tables, const float *P, int32_t binCount, float *out,
                     int32_t sampleRate);
// Spreads per-band values of BandsB back over the bins out[0 .. binCount].
void SpreadR80BandsToBins(const R80BandTableSet *tables, const float *values, float *out, int32_t binCount,
                          int32_t sampleRate);

double ClampToBinCount(int32_t n, double x);

}  // namespace bvdsp
