// The part of the frequency-response design that depends only on the sample rate and
// the number of bins: the points z_k = e^(j·w_k) of the response bin grid and their
// powers as the polynomial evaluation takes them. Built once when the virtualizer is
// created and read by every redesign, so that a redesign evaluates its biquads with
// multiplications and additions only. Control thread; the record is plain and is
// read-only once built.
#pragma once

#include <complex>
#include <cstdint>

namespace bvdsp {

// The grid serves polynomials of up to three coefficients (biquads) on up to 33 bins.
constexpr int32_t kResponseGridMaxBins = 33;
constexpr int32_t kResponseGridTerms = 3;

struct ResponseGrid {
  int32_t Bins;       // N; 0 while not built
  double SampleRate;  // fs in Hz
  // Powers[k][i] = z_k^(2-i): the power that term i of a three-coefficient polynomial
  // takes, exactly as the term-by-term evaluation computes it.
  std::complex<double> Powers[kResponseGridMaxBins][kResponseGridTerms];
};

// Point k of the N-bin response grid at sample rate fs: w = k·2·pi·width/fs with
// width = fs/(N-1)·0.5 Hz per bin, z = (cos w, sin w).
std::complex<double> ResponseGridPoint(int32_t k, int32_t n, double fs);

// Builds the grid for n bins at fs; an n outside 2..kResponseGridMaxBins leaves it
// unbuilt (Bins 0).
void ResponseGridBuild(ResponseGrid *grid, int32_t n, double fs);

// True when the grid holds exactly the n bins at fs.
bool ResponseGridServes(const ResponseGrid &grid, int32_t n, double fs);

}  // namespace bvdsp
