#include "virtualizer/frequency_response.h"
#include "engine/portable_math.h"

#include <cmath>
#include <new>
#include <utility>

#include "virtualizer/design_math.h"
#include "virtualizer/fir_design_tables.h"
#include "virtualizer/response_grid.h"

namespace bvdsp {

namespace {
constexpr double kPi = 3.14159265358979323846;
// FirFromMagnitudePhase assembles its spectrum in a fixed buffer of this many points.
constexpr int32_t kSpectrumPoints = 128;

// The sum over i of c[i]·power(i), term by term from the first: the one evaluation order
// of every polynomial of the design, whether the powers are computed or looked up.
template <class TermPower>
std::complex<double> SumOfTerms(const double *coefficients, size_t n, TermPower power) {
  std::complex<double> sum(0.0, 0.0);
  for (size_t i = 0; i < n; ++i) sum += coefficients[i] * power(i);
  return sum;
}

// One bin of a ratio of polynomials; a zero or non-finite denominator gives NaN.
std::complex<double> DivideOrNaN(std::complex<double> num, std::complex<double> den) {
  const bool denominatorUsable =
      std::isfinite(den.real()) && std::isfinite(den.imag()) && (den.real() != 0.0 || den.imag() != 0.0);
  if (!denominatorUsable) return std::complex<double>(std::nan(""), std::nan(""));
  return DesignComplexDivide(num, den);
}

BiquadPolynomials PeakingCoefficients(double fc, double q, double gainDb, double fs, double *cosW0Out) {
  const double a = Pow(10.0, gainDb / 40.0);
  const double w0 = fc * 2.0 * kPi / fs;
  const double alpha = Sin(w0) / (2.0 * q);
  const double r = 1.0 / (alpha / a + 1.0);
  const double cosW0 = Cos(w0);
  BiquadPolynomials p;
  p.Denominator[0] = 1.0;
  p.Denominator[1] = -2.0 * cosW0 * r;
  p.Denominator[2] = (1.0 - alpha / a) * r;
  p.Numerator[0] = (alpha * a + 1.0) * r;
  p.Numerator[1] = -2.0 * cosW0 * r;
  p.Numerator[2] = (1.0 - alpha * a) * r;
  *cosW0Out = cosW0;
  return p;
}

// A centre frequency on a multiple of fs/2 gives cos w0 = +1 or -1. Numerator and
// denominator then vanish together at z = cos w0, which is bin 0 (cos w0 = 1) or bin
// N-1 (cos w0 = -1), and the division there gives NaN. The bin takes the limit of the
// response as the centre frequency approaches such a point: 1, the value these two
// bins have for every other centre (at z = +1 or -1 the alpha terms drop out and the
// numerator equals the denominator). It is also the exact filter's value, since
// sin w0 = 0 makes alpha 0 and the filter the identity. A bin the rounding left finite
// keeps its value.
void TakeLimitAtBandEdge(double cosW0, std::complex<double> *response, int32_t n) {
  if (n < 1) return;
  std::complex<double> *edge = nullptr;
  if (cosW0 == 1.0) edge = &response[0];
  if (cosW0 == -1.0) edge = &response[n - 1];
  if (edge != nullptr && !(std::isfinite(edge->real()) && std::isfinite(edge->imag()))) {
    *edge = std::complex<double>(1.0, 0.0);
  }
}

double PeakingQ(double fc, double bandwidth, int32_t n, double fs) {
  // The bandwidth counts units of (fs/2)/N Hz.
  return fc / (fs * 0.5) / (bandwidth / double(n));
}

double MagnitudeOf(std::complex<double> v) { return std::sqrt(v.real() * v.real() + v.imag() * v.imag()); }

}  // namespace

std::complex<double> PolynomialAtPoint(const RealVector &coefficients, std::complex<double> z) {
  const size_t n = coefficients.size();
  // Each power is a complex power with a real exponent (through log, exp and the polar
  // form), highest power first.
  return SumOfTerms(coefficients.data(), n,
                    [z, n](size_t i) { return DesignComplexPow(z, double(n - 1 - i)); });
}

BiquadPolynomials PeakingBiquadCoefficients(double fc, double q, double gainDb, double fs) {
  double cosW0 = 0.0;
  return PeakingCoefficients(fc, q, gainDb, fs, &cosW0);
}

ComplexVector BiquadFrequencyResponse(const RealVector &numerator, const RealVector &denominator, int32_t n,
                                      double fs) {
  ComplexVector result(n > 0 ? size_t(n) : 0, std::complex<double>(0.0, 0.0));
  for (int32_t k = 0; k < n; ++k) {
    const std::complex<double> z = ResponseGridPoint(k, n, fs);
    result[k] = DivideOrNaN(PolynomialAtPoint(numerator, z), PolynomialAtPoint(denominator, z));
  }
  return result;
}

FrequencyResponse PeakingResponse(double fc, double bandwidth, double gainDb, int32_t n, double fs) {
  double cosW0 = 0.0;
  const BiquadPolynomials p = PeakingCoefficients(fc, PeakingQ(fc, bandwidth, n, fs), gainDb, fs, &cosW0);
  FrequencyResponse r;
  r.Response = BiquadFrequencyResponse(RealVector(p.Numerator, p.Numerator + 3),
                                       RealVector(p.Denominator, p.Denominator + 3), n, fs);
  TakeLimitAtBandEdge(cosW0, r.Response.data(), int32_t(r.Response.size()));
  r.Magnitude.resize(r.Response.size());
  r.Phase.resize(r.Response.size());
  for (size_t k = 0; k < r.Response.size(); ++k) {
    r.Magnitude[k] = MagnitudeOf(r.Response[k]);
    r.Phase[k] = Atan2(r.Response[k].imag(), r.Response[k].real());
  }
  return r;
}

RealVector PeakingMagnitude(const ResponseGrid &grid, double fc, double bandwidth, double gainDb) {
  const int32_t n = grid.Bins;
  const double fs = grid.SampleRate;
  double cosW0 = 0.0;
  const BiquadPolynomials p = PeakingCoefficients(fc, PeakingQ(fc, bandwidth, n, fs), gainDb, fs, &cosW0);
  std::complex<double> response[kResponseGridMaxBins];
  for (int32_t k = 0; k < n; ++k) {
    const std::complex<double> *powers = grid.Powers[k];
    auto power = [powers](size_t i) { return powers[i]; };
    response[k] = DivideOrNaN(SumOfTerms(p.Numerator, kResponseGridTerms, power),
                              SumOfTerms(p.Denominator, kResponseGridTerms, power));
  }
  TakeLimitAtBandEdge(cosW0, response, n);
  RealVector magnitude(size_t(n > 0 ? n : 0));
  for (int32_t k = 0; k < n; ++k) magnitude[k] = MagnitudeOf(response[k]);
  return magnitude;
}

RealVector MultiplyVectors(const RealVector &a, const RealVector &b) {
  RealVector result(a);
  const size_t n = result.size() < b.size() ? result.size() : b.size();
  for (size_t i = 0; i < n; ++i) result[i] *= b[i];
  return result;
}

RealVector ScaleVector(const RealVector &v, double s) {
  RealVector result(v);
  for (double &x : result) x *= s;
  return result;
}

RealVector DefaultMagnitude(int32_t n) {
  RealVector result(n > 0 ? size_t(n) : 0, 1.0);
  if (n < kHighFrequencyTaperLength) return result;
  for (int32_t j = 0; j < kHighFrequencyTaperLength; ++j) {
    result[n - kHighFrequencyTaperLength + j] *= HighFrequencyTaper[j];
  }
  return result;
}

RealVector InterpolatePhaseCurve(const double *ramp, int32_t n, const double *table, int32_t entries, double fs) {
  RealVector result(n > 0 ? size_t(n) : 0, 0.0);
  if (n <= 1) {
    for (int32_t k = 0; k < n; ++k) result[k] += ramp[k];
    return result;
  }
  // Breakpoint bin width: the spacing of the response grid, fs/(2(N-1)) (fs/64 for 33
  // bins). The curve becomes the half spectrum of a 2(N-1)-point FFT whose bin k is
  // k·fs/(2(N-1)) Hz, so each breakpoint lands on the bin of its own frequency (the
  // 750 Hz steps of the tables are whole bins at 48 kHz) instead of 2(N-1)/(2N) of it.
  const double binWidth = fs / (2.0 * double(n - 1));
  const int32_t h = entries / 2;
  const double *frequencies = table;
  const double *values = table + h;
  for (int32_t j = 1; j < h; ++j) {
    // std::round takes halves away from zero.
    const double k0d = std::round(frequencies[j - 1] / binWidth);
    const double k1d = std::round(frequencies[j] / binWidth);
    // Outside this range (or NaN) a segment cannot fit; also keeps the casts defined.
    if (!(k0d >= 0.0 && k1d <= double(n))) continue;
    const int32_t k0 = int32_t(k0d);
    const int32_t k1 = int32_t(k1d);
    const int32_t span = k1 - k0;
    if (span <= 0) continue;
    const double slope = (values[j] - values[j - 1]) / double(span);
    for (int32_t i = 0; i < span; ++i) result[k0 + i] = double(i) * slope + values[j - 1];
  }
  for (int32_t k = 0; k < n; ++k) result[k] = result[k] + ramp[k];
  return result;
}

void FirFromMagnitudePhase(const double *magnitude, const double *phase, double stretchDelayMs, double fs,
                           float *taps, int32_t n) {
  FirFromMagnitudePhase(magnitude, phase, stretchDelayMs, fs, taps, n, nullptr);
}

void FirFromMagnitudePhase(const double *magnitude, const double *phase, double stretchDelayMs, double fs,
                           float *taps, int32_t n, FftObject *fft) {
  if (n < 2 || n > kSpectrumPoints) return;
  const int32_t h = n / 2 + 1;
  // The whole-sample part of the delay is the caller's delay line; the fraction is
  // added here by stretching the phase.
  // A delay that is not finite has no fraction: the delay line takes it as 0 (NaN,
  // -inf) or as its capacity (+inf), and the phase is not stretched.
  const double t = stretchDelayMs * 0.001 * fs;
  const double s = std::isfinite(t) ? 2.0 * ((t - std::floor(t)) / double(n - 1)) + 1.0 : 1.0;

  ComplexF32 spectrum[kSpectrumPoints] = {};
  for (int32_t k = 0; k < h; ++k) {
    const double x = s * phase[k];
    spectrum[k].re = float(Cos(x) * magnitude[k]);
    spectrum[k].im = float(Sin(x) * magnitude[k]);
  }
  for (int32_t k = h; k < n; ++k) {
    spectrum[k].re = spectrum[n - k].re;
    spectrum[k].im = -spectrum[n - k].im;
  }

  if (fft != nullptr && fft->Spec != nullptr && fft->Size == n) {
    FftObjectTransform(fft, spectrum, true);
  } else {
    FftObject own;
    FftObjectCreate(&own, n);
    if (own.Spec == nullptr) {
      FftObjectFree(&own);
      throw std::bad_alloc();
    }
    FftObjectTransform(&own, spectrum, true);
    FftObjectFree(&own);
  }
  for (int32_t i = 0; i < n; ++i) taps[i] = spectrum[i].re;
}

namespace {

int32_t FftOrder(int32_t n) { return n > 0 ? int32_t(Log(double(n)) / Log(2.0)) : 0; }

// Both precisions share the sizing, allocation and release; only the primitives differ.
template <class Object, class GetSize, class Init>
Object *CreateFft(Object *object, int32_t n, GetSize getSize, Init init) {
  object->SpecMemory = nullptr;
  object->InitBuffer = nullptr;
  object->WorkBuffer = nullptr;
  object->Spec = nullptr;
  object->Size = n;
  object->Order = FftOrder(n);
  int32_t specBytes = 0, initBytes = 0, workBytes = 0;
  getSize(object->Order, &specBytes, &initBytes, &workBytes);
  object->SpecMemory = static_cast<uint8_t *>(AlignedAlloc(specBytes));
  if (initBytes != 0) object->InitBuffer = static_cast<uint8_t *>(AlignedAlloc(initBytes));
  if (workBytes != 0) object->WorkBuffer = static_cast<uint8_t *>(AlignedAlloc(workBytes));
  // A block that could not be allocated leaves the object without a set-up block;
  // initialising into missing memory would write through a null pointer.
  const bool blocksPresent = object->SpecMemory != nullptr && (initBytes == 0 || object->InitBuffer != nullptr) &&
                             (workBytes == 0 || object->WorkBuffer != nullptr);
  if (blocksPresent) object->Spec = init(object->Order, object->SpecMemory, object->InitBuffer);
  return object;
}

template <class Object>
void FreeFft(Object *object) {
  FreeBlock(object->SpecMemory);
  if (object->InitBuffer != nullptr) FreeBlock(object->InitBuffer);
  if (object->WorkBuffer != nullptr) FreeBlock(object->WorkBuffer);
}

}  // namespace

FftObject *FftObjectCreate(FftObject *object, int32_t n) {
  return CreateFft(object, n, FftGetSizeComplexFloat, FftInitComplexFloat);
}

void FftObjectTransform(FftObject *object, ComplexF32 *data, bool inverse) {
  if (object->Spec == nullptr) return;
  if (inverse) {
    FftInverseInPlaceComplexFloat(data, object->Spec, object->WorkBuffer);
  } else {
    FftForwardInPlaceComplexFloat(data, object->Spec, object->WorkBuffer);
  }
}

void FftObjectFree(FftObject *object) { FreeFft(object); }

int32_t FftObjectSize(const FftObject *object) { return object->Size; }

FftObjectF64 *FftObjectCreate(FftObjectF64 *object, int32_t n, uint8_t) {
  return CreateFft(object, n, FftGetSizeComplexDouble, FftInitComplexDouble);
}

void FftObjectTransform(FftObjectF64 *object, ComplexF64 *data, bool inverse) {
  if (object->Spec == nullptr) return;
  if (inverse) {
    FftInverseInPlaceComplexDouble(data, object->Spec, object->WorkBuffer);
  } else {
    FftForwardInPlaceComplexDouble(data, object->Spec, object->WorkBuffer);
  }
}

void FftObjectFree(FftObjectF64 *object) { FreeFft(object); }

void RadixTwoFft(float *data, int32_t count, int32_t sign) {
  if (count < 2) return;
  // Bit-reversal permutation of the complex values.
  for (int32_t i = 0, j = 0; i < count; ++i) {
    if (j > i) {
      std::swap(data[2 * i], data[2 * j]);
      std::swap(data[2 * i + 1], data[2 * j + 1]);
    }
    int32_t bit = count >> 1;
    while (bit >= 1 && (j & bit) != 0) {
      j ^= bit;
      bit >>= 1;
    }
    j |= bit;
  }
  // Butterfly stages of span m; the twiddle advances by a single-precision recurrence.
  for (int32_t m = 1; m < count; m <<= 1) {
    const double theta = double(sign) * kPi / double(m);
    // Single-precision sines (the double sine of the float argument, rounded once).
    const float halfSine = float(Sin(double(float(theta * 0.5))));
    const float wpr = -2.0f * halfSine * halfSine;
    const float wpi = float(Sin(double(float(theta))));
    float wr = 1.0f;
    float wi = 0.0f;
    for (int32_t o = 0; o < m; ++o) {
      for (int32_t p = o; p < count; p += 2 * m) {
        const int32_t q = p + m;
        const float qr = data[2 * q];
        const float qi = data[2 * q + 1];
        const float tr = wr * qr - wi * qi;
        const float ti = wr * qi + wi * qr;
        data[2 * q] = data[2 * p] - tr;
        data[2 * q + 1] = data[2 * p + 1] - ti;
        data[2 * p] = data[2 * p] + tr;
        data[2 * p + 1] = data[2 * p + 1] + ti;
      }
      // w <- w + w·wpr + j·w·wpi
      const float nextWr = wr + wr * wpr - wi * wpi;
      const float nextWi = wi + wi * wpr + wr * wpi;
      wr = nextWr;
      wi = nextWi;
    }
  }
}

void RadixTwoFft(float *data, int32_t count) { RadixTwoFft(data, count, 1); }

double RationalSaturation(double x, int32_t shift, int32_t iterations) {
  const double scale = std::ldexp(1.0, shift);
  const double a = x * 0.69995 * scale;
  const double d = 0.7143367383384528 * std::abs(a) + 0.2;
  double y = 0.35294117647058826 - 0.47058823529411764 * d;
  // Newton steps toward 1/(8d).
  for (int32_t i = 0; i < iterations; ++i) y = y + (0.125 - y * d) * 8.0 * y;
  return y * a * 8.0 / scale;
}

}  // namespace bvdsp
