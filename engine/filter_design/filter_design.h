// Our filter-design layer: Butterworth, Chebyshev type I (shelves) and elliptic designs
// delivered as cascades of normalised second-order stages.
//
// A FilterDesign is a plain record made for one design kind and a maximum order; setting
// its parameters designs the filter into its cascade. The parameters are eight doubles
// in slot order; the slots a kind reads are:
//
//   kind                         0            1       2                  3                4                  5
//   Butterworth low/high-pass    Sample Rate  Order   Cutoff Frequency   -                -                  -
//   Elliptic low/high-pass       Sample Rate  Order   Cutoff Frequency   Ripple dB        Transition Width   -
//   Butterworth shelves          Sample Rate  Order   Cutoff Frequency   Gain             -                  -
//   ChebyshevI shelves           Sample Rate  Order   Cutoff Frequency   Gain             Ripple dB          -
//   Butterworth band-pass        Sample Rate  Order   Center Frequency   Bandwidth (Hz)   -                  -
//   Elliptic band-pass           Sample Rate  Order   Center Frequency   Bandwidth (Hz)   Ripple dB          Transition Width
//
// Meanings:
// - Order is the order of the analog low-pass prototype (1 to the design's maximum).
//   Low-pass, high-pass and shelves get ceil(Order/2) stages (Order 2n: n stages); a
//   band-pass doubles the order, so it gets Order stages.
// - Cutoff Frequency (Hz): Butterworth low/high-pass -3.01 dB (half power); elliptic
//   low/high-pass the pass-band edge, where the response last touches -Ripple dB;
//   shelves see ButterworthLowShelfPrototype / ChebyshevILowShelfPrototype.
// - Band-pass: the edges are Center ± Bandwidth/2 (an arithmetic centre); each edge is
//   pre-warped on its own, and the analog band has the geometric centre of the warped
//   edges. The edges are where the response is -3.01 dB (Butterworth) or last touches
//   -Ripple dB (elliptic).
// - Gain (dB): the shelf plateau's gain, the other side of the corner being 0 dB. A
//   Butterworth shelf passes through the mean power of its two plateaus at the cutoff.
//   A ChebyshevI shelf's plateau ripples by Ripple dB on its side facing 0 dB (a 6 dB
//   boost with 1 dB ripple moves between +6 and +5 dB up to the cutoff, where it leaves
//   the ripple band); the ripple is limited to half of |Gain|, and a shelf left with no
//   ripple (0 dB gain or ripple) is designed as the Butterworth shelf.
// - Elliptic stop band: every elliptic design holds its stop band kEllipticStopBandDb
//   below the pass band's top; the width of the transition band then follows from the
//   order and the ripple through the degree equation.
// - Transition Width: kept in the slot layout, not read. The elliptic selectivity is
//   taken from the fixed stop-band attenuation instead, so the value passed (0 in every
//   call of the engine) changes nothing.
//
// A parameter set that cannot be designed (sample rate not positive, order outside 1 to
// the maximum, a frequency or band edge not strictly between 0 and half the sample rate,
// an elliptic ripple not between 0 and the stop-band attenuation, a shelf gain that is
// not finite, any NaN) gives an empty cascade (0 stages).
//
// Control threads only. The record holds no pointers and needs no release.
#pragma once

#include "engine/filter_design/cascade.h"

namespace bvdsp::filter_design {

enum class DesignKind {
  kButterworthLowPass,
  kButterworthHighPass,
  kButterworthBandPass,
  kButterworthLowShelf,
  kButterworthHighShelf,
  kChebyshevILowShelf,
  kChebyshevIHighShelf,
  kEllipticLowPass,
  kEllipticHighPass,
  kEllipticBandPass,
};

inline constexpr int kParameterSlots = 8;
inline constexpr int kMaxDesignOrder = 6;
inline constexpr double kEllipticStopBandDb = 60.0;

struct FilterDesign {
  DesignKind kind;
  int maxOrder;
  double parameters[kParameterSlots];
  Cascade cascade;
};

// A design of the kind with every parameter 0 and no stages. maxOrder is clamped to
// 1..kMaxDesignOrder.
void FilterDesignInit(FilterDesign *design, DesignKind kind, int maxOrder);

// Stores the eight parameters and designs the cascade.
void FilterDesignSetParameters(FilterDesign *design, const double (&parameters)[kParameterSlots]);

inline int FilterDesignStageCount(const FilterDesign &design) { return design.cascade.stageCount; }

}  // namespace bvdsp::filter_design
