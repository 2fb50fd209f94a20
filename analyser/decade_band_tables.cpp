/*
 * Builds two equal arrays of narrow bands at a constant frequency ratio and converts between band
 * values and FFT bins. The painters turn band levels into bin levels, integration and averaging
 * turn bin powers into band values, and spreading goes from bands back to bins. Nothing here
 * locks, so the tables must be built before another thread reads them and released after the last
 * read. With empty tables the painters still write -120, while the other three conversions leave
 * out untouched.
 */
#include "analyser/decade_band_tables.h"
#include "engine/portable_math.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "analyser/octave_band_tables.h"

namespace bvdsp {

R80BandTableSet R80BandTables;

namespace {

void DestroyArray(R80BandRecord **array) {
  if (array == nullptr) return;
  for (int32_t i = 0; i < kR80BandCount; ++i) delete array[i];
  delete[] array;
}

// A bin position truncated to an integer, limited to binCount first so that the
// conversion stays in range; a position at or past binCount behaves as binCount.
inline int32_t TruncatedBin(double position, int32_t binCount) {
  return int32_t(std::min(double(binCount), position));
}

inline bool UsableScale(double scale) { return std::isfinite(scale) && scale > 0.0; }

template <class Out, class Combine>
void PaintBands(const R80BandTableSet *tables, const float *levels, Out *out, int32_t binCount, double sampleRate,
                Combine combine) {
  const double scale = binCount / (sampleRate * 0.5);
  if (tables->BandsA == nullptr || !UsableScale(scale)) return;
  for (int32_t b = 0; b < kR80BandCount; ++b) {
    const R80BandRecord *record = tables->BandsA[b];
    const int32_t lo = TruncatedBin(scale * record->Lower, binCount);
    const int32_t c = TruncatedBin(scale * record->Centre, binCount);
    const int32_t hi = TruncatedBin(scale * record->Upper, binCount);
    // Bands ascend in frequency, so every later one starts past the end too.
    if (lo >= binCount) break;
    // Painted on its own because a narrow band can have lo == hi: with 1024 bins at 48000 Hz, band
    // 0 spans positions 0.409 to 0.421 and only this line reaches bin 0.
    if (c < binCount) out[c] = combine(out[c], Out(levels[b]));
    for (int32_t k = lo; k < hi && k < binCount; ++k) out[k] = combine(out[k], Out(levels[b]));
  }
}

template <class Out>
Out Larger(Out current, Out level) {
  return std::max(current, level);
}

}  // namespace

R80BandRecord *R80BandRecordInit(R80BandRecord *record, int32_t index, double centre, double upper, double lower) {
  record->Index = index;
  record->Centre = centre;
  record->Upper = upper;
  record->Lower = lower;
  return record;
}

R80BandRecord **BuildR80Array() {
  // The trailing () nulls the entries, so DestroyArray can free a partly filled array.
  auto **array = new (std::nothrow) R80BandRecord *[kR80BandCount]();
  if (array == nullptr) return nullptr;
  const double step = Pow(10.0, 0.0125);
  // 78 steps from 1 reach 9.44 and the 79th 9.72, which ends the loop and is the centre of band 0.
  double c = 1.0;
  while (c < 9.7) c = c * step;
  // A band's edges are a ratio of 1.02930 apart, against 1.02920 between centres, so neighbours
  // overlap slightly and leave no gap.
  const double w = Pow(2.0, 1.0 / 48.0);
  for (int32_t i = 0; i < kR80BandCount; ++i) {
    auto *record = new (std::nothrow) R80BandRecord;
    if (record == nullptr) {
      DestroyArray(array);
      return nullptr;
    }
    array[i] = R80BandRecordInit(record, i, c, w * c, c / w);
    c = c * step;
  }
  return array;
}

bool BuildR80Tables(R80BandTableSet *tables) {
  tables->BandsA = BuildR80Array();
  tables->BandsB = tables->BandsA == nullptr ? nullptr : BuildR80Array();
  if (tables->BandsB == nullptr) {
    DestroyR80Tables(tables);
    return false;
  }
  return true;
}

void DestroyR80Tables(R80BandTableSet *tables) {
  DestroyArray(tables->BandsA);
  DestroyArray(tables->BandsB);
  *tables = {};
}

void R80TablesStaticInit() {
  // BandsA alone tells the state, because a build leaves both arrays or neither.
  if (R80BandTables.BandsA == nullptr) BuildR80Tables(&R80BandTables);
}

void R80TablesStaticRelease() { DestroyR80Tables(&R80BandTables); }

void PaintBandsMaxF64(const R80BandTableSet *tables, const float *levels, double *out, int32_t binCount,
                      double sampleRate) {
  std::fill(out, out + std::max(binCount, 0), -120.0);
  PaintBands(tables, levels, out, binCount, sampleRate, Larger<double>);
}

void PaintBandsFirstF64(const R80BandTableSet *tables, const float *levels, double *out, int32_t binCount,
                        double sampleRate) {
  // The largest finite double marks a bin that no band has reached yet.
  std::fill(out, out + std::max(binCount, 0), DBL_MAX);
  // A float level converted to double cannot equal DBL_MAX, so a painted bin is never taken for an
  // empty one.
  PaintBands(tables, levels, out, binCount, sampleRate,
             [](double current, double level) { return current == DBL_MAX ? level : current; });
  for (int32_t k = 0; k < binCount; ++k)
    if (out[k] == DBL_MAX) out[k] = -120.0;
}

void PaintBandsMaxF32(const R80BandTableSet *tables, const float *levels, float *out, int32_t binCount,
                      int32_t sampleRate) {
  std::fill(out, out + std::max(binCount, 0), -120.0f);
  PaintBands(tables, levels, out, binCount, double(sampleRate), Larger<float>);
}

void IntegrateR80Bands(const R80BandTableSet *tables, const float *P, int32_t binCount, float *out,
                       int32_t sampleRate) {
  if (tables->BandsA == nullptr || binCount < 0 || sampleRate <= 0) return;
  // The product is taken in 64 bits because 2 * binCount can overflow int32_t.
  const float scale = float(2 * int64_t(binCount)) / float(sampleRate);
  const float limit = float(binCount);
  for (int32_t b = 0; b < kR80BandCount; ++b) {
    const R80BandRecord *record = tables->BandsA[b];
    const float a = std::min(limit, float(record->Lower) * scale);
    const float z = std::min(limit, float(record->Upper) * scale);
    out[b] = IntegrateBinRange(P, binCount, a, z);
  }
}

void AverageR80Bands(const R80BandTableSet *tables, const float *P, int32_t binCount, float *out,
                     int32_t sampleRate) {
  if (tables->BandsB == nullptr || binCount < 0 || sampleRate <= 0) return;
  const double scale = 2.0 * binCount / sampleRate;
  for (int32_t b = 0; b < kR80BandCount; ++b) {
    const R80BandRecord *record = tables->BandsB[b];
    const double x1 = ClampToBinCount(binCount, scale * record->Lower);
    const double x2 = ClampToBinCount(binCount, scale * record->Upper);
    const int32_t f1 = int32_t(std::floor(x1));
    const int32_t f2 = int32_t(std::floor(x2));
    double sum = 0.0;
    for (int32_t k = f1; k <= f2; ++k) sum += P[k];
    // Bins f1 and f2 count in full in the mean, and fractions enter only through the width:
    // positions 2.5 to 4.25 average bins 2, 3 and 4 and multiply by 1.75.
    out[b] = float((x2 - x1) * sum / double(f2 - f1 + 1));
  }
}

void SpreadR80BandsToBins(const R80BandTableSet *tables, const float *values, float *out, int32_t binCount,
                          int32_t sampleRate) {
  if (tables->BandsB == nullptr || binCount < 0 || sampleRate <= 0) return;
  std::fill(out, out + binCount, 0.0f);
  const double scale = 2.0 * binCount / sampleRate;
  // Next bin to write; those below it keep what earlier bands gave them.
  int32_t k = 0;
  for (int32_t b = 0; b < kR80BandCount; ++b) {
    const R80BandRecord *record = tables->BandsB[b];
    const double x1 = ClampToBinCount(binCount, scale * record->Lower);
    const double x2 = ClampToBinCount(binCount, scale * record->Upper);
    const double width = x2 - x1;
    if (!(width > 0.0)) continue;  // a band squeezed onto the last bin has nothing to spread
    const int32_t f1 = int32_t(std::floor(x1));
    const int32_t f2 = int32_t(std::floor(x2));
    if (f1 == f2) {
      // The first band inside bin k sets its density; later ones inside the same bin find k moved
      // on and are dropped.
      if (f1 == k) {
        out[k] = float(values[b] / width);
        ++k;
      }
    } else {
      // Solves for the level that makes AverageR80Bands return values[b] when bin f1 already holds
      // a value from an earlier band: f1 = 2, k = 3, f2 = 4, width 1.75, value 7 and out[2] = 1
      // give 5.5, and 1.75 * (1 + 5.5 + 5.5) / 3 is 7 again.
      const double v = ((f2 - f1 + 1) * double(values[b]) - out[f1] * width) / width / double(f2 - k + 1);
      for (int32_t i = k; i <= f2; ++i) out[i] = float(v);
      k = f2 + 1;
    }
  }
}

// Limits only from above; a negative x passes unchanged.
double ClampToBinCount(int32_t n, double x) { return std::min(double(n), x); }

}  // namespace bvdsp
