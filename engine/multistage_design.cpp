// Multi-stage designers on top of the cookbook designers and our filter-design layer.
#include "engine/multistage_design.h"

#include <algorithm>

#include "engine/filter_design/filter_design.h"

namespace bvdsp {
namespace {

using filter_design::DesignKind;
using filter_design::FilterDesign;
using filter_design::kParameterSlots;

// Rounds each stage's coefficients from double to single precision; a0 is 1 already.
int32_t CopyStages(const FilterDesign &design, int32_t count, BiquadCoefficients *stages) {
  // count is the most the caller has room for, and the design may hold fewer stages; records
  // beyond n keep their old contents.
  const int32_t n = std::min<int32_t>(count, filter_design::FilterDesignStageCount(design));
  for (int32_t k = 0; k < n; ++k) {
    const filter_design::SecondOrderStage &s = design.cascade.stages[k];
    stages[k] = {float(s.b0), float(s.b1), float(s.b2), float(s.a1), float(s.a2)};
  }
  // A negative count skips the loop and is reported as 0 stages written.
  return std::max<int32_t>(n, 0);
}

// The meaning of a parameter slot depends on the kind. Slots 0 to 2 are sample rate, order and
// frequency throughout; then shelves take gain and ripple, low-pass and high-pass take ripple, and
// band-pass takes width and ripple. maxOrder limits the prototype order in slot 1.
int32_t DesignAndCopy(DesignKind kind, int maxOrder, const double (&parameters)[kParameterSlots],
                      int32_t count, BiquadCoefficients *stages) {
  FilterDesign design;
  filter_design::FilterDesignInit(&design, kind, maxOrder);
  filter_design::FilterDesignSetParameters(&design, parameters);
  return CopyStages(design, count, stages);
}


double MinOne(double q) { return q < 1.0 ? q : 1.0; }  // a NaN q gives 1

// Writes exactly one record. Type 0, type 5's neighbours above and negative types all reach the
// default, so an unknown type gives a peaking stage rather than an untouched record.
void DesignSingleStage(BiquadCoefficients *stage, double frequency, double q, double gainDb, double sampleRate,
                       int32_t enable, int32_t type) {
  switch (type) {
    case kStageLowShelf: return DesignLowShelfF32(stage, frequency, MinOne(q), gainDb, sampleRate, enable);
    case kStageHighShelf: return DesignHighShelfF32(stage, frequency, MinOne(q), gainDb, sampleRate, enable);
    case kStageLowPass: return DesignLowPassF32(stage, frequency, MinOne(q), sampleRate, enable);
    case kStageHighPass: return DesignHighPassF32(stage, frequency, MinOne(q), sampleRate, enable);
    case kStageBandPass: return DesignBandPassF32(stage, frequency, q, sampleRate, enable);
    default: return DesignPeakingF32(stage, frequency, q, gainDb, sampleRate, enable);
  }
}

}  // namespace

// From order 2 on, q and enable have no influence; at order 1 it is widthHz and rippleDb that are
// ignored. A null array or an order below 1 leaves everything as it was.
void DesignFilterStages(BiquadCoefficients *stages, double frequency, double widthHz, double q, double gainDb,
                        double rippleDb, double sampleRate, int32_t enable, int32_t type, int32_t order) {
  if (stages == nullptr || order < 1) return;
  if (order == 1) return DesignSingleStage(stages, frequency, q, gainDb, sampleRate, enable, type);

  const bool ripple = rippleDb >= 1.0;  // false for a NaN
  // Two poles fit in one second-order stage, so doubling makes the number of records equal to
  // order: order 3 becomes prototype order 6 and fills 3 records. That is also the largest order
  // the limit of 6 below admits.
  const double doubled = 2.0 * double(order);
  switch (type) {
    case kStageLowShelf:
    case kStageHighShelf: {
      const bool low = type == kStageLowShelf;
      // A shelf of exactly 0 dB takes the Butterworth branch even when a ripple is given.
      if (ripple && gainDb != 0.0) {  // a NaN gain is "not 0"
        const double p[kParameterSlots] = {sampleRate, doubled, frequency, gainDb, rippleDb, 0, 0, 0};
        DesignAndCopy(low ? DesignKind::kChebyshevILowShelf : DesignKind::kChebyshevIHighShelf, 6, p,
                      filter_design::kMaxStages, stages);
      } else {
        const double p[kParameterSlots] = {sampleRate, doubled, frequency, gainDb, 0, 0, 0, 0};
        DesignAndCopy(low ? DesignKind::kButterworthLowShelf : DesignKind::kButterworthHighShelf, 6, p,
                      filter_design::kMaxStages, stages);
      }
      return;
    }
    case kStageLowPass:
    case kStageHighPass: {
      const bool low = type == kStageLowPass;
      if (ripple) {
        // Ripple sits in slot 3 here, where the shelves above have their gain; mixing up the two
        // layouts would still compile.
        const double p[kParameterSlots] = {sampleRate, doubled, frequency, rippleDb, 0, 0, 0, 0};
        DesignAndCopy(low ? DesignKind::kEllipticLowPass : DesignKind::kEllipticHighPass, 6, p,
                      filter_design::kMaxStages, stages);
      } else {
        const double p[kParameterSlots] = {sampleRate, doubled, frequency, 0, 0, 0, 0, 0};
        DesignAndCopy(low ? DesignKind::kButterworthLowPass : DesignKind::kButterworthHighPass, 6, p,
                      filter_design::kMaxStages, stages);
      }
      return;
    }
    default: {
      // Band-pass (and peaking): the band from frequency to frequency + widthHz, given
      // to the design by its arithmetic centre and width.
      const double centre = frequency + widthHz / 2.0;
      if (ripple) {
        // The order is not doubled, because turning a low-pass prototype into a band-pass doubles
        // the poles itself: order 2 gives 4 poles in 2 stages. With frequency 1000 and widthHz 200
        // the centre is 1100 and the band runs from 1000 to 1200.
        const double p[kParameterSlots] = {sampleRate, double(order), centre, widthHz, rippleDb, 0, 0, 0};
        DesignAndCopy(DesignKind::kEllipticBandPass, 6, p, order, stages);
      } else {
        const double p[kParameterSlots] = {sampleRate, double(order), centre, widthHz, 0, 0, 0, 0};
        DesignAndCopy(DesignKind::kButterworthBandPass, 6, p, order, stages);
      }
      return;
    }
  }
}

// The order goes in as it is, so an odd one needs a stage for its single real pole: order 5 has
// two pole pairs and one real pole and fills 3 records. The array must have room for half the
// order, rounded up.
int32_t DesignEllipticLowPassStages(BiquadCoefficients *stages, int32_t order, double cutoff, double rippleDb,
                                    double sampleRate) {
  if (stages == nullptr) return 0;
  const double p[kParameterSlots] = {sampleRate, double(order), cutoff, rippleDb, 0, 0, 0, 0};
  return DesignAndCopy(DesignKind::kEllipticLowPass, 6, p, filter_design::kMaxStages, stages);
}

// The order limit is 4 here, not 6 as in the other designers, which keeps the output within 2
// records; order 3 already needs both.
int32_t DesignButterworthHighPassStages(BiquadCoefficients *stages, int32_t order, double cutoff,
                                        double sampleRate) {
  if (stages == nullptr) return 0;
  const double p[kParameterSlots] = {sampleRate, double(order), cutoff, 0, 0, 0, 0, 0};
  return DesignAndCopy(DesignKind::kButterworthHighPass, 4, p, filter_design::kMaxStages, stages);
}

// Takes the true centre, unlike DesignFilterStages, which is given the lower edge: centre 1000 and
// widthHz 200 cover 900 to 1100. The prototype order is fixed at 2, so the array needs room for 2
// records.
int32_t DesignEllipticBandPassStages(BiquadCoefficients *stages, double centre, double widthHz, double rippleDb,
                                     double sampleRate) {
  if (stages == nullptr) return 0;
  const double p[kParameterSlots] = {sampleRate, 2.0, centre, widthHz, rippleDb, 0, 0, 0};
  return DesignAndCopy(DesignKind::kEllipticBandPass, 6, p, filter_design::kMaxStages, stages);
}

}  // namespace bvdsp
