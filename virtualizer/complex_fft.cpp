// Complex radix-2 FFT of 2^order points, single and double precision, in place.
//
// Decimation in time: the bit-reversal permutation, then stages of span 1, 2, 4, ...
// N/2, each butterfly t = w·data[q]; data[q] = data[p] - t; data[p] = data[p] + t.
// The set-up block holds the N/2 forward twiddles e^(-j2πk/N); the inverse uses their
// conjugates and then multiplies by 1/N (a power of two, so exactly a division by N).
//
// The twiddles come from our own Taylor series in double precision on the first
// octant, mapped to the rest of the half circle by symmetry on the integer index.
// libm's cos and sin may differ by an ulp between C runtimes; the series uses only
// additions and multiplications, so the Linux and Windows builds hold the same bits.
#include <cstring>
#include "engine/portable_math.h"

#include "virtualizer/dsp_primitives.h"

namespace bvdsp {

constexpr int32_t kFftHeaderBytes = 64;

template <class Complex>
struct FftSpecLayout {
  uint32_t Magic;
  int32_t Order;
  int32_t Size;
  uint8_t Reserved[kFftHeaderBytes - 12];
  // Size/2 (at least one) twiddles follow the 64-byte header.
  Complex *Twiddles() { return reinterpret_cast<Complex *>(reinterpret_cast<uint8_t *>(this) + kFftHeaderBytes); }
  const Complex *Twiddles() const {
    return reinterpret_cast<const Complex *>(reinterpret_cast<const uint8_t *>(this) + kFftHeaderBytes);
  }
};

struct FftSpecF32 : FftSpecLayout<ComplexF32> {};
struct FftSpecF64 : FftSpecLayout<ComplexF64> {};

namespace {

constexpr uint32_t kFftSpecMagicF32 = 0x46465431u;  // "FFT1"
constexpr uint32_t kFftSpecMagicF64 = 0x46465432u;  // "FFT2"
constexpr double kTwoPi = 6.283185307179586476925286766559;

// cos and sin of x for 0 <= x <= pi/4, from the engine's deterministic functions.
void OctantCosSin(double x, double *c, double *s) {
  *c = Cos(x);
  *s = Sin(x);
}

// cos and sin of 2π·index/n for 0 <= index <= n/2, n a power of two >= 2.
void UnitCircle(int64_t index, int64_t n, double *c, double *s) {
  if (4 * index > n) {  // beyond π/2: mirror about the imaginary axis
    UnitCircle(n / 2 - index, n, c, s);
    *c = -*c;
    return;
  }
  if (8 * index > n) {  // between π/4 and π/2: swap cos and sin of the complement
    double cc, ss;
    UnitCircle(n / 4 - index, n, &cc, &ss);
    *c = ss;
    *s = cc;
    return;
  }
  OctantCosSin(static_cast<double>(index) * (kTwoPi / static_cast<double>(n)), c, s);
}


template <class Complex>
void GetSizes(int32_t order, int32_t *specBytes, int32_t *initBytes, int32_t *workBytes) {
  const bool valid = order >= 0 && order <= kFftMaxOrder;
  const int32_t twiddles = valid && order > 0 ? (1 << (order - 1)) : 1;
  // 64 bytes of slack let the spec start on a 64-byte boundary inside any block.
  if (specBytes != nullptr) *specBytes = valid ? 64 + kFftHeaderBytes + twiddles * int32_t(sizeof(Complex)) : 0;
  if (initBytes != nullptr) *initBytes = 0;
  if (workBytes != nullptr) *workBytes = 0;
}

template <class Spec, class Complex, class Real>
Spec *Init(int32_t order, uint8_t *specMemory, uint32_t magic) {
  if (specMemory == nullptr || order < 0 || order > kFftMaxOrder) return nullptr;
  const uintptr_t address = reinterpret_cast<uintptr_t>(specMemory);
  auto *spec = reinterpret_cast<Spec *>((address + 63) & ~uintptr_t(63));
  const int32_t n = 1 << order;
  spec->Order = order;
  spec->Size = n;
  Complex *w = spec->Twiddles();
  w[0] = Complex{1, 0};
  for (int32_t k = 1; k < n / 2; ++k) {
    double c, s;
    UnitCircle(k, n, &c, &s);
    w[k] = Complex{static_cast<Real>(c), static_cast<Real>(-s)};
  }
  spec->Magic = magic;
  return spec;
}

template <class Complex, class Real>
void Transform(Complex *data, const FftSpecLayout<Complex> *spec, uint32_t magic, bool inverse) {
  if (data == nullptr || spec == nullptr || spec->Magic != magic) return;
  const int32_t n = spec->Size;
  const Complex *w = spec->Twiddles();

  // Bit-reversal permutation.
  for (int32_t i = 1, j = 0; i < n; ++i) {
    int32_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      const Complex t = data[i];
      data[i] = data[j];
      data[j] = t;
    }
  }
  const Real sign = inverse ? Real(-1) : Real(1);
  for (int32_t span = 1; span < n; span *= 2) {
    const int32_t stride = n / (2 * span);
    for (int32_t o = 0; o < span; ++o) {
      const Real wr = w[o * stride].re;
      const Real wi = sign * w[o * stride].im;
      for (int32_t p = o; p < n; p += 2 * span) {
        const int32_t q = p + span;
        const Real tr = wr * data[q].re - wi * data[q].im;
        const Real ti = wr * data[q].im + wi * data[q].re;
        data[q].re = data[p].re - tr;
        data[q].im = data[p].im - ti;
        data[p].re = data[p].re + tr;
        data[p].im = data[p].im + ti;
      }
    }
  }
  if (inverse) {
    const Real scale = Real(1) / static_cast<Real>(n);
    for (int32_t i = 0; i < n; ++i) {
      data[i].re = data[i].re * scale;
      data[i].im = data[i].im * scale;
    }
  }
}

}  // namespace

void FftGetSizeComplexFloat(int32_t order, int32_t *specBytes, int32_t *initBytes, int32_t *workBytes) {
  GetSizes<ComplexF32>(order, specBytes, initBytes, workBytes);
}

FftSpecF32 *FftInitComplexFloat(int32_t order, uint8_t *specMemory, uint8_t * /*initBuffer*/) {
  return Init<FftSpecF32, ComplexF32, float>(order, specMemory, kFftSpecMagicF32);
}

void FftInverseInPlaceComplexFloat(ComplexF32 *data, const FftSpecF32 *spec, uint8_t * /*work*/) {
  Transform<ComplexF32, float>(data, spec, kFftSpecMagicF32, true);
}

void FftForwardInPlaceComplexFloat(ComplexF32 *data, const FftSpecF32 *spec, uint8_t * /*work*/) {
  Transform<ComplexF32, float>(data, spec, kFftSpecMagicF32, false);
}

void FftGetSizeComplexDouble(int32_t order, int32_t *specBytes, int32_t *initBytes, int32_t *workBytes) {
  GetSizes<ComplexF64>(order, specBytes, initBytes, workBytes);
}

FftSpecF64 *FftInitComplexDouble(int32_t order, uint8_t *specMemory, uint8_t * /*initBuffer*/) {
  return Init<FftSpecF64, ComplexF64, double>(order, specMemory, kFftSpecMagicF64);
}

void FftInverseInPlaceComplexDouble(ComplexF64 *data, const FftSpecF64 *spec, uint8_t * /*work*/) {
  Transform<ComplexF64, double>(data, spec, kFftSpecMagicF64, true);
}

void FftForwardInPlaceComplexDouble(ComplexF64 *data, const FftSpecF64 *spec, uint8_t * /*work*/) {
  Transform<ComplexF64, double>(data, spec, kFftSpecMagicF64, false);
}

}  // namespace bvdsp
