// Direct form I biquad. The section filter sums the feed-forward terms in single precision
// (((b0·x + b1·x1) + b2·x2), each step rounded) and runs the feedback in double precision
// on the unrounded previous outputs; flush-to-zero and denormals-are-zero are on for the
// block so that a decaying tail never turns into denormal arithmetic.
#include "engine/biquad_filter.h"

#include <cmath>

#include "platform/mxcsr.h"

namespace bvdsp {
namespace {

constexpr uint32_t kFlushDenormals = 0x8840u;  // FTZ | underflow masked | DAZ

// Keeps the compiler from moving memory accesses (and the arithmetic fed by them) across
// a change of the control word.
inline void CompilerBarrier() { asm volatile("" ::: "memory"); }

// A recursive state that has gone non-finite (one NaN or infinite sample, or a block with
// non-finite coefficients) would feed itself for good. Checked once per block, after the
// loop: such a state restarts from zero, so the filter recovers by itself in the first
// block whose input and coefficients are finite again. A finite state is kept as it is.
inline bool FiniteState(float x1, float x2, double y1, double y2) {
  return std::isfinite(x1) && std::isfinite(x2) && std::isfinite(y1) && std::isfinite(y2);
}

}  // namespace

DenormalGuard::DenormalGuard() : saved_(PlatformReadMxcsr()) {
  CompilerBarrier();
  PlatformWriteMxcsr(saved_ | kFlushDenormals);
  CompilerBarrier();
}

DenormalGuard::~DenormalGuard() {
  CompilerBarrier();
  PlatformWriteMxcsr(saved_);
  CompilerBarrier();
}

void BiquadSectionProcess(BiquadSection *section, const float *in, float *out, int32_t frames) {
  if (section == nullptr || section->coefficients == nullptr || frames <= 0 || in == nullptr || out == nullptr) return;
  {
    DenormalGuard guard;
    // One copy of the record per block: a designer may rewrite it between blocks. Read
    // behind the guard's barrier, so no arithmetic on these values can run before the
    // control word is set.
    const BiquadCoefficients k = *section->coefficients;
    float x1 = section->x1, x2 = section->x2;
    double y1 = section->y1, y2 = section->y2;
    for (int32_t n = 0; n < frames; ++n) {
      const float x = in[n];
      const float acc = (k.b0 * x + k.b1 * x1) + k.b2 * x2;
      const double y = (double(acc) - double(k.a1) * y1) - double(k.a2) * y2;
      out[n] = float(y);
      x2 = x1;
      x1 = x;
      y2 = y1;
      y1 = y;
    }
    if (!FiniteState(x1, x2, y1, y2)) {
      x1 = x2 = 0.0f;
      y1 = y2 = 0.0;
    }
    section->x1 = x1;
    section->x2 = x2;
    section->y1 = y1;
    section->y2 = y2;
  }
}

void BiquadSectionClear(BiquadSection *section) {
  if (section == nullptr) return;
  section->x1 = section->x2 = 0.0f;
  section->y1 = section->y2 = 0.0;
}

BiquadF32 *BiquadF32Construct(BiquadF32 *filter) {
  if (filter == nullptr) return nullptr;
  BiquadF32Reset(filter);
  BiquadF32Clear(filter);
  return filter;
}

void BiquadF32SetCoefficients(BiquadF32 *filter, double b0, double b1, double b2, double a1, double a2, double gain) {
  if (filter == nullptr) return;
  filter->b0 = float(b0 * gain);
  filter->b1 = float(b1 * gain);
  filter->b2 = float(b2 * gain);
  filter->a1 = float(a1);
  filter->a2 = float(a2);
}

void BiquadF32Reset(BiquadF32 *filter) {
  if (filter == nullptr) return;
  filter->b0 = 1.0f;
  filter->b1 = filter->b2 = filter->a1 = filter->a2 = 0.0f;
}

void BiquadF32Clear(BiquadF32 *filter) {
  if (filter == nullptr) return;
  filter->x1 = filter->x2 = 0.0f;
  filter->y1 = filter->y2 = 0.0;
}

float BiquadF32ProcessSample(BiquadF32 *filter, float x) {
  if (filter == nullptr) return 0.0f;
  const float acc = (filter->b0 * x + filter->b1 * filter->x1) + filter->b2 * filter->x2;
  const double y = (double(acc) - double(filter->a1) * filter->y1) - double(filter->a2) * filter->y2;
  const float out = float(y);
  filter->x2 = filter->x1;
  filter->x1 = x;
  filter->y2 = filter->y1;
  filter->y1 = double(out);  // this form keeps the rounded output as its state
  return out;
}

void BiquadF32ProcessBlock(BiquadF32 *filter, const float *in, float *out, int32_t frames) {
  if (filter == nullptr || frames <= 0 || in == nullptr || out == nullptr) return;
  DenormalGuard guard;
  for (int32_t n = 0; n < frames; ++n) {
    const double x = in[n];
    const double y = (((double(filter->b0) * x + double(filter->b1) * double(filter->x1)) +
                       double(filter->b2) * double(filter->x2)) -
                      double(filter->a1) * filter->y1) -
                     double(filter->a2) * filter->y2;
    filter->x2 = filter->x1;
    filter->x1 = float(x);
    filter->y2 = filter->y1;
    filter->y1 = y;
    out[n] = float(y);
  }
  if (!FiniteState(filter->x1, filter->x2, filter->y1, filter->y2)) BiquadF32Clear(filter);
}

}  // namespace bvdsp
