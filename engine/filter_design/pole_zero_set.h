// Poles and zeros of a real filter, held as one representative per conjugate pair.
//
// A real filter's complex roots come in conjugate pairs; keeping only the member with a
// positive imaginary part (and the real roots apart) means every transform keeps the
// pairs exact, and the cascade can build real second-order stages without matching
// conjugates by tolerance. Control threads only; a plain record, no allocation.
#pragma once

#include <complex>

namespace bvdsp::filter_design {

using Complex = std::complex<double>;

// Room for the largest design: a band-pass of prototype order 6 has 12 poles.
inline constexpr int kMaxRoots = 16;

struct RootSet {
  Complex pairs[kMaxRoots];  // one member of each conjugate pair, imaginary part > 0
  int pairCount;
  double reals[kMaxRoots];
  int realCount;
};

// Analog (s-plane) or digital (z-plane) poles and zeros. The analog sets also count
// zeros at the origin and at infinity, which the transforms move and the bilinear
// transform maps onto z = 1 and z = -1.
struct PoleZeroSet {
  RootSet poles;
  RootSet zeros;
  int zerosAtOrigin;
  int zerosAtInfinity;
};

inline int RootCount(const RootSet &r) { return 2 * r.pairCount + r.realCount; }

// Add a conjugate pair (either member may be given) or a real root; false when the set
// is full.
bool AddPair(RootSet *set, Complex upper);
bool AddReal(RootSet *set, double root);

}  // namespace bvdsp::filter_design
