#include "virtualizer/design_math.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace bvdsp {

namespace {

// The classic freely distributable polynomial and splitting constants (minimax fits on
// the reduced ranges); the evaluation order below is fixed, so every build agrees.
constexpr double kPio2Hi = 1.57079632673412561417e+00;   // first 33 bits of pi/2
constexpr double kPio2Mid = 6.07710050630396597660e-11;  // next 33 bits
constexpr double kPio2MidTail = 2.02226624879595063154e-21;  // pi/2 - hi - mid
constexpr double kPio2Lo = 2.02226624871116645580e-21;       // third 33 bits
constexpr double kPio2LoTail = 8.47842766036889956997e-32;   // pi/2 - hi - mid - lo
constexpr double kInvPio2 = 6.36619772367581382433e-01;

constexpr double kS1 = -1.66666666666666324348e-01;
constexpr double kS2 = 8.33333333332248946124e-03;
constexpr double kS3 = -1.98412698298579493134e-04;
constexpr double kS4 = 2.75573137070700676789e-06;
constexpr double kS5 = -2.50507602534068634195e-08;
constexpr double kS6 = 1.58969099521155010221e-10;

constexpr double kC1 = 4.16666666666666019037e-02;
constexpr double kC2 = -1.38888888888741095749e-03;
constexpr double kC3 = 2.48015872894767294178e-05;
constexpr double kC4 = -2.75573143513906633035e-07;
constexpr double kC5 = 2.08757232129817482790e-09;
constexpr double kC6 = -1.13596475577881948265e-11;

constexpr double kLn2Hi = 6.93147180369123816490e-01;
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kInvLn2 = 1.44269504088896338700e+00;
constexpr double kP1 = 1.66666666666666019037e-01;
constexpr double kP2 = -2.77777777770155933842e-03;
constexpr double kP3 = 6.61375632143793436117e-05;
constexpr double kP4 = -1.65339022054652515390e-06;
constexpr double kP5 = 4.13813679705723846039e-08;

constexpr double kLg1 = 6.666666666666735130e-01;
constexpr double kLg2 = 3.999999999940941908e-01;
constexpr double kLg3 = 2.857142874366239149e-01;
constexpr double kLg4 = 2.222219843214978396e-01;
constexpr double kLg5 = 1.818357216161805012e-01;
constexpr double kLg6 = 1.531383769920937332e-01;
constexpr double kLg7 = 1.479819860511658591e-01;

constexpr double kAtanHi[4] = {4.63647609000806093515e-01, 7.85398163397448278999e-01, 9.82793723247329054082e-01,
                               1.57079632679489655800e+00};
constexpr double kAtanLo[4] = {2.26987774529616870924e-17, 3.06161699786838301793e-17, 1.39033110312309984516e-17,
                               6.12323399573676603587e-17};
constexpr double kAT[11] = {3.33333333333329318027e-01,  -1.99999999998764832476e-01, 1.42857142725034663711e-01,
                            -1.11111104054623557880e-01, 9.09088713343650656196e-02,  -7.69187620504482999495e-02,
                            6.66107313738753120669e-02,  -5.83357013379057348645e-02, 4.97687799461593236017e-02,
                            -3.65315727442169155270e-02, 1.62858201153657823623e-02};
constexpr double kPi = 3.1415926535897931160e+00;
constexpr double kPiLo = 1.2246467991473531772e-16;
constexpr double kPio2 = 1.5707963267948965580e+00;
constexpr double kPio2LoPart = 6.1232339957367658860e-17;
constexpr double kLn10 = 2.30258509299404568402e+00;

uint64_t Bits(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}
double FromBits(uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

// sin on [-pi/4, pi/4] of x + y, y the tail of the reduced argument.
double KernelSin(double x, double y) {
  const double z = x * x;
  const double v = z * x;
  const double r = kS2 + z * (kS3 + z * (kS4 + z * (kS5 + z * kS6)));
  return x - ((z * (0.5 * y - v * r) - y) - v * kS1);
}

// cos on [-pi/4, pi/4] of x + y.
double KernelCos(double x, double y) {
  const double z = x * x;
  const double r = z * (kC1 + z * (kC2 + z * (kC3 + z * (kC4 + z * (kC5 + z * kC6)))));
  const double ax = std::fabs(x);
  if (ax < 0.3) return 1.0 - (0.5 * z - (z * r - x * y));
  // Splits 1 - z/2 so that the large part is exact.
  double qx;
  if (ax > 0.78125) {
    qx = 0.28125;
  } else {
    // x/4 with the low half of its bits cleared.
    qx = FromBits((Bits(ax) - (uint64_t(0x00200000) << 32)) & 0xFFFFFFFF00000000ull);
  }
  const double hz = 0.5 * z - qx;
  const double a = 1.0 - qx;
  return a - (hz - (z * r - x * y));
}

// x = n·pi/2 + (hi + lo), |hi + lo| about pi/4 at most: pi/2 in three 33-bit pieces,
// each product with n exact while |n| < 2^20 (|x| below about 1.6e6); beyond that the
// result is still the same on every build, only less accurate.
int ReducePio2(double x, double *hi, double *lo) {
  const double n = std::nearbyint(x * kInvPio2);
  double t = x - n * kPio2Hi;
  double w = n * kPio2Mid;
  double r = t - w;
  w = n * kPio2MidTail - ((t - r) - w);
  t = r;
  w = n * kPio2Lo;
  r = t - w;
  w = n * kPio2LoTail - ((t - r) - w);
  *hi = r - w;
  *lo = (r - *hi) - w;
  const double m = std::fmod(n, 4.0);
  return int(m < 0 ? m + 4.0 : m);
}

double AtanPositive(double x) {
  // x >= 0, finite or +inf.
  int id;
  if (x >= 2.4375) {
    if (x > 1e17) return kAtanHi[3] + kAtanLo[3];
    id = 3;
    x = -1.0 / x;
  } else if (x < 0.4375) {
    if (x < 1e-9) return x;
    id = -1;
  } else if (x < 1.1875) {
    if (x < 0.6875) {
      id = 0;
      x = (2.0 * x - 1.0) / (2.0 + x);
    } else {
      id = 1;
      x = (x - 1.0) / (x + 1.0);
    }
  } else {
    id = 2;
    x = (x - 1.5) / (1.0 + 1.5 * x);
  }
  const double z = x * x;
  const double w = z * z;
  const double s1 = z * (kAT[0] + w * (kAT[2] + w * (kAT[4] + w * (kAT[6] + w * (kAT[8] + w * kAT[10])))));
  const double s2 = w * (kAT[1] + w * (kAT[3] + w * (kAT[5] + w * (kAT[7] + w * kAT[9]))));
  if (id < 0) return x - x * (s1 + s2);
  return kAtanHi[id] - ((x * (s1 + s2) - kAtanLo[id]) - x);
}

}  // namespace

double DesignSin(double x) {
  if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
  if (std::fabs(x) <= 0.7853981633974483) return KernelSin(x, 0.0);
  double hi, lo;
  switch (ReducePio2(x, &hi, &lo)) {
    case 0: return KernelSin(hi, lo);
    case 1: return KernelCos(hi, lo);
    case 2: return -KernelSin(hi, lo);
    default: return -KernelCos(hi, lo);
  }
}

double DesignCos(double x) {
  if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
  if (std::fabs(x) <= 0.7853981633974483) return KernelCos(x, 0.0);
  double hi, lo;
  switch (ReducePio2(x, &hi, &lo)) {
    case 0: return KernelCos(hi, lo);
    case 1: return -KernelSin(hi, lo);
    case 2: return -KernelCos(hi, lo);
    default: return KernelSin(hi, lo);
  }
}

double DesignExp(double x) {
  if (std::isnan(x)) return x;
  if (x > 709.782712893383973096) return std::numeric_limits<double>::infinity();
  if (x < -745.13321910194110842) return 0.0;
  if (std::fabs(x) < 0x1p-54) return 1.0 + x;
  const double k = std::nearbyint(x * kInvLn2);
  const double hi = x - k * kLn2Hi;
  const double lo = k * kLn2Lo;
  const double r = hi - lo;
  const double t = r * r;
  const double c = r - t * (kP1 + t * (kP2 + t * (kP3 + t * (kP4 + t * kP5))));
  const double y = 1.0 - ((lo - (r * c) / (2.0 - c)) - hi);
  // Scale by 2^k in two steps so that neither overflows nor underflows early.
  const int ki = int(k);
  const int half = ki / 2;
  return y * FromBits(uint64_t(1023 + half) << 52) * FromBits(uint64_t(1023 + (ki - half)) << 52);
}

double DesignLog(double x) {
  if (std::isnan(x) || x < 0.0) return std::numeric_limits<double>::quiet_NaN();
  if (x == 0.0) return -std::numeric_limits<double>::infinity();
  if (std::isinf(x)) return x;
  int k = 0;
  if (x < 0x1p-1022) {  // subnormal: scale into the normal range
    x *= 0x1p54;
    k -= 54;
  }
  uint64_t b = Bits(x);
  k += int((b >> 52) & 0x7FF) - 1023;
  // Mantissa m in [sqrt(2)/2, sqrt(2)): x = 2^k·m.
  b = (b & 0x000FFFFFFFFFFFFFull) | (uint64_t(1023) << 52);
  double m = FromBits(b);
  if (m > 1.4142135623730951) {
    m *= 0.5;
    k += 1;
  }
  const double f = m - 1.0;
  const double s = f / (2.0 + f);
  const double dk = double(k);
  const double z = s * s;
  const double w = z * z;
  const double t1 = w * (kLg2 + w * (kLg4 + w * kLg6));
  const double t2 = z * (kLg1 + w * (kLg3 + w * (kLg5 + w * kLg7)));
  const double R = t2 + t1;
  const double hfsq = 0.5 * f * f;
  return dk * kLn2Hi - ((hfsq - (s * (hfsq + R) + dk * kLn2Lo)) - f);
}

double DesignAtan2(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<double>::quiet_NaN();
  const bool yNeg = std::signbit(y);
  if (y == 0.0) {
    // atan2(±0, +x) = ±0; atan2(±0, -x) = ±pi.
    if (std::signbit(x)) return yNeg ? -(kPi + kPiLo) : kPi + kPiLo;
    return y;
  }
  const double ay = std::fabs(y), ax = std::fabs(x);
  if (x == 0.0 || (std::isinf(ay) && !std::isinf(ax))) return yNeg ? -(kPio2 + kPio2LoPart) : kPio2 + kPio2LoPart;
  double a;
  if (std::isinf(ax) && std::isinf(ay)) {
    a = 0.7853981633974483;
  } else if (std::isinf(ax)) {
    a = 0.0;
  } else {
    a = AtanPositive(ay / ax);  // first quadrant
  }
  if (std::signbit(x)) a = (kPi - (a - kPiLo));
  return yNeg ? -a : a;
}

double DesignPow10(double x) { return DesignExp(x * kLn10); }

std::complex<double> DesignComplexPow(std::complex<double> z, double exponent) {
  if (z.imag() == 0.0 && z.real() > 0.0) return DesignExp(exponent * DesignLog(z.real()));
  const double modulus = std::sqrt(z.real() * z.real() + z.imag() * z.imag());
  const double logRe = DesignLog(modulus);
  const double logIm = DesignAtan2(z.imag(), z.real());
  const double rho = DesignExp(exponent * logRe);
  const double theta = exponent * logIm;
  return std::complex<double>(rho * DesignCos(theta), rho * DesignSin(theta));
}

std::complex<double> DesignComplexDivide(std::complex<double> n, std::complex<double> d) {
  const double denominator = d.real() * d.real() + d.imag() * d.imag();
  return std::complex<double>((n.real() * d.real() + n.imag() * d.imag()) / denominator,
                              (n.imag() * d.real() - n.real() * d.imag()) / denominator);
}

}  // namespace bvdsp
