// The design pipeline: analog prototype, band transform on pre-warped frequencies,
// bilinear transform, cascade of second-order stages.
#include "engine/filter_design/filter_design.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/filter_design/analog_prototype.h"
#include "engine/filter_design/band_transforms.h"

namespace bvdsp::filter_design {
namespace {

// Turns eight parameter slots into a cascade of second-order stages. FilterDesignSetParameters
// stores the slots and runs Design, which builds a prototype at 1 rad/s, moves it to the
// pre-warped corner or band, maps it to the z-plane and has BuildCascade pair the roots. Root
// positions carry no overall gain, so Design also tracks a reference angle and the magnitude
// wanted there.
constexpr double kPi = std::numbers::pi;

enum class Band { kLowPass, kHighPass, kBandPass, kLowShelf, kHighShelf };

Band BandOf(DesignKind kind) {
  switch (kind) {
    case DesignKind::kButterworthLowPass:
    case DesignKind::kEllipticLowPass: return Band::kLowPass;
    case DesignKind::kButterworthHighPass:
    case DesignKind::kEllipticHighPass: return Band::kHighPass;
    case DesignKind::kButterworthBandPass:
    case DesignKind::kEllipticBandPass: return Band::kBandPass;
    case DesignKind::kButterworthLowShelf:
    case DesignKind::kChebyshevILowShelf: return Band::kLowShelf;
    default: return Band::kHighShelf;
  }
}

bool IsElliptic(DesignKind kind) {
  return kind == DesignKind::kEllipticLowPass || kind == DesignKind::kEllipticHighPass ||
         kind == DesignKind::kEllipticBandPass;
}

bool IsChebyshev(DesignKind kind) {
  return kind == DesignKind::kChebyshevILowShelf || kind == DesignKind::kChebyshevIHighShelf;
}

// Strictly between 0 and half the sample rate (false for a NaN).
bool InsideBand(double f, double fs) { return f > 0.0 && f < 0.5 * fs; }

// The elliptic pass band's top is 0 dB; an even order starts at the ripple's bottom.
double EllipticReferenceGain(int order, double rippleDb) {
  // With 1 dB of ripple, order 4 gives 10^(-1/20) = 0.891 and order 3 gives 1.
  return order % 2 == 1 ? 1.0 : std::pow(10.0, -rippleDb / 20.0);
}

bool Design(DesignKind kind, int maxOrder, const double (&p)[kParameterSlots], Cascade *out) {
  const double fs = p[0];
  const double orderValue = p[1];
  const double frequency = p[2];
  if (!(fs > 0.0) || !std::isfinite(fs)) return false;
  // Negated so that a NaN fails, and placed before the cast so that int() only sees values in
  // range. Fractions are cut off: 3.7 designs order 3, but 6.5 with a maximum of 6 is refused.
  if (!(orderValue >= 1.0 && orderValue <= double(maxOrder))) return false;
  const int order = int(orderValue);
  const Band band = BandOf(kind);

  // Ripple and prototype.
  const double rippleDb = kind == DesignKind::kEllipticBandPass || IsChebyshev(kind) ? p[4] : p[3];
  PoleZeroSet set{};
  double referenceGain = 1.0;
  if (IsElliptic(kind)) {
    if (!EllipticLowPassPrototype(order, rippleDb, kEllipticStopBandDb, &set)) return false;
    referenceGain = EllipticReferenceGain(order, rippleDb);
  } else if (band == Band::kLowShelf || band == Band::kHighShelf) {
    const double gainDb = p[3];
    if (!std::isfinite(gainDb)) return false;
    const double gain = std::pow(10.0, gainDb / 20.0);
    // A 6 dB gain with 4 dB of ripple requested gets 3 dB. A result of 0, as for 0 dB gain,
    // selects the Butterworth shelf.
    const double ripple = IsChebyshev(kind) ? ChebyshevShelfRipple(gainDb, rippleDb) : 0.0;
    const bool designed = ripple > 0.0 ? ChebyshevILowShelfPrototype(order, gain, ripple, &set)
                                       : ButterworthLowShelfPrototype(order, gain, &set);
    if (!designed) return false;
  } else {
    if (!ButterworthLowPassPrototype(order, &set)) return false;
  }

  // Band transform on pre-warped frequencies; the reference angle is where the
  // prototype's DC (low-pass, band-pass) or infinity (shelves) lands.
  double referenceAngle = 0.0;
  if (band == Band::kBandPass) {
    const double width = p[3];
    const double lower = frequency - 0.5 * width;
    const double upper = frequency + 0.5 * width;
    // Two edges inside the band imply a centre inside it, so frequency needs no check of its own.
    // A centre of 100 Hz with a width of 300 Hz puts the lower edge at -50 Hz and is refused.
    if (!(width > 0.0) || !InsideBand(lower, fs) || !InsideBand(upper, fs)) return false;
    const double wl = PrewarpedFrequency(lower, fs);
    const double wh = PrewarpedFrequency(upper, fs);
    const double w0 = std::sqrt(wl * wh);
    if (!LowPassToBandPass(&set, w0, wh - wl)) return false;
    // Inverts w = tan(angle / 2) to get the digital angle of w0.
    referenceAngle = 2.0 * std::atan(w0);
  } else {
    if (!InsideBand(frequency, fs)) return false;
    const double w = PrewarpedFrequency(frequency, fs);
    // Inversion by w/s swaps DC and infinity, which is why each high variant uses the opposite
    // reference angle to its low one.
    switch (band) {
      case Band::kLowPass: ScaleToCorner(&set, w); referenceAngle = 0.0; break;
      case Band::kHighPass: LowPassToHighPass(&set, w); referenceAngle = kPi; break;
      case Band::kLowShelf: ScaleToCorner(&set, w); referenceAngle = kPi; break;
      default: LowPassToHighPass(&set, w); referenceAngle = 0.0; break;
    }
  }
  if (!BilinearTransform(&set)) return false;
  return BuildCascade(set, referenceAngle, referenceGain, out);
}

}  // namespace

void FilterDesignInit(FilterDesign *design, DesignKind kind, int maxOrder) {
  *design = FilterDesign{};
  design->kind = kind;
  design->maxOrder = std::clamp(maxOrder, 1, kMaxDesignOrder);
}

void FilterDesignSetParameters(FilterDesign *design, const double (&parameters)[kParameterSlots]) {
  std::copy(parameters, parameters + kParameterSlots, design->parameters);
  // Design can fail before it touches the cascade, which would leave the previous filter's stages
  // in place, hence the reset. Refused parameters stay stored.
  if (!Design(design->kind, design->maxOrder, design->parameters, &design->cascade)) {
    design->cascade = Cascade{};
  }
}

}  // namespace bvdsp::filter_design
