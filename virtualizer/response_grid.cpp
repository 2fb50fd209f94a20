/*
 * Tabulates powers of the response bins' unit-circle points and checks whether a table fits a bin
 * count and rate.
 */
#include "virtualizer/response_grid.h"

#include <numbers>

#include "engine/portable_math.h"
#include "virtualizer/design_math.h"

namespace bvdsp {

std::complex<double> ResponseGridPoint(int32_t k, int32_t n, double fs) {
  // With n = 33 at 48000 Hz, width is 750 and k = 32 gives w = pi.
  const double width = fs / double(n - 1) * 0.5;  // Hz per bin; bin N-1 is fs/2
  const double w = double(k) * 2.0 * std::numbers::pi * width / fs;
  return std::complex<double>(Cos(w), Sin(w));
}

void ResponseGridBuild(ResponseGrid *grid, int32_t n, double fs) {
  // A rejected n leaves this 0, which ResponseGridServes refuses.
  grid->Bins = 0;
  grid->SampleRate = fs;
  if (n < 2 || n > kResponseGridMaxBins) return;
  for (int32_t k = 0; k < n; ++k) {
    // One logarithm of z_k serves all its powers.
    const DesignPolar polar = DesignPolarOf(ResponseGridPoint(k, n, fs));
    for (int32_t i = 0; i < kResponseGridTerms; ++i) {
      grid->Powers[k][i] = DesignPolarPow(polar, double(kResponseGridTerms - 1 - i));
    }
  }
  grid->Bins = n;
}

bool ResponseGridServes(const ResponseGrid &grid, int32_t n, double fs) {
  // Without n >= 2, an unbuilt grid would match a request for 0 bins.
  return grid.Bins == n && n >= 2 && grid.SampleRate == fs;
}

}  // namespace bvdsp
