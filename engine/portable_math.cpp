// Deterministic elementary functions (see portable_math.h).
//
// Method, shared by all functions: reduce the argument exactly (or to far more than
// double precision), evaluate a power series in double-double arithmetic (a value as an
// unevaluated sum hi + lo, about 106 bits, built from the error-free TwoSum and Dekker's
// TwoProd, so no FMA is needed), and round the double-double once to double at the end.
// The double-double result is accurate to about 2^-100 relative, so the returned double
// is the correctly rounded value unless the exact result lies within about 2^-100 of a
// rounding midpoint; the error bound is below 0.5 ulp + 2^-45 ulp in every case
// (results that fall into the subnormal range are rounded twice, still within 1 ulp).
//
// Sin, Cos, Atan2 (and Atan), Exp and Log first try a short table evaluation
// (portable_math_fast.h) that answers only when it provably returns the bits computed
// here; engine/portable_math_exact.h reaches these evaluations without it.
//
// All constants (pi/2 and ln 2 in exact pieces, the bits of 2/pi, the series
// coefficients and the arctangent table as double-double pairs) were computed at 400
// significant digits by tools/portable_math_reference.py.
#include "engine/portable_math.h"

#include <bit>
#include <cstdint>

#include "engine/double_double.h"
#include "engine/double_double_constants.h"
#include "engine/portable_math_exact.h"
#include "engine/portable_math_fast.h"

namespace bvdsp {
namespace {

// ---- Exact operations on the bit pattern.

constexpr uint64_t kSignMask = 0x8000000000000000ULL;
constexpr uint64_t kExponentMask = 0x7FF0000000000000ULL;
constexpr uint64_t kMantissaMask = 0x000FFFFFFFFFFFFFULL;

uint64_t Bits(double x) { return std::bit_cast<uint64_t>(x); }
double FromBits(uint64_t b) { return std::bit_cast<double>(b); }
bool IsNaN(double x) { return (Bits(x) & ~kSignMask) > kExponentMask; }
bool IsInf(double x) { return (Bits(x) & ~kSignMask) == kExponentMask; }
bool SignBit(double x) { return (Bits(x) & kSignMask) != 0; }
double Abs(double x) { return FromBits(Bits(x) & ~kSignMask); }
double Infinity() { return FromBits(kExponentMask); }
double QuietNaN() { return FromBits(0x7FF8000000000000ULL); }

// 2^n for n in [-1022, 1023].
double Pow2(int n) { return FromBits(uint64_t(n + 1023) << 52); }

// x * 2^n with a single rounding (only the last multiplication can round: the first
// steps keep 53 bits of headroom above the subnormal range).
double Scale(double x, int n) {
  for (int step = 0; step < 2 && n > 1023; ++step) {
    x *= Pow2(1023);
    n -= 1023;
  }
  for (int step = 0; step < 2 && n < -1022; ++step) {
    x *= Pow2(-1022 + 53);
    n += 1022 - 53;
  }
  if (n > 1023) n = 1023;
  if (n < -1022) n = -1022;
  return x * Pow2(n);
}

// Round to the nearest integer, ties to even, for |x| < 2^51: adding 1.5 * 2^52 leaves
// no fraction bits, so the sum rounds to an integer and the subtraction is exact.
double RoundToInteger(double x) {
  const double shifter = 0x1.8p52;
  return (x + shifter) - shifter;
}

// Unbiased exponent of a finite nonzero normal x (x in [2^e, 2^(e+1))).
int Exponent(double x) { return int((Bits(x) & kExponentMask) >> 52) - 1023; }

// ---- Double-double arithmetic (engine/double_double.h).

using namespace dd;

// sum of c[n] * z^n for n < count by Horner's rule. The terms from `head` on are below
// 2^-50 of the sum for every z the callers pass, so they are summed in double precision
// (their rounding errors stay below 2^-100); the first `head` steps run in double-double.
DD Polynomial(const DD *c, int count, int head, DD z) {
  double tail = c[count - 1].hi;
  for (int n = count - 2; n >= head; --n) tail = tail * z.hi + c[n].hi;
  DD sum = {tail, 0.0};
  for (int n = head - 1; n >= 0; --n) sum = Add(Mul(sum, z), c[n]);
  return sum;
}

// ---- Constants.

constexpr DD kPiOver4 = {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55};
constexpr DD kLn2 = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
constexpr DD kInvLn10 = {0x1.bcb7b1526e50ep-2, 0x1.95355baaafad3p-57};
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kInvLn2 = 0x1.71547652b82fep+0;

// pi/2 in pieces of 33 bits: k * piece is exact for |k| < 2^20, and the five pieces
// hold 165 bits of pi/2.
constexpr double kPiOver2Pieces[5] = {
    0x1.921fb54400000p+0,
    0x1.0b4611a600000p-34,
    0x1.3198a2e000000p-69,
    0x1.b839a24000000p-104,
    0x1.2049c11100000p-132,
};

// ln 2 in pieces of 42 bits: k * piece is exact for |k| < 2^11 (126 bits in all).
constexpr double kLn2Pieces[3] = {
    0x1.62e42fefa3800p-1,
    0x1.ef35793c76000p-45,
    0x1.cc01f97b56000p-87,
};

// The first 1280 bits of 2/pi after the binary point, most significant first.
constexpr uint64_t kTwoOverPiBits[20] = {
    0xA2F9836E4E441529ULL, 0xFC2757D1F534DDC0ULL, 0xDB6295993C439041ULL,
    0xFE5163ABDEBBC561ULL, 0xB7246E3A424DD2E0ULL, 0x06492EEA09D1921CULL,
    0xFE1DEB1CB129A73EULL, 0xE88235F52EBB4484ULL, 0xE99C7026B45F7E41ULL,
    0x3991D639835339F4ULL, 0x9C845F8BBDF9283BULL, 0x1FF897FFDE05980FULL,
    0xEF2F118B5A0A6D1FULL, 0x6D367ECF27CB09B7ULL, 0x4F463F669E5FEA2DULL,
    0x7527BAC7EBE5F17BULL, 0x3D0739F78A5292EAULL, 0x6BFB5FB11F8D5D08ULL,
    0x56033046FC7B6BABULL, 0xF0CFBC209AF4361DULL,
};

// (-1)^n / (2n+1)!, n = 0..15: sin r = r * sum c[n] r^2n; the last term is below
// 2^-110 for |r| <= pi/4.
constexpr DD kSinSeries[16] = {
    {0x1.0000000000000p+0, 0x0.0p+0},
    {-0x1.5555555555555p-3, -0x1.5555555555555p-57},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},
    {-0x1.a01a01a01a01ap-13, -0x1.a01a01a01a01ap-73},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73},
    {-0x1.ae64567f544e4p-26, 0x1.c062e06d1f209p-80},
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
    {-0x1.ae7f3e733b81fp-41, -0x1.1d8656b0ee8cbp-97},
    {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103},
    {-0x1.2f49b46814157p-57, -0x1.2650f61dbdcb4p-112},
    {0x1.71b8ef6dcf572p-66, -0x1.d043ae40c4647p-120},
    {-0x1.761b41316381ap-75, 0x1.3423c7d91404fp-130},
    {0x1.3f3ccdd165fa9p-84, -0x1.58ddadf344487p-139},
    {-0x1.d1ab1c2dccea3p-94, -0x1.054d0c78aea14p-149},
    {0x1.259f98b4358adp-103, 0x1.eaf8c39dd9bc5p-157},
    {-0x1.434d2e783f5bcp-113, -0x1.0b87b91be9affp-167},
};

// (-1)^n / (2n)!, n = 0..15: cos r = sum c[n] r^2n.
constexpr DD kCosSeries[16] = {
    {0x1.0000000000000p+0, 0x0.0p+0},
    {-0x1.0000000000000p-1, 0x0.0p+0},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},
    {-0x1.6c16c16c16c17p-10, 0x1.f49f49f49f49fp-65},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
    {-0x1.27e4fb7789f5cp-22, -0x1.cbbc05b4fa99ap-76},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
    {-0x1.93974a8c07c9dp-37, -0x1.05d6f8a2efd1fp-92},
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},
    {-0x1.6827863b97d97p-53, -0x1.eec01221a8b0bp-107},
    {0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120},
    {-0x1.0ce396db7f853p-70, 0x1.aebcdbd20331cp-124},
    {0x1.f2cf01972f578p-80, -0x1.9ada5fcc1ab14p-135},
    {-0x1.88e85fc6a4e5ap-89, 0x1.71c37ebd16540p-143},
    {0x1.0a18a2635085dp-98, 0x1.b9e2e28e1aa54p-153},
    {-0x1.3932c5047d60ep-108, -0x1.832b7b530a627p-162},
};

// 1 / n!, n = 0..23: exp r = sum c[n] r^n; 0.35^23 / 23! < 2^-110.
constexpr DD kExpSeries[24] = {
    {0x1.0000000000000p+0, 0x0.0p+0},
    {0x1.0000000000000p+0, 0x0.0p+0},
    {0x1.0000000000000p-1, 0x0.0p+0},
    {0x1.5555555555555p-3, 0x1.5555555555555p-57},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},
    {0x1.6c16c16c16c17p-10, -0x1.f49f49f49f49fp-65},
    {0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-73},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73},
    {0x1.27e4fb7789f5cp-22, 0x1.cbbc05b4fa99ap-76},
    {0x1.ae64567f544e4p-26, -0x1.c062e06d1f209p-80},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
    {0x1.93974a8c07c9dp-37, 0x1.05d6f8a2efd1fp-92},
    {0x1.ae7f3e733b81fp-41, 0x1.1d8656b0ee8cbp-97},
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},
    {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103},
    {0x1.6827863b97d97p-53, 0x1.eec01221a8b0bp-107},
    {0x1.2f49b46814157p-57, 0x1.2650f61dbdcb4p-112},
    {0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120},
    {0x1.71b8ef6dcf572p-66, -0x1.d043ae40c4647p-120},
    {0x1.0ce396db7f853p-70, -0x1.aebcdbd20331cp-124},
    {0x1.761b41316381ap-75, -0x1.3423c7d91404fp-130},
};

// 1 / (2n+1), n = 0..21: atanh s = s * sum c[n] s^2n and atan u = u * sum c[n] (-u^2)^n.
constexpr DD kOddReciprocals[22] = {
    {0x1.0000000000000p+0, 0x0.0p+0},
    {0x1.5555555555555p-2, 0x1.5555555555555p-56},
    {0x1.999999999999ap-3, -0x1.999999999999ap-57},
    {0x1.2492492492492p-3, 0x1.2492492492492p-57},
    {0x1.c71c71c71c71cp-4, 0x1.c71c71c71c71cp-58},
    {0x1.745d1745d1746p-4, -0x1.745d1745d1746p-59},
    {0x1.3b13b13b13b14p-4, -0x1.3b13b13b13b14p-58},
    {0x1.1111111111111p-4, 0x1.1111111111111p-60},
    {0x1.e1e1e1e1e1e1ep-5, 0x1.e1e1e1e1e1e1ep-61},
    {0x1.af286bca1af28p-5, 0x1.af286bca1af28p-59},
    {0x1.8618618618618p-5, 0x1.8618618618618p-59},
    {0x1.642c8590b2164p-5, 0x1.642c8590b2164p-60},
    {0x1.47ae147ae147bp-5, -0x1.eb851eb851eb8p-61},
    {0x1.2f684bda12f68p-5, 0x1.2f684bda12f68p-59},
    {0x1.1a7b9611a7b96p-5, 0x1.1a7b9611a7b96p-61},
    {0x1.0842108421084p-5, 0x1.0842108421084p-60},
    {0x1.f07c1f07c1f08p-6, -0x1.f07c1f07c1f08p-61},
    {0x1.d41d41d41d41dp-6, 0x1.0750750750750p-60},
    {0x1.bacf914c1bad0p-6, -0x1.bacf914c1bad0p-60},
    {0x1.a41a41a41a41ap-6, 0x1.0690690690690p-60},
    {0x1.8f9c18f9c18fap-6, -0x1.f3831f3831f38p-61},
    {0x1.7d05f417d05f4p-6, 0x1.7d05f417d05f4p-62},
};

// ---- Sine and cosine.

// sin r and cos r for |r| <= pi/4 (a little beyond is fine): Taylor series in r^2.
DD SinKernel(DD r) { return Mul(r, Polynomial(kSinSeries, 16, 8, Mul(r, r))); }
DD CosKernel(DD r) { return Polynomial(kCosSeries, 16, 8, Mul(r, r)); }

struct Reduced {
  int quadrant;  // k mod 4
  DD r;          // x - k * pi/2, |r| <= about pi/4
};

// Bits b[i] .. b[i+63] of 2/pi = sum b[i] 2^-i, as one word; b[i] = 0 for i <= 0.
uint64_t TwoOverPiBits(int i) {
  const int s = i - 1;
  if (s < 0) return kTwoOverPiBits[0] >> -s;
  const int w = s / 64, o = s % 64;
  return o == 0 ? kTwoOverPiBits[w] : (kTwoOverPiBits[w] << o) | (kTwoOverPiBits[w + 1] >> (64 - o));
}

// Payne-Hanek reduction of a finite x >= 2^20. x = m * 2^e with an integer m < 2^53.
// Bits of 2/pi worth 2^-i with i <= e - 2 contribute multiples of 4 to x * 2/pi and are
// skipped; the 192 bits from i = e - 1 on give x * 2/pi mod 4 as an integer multiple of
// 2^-190 (the two top bits are the quadrant). The bits left out add less than 2^-137,
// against fractions that are never below 2^-62 for a double x.
Reduced ReduceLarge(double x) {
  const uint64_t m = (Bits(x) & kMantissaMask) | (1ULL << 52);
  const int e = Exponent(x) - 52;
  const uint64_t w0 = TwoOverPiBits(e - 1), w1 = TwoOverPiBits(e + 63), w2 = TwoOverPiBits(e + 127);
  using U128 = unsigned __int128;
  const U128 p2 = U128(m) * w2;
  const U128 p1 = U128(m) * w1 + uint64_t(p2 >> 64);
  const uint64_t r0 = m * w0 + uint64_t(p1 >> 64);
  const uint64_t r1 = uint64_t(p1), r2 = uint64_t(p2);

  int quadrant = int(r0 >> 62);
  // The fraction in [0, 1) as a 192-bit integer f0:f1:f2.
  uint64_t f[3] = {(r0 << 2) | (r1 >> 62), (r1 << 2) | (r2 >> 62), r2 << 2};
  bool negative = false;
  if (f[0] >> 63) {  // fraction >= 1/2: round k up, the remainder is 1 - fraction
    quadrant = (quadrant + 1) & 3;
    negative = true;
    f[2] = ~f[2] + 1;
    f[1] = ~f[1] + (f[2] == 0 ? 1 : 0);
    f[0] = ~f[0] + (f[2] == 0 && f[1] == 0 ? 1 : 0);
  }
  // Normalise: shift the leading one to the top of the 192 bits.
  int shift = 0;
  while (f[0] == 0 && shift < 128) {
    f[0] = f[1];
    f[1] = f[2];
    f[2] = 0;
    shift += 64;
  }
  if (f[0] == 0) return {quadrant, {0.0, 0.0}};
  const int z = std::countl_zero(f[0]);
  if (z > 0) {
    f[0] = (f[0] << z) | (f[1] >> (64 - z));
    f[1] = (f[1] << z) | (f[2] >> (64 - z));
  }
  shift += z;
  // fraction = (top53 * 2^-53 + next53 * 2^-106 + ...) * 2^-shift, then times pi/2.
  const uint64_t top = f[0] >> 11;
  const uint64_t next = ((f[0] & 0x7FF) << 42) | (f[1] >> 22);
  const DD fraction = FastTwoSum(double(top) * Pow2(-53 - shift), double(next) * Pow2(-106 - shift));
  DD r = Mul(fraction, kPiOver2);
  if (negative) r = Neg(r);
  return {quadrant, r};
}

// x - k * pi/2 with k = round(x * 2/pi), for finite x with |x| > pi/4.
// |x| < 2^20 (Cody-Waite): |k| < 2^20, so every k * piece is exact; x - k * piece[0] is
// exact (Sterbenz), and the remaining exact terms are summed with error-free TwoSums.
// The running sum has cancelled to below k 2^-32 after the first piece, so the rounding
// of the accumulated TwoSum errors and the 165 bits of pi/2 leave an absolute error
// below about k 2^-137 (2^-117 at most); the double in this range closest to a multiple
// of pi/2 (the one nearest 29 pi/2) is 2^-60.5 from it, still about 2^-73 relative.
Reduced ReducePiOver2(double x) {
  const double ax = Abs(x);
  Reduced red;
  if (ax < 0x1p20) {
    const double k = RoundToInteger(ax * kTwoOverPi);
    double sum = ax - k * kPiOver2Pieces[0];
    double error = 0.0;
    for (int i = 1; i < 5; ++i) {
      const DD s = TwoSum(sum, -(k * kPiOver2Pieces[i]));
      sum = s.hi;
      error += s.lo;
    }
    red = {int(int64_t(k) & 3), TwoSum(sum, error)};
  } else {
    red = ReduceLarge(ax);
  }
  if (SignBit(x)) red = {(4 - red.quadrant) & 3, Neg(red.r)};
  return red;
}

// ---- Exponential and logarithm.

// exp(a + b) for a double-double argument (|b| <= ulp(a)). a = k ln2 + r with |r| <=
// ln2/2: r = ((a - k ln2[0]) - k ln2[1] - k ln2[2]) + b summed with exact TwoSums
// (a - k ln2[0] is exact by Sterbenz), then exp r by its Taylor series and 2^k exactly.
double ExpDD(double a, double b) {
  if (IsNaN(a)) return a;
  if (a > 709.8) return Infinity();  // exp(709.79) > DBL_MAX
  if (a < -745.2) return 0.0;        // below half the smallest subnormal
  const double k = RoundToInteger(a * kInvLn2);
  double sum = a - k * kLn2Pieces[0];
  double error = 0.0;
  const double terms[3] = {-(k * kLn2Pieces[1]), -(k * kLn2Pieces[2]), b};
  for (double t : terms) {
    const DD s = TwoSum(sum, t);
    sum = s.hi;
    error += s.lo;
  }
  const DD r = TwoSum(sum, error);
  const DD e = Polynomial(kExpSeries, 24, 13, r);
  return Scale(e.hi, int(k));
}

// log x for finite x > 0 as double-double: x = m 2^e with m in [sqrt(1/2), sqrt(2)],
// log m = 2 atanh s with s = (m - 1) / (m + 1), |s| <= 0.172, by its series in s^2.
DD LogDD(double x) {
  int e = 0;
  if (x < 0x1p-1022) {  // subnormal: make it normal first
    x *= 0x1p54;
    e = -54;
  }
  e += Exponent(x);
  double m = FromBits((Bits(x) & kMantissaMask) | 0x3FF0000000000000ULL);
  if (m > 1.4142135623730951) {
    m *= 0.5;
    ++e;
  }
  const DD s = Div(DD{m - 1.0, 0.0}, TwoSum(m, 1.0));  // m - 1 is exact (Sterbenz)
  const DD series = Polynomial(kOddReciprocals, 22, 10, Mul(s, s));
  const DD logm = Mul(Mul(s, series), 2.0);
  return Add(Mul(kLn2, double(e)), logm);
}

// 0: y is not an integer, 1: odd integer, 2: even integer (y finite).
int IntegerKind(double y) {
  const double ay = Abs(y);
  if (ay >= 0x1p53) return 2;  // every double this large is an even integer
  if (ay < 1.0) return ay == 0.0 ? 2 : 0;
  const uint64_t mantissa = (Bits(ay) & kMantissaMask) | (1ULL << 52);
  const int fraction_bits = 52 - Exponent(ay);
  if (fraction_bits > 0 && (mantissa & ((1ULL << fraction_bits) - 1)) != 0) return 0;
  return ((mantissa >> fraction_bits) & 1) ? 1 : 2;
}

// atan(a / b) for finite 0 < a <= b: q = a / b in double-double, then
// atan q = atan(j/16) + atan u with u = (q - j/16) / (1 + q j/16), |u| <= 1/32, and the
// series of atan u in u^2 (u^24 < 2^-120).
DD AtanRatio(double a, double b) {
  if (a < b * 0x1p-600) return {a / b, 0.0};  // atan q = q (1 - q^2/3 ...), q^2 < 2^-1200
  if (b < 0x1p-1000) {  // both tiny: scale up first (exact, b/a <= 2^600)
    a *= 0x1p600;
    b *= 0x1p600;
  }
  const int eb = Exponent(b);
  a = Scale(a, -eb);  // exact: the result stays above 2^-601
  b = Scale(b, -eb);
  const DD q = Div(DD{a, 0.0}, DD{b, 0.0});
  const int j = int(RoundToInteger(q.hi * 16.0));
  const double c = j * 0.0625;
  const DD u = Div(Add(q, -c), Add(Mul(q, c), 1.0));
  const DD series = Polynomial(kOddReciprocals, 12, 5, Neg(Mul(u, u)));
  return Add(kAtanTable[j], Mul(u, series));
}

// sin or cos of the reduced argument by the exact kernels, after the fast path when
// `fast` (which answers with the same bits or not at all).
double SinOfReduced(DD r, bool fast) {
  double y;
  if (fast && FastSinReduced(r.hi, r.lo, &y)) return y;
  return SinKernel(r).hi;
}

double CosOfReduced(DD r, bool fast) {
  double y;
  if (fast && FastCosReduced(r.hi, r.lo, &y)) return y;
  return CosKernel(r).hi;
}

// |x| < 2^-27: sin x = x and cos x = 1 after rounding (x^2/6 < 2^-56). Otherwise the
// argument is reduced to r in [-pi/4, pi/4] plus a quadrant, and the kernels above give
// sin/cos of r to about 2^-100 relative; correctly rounded but for rare cases.
double SinOf(double x, bool fast) {
  if (IsNaN(x) || IsInf(x)) return x - x;  // NaN
  if (Abs(x) < 0x1p-27) return x;
  if (Abs(x) <= 0.78539816339744828) return SinOfReduced({x, 0.0}, fast);
  const Reduced red = ReducePiOver2(x);
  switch (red.quadrant) {
    case 0: return SinOfReduced(red.r, fast);
    case 1: return CosOfReduced(red.r, fast);
    case 2: return -SinOfReduced(red.r, fast);
    default: return -CosOfReduced(red.r, fast);
  }
}

double CosOf(double x, bool fast) {
  if (IsNaN(x) || IsInf(x)) return x - x;
  if (Abs(x) < 0x1p-27) return 1.0;
  if (Abs(x) <= 0.78539816339744828) return CosOfReduced({x, 0.0}, fast);
  const Reduced red = ReducePiOver2(x);
  switch (red.quadrant) {
    case 0: return CosOfReduced(red.r, fast);
    case 1: return -SinOfReduced(red.r, fast);
    case 2: return -CosOfReduced(red.r, fast);
    default: return SinOfReduced(red.r, fast);
  }
}

// atan2 with the C99 special cases; otherwise the angle of (|x|, |y|) in [0, pi/2] from
// AtanRatio, reflected by quadrant in double-double and rounded once.
double Atan2Of(double y, double x, bool fast) {
  if (IsNaN(x) || IsNaN(y)) return x + y;
  const bool x_negative = SignBit(x);
  DD angle;  // angle of (x, |y|), in [0, pi]
  if (IsInf(x) && IsInf(y)) {
    angle = x_negative ? Add(kPi, Neg(kPiOver4)) : kPiOver4;
  } else if (IsInf(y) || (x == 0.0 && y != 0.0)) {
    angle = kPiOver2;
  } else if (IsInf(x) || y == 0.0) {
    angle = x_negative ? kPi : DD{0.0, 0.0};
  } else {
    double fast_angle;
    if (fast && FastAtan2(y, x, &fast_angle)) return fast_angle;
    const double ay = Abs(y), ax = Abs(x);
    angle = ay <= ax ? AtanRatio(ay, ax) : Add(kPiOver2, Neg(AtanRatio(ax, ay)));
    if (x_negative) angle = Add(kPi, Neg(angle));
  }
  return SignBit(y) ? -angle.hi : angle.hi;
}

// Double-double reduction and Taylor series (see ExpDD); overflow to +inf above
// 709.8, underflow to +0 below -745.2, NaN stays NaN.
double ExpOf(double x, bool fast) {
  double y;
  if (fast && FastExp(x, &y)) return y;
  return ExpDD(x, 0.0);
}

// Double-double atanh series (see LogDD); log 0 = -inf, log of x < 0 is NaN.
double LogOf(double x, bool fast) {
  if (IsNaN(x)) return x;
  if (x == 0.0) return -Infinity();
  if (x < 0.0) return QuietNaN();
  if (IsInf(x)) return x;
  double y;
  if (fast && FastLog(x, &y)) return y;
  return LogDD(x).hi;
}

}  // namespace

double Sin(double x) { return SinOf(x, true); }
double Cos(double x) { return CosOf(x, true); }
double Atan2(double y, double x) { return Atan2Of(y, x, true); }
double Atan(double x) { return Atan2(x, 1.0); }
double Exp(double x) { return ExpOf(x, true); }
double Log(double x) { return LogOf(x, true); }

namespace exact {

double Sin(double x) { return SinOf(x, false); }
double Cos(double x) { return CosOf(x, false); }
double Atan2(double y, double x) { return Atan2Of(y, x, false); }
double Exp(double x) { return ExpOf(x, false); }
double Log(double x) { return LogOf(x, false); }

}  // namespace exact

// log x / ln 10 in double-double: exact powers of ten give their exact exponent.
double Log10(double x) {
  if (IsNaN(x)) return x;
  if (x == 0.0) return -Infinity();
  if (x < 0.0) return QuietNaN();
  if (IsInf(x)) return x;
  return Mul(LogDD(x), kInvLn10).hi;
}

// |x|^y = exp(y log|x|) with log|x| and the product in double-double: the argument of
// exp carries about 2^-100 relative error, below 2^-90 absolute, so the result is
// correctly rounded but for rare cases, and exact whenever the exact result is a double
// (2^n, 10^n up to 10^22, x^1). Special cases as C99 Annex F.
double Pow(double x, double y) {
  if (y == 0.0 || x == 1.0) return 1.0;
  if (IsNaN(x) || IsNaN(y)) return x + y;
  if (y == 1.0) return x;
  if (IsInf(y)) {
    const double ax = Abs(x);
    if (ax == 1.0) return 1.0;
    return (ax > 1.0) == (y > 0.0) ? Infinity() : 0.0;
  }
  const bool odd = IntegerKind(y) == 1;
  if (x == 0.0 || IsInf(x)) {
    const bool large = (x != 0.0) == (y > 0.0);  // result is infinite rather than zero
    const bool negative = SignBit(x) && odd;
    const double magnitude = large ? Infinity() : 0.0;
    return negative ? -magnitude : magnitude;
  }
  bool negative = false;
  if (x < 0.0) {
    if (IntegerKind(y) == 0) return QuietNaN();
    negative = odd;
    x = -x;
  }
  double r;
  if (Abs(y) >= 0x1p64) {
    // |log x| >= 2^-53 for x != 1, so |y log x| >= 2^11: certain overflow or underflow.
    r = (x > 1.0) == (y > 0.0) ? Infinity() : 0.0;
  } else {
    const DD product = Mul(LogDD(x), y);
    r = ExpDD(product.hi, product.lo);
  }
  return negative ? -r : r;
}

// sqrt(x^2 + y^2) with the operands scaled to [1, 2) by an exact power of two (no
// overflow or underflow in between), the sum of squares exact in double-double, and one
// Newton correction of the square root: correctly rounded but for rare cases.
double Hypot(double x, double y) {
  if (IsInf(x) || IsInf(y)) return Infinity();
  if (IsNaN(x) || IsNaN(y)) return x + y;
  double a = Abs(x), b = Abs(y);
  if (a < b) {
    const double t = a;
    a = b;
    b = t;
  }
  if (b == 0.0) return a;
  int shift = 0;
  if (a < 0x1p-1000) {
    a *= 0x1p600;
    b *= 0x1p600;
    shift = -600;
  }
  const int ea = Exponent(a);
  if (ea - Exponent(b) > 28) return Scale(a, shift);  // b^2/2a < ulp(a)/4
  a = Scale(a, -ea);
  b = Scale(b, -ea);
  const DD sum = Add(TwoProd(a, a), TwoProd(b, b));
  const double root = __builtin_sqrt(sum.hi);
  const DD square = TwoProd(root, root);
  const double residual = ((sum.hi - square.hi) - square.lo) + sum.lo;
  return Scale(root + residual / (2.0 * root), ea + shift);
}

float PowF(float x, float y) { return float(Pow(double(x), double(y))); }
float Log10F(float x) { return float(Log10(double(x))); }
float SinF(float x) { return float(Sin(double(x))); }

}  // namespace bvdsp
