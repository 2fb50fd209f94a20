// Low-pass to high-pass and band-pass transforms, bilinear transform.
#include "engine/filter_design/band_transforms.h"

#include <cmath>
#include <numbers>

namespace bvdsp::filter_design {
namespace {

void ScaleRoots(RootSet *r, double w) {
  for (int i = 0; i < r->pairCount; ++i) r->pairs[i] *= w;
  for (int i = 0; i < r->realCount; ++i) r->reals[i] *= w;
}

// root -> w/root; a pair representative keeps a positive imaginary part (AddPair).
void InvertRoots(RootSet *r, double w) {
  for (int i = 0; i < r->pairCount; ++i) r->pairs[i] = std::conj(w / r->pairs[i]);
  for (int i = 0; i < r->realCount; ++i) r->reals[i] = w / r->reals[i];
}

// The two roots of s² - p·bw·s + w0² = 0 for a real p: a conjugate pair or two reals.
bool BandRootsOfReal(double p, double w0, double bw, RootSet *out) {
  const double half = 0.5 * p * bw;
  const double disc = half * half - w0 * w0;
  if (disc >= 0.0) {
    const double root = std::sqrt(disc);
    // The larger-magnitude root first, the other from the product w0², for accuracy.
    const double big = half < 0.0 ? half - root : half + root;
    return AddReal(out, big) && AddReal(out, big != 0.0 ? (w0 * w0) / big : 0.0);
  }
  return AddPair(out, Complex(half, std::sqrt(-disc)));
}

// For a complex p (imaginary part > 0) both roots are complex (their sum p·bw is not
// real), and the conjugate of p gives their conjugates: two pair representatives.
bool BandRootsOfPair(Complex p, double w0, double bw, RootSet *out) {
  const Complex half = 0.5 * p * bw;
  const Complex root = std::sqrt(half * half - w0 * w0);
  return AddPair(out, half + root) && AddPair(out, half - root);
}

bool BandTransformRoots(const RootSet &in, double w0, double bw, RootSet *out) {
  *out = RootSet{};
  for (int i = 0; i < in.pairCount; ++i) {
    if (!BandRootsOfPair(in.pairs[i], w0, bw, out)) return false;
  }
  for (int i = 0; i < in.realCount; ++i) {
    if (!BandRootsOfReal(in.reals[i], w0, bw, out)) return false;
  }
  return true;
}

Complex Bilinear(Complex s) { return (1.0 + s) / (1.0 - s); }

bool BilinearRoots(RootSet *r) {
  for (int i = 0; i < r->pairCount; ++i) r->pairs[i] = Bilinear(r->pairs[i]);
  for (int i = 0; i < r->realCount; ++i) {
    if (r->reals[i] == 1.0) return false;
    r->reals[i] = (1.0 + r->reals[i]) / (1.0 - r->reals[i]);
  }
  return true;
}

}  // namespace

double PrewarpedFrequency(double frequency, double sampleRate) {
  return std::tan(std::numbers::pi * frequency / sampleRate);
}

void ScaleToCorner(PoleZeroSet *set, double w) {
  ScaleRoots(&set->poles, w);
  ScaleRoots(&set->zeros, w);
}

void LowPassToHighPass(PoleZeroSet *set, double w) {
  InvertRoots(&set->poles, w);
  InvertRoots(&set->zeros, w);
  const int origin = set->zerosAtOrigin;
  set->zerosAtOrigin = set->zerosAtInfinity;
  set->zerosAtInfinity = origin;
}

bool LowPassToBandPass(PoleZeroSet *set, double w0, double bw) {
  PoleZeroSet out{};
  if (!BandTransformRoots(set->poles, w0, bw, &out.poles)) return false;
  if (!BandTransformRoots(set->zeros, w0, bw, &out.zeros)) return false;
  // A zero at the origin of the prototype lands on ±j·w0.
  for (int i = 0; i < set->zerosAtOrigin; ++i) {
    if (!AddPair(&out.zeros, Complex(0.0, w0))) return false;
  }
  out.zerosAtOrigin = set->zerosAtInfinity;
  out.zerosAtInfinity = set->zerosAtInfinity;
  *set = out;
  return true;
}

bool BilinearTransform(PoleZeroSet *set) {
  if (!BilinearRoots(&set->poles) || !BilinearRoots(&set->zeros)) return false;
  for (int i = 0; i < set->zerosAtOrigin; ++i) {
    if (!AddReal(&set->zeros, 1.0)) return false;
  }
  for (int i = 0; i < set->zerosAtInfinity; ++i) {
    if (!AddReal(&set->zeros, -1.0)) return false;
  }
  set->zerosAtOrigin = 0;
  set->zerosAtInfinity = 0;
  return true;
}

}  // namespace bvdsp::filter_design
