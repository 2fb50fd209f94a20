// Pole-zero pairing into real second-order stages.
#include "engine/filter_design/cascade.h"

#include <algorithm>
#include <cmath>

namespace bvdsp::filter_design {
namespace {

// Up to two roots of one stage's numerator or denominator.
struct Factor {
  Complex root;     // the pair representative, or the first real root
  double second;    // the second real root of a two-real factor
  int kind;         // 0 conjugate pair, 1 two reals, 2 one real
};

struct Polynomial {
  double c1, c2;  // 1 + c1·z^-1 + c2·z^-2
};

Polynomial FactorPolynomial(const Factor &f) {
  switch (f.kind) {
    case 0: return {-2.0 * f.root.real(), std::norm(f.root)};
    case 1: return {-(f.root.real() + f.second), f.root.real() * f.second};
    default: return {-f.root.real(), 0.0};
  }
}

double FactorRadius(const Factor &f) {
  if (f.kind == 1) return std::max(std::fabs(f.root.real()), std::fabs(f.second));
  return std::abs(f.root);
}

Complex Evaluate(double c0, double c1, double c2, Complex zInv) { return c0 + zInv * (c1 + zInv * c2); }

// The unused zeros: conjugate pairs and real zeros, each with a taken mark.
struct ZeroPool {
  const RootSet *zeros;
  bool pairTaken[kMaxRoots];
  bool realTaken[kMaxRoots];
};

int NearestPair(const ZeroPool &pool, Complex target, double *distance) {
  int best = -1;
  for (int i = 0; i < pool.zeros->pairCount; ++i) {
    if (pool.pairTaken[i]) continue;
    const double d = std::abs(pool.zeros->pairs[i] - target);
    if (best < 0 || d < *distance) {
      best = i;
      *distance = d;
    }
  }
  return best;
}

int NearestReal(const ZeroPool &pool, Complex target, double *distance) {
  int best = -1;
  for (int i = 0; i < pool.zeros->realCount; ++i) {
    if (pool.realTaken[i]) continue;
    const double d = std::abs(pool.zeros->reals[i] - target);
    if (best < 0 || d < *distance) {
      best = i;
      *distance = d;
    }
  }
  return best;
}

// Gives a pole factor the zeros nearest to it: a one-real factor one real zero, a
// second-order factor a zero pair or two real zeros. False if none are left.
bool TakeZeros(ZeroPool *pool, const Factor &poles, Factor *zeros) {
  double dReal = 0.0;
  const int real = NearestReal(*pool, poles.root, &dReal);
  if (poles.kind == 2) {
    if (real < 0) return false;
    pool->realTaken[real] = true;
    *zeros = {Complex(pool->zeros->reals[real], 0.0), 0.0, 2};
    return true;
  }
  double dPair = 0.0;
  const int pair = NearestPair(*pool, poles.root, &dPair);
  int realCount = 0;
  for (int i = 0; i < pool->zeros->realCount; ++i) realCount += pool->realTaken[i] ? 0 : 1;
  if (pair >= 0 && (realCount < 2 || dPair <= dReal)) {
    pool->pairTaken[pair] = true;
    *zeros = {pool->zeros->pairs[pair], 0.0, 0};
    return true;
  }
  if (realCount < 2) return false;
  pool->realTaken[real] = true;
  double dSecond = 0.0;
  const int second = NearestReal(*pool, poles.root, &dSecond);
  pool->realTaken[second] = true;
  *zeros = {Complex(pool->zeros->reals[real], 0.0), pool->zeros->reals[second], 1};
  return true;
}

// The pole factors: every pair, the real poles two by two in ascending order, and an
// odd real pole alone (listed first so that it claims a real zero while any is left).
int PoleFactors(const RootSet &poles, Factor *out) {
  double reals[kMaxRoots];
  const int realCount = poles.realCount;
  std::copy(poles.reals, poles.reals + realCount, reals);
  std::sort(reals, reals + realCount);
  int n = 0;
  int first = 0;
  if (realCount % 2 == 1) {
    out[n++] = {Complex(reals[0], 0.0), 0.0, 2};
    first = 1;
  }
  for (int i = first; i + 1 < realCount; i += 2) out[n++] = {Complex(reals[i], 0.0), reals[i + 1], 1};
  for (int i = 0; i < poles.pairCount; ++i) out[n++] = {poles.pairs[i], 0.0, 0};
  return n;
}

}  // namespace

bool BuildCascade(const PoleZeroSet &digital, double referenceAngle, double referenceGain, Cascade *out) {
  *out = Cascade{};
  if (RootCount(digital.poles) != RootCount(digital.zeros) || RootCount(digital.poles) == 0) return false;

  Factor poles[kMaxRoots] = {};
  const int factorCount = PoleFactors(digital.poles, poles);
  if (factorCount > kMaxStages) return false;
  for (int i = 0; i < factorCount; ++i) {
    if (!(FactorRadius(poles[i]) < 1.0)) return false;  // also refuses a NaN
  }
  // Poles nearest the unit circle choose their zeros first; the first-order factor
  // stays in front so it finds a real zero.
  std::stable_sort(poles + (poles[0].kind == 2 ? 1 : 0), poles + factorCount,
                   [](const Factor &a, const Factor &b) { return FactorRadius(a) > FactorRadius(b); });

  ZeroPool pool{&digital.zeros, {}, {}};
  const Complex zInv = std::polar(1.0, -referenceAngle);
  double radius[kMaxStages];
  for (int i = 0; i < factorCount; ++i) {
    Factor zeros;
    if (!TakeZeros(&pool, poles[i], &zeros)) return false;
    const Polynomial num = FactorPolynomial(zeros);
    const Polynomial den = FactorPolynomial(poles[i]);
    const double numAtRef = std::abs(Evaluate(1.0, num.c1, num.c2, zInv));
    const double denAtRef = std::abs(Evaluate(1.0, den.c1, den.c2, zInv));
    if (!(numAtRef > 0.0) || !std::isfinite(numAtRef)) return false;
    const double g = denAtRef / numAtRef;
    out->stages[i] = {g, g * num.c1, g * num.c2, den.c1, den.c2};
    radius[i] = FactorRadius(poles[i]);
  }
  out->stageCount = factorCount;

  // Lowest-Q stage first.
  int order[kMaxStages];
  for (int i = 0; i < factorCount; ++i) order[i] = i;
  std::stable_sort(order, order + factorCount, [&](int a, int b) { return radius[a] < radius[b]; });
  SecondOrderStage sorted[kMaxStages];
  for (int i = 0; i < factorCount; ++i) sorted[i] = out->stages[order[i]];
  std::copy(sorted, sorted + factorCount, out->stages);

  const double sign = CascadeResponse(*out, referenceAngle).real() < 0.0 ? -1.0 : 1.0;
  SecondOrderStage &s0 = out->stages[0];
  const double scale = sign * referenceGain;
  s0.b0 *= scale;
  s0.b1 *= scale;
  s0.b2 *= scale;
  return true;
}

Complex CascadeResponse(const Cascade &cascade, double w) {
  const Complex zInv = std::polar(1.0, -w);
  Complex h = 1.0;
  for (int i = 0; i < cascade.stageCount; ++i) {
    const SecondOrderStage &s = cascade.stages[i];
    h *= Evaluate(s.b0, s.b1, s.b2, zInv) / Evaluate(1.0, s.a1, s.a2, zInv);
  }
  return h;
}

}  // namespace bvdsp::filter_design
