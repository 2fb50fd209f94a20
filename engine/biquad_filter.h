// The biquad block filter of the audio path: direct form I, feed-forward sum in single
// precision, feedback state in double precision, flush-to-zero and
// denormals-are-zero for the duration of a block.
#pragma once

#include <cstdint>

#include "engine/biquad_design.h"
#include "engine/realtime.h"

namespace bvdsp {

struct BiquadSection {
  const BiquadCoefficients *coefficients;  // shared, set once by the owner
  float x1, x2;                            // previous inputs
  double y1, y2;                           // previous outputs, unrounded
};

// Saves MXCSR and sets flush-to-zero, the underflow mask and denormals-are-zero
// (| 0x8840); restores the saved value when it goes out of scope.
class DenormalGuard {
 public:
  DenormalGuard();
  ~DenormalGuard();
  DenormalGuard(const DenormalGuard &) = delete;
  DenormalGuard &operator=(const DenormalGuard &) = delete;

 private:
  uint32_t saved_;
};

// Filters frames samples of in into out (in == out allowed). Audio thread.
BVDSP_REALTIME void BiquadSectionProcess(BiquadSection *section, const float *in, float *out, int32_t frames);
void BiquadSectionClear(BiquadSection *section);

// A self-contained biquad carrying its own coefficients (called by nothing in the engine).
struct BiquadF32 {
  float b0, b1, b2, a1, a2;
  float x1, x2;
  double y1, y2;
};
BiquadF32 *BiquadF32Construct(BiquadF32 *filter);
void BiquadF32SetCoefficients(BiquadF32 *filter, double b0, double b1, double b2, double a1, double a2, double gain);
void BiquadF32Reset(BiquadF32 *filter);
void BiquadF32Clear(BiquadF32 *filter);
float BiquadF32ProcessSample(BiquadF32 *filter, float x);
void BiquadF32ProcessBlock(BiquadF32 *filter, const float *in, float *out, int32_t frames);

}  // namespace bvdsp
