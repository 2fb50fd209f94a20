#include "analyser/octave_band_tables.h"
#include "engine/portable_math.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace bvdsp {

OctaveBandTableSet OctaveBandTables;

namespace {

bool Append(FloatArray *array, double value) {
  if (array->Count == array->Capacity) {
    const int32_t capacity = array->Capacity == 0 ? 64 : 2 * array->Capacity;
    auto *data = static_cast<float *>(std::realloc(array->Data, sizeof(float) * size_t(capacity)));
    if (data == nullptr) return false;
    array->Data = data;
    array->Capacity = capacity;
  }
  array->Data[array->Count++] = float(value);
  return true;
}

void Release(FloatArray *array) {
  std::free(array->Data);
  *array = {};
}

BandTable *const kTables[] = {
    &OctaveBandTables.Octave1,  &OctaveBandTables.Octave3,  &OctaveBandTables.Octave6,
    &OctaveBandTables.Octave12, &OctaveBandTables.Octave24, &OctaveBandTables.Octave48,
    &OctaveBandTables.Octave24Shifted,
};

// Position of a frequency in bins, never past the last bin: the product in single
// precision, the limit in double.
inline float BinPosition(float hz, float scale, int32_t binCount) {
  const float product = hz * scale;
  return float(std::min(double(binCount), double(product)));
}

}  // namespace

bool FillBandTable(FloatArray *edges, FloatArray *centres, int32_t n, double f0) {
  if (n < 1) return true;
  const double r = Pow(2.0, 1.0 / n);
  double e = Pow(2.0, 0.5 / n) * f0;
  double c = f0;
  bool first = true;
  while (e <= kBandTableTopHz) {
    if (!Append(edges, e)) return false;
    if (first) {
      first = false;
    } else if (!Append(centres, c)) {
      return false;
    }
    for (double m = r; m < 2.0; m = m * r) {
      const double t = m * e;
      if (t > kBandTableTopHz) break;
      if (!Append(edges, t) || !Append(centres, m * c)) return false;
    }
    e = e + e;
    c = c + c;
  }
  return true;
}

bool BuildBandTables() {
  OctaveBandTables.ClampLimit = PowF(10.0f, 6.0f);
  const int32_t bandsPerOctave[] = {1, 3, 6, 12, 24, 48, 24};
  for (int i = 0; i < 7; ++i) {
    const double start = i == 6 ? kShiftedBandTableStartHz : kBandTableStartHz;
    if (!FillBandTable(&kTables[i]->Edges, &kTables[i]->Centres, bandsPerOctave[i], start)) {
      DestroyBandTables();
      return false;
    }
  }
  OctaveBandTables.Ready = true;
  return true;
}

void DestroyBandTables() {
  for (BandTable *table : kTables) {
    Release(&table->Edges);
    Release(&table->Centres);
  }
  OctaveBandTables.Ready = false;
}

void BandTablesStaticInit() {
  if (!OctaveBandTables.Ready) BuildBandTables();
}

void BandTablesStaticRelease() { DestroyBandTables(); }

float IntegrateBinRange(const float *P, int32_t binCount, float a, float z) {
  const float fa = std::floor(a);
  const float fz = std::floor(z);
  if (fa == fz) {
    // Both ends in one bin; at the last bin the band has no width and no upper neighbour.
    const int32_t ia = int32_t(fa);
    if (ia >= binCount) return 0.0f;
    const float m = (a + z) * 0.5f;
    return (z - a) * ((fa + 1.0f - m) * P[ia] + (m - fa) * P[ia + 1]);
  }
  const float ca = std::ceil(a);
  const float cz = std::ceil(z);
  float sum = 0.0f;
  if (ca != fa) {
    const float ml = (ca + a) * 0.5f;
    sum += ((ca - ml) * P[int32_t(fa)] + (ml - fa) * P[int32_t(ca)]) * (ca - a) / (ca - fa);
  }
  if (cz != fz) {
    const float mh = (fz + z) * 0.5f;
    sum += (z - fz) * ((cz - mh) * P[int32_t(fz)] + (mh - fz) * P[int32_t(cz)]) / (cz - fz);
  }
  for (int32_t k = int32_t(ca); k < int32_t(fz); ++k) sum += (P[k] + P[k + 1]) * 0.5f;
  return sum;
}

void AggregateBands(const float *P, int32_t binCount, const float *edges, const float *centres, int32_t edgeCount,
                    float *out, int32_t sampleRate, bool integrate) {
  if (edgeCount < 2 || binCount < 0 || sampleRate <= 0) return;
  const float scale = float(2 * int64_t(binCount)) / float(sampleRate);
  for (int32_t b = 0; b + 1 < edgeCount; ++b) {
    if (integrate) {
      const float a = BinPosition(edges[b], scale, binCount);
      const float z = BinPosition(edges[b + 1], scale, binCount);
      out[b] = IntegrateBinRange(P, binCount, a, z);
    } else {
      const float x = BinPosition(centres[b], scale, binCount);
      const float f = std::floor(x);
      const float g = std::ceil(x);
      out[b] = g == f ? P[int32_t(x)] : (g - x) * P[int32_t(f)] + (x - f) * P[int32_t(g)];
    }
  }
}

const BandTable *BandTableForSelector(int32_t selector) {
  switch (selector) {
    case 3: return &OctaveBandTables.Octave3;
    case 6: return &OctaveBandTables.Octave6;
    case 12: return &OctaveBandTables.Octave12;
    case 24: return &OctaveBandTables.Octave24;
    case 48: return &OctaveBandTables.Octave48;
    case -24: return &OctaveBandTables.Octave24Shifted;
    default: return &OctaveBandTables.Octave1;
  }
}

int32_t SelectBandTable(int32_t selector, const float **edges, const float **centres, int32_t *edgeCount) {
  const BandTable *table = BandTableForSelector(selector);
  *edges = table->Edges.Data;
  *centres = table->Centres.Data;
  *edgeCount = table->Edges.Count;
  return 1;
}

int32_t AggregateBandsBySelector(const float *P, int32_t N, float *out, int32_t sampleRate, int32_t selector,
                                 int32_t integrate) {
  const BandTable *table = BandTableForSelector(selector);
  AggregateBands(P, N / 2, table->Edges.Data, table->Centres.Data, table->Edges.Count, out, sampleRate,
                 integrate != 0);
  return table->Edges.Count;
}

}  // namespace bvdsp
