// The fractional-octave band tables (1/1 to 1/48 octave) and the aggregation of a
// one-sided power spectrum into their bands.
//
// One global set, built while the library loads (BandTablesStaticInit) and released when
// it unloads (BandTablesStaticRelease); read-only in between, so any thread may aggregate
// without a lock.
#pragma once

#include <cstdint>

namespace bvdsp {

// A growable array of floats in a plain record: zero-filled means empty.
struct FloatArray {
  float *Data;
  int32_t Count;
  int32_t Capacity;
};

// n bands: n + 1 ascending edges (Hz) and n centres (Hz), band b from Edges[b] to
// Edges[b + 1], Centres[b] their geometric mean.
struct BandTable {
  FloatArray Edges;
  FloatArray Centres;
};

struct OctaveBandTableSet {
  float ClampLimit;  // analysed samples are clamped to +/- this (10^6)
  BandTable Octave1;
  BandTable Octave3;
  BandTable Octave6;
  BandTable Octave12;
  BandTable Octave24;
  BandTable Octave48;
  BandTable Octave24Shifted;  // 1/24 octave from a quarter octave above the others
  bool Ready;                 // every table was built
};

extern OctaveBandTableSet OctaveBandTables;

constexpr double kBandTableStartHz = 7.8125;
constexpr double kShiftedBandTableStartHz = 9.290680585958757;
constexpr double kBandTableTopHz = 24000.0;

// Builds the tables unless they are built already. When memory runs out the tables stay
// empty and not Ready (an analysis then answers nothing).
void BandTablesStaticInit();
void BandTablesStaticRelease();

// Sets ClampLimit and fills the seven tables; false (everything released) on failure.
bool BuildBandTables();
void DestroyBandTables();

// Appends the edges and centres of one table of bandsPerOctave bands per octave from
// startHz, up to kBandTableTopHz. False when an append could not allocate.
bool FillBandTable(FloatArray *edges, FloatArray *centres, int32_t bandsPerOctave, double startHz);

// One value per band into out[0 .. edgeCount - 2] from P[0 .. binCount] (bin k at
// k * sampleRate / (2 * binCount) Hz): the integral of the linearly interpolated power
// over the band, in bins, or the interpolated power at the band centre. Writes nothing
// when edgeCount is below 2, binCount is negative or sampleRate is not positive.
void AggregateBands(const float *P, int32_t binCount, const float *edges, const float *centres, int32_t edgeCount,
                    float *out, int32_t sampleRate, bool integrate);

// The table of a band selector: 3, 6, 12, 24, 48, -24 (shifted 1/24), any other 1/1.
const BandTable *BandTableForSelector(int32_t selector);

// Reports the selected table's arrays and edge count; returns 1.
int32_t SelectBandTable(int32_t selector, const float **edges, const float **centres, int32_t *edgeCount);

// AggregateBands over the selected table for an FFT of N points; returns the table's
// edge count (one more than the number of values written).
int32_t AggregateBandsBySelector(const float *P, int32_t N, float *out, int32_t sampleRate, int32_t selector,
                                 int32_t integrate);

// The integral in bin units from position a to z (0 <= a <= z <= binCount) of the
// power spectrum interpolated linearly between neighbouring bins. Shared with the
// decade bands.
float IntegrateBinRange(const float *P, int32_t binCount, float a, float z);

}  // namespace bvdsp
