// Second-order designers after the audio-EQ cookbook. All arithmetic is double precision in
// the order written here; each coefficient is rounded to single precision when stored.
// The order matters to the last bit of the stored values: w0 is the product then the
// quotient, a0 is inverted once and every coefficient is a product with the inverse.
#include "engine/biquad_design.h"
#include "engine/portable_math.h"

#include <cmath>

namespace bvdsp {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// With only b0 set, the recurrence reduces to y[n] = x[n]. There is no null check here, so callers
// test c first.
void WriteIdentity(BiquadCoefficients *c) { *c = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f}; }
// Both feed-forward and feedback terms vanish, so the filter outputs silence whatever its input.
void WriteZeros(BiquadCoefficients *c) { *c = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}; }

// True when the design runs; false for fc at or above half the sample rate, or a NaN.
bool BelowNyquist(double fc, double fs) { return fs * 0.5 > fc; }

// Cosine and sine of the corner angle w0; every design below is built from this pair.
struct Angle {
  double c, s;
};
// For fc = 12000 and fs = 48000, w0 is pi/2, so c is about 0 and s about 1.
Angle CornerAngle(double fc, double fs) {
  const double w0 = (fc * kTwoPi) / fs;
  return {Cos(w0), Sin(w0)};
}

// Bandwidth term s / (2q): a q of 0.5 gives alpha = s. The caller must keep q away from 0, because
// the division is unchecked.
double Alpha(double s, double q) { return s / (q + q); }

// 10^(gainDb/40): the amplitude of the cookbook's gain types.
double Amplitude(double gainDb) { return Pow(10.0, gainDb / 40.0); }

// A raw shelf coefficient: rounded to single, widened, scaled by 1/a0, rounded again.
float ShelfCoefficient(double raw, double inv) { return float(double(float(raw)) * inv); }

// Takes the six raw terms with a0 first, then the b terms, then a1 and a2. Only a0 stays in double
// until it is inverted; the others are rounded to single before scaling.
void StoreShelf(BiquadCoefficients *c, double a0, double b0, double b1, double b2, double a1, double a2) {
  const double inv = 1.0 / a0;
  c->b0 = ShelfCoefficient(b0, inv);
  c->b1 = ShelfCoefficient(b1, inv);
  c->b2 = ShelfCoefficient(b2, inv);
  c->a1 = ShelfCoefficient(a1, inv);
  c->a2 = ShelfCoefficient(a2, inv);
}

}  // namespace

void DesignLowPassF32Unchecked(BiquadCoefficients *c, double fc, double q, double fs) {
  if (c == nullptr) return;
  const Angle w = CornerAngle(fc, fs);
  const double alpha = Alpha(w.s, q);
  const double inv = 1.0 / (1.0 + alpha);
  // b0 = b2 is exactly half the stored b1.
  const float b1 = float((1.0 - w.c) * inv);
  // With w0 = pi/2 and q = 0.5, inv is 0.5, b1 0.5 and b0 0.25; a1 is about 0 and a2 is 0, so a
  // constant input passes with gain 1.
  const float b0 = float(double(b1) * 0.5);
  *c = {b0, b1, b0, float((w.c * -2.0) * inv), float((1.0 - alpha) * inv)};
}

void DesignHighPassF32Unchecked(BiquadCoefficients *c, double fc, double q, double fs) {
  if (c == nullptr) return;
  const Angle w = CornerAngle(fc, fs);
  const double alpha = Alpha(w.s, q);
  const double inv = 1.0 / (1.0 + alpha);
  const float b1 = float(-(1.0 + w.c) * inv);
  // Undoes the minus sign of b1, then halves it. Halving the stored value makes b0 + b1 + b2
  // cancel, so a constant input is blocked: 0.25 - 0.5 + 0.25 = 0.
  const float b0 = float(double(-b1) * 0.5);
  *c = {b0, b1, b0, float((w.c * -2.0) * inv), float((1.0 - alpha) * inv)};
}

// b2 is the exact negative of b0 and b1 is zero, which blocks both a constant input and one at
// half the sample rate; the gain at fc is 1.
void DesignBandPassF32Unchecked(BiquadCoefficients *c, double fc, double q, double fs) {
  if (c == nullptr) return;
  const Angle w = CornerAngle(fc, fs);
  const double alpha = Alpha(w.s, q);
  const double inv = 1.0 / (1.0 + alpha);
  *c = {float(alpha * inv), 0.0f, float(-alpha * inv), float((w.c * -2.0) * inv), float((1.0 - alpha) * inv)};
}

// The gain at fc is a squared, or 10^(gainDb/20). At 0 dB a is 1, the numerator equals the
// denominator and the signal passes unchanged.
void DesignPeakingF32Unchecked(BiquadCoefficients *c, double fc, double q, double gainDb, double fs) {
  if (c == nullptr) return;
  const Angle w = CornerAngle(fc, fs);
  const double a = Amplitude(gainDb);
  const double alpha = Alpha(w.s, q);
  const double inv = 1.0 / (1.0 + alpha / a);
  // Numerator and denominator share this middle term, so one rounded value is stored as both b1
  // and a1.
  const float b1 = float((w.c * -2.0) * inv);
  *c = {float((1.0 + alpha * a) * inv), b1, float((1.0 - alpha * a) * inv), b1, float((1.0 - alpha / a) * inv)};
}

void DesignLowShelfF32Unchecked(BiquadCoefficients *c, double fc, double q, double gainDb, double fs) {
  if (c == nullptr) return;
  const Angle w = CornerAngle(fc, fs);
  const double a = Amplitude(gainDb);
  // Equals 2 * sqrt(a) * alpha, since alpha is s / (2q).
  const double beta = (std::sqrt(a) / q) * w.s;
  const double ap = a + 1.0, am = a - 1.0;
  StoreShelf(c, (ap + am * w.c) + beta,
             a * ((ap - am * w.c) + beta),
             (2.0 * a) * (am - ap * w.c),
             a * ((ap - am * w.c) - beta),
             -2.0 * (ap * w.c + am),
             (ap + am * w.c) - beta);
}

void DesignHighShelfF32Unchecked(BiquadCoefficients *c, double fc, double slope, double gainDb, double fs) {
  if (c == nullptr) return;
  const Angle w = CornerAngle(fc, fs);
  const double a = Amplitude(gainDb);
  const double ap = a + 1.0, am = a - 1.0;
  // A slope of 1 reduces the root to sqrt(2a). Above (a * a + 1) / (am * am) the radicand turns
  // negative, and the NaN spreads through a0 to all five coefficients.
  const double beta = std::sqrt((a * a + 1.0) / slope - am * am) * w.s;
  StoreShelf(c, (ap - am * w.c) + beta,
             a * ((ap + am * w.c) + beta),
             (-2.0 * a) * (ap * w.c + am),
             a * ((ap + am * w.c) - beta),
             2.0 * (am - ap * w.c),
             (ap - am * w.c) - beta);
}

void DesignHighPassF32(BiquadCoefficients *c, double fc, double q, double fs, int32_t enable) {
  if (c == nullptr) return;
  // Tested before the frequency guard: a disabled filter with fc = 30000 at fs = 48000 must pass
  // the signal, not silence it.
  if (enable == 0) return WriteIdentity(c);
  if (!BelowNyquist(fc, fs)) return WriteZeros(c);
  DesignHighPassF32Unchecked(c, fc, q, fs);
}

void DesignLowPassF32(BiquadCoefficients *c, double fc, double q, double fs, int32_t enable) {
  if (c == nullptr) return;
  // One test covers both cases because they write the same record.
  if (enable == 0 || !BelowNyquist(fc, fs)) return WriteIdentity(c);
  DesignLowPassF32Unchecked(c, fc, q, fs);
}

void DesignPeakingF32(BiquadCoefficients *c, double fc, double q, double gainDb, double fs, int32_t enable) {
  if (c == nullptr) return;
  if (enable == 0 || !BelowNyquist(fc, fs)) return WriteIdentity(c);
  DesignPeakingF32Unchecked(c, fc, q, gainDb, fs);
}

void DesignBandPassF32(BiquadCoefficients *c, double fc, double q, double fs, int32_t enable) {
  if (c == nullptr) return;
  if (enable == 0) return WriteIdentity(c);
  if (!BelowNyquist(fc, fs)) return WriteZeros(c);
  DesignBandPassF32Unchecked(c, fc, q, fs);
}

void DesignLowShelfF32(BiquadCoefficients *c, double fc, double q, double gainDb, double fs, int32_t enable) {
  if (c == nullptr) return;
  // With fc at or above half the rate, gainDb is not applied at all, even though the whole band
  // then lies below the corner.
  if (enable == 0 || !BelowNyquist(fc, fs)) return WriteIdentity(c);
  DesignLowShelfF32Unchecked(c, fc, q, gainDb, fs);
}

void DesignHighShelfF32(BiquadCoefficients *c, double fc, double slope, double gainDb, double fs, int32_t enable) {
  if (c == nullptr) return;
  if (enable == 0 || !BelowNyquist(fc, fs)) return WriteIdentity(c);
  DesignHighShelfF32Unchecked(c, fc, slope, gainDb, fs);
}

}  // namespace bvdsp
