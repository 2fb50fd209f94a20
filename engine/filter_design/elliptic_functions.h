// Complete elliptic integrals and the nome, for the elliptic degree equation.
//
// The elliptic low-pass of order N with pass-band ripple rp and stop-band attenuation rs
// has the discrimination modulus k1 = eps_p / eps_s and a selectivity modulus k that
// satisfy the degree equation N·K'(k)/K(k) = K'(k1)/K(k1). In terms of the nome
// q(k) = exp(-pi·K'(k)/K(k)) it reads q(k) = q(k1)^(1/N), and k follows from q through
// the theta series. K comes from the arithmetic-geometric mean, which converges
// quadratically and stays accurate for moduli near 0 and near 1.
#pragma once

namespace bvdsp::filter_design {

// The arithmetic-geometric mean of two non-negative numbers.
double ArithmeticGeometricMean(double a, double b);

// K(k), the complete elliptic integral of the first kind of modulus k (0 <= k < 1), and
// K'(k) = K(sqrt(1 - k²)), computed from k itself so a tiny k keeps its precision.
double CompleteEllipticK(double k);
double ComplementaryEllipticK(double k);

// The nome q = exp(-pi·K'(k)/K(k)) of a modulus 0 < k < 1.
double Nome(double k);

// The modulus k of a nome 0 < q < 1: k = theta2(q)² / theta3(q)².
double ModulusFromNome(double q);

}  // namespace bvdsp::filter_design
