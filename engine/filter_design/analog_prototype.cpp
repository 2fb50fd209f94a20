// Butterworth, Chebyshev type I shelf and elliptic analog prototypes.
//
// The elliptic prototype follows the classical nome-series (theta function) form of the
// Jacobi elliptic functions: with q the nome of the selectivity modulus k, the zeros lie
// at ±j/(sqrt(k)·W_i) and the poles at the roots of s² + b1·s + b0 (scaled by 1/sqrt(k)),
// with W_i = sqrt(k)·sn(2·mu_i·K/n, k) read off the theta series (mu_i = i for odd n,
// i - 1/2 for even n). The design is normalised to sqrt(wp·ws) = 1 and then scaled so
// that the pass-band edge wp = sqrt(k) lands on 1.
// The real part of the pole parameter is found from the discrimination modulus k1 by
// inverting the theta quotient of nome q1 exactly (no k1 -> 0 approximation), then
// divided by n as the degree equation requires.
#include "engine/filter_design/analog_prototype.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/filter_design/elliptic_functions.h"

namespace bvdsp::filter_design {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kSeriesTerms = 24;

void Clear(PoleZeroSet *out) { *out = PoleZeroSet{}; }

bool ValidOrder(int order) { return order >= 1 && 2 * order <= kMaxRoots; }

// The theta quotient theta1(jy)/theta4(jy) divided by j: sqrt(k)·sc(w, k') for
// y = pi·w/(2K). Returns the numerator and the denominator apart, since the
// denominator reaches 0 at the pole of sc.
struct Quotient {
  double num, den;
};
Quotient ThetaQuotientImaginary(double q, double y) {
  double num = 0.0, den = 1.0;
  for (int m = 0; m < kSeriesTerms; ++m) {
    const double sign = (m % 2 == 0) ? 1.0 : -1.0;
    const double weight = std::pow(q, double(m) * double(m + 1));
    if (weight == 0.0) break;  // the remaining terms vanish; sinh might overflow
    num += sign * weight * std::sinh(double(2 * m + 1) * y);
    if (m > 0) den += 2.0 * sign * std::pow(q, double(m) * double(m)) * std::cosh(double(2 * m) * y);
  }
  return {2.0 * std::pow(q, 0.25) * num, den};
}

// theta1(x)/theta4(x) for real x: sqrt(k)·sn(u, k) with x = pi·u/(2K).
double ThetaQuotientReal(double q, double x) {
  double num = 0.0, den = 1.0;
  for (int m = 0; m < kSeriesTerms; ++m) {
    const double sign = (m % 2 == 0) ? 1.0 : -1.0;
    num += sign * std::pow(q, double(m) * double(m + 1)) * std::sin(double(2 * m + 1) * x);
    if (m > 0) den += 2.0 * sign * std::pow(q, double(m) * double(m)) * std::cos(double(2 * m) * x);
  }
  return 2.0 * std::pow(q, 0.25) * num / den;
}

// Solves sqrt(k1)·sc(w, k1') = target for y = pi·w/(2·K(k1)) by bisection on
// (0, pi·K'(k1)/(2·K(k1))), where the quotient rises monotonically from 0 to infinity.
double InverseThetaQuotient(double q1, double yMax, double target) {
  double lo = 0.0, hi = yMax;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    const Quotient t = ThetaQuotientImaginary(q1, mid);
    if (t.den > 0.0 && t.num < target * t.den) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return 0.5 * (lo + hi);
}

}  // namespace

bool ButterworthLowPassPrototype(int order, PoleZeroSet *out) {
  Clear(out);
  if (!ValidOrder(order)) return false;
  for (int i = 1; i <= order / 2; ++i) {
    const double theta = kPi * double(2 * i - 1) / double(2 * order);
    AddPair(&out->poles, Complex(-std::sin(theta), std::cos(theta)));
  }
  if (order % 2 == 1) AddReal(&out->poles, -1.0);
  out->zerosAtInfinity = order;
  return true;
}

bool ButterworthLowShelfPrototype(int order, double gain, PoleZeroSet *out) {
  Clear(out);
  if (!ValidOrder(order) || !(gain > 0.0) || !std::isfinite(gain)) return false;
  // The zeros are the Butterworth poles on the circle of radius g^(1/n): the numerator
  // magnitude squared is then g² + w^(2n), and the monic ratio tends to 1.
  const double radius = std::pow(gain, 1.0 / double(order));
  for (int i = 1; i <= order / 2; ++i) {
    const double theta = kPi * double(2 * i - 1) / double(2 * order);
    const Complex p(-std::sin(theta), std::cos(theta));
    AddPair(&out->poles, p);
    AddPair(&out->zeros, p * radius);
  }
  if (order % 2 == 1) {
    AddReal(&out->poles, -1.0);
    AddReal(&out->zeros, -radius);
  }
  return true;
}

bool ChebyshevIPoles(int order, double eps, RootSet *out) {
  *out = RootSet{};
  if (!ValidOrder(order) || !(eps > 0.0) || !std::isfinite(eps)) return false;
  const double a = std::asinh(1.0 / eps) / double(order);
  for (int i = 1; i <= order / 2; ++i) {
    const double theta = kPi * double(2 * i - 1) / double(2 * order);
    AddPair(out, Complex(-std::sinh(a) * std::sin(theta), std::cosh(a) * std::cos(theta)));
  }
  if (order % 2 == 1) AddReal(out, -std::sinh(a));
  return true;
}

double ChebyshevShelfRipple(double gainDb, double rippleDb) {
  return std::min(rippleDb, 0.5 * std::fabs(gainDb));
}

bool ChebyshevILowShelfPrototype(int order, double gain, double rippleDb, PoleZeroSet *out) {
  Clear(out);
  if (!(gain > 0.0) || !std::isfinite(gain) || gain == 1.0) return false;
  const double r = std::pow(10.0, rippleDb / 10.0);
  const double g2 = gain * gain;
  const double e2 = gain > 1.0 ? g2 * (r - 1.0) / (g2 - r) : g2 * (r - 1.0) / (1.0 - g2 * r);
  if (!(e2 > 0.0) || !std::isfinite(e2)) return false;
  const double eps = std::sqrt(e2);
  // Denominator 1 + e²T² has the Chebyshev poles of eps; numerator g² + e²T² =
  // g²(1 + (e/g)²T²) those of eps/g. Both monic of the same leading term, so the ratio
  // tends to 1 at high frequencies.
  if (!ChebyshevIPoles(order, eps, &out->poles)) return false;
  return ChebyshevIPoles(order, eps / gain, &out->zeros);
}

bool EllipticLowPassPrototype(int order, double rippleDb, double stopBandDb, PoleZeroSet *out) {
  Clear(out);
  if (!ValidOrder(order) || !(rippleDb > 0.0) || !(stopBandDb > rippleDb) || !std::isfinite(stopBandDb)) {
    return false;
  }
  const double epsPass = std::sqrt(std::pow(10.0, rippleDb / 10.0) - 1.0);
  const double epsStop = std::sqrt(std::pow(10.0, stopBandDb / 10.0) - 1.0);
  const double k1 = epsPass / epsStop;
  // Degree equation in nome form: q = q1^(1/n).
  const double logQ1 = -kPi * ComplementaryEllipticK(k1) / CompleteEllipticK(k1);
  const double q1 = std::exp(logQ1);
  const double q = std::exp(logQ1 / double(order));
  const double k = ModulusFromNome(q);
  if (!(k > 0.0 && k < 1.0)) return false;
  const double sqrtK = std::sqrt(k);

  // Pole parameter: sc(w1, k1') = 1/eps_p, then y = y1/n in the theta argument of q.
  const double y1 = InverseThetaQuotient(q1, -0.5 * logQ1, std::sqrt(k1) / epsPass);
  const Quotient s = ThetaQuotientImaginary(q, y1 / double(order));
  const double sigma0 = std::fabs(s.num / s.den);
  const double w = std::sqrt((1.0 + k * sigma0 * sigma0) * (1.0 + sigma0 * sigma0 / k));

  for (int i = 1; i <= order / 2; ++i) {
    const double mu = (order % 2 == 1) ? double(i) : double(i) - 0.5;
    const double omega = ThetaQuotientReal(q, kPi * mu / double(order));
    const double v = std::sqrt((1.0 - k * omega * omega) * (1.0 - omega * omega / k));
    const double d = 1.0 + sigma0 * sigma0 * omega * omega;
    const double b0 = ((sigma0 * v) * (sigma0 * v) + (omega * w) * (omega * w)) / (d * d);
    const double b1 = 2.0 * sigma0 * v / d;
    const double im = std::sqrt(std::max(0.0, b0 - 0.25 * b1 * b1));
    AddPair(&out->poles, Complex(-0.5 * b1, im) / sqrtK);
    AddPair(&out->zeros, Complex(0.0, 1.0 / (omega * sqrtK)));
  }
  if (order % 2 == 1) {
    AddReal(&out->poles, -sigma0 / sqrtK);
    out->zerosAtInfinity = 1;
  }
  return true;
}

}  // namespace bvdsp::filter_design
